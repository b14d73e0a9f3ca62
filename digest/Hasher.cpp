// The ten digest methods and HashByName: thin wrappers over the catalogue's
// chain, fed either a text's UTF-8 bytes or a file's content.
#include "digest/Hasher.h"

#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/private/DigestChain.h"
#include "digest/private/TextBytes.h"

#include <cryptopp/files.h>

#include <wx/intl.h>

namespace
{

const DigestAlgorithm& RowFor(const wxString& (Hasher::*method)(const wxString&, bool))
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (row.method == method)
            return row;
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: method missing from the catalogue");
}

// The whole computation; digest is only assigned once the full text is there.
void Compute(wxString& digest, const DigestAlgorithm& row, const wxString& input, bool isFile)
{
    digest.clear();
    if (!isFile)
    {
        digest_detail::DigestChain chain(row);
        const std::string bytes = digest_detail::TextBytes(input);
        CryptoPP::StringSource(bytes, true, new CryptoPP::Redirector(chain.Filter()));
        digest = chain.Finish();
        return;
    }
    const FileDigest file = HashFile(row, input);
    switch (file.status)
    {
    case FileDigestStatus::Done:
        digest = file.digest;
        return;
    case FileDigestStatus::OpenFailed:
        throw CryptoPP::FileStore::OpenErr(digest_detail::ErrorName(input));
    case FileDigestStatus::ReadFailed:
    case FileDigestStatus::Changed:
    case FileDigestStatus::Stopped:
        throw CryptoPP::FileStore::ReadErr();
    }
}

} // namespace

const wxString& Hasher::HashByName(const wxString& algorithm, const wxString& input, bool isFile)
{
    if (const DigestAlgorithm* row = FindAlgorithm(algorithm))
        return (this->*row->method)(input, isFile);
    return m_digest;
}

#define TALLYHASH_DIGEST_METHOD(Method)                                                                               \
    const wxString& Hasher::Method(const wxString& input, bool isFile)                                                \
    {                                                                                                                  \
        Compute(m_digest, RowFor(&Hasher::Method), input, isFile);                                                     \
        return m_digest;                                                                                               \
    }

TALLYHASH_DIGEST_METHOD(HashAdler32)
TALLYHASH_DIGEST_METHOD(HashCRC32)
TALLYHASH_DIGEST_METHOD(HashMD5)
TALLYHASH_DIGEST_METHOD(HashRIPEMD160)
TALLYHASH_DIGEST_METHOD(HashRIPEMD256)
TALLYHASH_DIGEST_METHOD(HashSHA1)
TALLYHASH_DIGEST_METHOD(HashSHA256)
TALLYHASH_DIGEST_METHOD(HashSHA512)
TALLYHASH_DIGEST_METHOD(HashTiger)
TALLYHASH_DIGEST_METHOD(HashWhirlpool)
