// Digests from OpenSSL's libcrypto, whose assembly is the fastest here for MD5
// and the SHA family.
#include "digest/private/Backend.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace digest_detail
{
namespace
{

// Hashing needs no configuration. Reading none keeps a configuration file
// (which can load modules) out of the process: on Windows the library's
// default configuration folder may be one any user can create.
bool OpensslReady()
{
    static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    return ready;
}

class OpensslDigest final : public Backend
{
public:
    OpensslDigest(EVP_MD* md, EVP_MD_CTX* context, const char* name, unsigned digestSize)
        : Backend(name, digestSize), m_md(md), m_context(context)
    {
    }
    ~OpensslDigest() override
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_md);
    }
    OpensslDigest(const OpensslDigest&) = delete;
    OpensslDigest& operator=(const OpensslDigest&) = delete;

    void Update(const CryptoPP::byte* input, std::size_t length) override
    {
        if (EVP_DigestUpdate(m_context, input, length) != 1)
            Fail();
    }
    void Restart() override
    {
        if (EVP_DigestInit_ex(m_context, m_md, nullptr) != 1)
            Fail();
    }

protected:
    void Digest(CryptoPP::byte* out) override
    {
        unsigned int written = 0;
        if (EVP_DigestFinal_ex(m_context, out, &written) != 1 || written != DigestSize())
            Fail();
    }

private:
    [[noreturn]] void Fail() const
    {
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, AlgorithmName() + ": the digest library failed");
    }

    EVP_MD* m_md;
    EVP_MD_CTX* m_context;
};

} // namespace

std::unique_ptr<CryptoPP::HashTransformation> MakeOpensslDigest(const char* name, unsigned digestSize)
{
    if (!OpensslReady())
        return nullptr;
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!md || !context || EVP_MD_get_size(md) != int(digestSize) || EVP_DigestInit_ex(context, md, nullptr) != 1)
    {
        EVP_MD_CTX_free(context);
        EVP_MD_free(md);
        return nullptr;
    }
    return std::make_unique<OpensslDigest>(md, context, name, digestSize);
}

} // namespace digest_detail
