// tallyhash-cli --shred [--passes N] [--yes] FILE...
#include "cli/Cli.h"
#include "cli/Console.h"

namespace cli
{

int RunShred(const Options&)
{
    Error("--shred: not available in this build");
    return kExitError;
}

} // namespace cli
