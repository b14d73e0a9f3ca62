/*
 * Matches a supplied digest against a computed one as text, and reverses a digest's bytes where
 * the algorithm's row asks for it.
 */
#include "digest/SuppliedDigest.h"

wxString NormalizedSuppliedDigest(const wxString& supplied)
{
    wxString normalized(supplied);
    normalized.Trim(true).Trim(false).MakeLower();
    return normalized;
}

bool SuppliedDigestMatches(const wxString& computed, const wxString& supplied)
{
    // Only the supplied side is normalized, so computed must already be in lower case.
    return !computed.empty() && NormalizedSuppliedDigest(supplied) == computed;
}

wxString PeerOrderDigest(const DigestAlgorithm& row, const wxString& digest)
{
    if (row.peerOrder != PeerOrder::BytesReversed || digest.length() != 2 * std::size_t(row.digestSize))
        return digest;
    // Byte pairs in reverse order; the digits within a byte keep their order.
    wxString reversed;
    reversed.reserve(digest.length());
    // Eight digits give byte 3, 2, 1, 0; testing before the decrement stops the unsigned index at
    // zero.
    for (std::size_t byte = digest.length() / 2; byte-- > 0;)
        reversed << digest[2 * byte] << digest[2 * byte + 1];
    return reversed;
}
