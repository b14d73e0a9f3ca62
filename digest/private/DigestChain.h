// The chain every digest goes through: the row's hash and a lower-case hex
// text of its digest, so that every path gives the same digest text. The
// text is written here, not by a chain of filters: in a folder of small files
// the filters took more time than the hashing.
#pragma once

#include "digest/private/Internal.h"

#include "digest/Algorithms.h"

#include <cryptopp/cryptlib.h>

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
    // Ends the message and returns the digest text.
    wxString Finish();

private:
    static constexpr unsigned kMaxDigestSize = 64;

    std::unique_ptr<CryptoPP::HashTransformation> m_hash;
    unsigned m_digestSize;
};

} // namespace digest_detail
