// The digest computation shared by the ten methods: one hash filter, a lower-case
// hex encoder and a fixed sink, fed either a text's UTF-8 bytes or a file's content.
#include "digest/Hasher.h"

#include "digest/Algorithms.h"

#include <cryptopp/filters.h>
#include <cryptopp/files.h>
#include <cryptopp/hex.h>

#include <wx/intl.h>
#include <wx/strconv.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Large reads: a source pumping into the hash filter reads one hash block at a
// time (64 or 128 bytes), which halves the speed of the faster algorithms.
constexpr std::size_t kReadChunk = std::size_t(1) << 20;

constexpr unsigned kMaxDigestSize = 64;

const DigestAlgorithm& RowFor(const wxString& (Hasher::*method)(const wxString&, bool))
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (row.method == method)
            return row;
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: method missing from the catalogue");
}

// The text with every code unit that is no Unicode character (a lone
// surrogate, a value past U+10FFFF) replaced by U+FFFD: the UTF-8 converter
// would either assert on such units or emit bytes that are not UTF-8.
// With stopAtNul the result ends before the first NUL.
std::wstring WellFormed(const wxString& text, bool stopAtNul, bool* repaired = nullptr)
{
    const std::wstring wide = text.ToStdWstring();
    std::wstring clean;
    clean.reserve(wide.size());
    if (repaired)
        *repaired = false;
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        const auto unit = static_cast<std::uint32_t>(wide[i]);
        if (unit == 0 && stopAtNul)
            break;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (high && i + 1 < wide.size())
            {
                const auto next = static_cast<std::uint32_t>(wide[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF)
                {
                    clean += wide[i];
                    clean += wide[++i];
                    continue;
                }
            }
        }
        if (high || low || unit > 0x10FFFF)
        {
            clean += wchar_t(0xFFFD);
            if (repaired)
                *repaired = true;
        }
        else
            clean += wide[i];
    }
    return clean;
}

// Converts through the converter itself rather than wxString::fn_str() or
// utf8_str(): those cache their result inside the string object, so two threads
// converting the same string would race on that cache.
std::string Narrow(const std::wstring& text, const wxMBConv& conv)
{
    if (text.empty())
        return {};
    const wxCharBuffer bytes = conv.cWC2MB(text.c_str(), text.size(), nullptr);
    if (!bytes.data())
        return {};
    return std::string(bytes.data(), bytes.length());
}

// A text's UTF-8 bytes up to its first NUL.
std::string TextBytes(const wxString& text)
{
    return Narrow(WellFormed(text, true), wxConvUTF8);
}

// The file the path names, in the form the platform's file API takes it: the
// wide path on Windows, elsewhere the bytes wx made the name from (so that a
// UTF-8 name is found also when the locale is C). A path that no file can
// have (a NUL inside, which would end it early and name another file; code
// units that are no characters) gives an empty path, that is an open error.
std::filesystem::path NativePath(const wxString& path)
{
    if (path.find(wxUniChar(0)) != wxString::npos)
        return {};
#ifdef _WIN32
    return std::filesystem::path(path.ToStdWstring());
#else
    bool repaired = false;
    const std::wstring wide = WellFormed(path, false, &repaired);
    if (repaired)
        return {};
    return std::filesystem::path(Narrow(wide, *wxConvFileName));
#endif
}

std::string ErrorName(const wxString& path)
{
    return Narrow(WellFormed(path, false), wxConvUTF8);
}

void FeedFile(CryptoPP::BufferedTransformation& filter, const wxString& path)
{
    const std::filesystem::path native = NativePath(path);
    if (native.empty())
        throw CryptoPP::FileStore::OpenErr(ErrorName(path));
    std::ifstream in(native, std::ios::in | std::ios::binary);
    if (!in.is_open())
        throw CryptoPP::FileStore::OpenErr(ErrorName(path));

    std::error_code error;
    const std::uintmax_t sizeBefore = std::filesystem::file_size(native, error);
    if (error)
        throw CryptoPP::FileStore::ReadErr();

    std::vector<char> chunk(kReadChunk);
    std::uintmax_t total = 0;
    for (;;)
    {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (in.bad() || (!in && !in.eof()))
            throw CryptoPP::FileStore::ReadErr();
        if (got > 0)
        {
            filter.Put(reinterpret_cast<const CryptoPP::byte*>(chunk.data()), static_cast<std::size_t>(got));
            total += static_cast<std::uintmax_t>(got);
        }
        if (!in)
            break;
    }

    // A file cut short or grown while it was read gives the digest of neither
    // content: that is a failed read, not a result. Files of the kernel's
    // pseudo file systems report no size and are taken as read.
    const std::uintmax_t sizeAfter = std::filesystem::file_size(native, error);
    const bool sizeUnknown = !error && sizeBefore == 0 && sizeAfter == 0;
    if (error || (!sizeUnknown && (total != sizeBefore || total != sizeAfter)))
        throw CryptoPP::FileStore::ReadErr();
}

// The whole computation; digest is only assigned once the full text is there.
void Compute(wxString& digest, const DigestAlgorithm& row, const wxString& input, bool isFile)
{
    digest.clear();

    if (row.digestSize > kMaxDigestSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest larger than its text buffer");
    const std::unique_ptr<CryptoPP::HashTransformation> hash = row.make();
    const std::size_t textSize = 2 * std::size_t(row.digestSize);
    CryptoPP::byte text[2 * kMaxDigestSize];

    auto* sink = new CryptoPP::ArraySink(text, textSize);
    CryptoPP::HashFilter filter(*hash, new CryptoPP::HexEncoder(sink, false, 2, "", ""));

    if (isFile)
    {
        FeedFile(filter, input);
        filter.MessageEnd();
    }
    else
    {
        const std::string bytes = TextBytes(input);
        CryptoPP::StringSource(bytes, true, new CryptoPP::Redirector(filter));
    }

    // ArraySink drops what does not fit; a short or long text would be a wrong digest.
    if (sink->TotalPutLength() != textSize)
        throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "Hasher: digest text of unexpected length");

    digest = wxString::FromAscii(reinterpret_cast<const char*>(text), textSize);
}
} // namespace

const wxString& Hasher::HashByName(const wxString& algorithm, const wxString& input, bool isFile)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (algorithm == wxGetTranslation(row.name))
            return (this->*row.method)(input, isFile);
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
