/*
 * Turns bytes fed in pieces into lowercase hex text: the constructor makes and checks the row's
 * hash, Put feeds it, Finish closes it.
 */
#include "digest/private/DigestChain.h"

namespace digest_detail
{

DigestChain::DigestChain(const DigestAlgorithm& row) : m_digestSize(row.digestSize)
{
    // Finish fills fixed stack arrays sized by kMaxDigestSize; a longer digest would overrun them.
    if (row.digestSize > kMaxDigestSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest larger than its text buffer");
    m_hash = row.make();
    // A digest of another length than the row's would be a wrong text.
    if (m_hash->DigestSize() != m_digestSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest text of unexpected length");
}

void DigestChain::Put(const void* data, std::size_t size)
{
    m_hash->Update(static_cast<const CryptoPP::byte*>(data), size);
}

wxString DigestChain::Finish()
{
    CryptoPP::byte digest[kMaxDigestSize];
    m_hash->Final(digest);
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[2 * kMaxDigestSize];
    for (unsigned i = 0; i < m_digestSize; ++i)
    {
        // High half first, so byte 0x3f gives "3f".
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xf];
    }
    // The text has no terminating null, so its length must be passed.
    return wxString::FromAscii(text, 2 * std::size_t(m_digestSize));
}

} // namespace digest_detail
