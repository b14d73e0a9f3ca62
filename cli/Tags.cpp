#include "cli/Tags.h"

#include "digest/SuppliedDigest.h"

#include <string_view>

namespace cli
{

std::string TagOf(const DigestAlgorithm& row)
{
    const std::string_view name = row.name;
    if (name == "SHA-1")
        return "SHA1";
    if (name == "SHA-256")
        return "SHA256";
    if (name == "SHA-512")
        return "SHA512";
    return std::string(name);
}

std::string LineDigest(const DigestAlgorithm& row, const wxString& digest)
{
    return PeerOrderDigest(row, digest).ToStdString();
}

} // namespace cli
