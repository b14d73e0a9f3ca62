// The digest backends give the Crypto++ reference's bytes.
#include "tests/BackendEqualitySuite.h"
#include "tests/support/EngineEnvironment.h"

namespace
{
TALLYHASH_ENGINE_ENVIRONMENT;
}
