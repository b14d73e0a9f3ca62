/*
 * Supplies a result line's two row-dependent texts: the tag, and the digest in peer order.
 */
#include "cli/Tags.h"

#include "digest/SuppliedDigest.h"

namespace cli
{

std::string TagOf(const DigestAlgorithm& row)
{
    return row.bsdTag;
}

std::string LineDigest(const DigestAlgorithm& row, const wxString& digest)
{
    return PeerOrderDigest(row, digest).ToStdString();
}

} // namespace cli
