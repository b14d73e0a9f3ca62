#include "digest/Algorithms.h"

#include <wx/intl.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

namespace
{
template <class H> std::unique_ptr<CryptoPP::HashTransformation> Make()
{
    return std::make_unique<H>();
}

template <class H> constexpr unsigned Size()
{
    return H::DIGESTSIZE;
}

const DigestAlgorithm kCatalogue[] = {
    {"ADLER32", Size<CryptoPP::Adler32>(), Make<CryptoPP::Adler32>, &Hasher::HashAdler32},
    {"CRC32", Size<CryptoPP::CRC32>(), Make<CryptoPP::CRC32>, &Hasher::HashCRC32},
    {"MD5", Size<CryptoPP::Weak1::MD5>(), Make<CryptoPP::Weak1::MD5>, &Hasher::HashMD5},
    {"RIPEMD-160", Size<CryptoPP::RIPEMD160>(), Make<CryptoPP::RIPEMD160>, &Hasher::HashRIPEMD160},
    {"RIPEMD-256", Size<CryptoPP::RIPEMD256>(), Make<CryptoPP::RIPEMD256>, &Hasher::HashRIPEMD256},
    {"SHA-1", Size<CryptoPP::SHA1>(), Make<CryptoPP::SHA1>, &Hasher::HashSHA1},
    {"SHA-256", Size<CryptoPP::SHA256>(), Make<CryptoPP::SHA256>, &Hasher::HashSHA256},
    {"SHA-512", Size<CryptoPP::SHA512>(), Make<CryptoPP::SHA512>, &Hasher::HashSHA512},
    {"TIGER", Size<CryptoPP::Tiger>(), Make<CryptoPP::Tiger>, &Hasher::HashTiger},
    {"WHIRLPOOL", Size<CryptoPP::Whirlpool>(), Make<CryptoPP::Whirlpool>, &Hasher::HashWhirlpool},
};
} // namespace

std::span<const DigestAlgorithm> DigestCatalogue()
{
    return kCatalogue;
}

const DigestAlgorithm* FindAlgorithm(const wxString& name)
{
    for (const DigestAlgorithm& row : kCatalogue)
        if (name == wxGetTranslation(row.name))
            return &row;
    return nullptr;
}
