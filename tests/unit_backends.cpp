// The digest backends give the Crypto++ reference's bytes, and a library that
// cannot serve a digest says so.
#include "tests/BackendEqualitySuite.h"
#include "tests/support/EngineEnvironment.h"

#include <gcrypt.h>

namespace
{
TALLYHASH_ENGINE_ENVIRONMENT;

// A library that cannot serve a digest (unknown to it, or of another size than
// the catalogue's) gives no object at all, so that the row falls back to the
// Crypto++ class instead of hashing with something else.
TEST(BackendRefusal, ALibraryThatCannotServeTheDigestGivesNoObject)
{
    EXPECT_EQ(digest_detail::MakeOpensslDigest("NO-SUCH-DIGEST", 16), nullptr);
    EXPECT_EQ(digest_detail::MakeOpensslDigest("MD5", 20), nullptr);
    EXPECT_EQ(digest_detail::MakeGcryptDigest(GCRY_MD_RMD160, "RIPEMD-160", 16), nullptr);
    EXPECT_EQ(digest_detail::MakeGcryptDigest(-1, "none", 20), nullptr);
    EXPECT_NE(digest_detail::MakeOpensslDigest("MD5", 16), nullptr);
    EXPECT_NE(digest_detail::MakeGcryptDigest(GCRY_MD_RMD160, "RIPEMD-160", 20), nullptr);
}

} // namespace
