// The chain every digest goes through: a hash filter, a lower-case hex encoder
// and a fixed-size sink, so that every path gives the same digest text.
#pragma once

#include "digest/private/Internal.h"

#include "digest/Algorithms.h"

#include <cryptopp/filters.h>

#include <memory>
#include <wx/string.h>

namespace digest_detail
{

class DigestChain
{
public:
    explicit DigestChain(const DigestAlgorithm& row);
    DigestChain(const DigestChain&) = delete;
    DigestChain& operator=(const DigestChain&) = delete;

    void Put(const void* data, std::size_t size);
    CryptoPP::BufferedTransformation& Filter() { return *m_filter; }
    // Ends the message and returns the digest text.
    wxString Finish();

private:
    static constexpr unsigned kMaxDigestSize = 64;

    std::unique_ptr<CryptoPP::HashTransformation> m_hash;
    std::size_t m_textSize;
    CryptoPP::byte m_text[2 * kMaxDigestSize];
    CryptoPP::ArraySink* m_sink; // owned by the encoder, which the filter owns
    std::unique_ptr<CryptoPP::HashFilter> m_filter;
};

} // namespace digest_detail
