/*
 * Passes bytes through a row's digester and a hexadecimal encoder into a fixed text buffer. Call
 * Put for the pieces in order, then Finish once for the text.
 */
#include "digest/private/DigestChain.h"

#include <cryptopp/hex.h>

namespace digest_detail
{

DigestChain::DigestChain(const DigestAlgorithm& row) : m_textSize(2 * std::size_t(row.digestSize))
{
    if (row.digestSize > kMaxDigestSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest larger than its text buffer");
    m_hash = row.make();
    m_sink = new CryptoPP::ArraySink(m_text, m_textSize);
    // The filter owns the encoder and, through it, the sink, so m_sink is valid only while
    // m_filter lives. The digester is merely referenced and must outlive the filter.
    m_filter = std::make_unique<CryptoPP::HashFilter>(*m_hash, new CryptoPP::HexEncoder(m_sink, false, 2, "", ""));
}

void DigestChain::Put(const void* data, std::size_t size)
{
    m_filter->Put(static_cast<const CryptoPP::byte*>(data), size);
}

wxString DigestChain::Finish()
{
    m_filter->MessageEnd();
    // ArraySink drops what does not fit; a short or long text would be a wrong digest.
    if (m_sink->TotalPutLength() != m_textSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest text of unexpected length");
    return wxString::FromAscii(reinterpret_cast<const char*>(m_text), m_textSize);
}

} // namespace digest_detail
