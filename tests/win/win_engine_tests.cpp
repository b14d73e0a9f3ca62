// The engine on Windows, as a console program (run under Wine here): published
// known answers through text and through files, texts held as UTF-16, wide file
// names, and the Windows forms of the platform layer (in-place writes at 64-bit
// offsets, FlushFileBuffers, the rename that never replaces) under the shred pass.
#include "digest/Algorithms.h"
#include "digest/Hasher.h"
#include "digest/Platform.h"
#include "digest/ShredName.h"

#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(wxInitialize());
        wxSetAssertHandler(&EngineEnvironment::OnAssert);
    }
    void TearDown() override { wxUninitialize(); }

private:
    static void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
    {
        ADD_FAILURE() << "toolkit assert at " << file << ":" << line << " in " << func << ": " << cond << " "
                      << msg;
    }
};
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Names outside the ANSI code page: Latin, Greek, CJK and a character that
// UTF-16 holds as a surrogate pair. Any narrow-path call on the way loses them.
const std::wstring kWideName = L"Pr\u00fcfsumme \u03a9 \u65e5\u672c \U0001F600";

// A fresh folder under the system's temporary folder, removed with its content.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::random_device seed;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const fs::path candidate = fs::temp_directory_path() / ("tallyhash-win-" + std::to_string(seed()));
            std::error_code error;
            if (fs::create_directory(candidate, error))
            {
                m_path = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder");
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& Path() const { return m_path; }

    fs::path Write(const std::wstring& name, const std::string& content) const
    {
        const fs::path path = m_path / name;
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        return path;
    }

private:
    fs::path m_path;
};

// A path as the window hands it to the engine: the wide form, unchanged.
wxString WxPath(const fs::path& path)
{
    return wxString(path.wstring());
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// Published known answers, the same vectors as the Linux engine tests.

const std::string kMillionA(1000000, 'a');
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
                         "mnopqrstnopqrstu";

struct KnownAnswer
{
    const char* algorithm;
    std::string message;
    const char* digest;
};

const std::vector<KnownAnswer> kKnownAnswers = {
    // ADLER32: values of zlib's adler32(), s2 then s1, most significant byte first.
    {"ADLER32", "", "00000001"},
    {"ADLER32", "abc", "024d0127"},
    {"ADLER32", "Wikipedia", "11e60398"},
    {"ADLER32", kMillionA, "15d870f9"},
    // CRC32: values of zlib's crc32() (check value cbf43926 for "123456789"),
    // least significant byte first.
    {"CRC32", "", "00000000"},
    {"CRC32", "abc", "c2412435"},
    {"CRC32", "123456789", "2639f4cb"},
    {"CRC32", kMillionA, "bcbf25dc"},
    // MD5: RFC 1321, appendix A.5; one million "a" from the NESSIE vectors.
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"MD5", kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {"MD5", kMillionA, "7707d6ae4e027c70eea2a935c2296f21"},
    // RIPEMD-160 and RIPEMD-256: the RIPEMD authors' page.
    {"RIPEMD-160", "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"RIPEMD-160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"RIPEMD-160", k448, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
    {"RIPEMD-160", kMillionA, "52783243c1697bdbe16d37f97f68f08325dc1528"},
    {"RIPEMD-256", "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    {"RIPEMD-256", "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    {"RIPEMD-256", kAlphabet, "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
    {"RIPEMD-256", kMillionA, "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
    // SHA-1, SHA-256, SHA-512: FIPS 180-2 appendices A, B and C; the empty
    // message from NIST's byte-oriented test vectors.
    {"SHA-1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA-1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA-1", k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA-1", kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"SHA-256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA-256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA-256", k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA-256", kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"SHA-512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538"
     "327af927da3e"},
    {"SHA-512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9"
     "ac94fa54ca49f"},
    {"SHA-512", k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e9"
     "6e55b874be909"},
    {"SHA-512", kMillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4ea"
     "db217ad8cc09b"},
    // TIGER: the Tiger authors' page and the NESSIE vectors, as byte strings.
    {"TIGER", "", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
    {"TIGER", "abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
    {"TIGER", "message digest", "d981f8cb78201a950dcf3048751e441c517fca1aa55a29f6"},
    {"TIGER", kMillionA, "6db0e2729cbead93d715c6a7d36302e9b3cee0d2bc314b41"},
    // WHIRLPOOL: ISO/IEC 10118-3 (final revision), as in the NESSIE submission.
    {"WHIRLPOOL", "",
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b"
     "138cc42a66eb3"},
    {"WHIRLPOOL", "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d22"
     "5292076d4eef5"},
    {"WHIRLPOOL", kMillionA,
     "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34ff9ad8c6008ad677f7712695"
     "3b226e4ed8b01"},
};

const DigestAlgorithm* FindRow(const wxString& name)
{
    for (const DigestAlgorithm& row : DigestCatalogue())
        if (name == row.name)
            return &row;
    return nullptr;
}

class KnownAnswers : public ::testing::TestWithParam<KnownAnswer>
{
};

TEST_P(KnownAnswers, TextByNameAndByMethod)
{
    const KnownAnswer& v = GetParam();
    const DigestAlgorithm* row = FindRow(v.algorithm);
    ASSERT_NE(row, nullptr);
    Hasher byName;
    EXPECT_EQ(byName.HashByName(v.algorithm, wxString::FromUTF8(v.message), false), v.digest);
    Hasher byMethod;
    EXPECT_EQ((byMethod.*row->method)(wxString::FromUTF8(v.message), false), v.digest);
}

// Files are read in binary mode: a text-mode read would turn the CR LF and
// Ctrl-Z bytes that binary files are full of into something else.
TEST_P(KnownAnswers, FileUnderAWideName)
{
    const KnownAnswer& v = GetParam();
    ScratchDir dir;
    const fs::path file = dir.Write(kWideName + L".bin", v.message);
    Hasher hasher;
    EXPECT_EQ(hasher.HashByName(v.algorithm, WxPath(file), true), v.digest);
}

std::string VectorName(const ::testing::TestParamInfo<KnownAnswer>& info)
{
    std::string name = info.param.algorithm;
    std::erase(name, '-');
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswers, ::testing::ValuesIn(kKnownAnswers), VectorName);

TEST(Files, BytesATextModeReadWouldAlterAreHashedAsTheyAre)
{
    ScratchDir dir;
    const fs::path file = dir.Write(L"binary.dat", std::string("line\r\nend\x1a\r\rtail\n\0zero", 22));
    Hasher hasher;
    EXPECT_EQ(hasher.HashByName("MD5", WxPath(file), true), "a3f36e4f5e68ae47df070cad8cd3f1b5");
}

TEST(Files, MissingFilesAndFoldersRaiseTheFileErrorWithTheDigestEmpty)
{
    ScratchDir dir;
    struct Case
    {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {
        {"missing file", dir.Path() / (kWideName + L".missing")},
        {"folder", dir.Path()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hasher hasher;
        EXPECT_THROW(hasher.HashByName("SHA-256", WxPath(c.path), true), CryptoPP::Exception);
        EXPECT_TRUE(hasher.Digest().empty());
    }
}

// ---------------------------------------------------------------------------
// Texts: wxString holds UTF-16 on Windows, so characters beyond the BMP arrive
// as surrogate pairs and must still be hashed as their four UTF-8 bytes.

TEST(TextBytes, Utf16TextIsHashedAsUtf8UpToTheFirstNul)
{
    struct Case
    {
        const char* what;
        std::wstring text;
        const char* sha256;
    };
    const Case cases[] = {
        {"two-byte character", L"\u00fc", "607474ca475a9724d7360aba71a56d5df77e61350e3f724cfa1f46e857e2d85f"},
        {"CJK", L"\u65e5\u672c", "cf2abf0c5be326cb922a70f8163f91079c4d9aa8655c60ead89ad545c9de2e92"},
        {"surrogate pair", L"\U0001F600", "f0443a342c5ef54783a111b51ba56c938e474c32324d90c3a60c9c8e3a37e2d9"},
        {"pair between letters, cut at NUL", std::wstring(L"a\U0001F600b\0tail", 8),
         "6fba5b2ea783ded096fc2444d540ffbdf49168df30993b155b7efb683313f110"},
        {"lone high surrogate", std::wstring(L"x") + wchar_t(0xD800) + L"y",
         "0b37743370331e33808c0dd0167563798a3c324504cf0055d2b0ac81578d2c58"},
        {"lone low surrogate", std::wstring(1, wchar_t(0xDC00)),
         "83d544ccc223c057d2bf80d3f2a32982c32c3c0db8e2674820da5064783fb097"},
        {"pair in the wrong order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)},
         "52793f8dc1d85e409f8c88be99d8b31d58f676246340150f406289e04a11151e"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hasher hasher;
        EXPECT_EQ(hasher.HashByName("SHA-256", wxString(c.text), false), c.sha256);
    }
}

// ---------------------------------------------------------------------------
// The platform layer's Windows forms.

class PlatformFile : public ::testing::Test
{
protected:
    ScratchDir m_dir;
};

TEST_F(PlatformFile, OpensOnlyExistingRegularFilesAndNeverTruncatesOrCreates)
{
    const fs::path existing = m_dir.Write(kWideName, "keep me");
    const fs::path missing = m_dir.Path() / (kWideName + L".new");
    {
        platform::File file;
        ASSERT_TRUE(file.OpenReadWrite(WxPath(existing)));
        EXPECT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Close()) << "closing twice is harmless";
    }
    EXPECT_EQ(ReadAll(existing), "keep me");

    struct Case
    {
        const char* what;
        fs::path path;
    };
    const Case refused[] = {{"missing", missing}, {"folder", m_dir.Path()}, {"console device", L"NUL"}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        platform::File file;
        EXPECT_FALSE(file.OpenReadWrite(WxPath(c.path)));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(PlatformFile, ReadsAndWritesInPlaceAtOffsetsAndFlushes)
{
    const fs::path path = m_dir.Write(kWideName, "0123456789");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));

    ASSERT_TRUE(file.WriteAt(3, "abc", 3));
    char head[10] = {};
    EXPECT_EQ(file.ReadAt(0, head, sizeof head), 10);
    EXPECT_EQ(std::string(head, 10), "012abc6789");

    // Short read only at the end; nothing past it.
    char tail[8] = {};
    EXPECT_EQ(file.ReadAt(7, tail, sizeof tail), 3);
    EXPECT_EQ(std::string(tail, 3), "789");
    EXPECT_EQ(file.ReadAt(10, tail, sizeof tail), 0);
    EXPECT_EQ(file.ReadAt(100, tail, sizeof tail), 0);

    // A write past the end grows the file.
    ASSERT_TRUE(file.WriteAt(10, "XY", 2));
    EXPECT_TRUE(file.SyncData());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "012abc6789XY");
}

// The offset travels as two 32-bit halves: a lost high half would write over
// the start of the file instead.
TEST_F(PlatformFile, OffsetsBeyondFourGiBReachTheirPlace)
{
    const fs::path path = m_dir.Write(L"big.bin", "start");
    const std::uint64_t distant = (std::uint64_t(1) << 32) + 5;
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    if (!file.WriteAt(distant, "far", 3))
        GTEST_SKIP() << "the file system cannot hold a file beyond 4 GiB here";
    char back[3] = {};
    EXPECT_EQ(file.ReadAt(distant, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), "far");
    char start[5] = {};
    EXPECT_EQ(file.ReadAt(0, start, 5), 5);
    EXPECT_EQ(std::string(start, 5), "start");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(fs::file_size(path), distant + 3);
}

TEST_F(PlatformFile, OthersMayReadWhileTheFileIsOpenButNotWrite)
{
    const fs::path path = m_dir.Write(kWideName, "shared");
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(WxPath(path)));
    EXPECT_EQ(ReadAll(path), "shared");
    std::ofstream writer(path, std::ios::binary | std::ios::in | std::ios::out);
    EXPECT_FALSE(writer.is_open());
}

TEST(Rename, NeverReplacesAndKeepsBothFilesWhenTheNameIsTaken)
{
    struct Case
    {
        const char* what;
        bool sourceExists;
        bool targetExists;
        platform::RenameResult expected;
    };
    const Case cases[] = {
        {"free name", true, false, platform::RenameResult::Done},
        {"taken name", true, true, platform::RenameResult::Taken},
        {"missing source", false, false, platform::RenameResult::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const fs::path from = dir.Path() / kWideName;
        const fs::path to = dir.Path() / L"12345678";
        if (c.sourceExists)
            dir.Write(kWideName, "source");
        if (c.targetExists)
            dir.Write(L"12345678", "target");

        EXPECT_EQ(platform::RenameNoReplace(WxPath(from), WxPath(to)), c.expected);
        switch (c.expected)
        {
        case platform::RenameResult::Done:
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(ReadAll(to), "source");
            break;
        case platform::RenameResult::Taken:
            EXPECT_EQ(ReadAll(from), "source");
            EXPECT_EQ(ReadAll(to), "target");
            break;
        case platform::RenameResult::Failed:
            EXPECT_FALSE(fs::exists(from));
            EXPECT_FALSE(fs::exists(to));
            break;
        }
    }
}

TEST(Rename, FolderSyncSucceeds)
{
    ScratchDir dir;
    EXPECT_TRUE(platform::SyncFolder(WxPath(dir.Path())));
}

// ---------------------------------------------------------------------------
// The shred pass through the Windows file calls and the system's random source.

TEST(ShredPass, EncryptsInPlaceUnderAWideNameWithAFreshKeyEachTime)
{
    struct Case
    {
        const char* what;
        std::size_t size;
    };
    const Case cases[] = {{"empty", 0}, {"one byte", 1}, {"one block", 16}, {"over one chunk", (1u << 20) + 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 26);
        const fs::path first = dir.Write(kWideName + L" 1", content);
        const fs::path second = dir.Write(kWideName + L" 2", content);

        ASSERT_TRUE(Hasher().ShredPass(WxPath(first)));
        ASSERT_TRUE(Hasher().ShredPass(WxPath(second)));
        // PKCS #7 padding: 16 * (floor(L / 16) + 1) bytes.
        const std::uintmax_t padded = 16 * (c.size / 16 + 1);
        EXPECT_EQ(fs::file_size(first), padded);
        EXPECT_EQ(fs::file_size(second), padded);
        const std::string a = ReadAll(first);
        const std::string b = ReadAll(second);
        if (!content.empty())
            EXPECT_NE(a.substr(0, content.size()), content);
        EXPECT_NE(a, b) << "two passes over the same content must use different keys";
    }
}

TEST(ShredPass, RefusesWhatItCannotOpen)
{
    ScratchDir dir;
    EXPECT_FALSE(Hasher().ShredPass(WxPath(dir.Path() / L"missing")));
    EXPECT_FALSE(Hasher().ShredPass(WxPath(dir.Path())));
}

TEST(ShredName, EightDecimalDigitsThatVary)
{
    std::vector<wxString> names;
    for (int i = 0; i < 8; ++i)
    {
        const wxString name = DrawShredName();
        ASSERT_EQ(name.Len(), 8u) << name;
        for (const wxUniChar ch : name)
            EXPECT_TRUE(ch >= '0' && ch <= '9') << name;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_NE(names.front(), names.back());
}

} // namespace
