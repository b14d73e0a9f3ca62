// Hash, HashByName and the ten digest methods: thin wrappers over the
// catalogue's chain, fed either a text's UTF-8 bytes or a file's content.
#include "digest/Hasher.h"

#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/private/DigestChain.h"
#include "digest/private/TextBytes.h"

#include <cryptopp/files.h>

#include <wx/intl.h>

#include <string_view>

namespace
{

// The row of an untranslated display name; a method whose row is gone is a
// fault of the build, not of the input.
const DigestAlgorithm& CatalogueRow(std::string_view name)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (name == row.name)
            return row;
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: algorithm missing from the catalogue");
}

// The whole computation; digest is only assigned once the full text is there.
void Compute(wxString& digest, const DigestAlgorithm& row, const wxString& input, bool isFile)
{
    digest.clear();
    if (!isFile)
    {
        digest_detail::DigestChain chain(row);
        const std::string bytes = digest_detail::TextBytes(input);
        chain.Put(bytes.data(), bytes.size());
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
        return Hash(*row, input, isFile);
    return m_digest;
}

const wxString& Hasher::Hash(const DigestAlgorithm& row, const wxString& input, bool isFile)
{
    Compute(m_digest, row, input, isFile);
    return m_digest;
}

#define TALLYHASH_DIGEST_METHOD(Method, Name)                          \
    const wxString& Hasher::Method(const wxString& input, bool isFile) \
    {                                                                  \
        return Hash(CatalogueRow(Name), input, isFile);                \
    }

TALLYHASH_DIGEST_METHOD(HashAdler32, "ADLER32")
TALLYHASH_DIGEST_METHOD(HashCRC32, "CRC32")
TALLYHASH_DIGEST_METHOD(HashMD5, "MD5")
TALLYHASH_DIGEST_METHOD(HashRIPEMD160, "RIPEMD-160")
TALLYHASH_DIGEST_METHOD(HashRIPEMD256, "RIPEMD-256")
TALLYHASH_DIGEST_METHOD(HashSHA1, "SHA-1")
TALLYHASH_DIGEST_METHOD(HashSHA256, "SHA-256")
TALLYHASH_DIGEST_METHOD(HashSHA512, "SHA-512")
TALLYHASH_DIGEST_METHOD(HashTiger, "TIGER")
TALLYHASH_DIGEST_METHOD(HashWhirlpool, "WHIRLPOOL")
