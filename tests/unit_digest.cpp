// Digest engine: published known answers through the text and the file path,
// the digest-text form, name lookup, the bytes a text stands for, and file reading.
#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/Hasher.h"
#include "tests/KnownAnswerSuite.h"
#include "tests/support/CatalogueRows.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <cryptopp/files.h>
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
TALLYHASH_ENGINE_ENVIRONMENT;

using namespace digest_vectors;

TEST_P(KnownAnswers, FilePath)
{
    const KnownAnswer& v = GetParam();
    ScratchDir dir;
    const fs::path file = dir.Write("message.bin", v.message);
    Hasher hasher;
    EXPECT_EQ(hasher.HashByName(v.algorithm, WxPath(file), true), v.digest);
}

// The three algorithms whose digest text depends on a byte order, checked
// against the numbers as their sources print them.
TEST(ByteOrder, DigestTextsFollowTheStatedByteOrders)
{
    struct Case
    {
        const char* algorithm;
        const char* message;
        std::string published; // as printed by the source
        std::string text;      // expected digest text
    };
    const Case cases[] = {
        // zlib crc32("abc") = 0x352441c2, written least significant byte first.
        {"CRC32", "abc", "352441c2", "c2412435"},
        // Tiger authors' page prints three 64-bit words; each is written least
        // significant byte first.
        {"TIGER", "", "24F0130C63AC9332 16166E76B1BB925F F373DE2D49584E7A",
         "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
        {"TIGER", "abc", "F258C1E88414AB2A 527AB541FFC5B8BF 935F7B951C132951",
         "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
        {"TIGER", "Tiger", "9F00F599072300DD 276ABB38C8EB6DEC 37790C116F9D2BDF",
         "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.algorithm) + " of \"" + c.message + "\"");
        Hasher hasher;
        EXPECT_EQ(hasher.HashByName(c.algorithm, c.message, false), c.text);

        // Rebuild the text from the printed number to show which order is used.
        std::string rebuilt;
        std::string word;
        for (char ch : c.published + " ")
        {
            if (ch != ' ')
            {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                continue;
            }
            for (std::size_t i = word.size(); i >= 2; i -= 2)
                rebuilt += word.substr(i - 2, 2);
            word.clear();
        }
        EXPECT_EQ(rebuilt, c.text);
    }
}

// Every algorithm, inputs of several shapes: the text is always 2N characters
// of 0-9a-f, and the method the table names gives what HashByName gives.
// ADLER32 is written most significant byte first: the 32-bit value, s2 in the
// high half and s1 in the low half, as a number printed in hexadecimal.
TEST(ByteOrder, Adler32IsTheValueMostSignificantByteFirst)
{
    struct Case
    {
        const char* message;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"", 0x00000001u},
        {"abc", 0x024d0127u},       // RFC 1950's sums: s1 = 1 + 97 + 98 + 99, s2 = the running total of s1
        {"Wikipedia", 0x11e60398u}, // the widely quoted worked example
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The sums again, from their definition, so the table's value is checked too.
        std::uint32_t s1 = 1, s2 = 0;
        for (const char* p = c.message; *p; ++p)
        {
            s1 = (s1 + static_cast<unsigned char>(*p)) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        EXPECT_EQ((s2 << 16) | s1, c.value);
        char printed[9];
        std::snprintf(printed, sizeof printed, "%08x", static_cast<unsigned>(c.value));
        Hasher hasher;
        EXPECT_EQ(hasher.HashByName("ADLER32", c.message, false), wxString(printed));
    }
}

TEST(DigestText, LowerCaseHexOfTwiceTheDigestSizeForEveryAlgorithm)
{
    ScratchDir dir;
    std::string allBytes;
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b)
            allBytes += static_cast<char>(b);
    const fs::path binary = dir.Write("all-bytes.bin", allBytes);
    const fs::path empty = dir.Write("empty", "");

    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        SCOPED_TRACE(row.name);
        const std::size_t length = KnownTextLength(row);
        ASSERT_NE(length, 0u) << "no known answer";
        EXPECT_EQ(2 * row.digestSize, length);

        struct Input
        {
            wxString value;
            bool isFile;
        };
        const Input inputs[] = {
            {"abc", false},         {"", false},           {wxString::FromUTF8("line\r\nnext\n\xc3\xa9"), false},
            {WxPath(binary), true}, {WxPath(empty), true},
        };
        for (const Input& input : inputs)
        {
            Hasher byName;
            const wxString text = byName.HashByName(row.name, input.value, input.isFile);
            EXPECT_EQ(text.length(), length) << text;
            EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), wxString::npos) << text;

            Hasher byRow;
            EXPECT_EQ(byRow.Hash(row, input.value, input.isFile), text);
            EXPECT_EQ(&byRow.Digest(), &byRow.Hash(row, input.value, input.isFile))
                << "the result is the object's own digest";
            if (const HashMethod method = MethodOf(row.name))
            {
                Hasher byMethod;
                EXPECT_EQ((byMethod.*method)(input.value, input.isFile), text);
                EXPECT_EQ(&byMethod.Digest(), &(byMethod.*method)(input.value, input.isFile));
            }
        }
    }
}

// Only the exact display name selects a method; anything else leaves the
// object's digest as it was, empty on a fresh object.
TEST(Names, OnlyTheExactDisplayNameSelectsAMethod)
{
    const char* const rejected[] = {
        "sha-256",   " SHA-256", "SHA-256 ",    "SHA256",   "Sha-256", "", "Select Hashing Algorithm",
        "SHA-256\n", "md5",      "WHIRLPOOL\t", "RIPEMD160"};
    for (const char* name : rejected)
    {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        Hasher fresh;
        EXPECT_TRUE(fresh.HashByName(name, "abc", false).empty());

        Hasher used;
        const wxString before = used.HashMD5("abc", false);
        EXPECT_EQ(used.HashByName(name, "xyz", false), before);
    }
    // A name with a NUL after it is not the name either.
    wxString withNul = "MD5";
    withNul.append(1, wxUniChar(0));
    Hasher hasher;
    EXPECT_TRUE(hasher.HashByName(withNul, "abc", false).empty());
}

// A text stands for its UTF-8 bytes up to its first NUL, with nothing added or
// converted; the same bytes in a file give the same digest.
TEST(TextBytes, TextIsHashedAsItsUtf8BytesUpToTheFirstNul)
{
    ScratchDir dir;
    struct Case
    {
        const char* what;
        wxString text;
        std::string bytes;
    };
    wxString nulInside = "abc";
    nulInside.append(1, wxUniChar(0));
    nulInside += "def";
    wxString nulFirst;
    nulFirst.append(1, wxUniChar(0));
    nulFirst += "abc";

    const Case cases[] = {
        {"e acute as C3 A9", wxString(L"\u00e9"), "\xc3\xa9"},
        {"a character beyond the BMP", wxString(L"\U0001F600"), "\xf0\x9f\x98\x80"},
        {"a noncharacter is still a character", wxString(L"\uffff"), "\xef\xbf\xbf"},
        {"line ends kept as they are", "a\r\nb\nc\r", "a\r\nb\nc\r"},
        {"no byte-order mark added", wxString(L"\ufeffx"), "\xef\xbb\xbfx"},
        {"an embedded NUL ends the text", nulInside, "abc"},
        {"a leading NUL leaves nothing", nulFirst, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.Write("bytes.bin", c.bytes);
        for (const DigestAlgorithm& row : DigestCatalogue())
        {
            Hasher text;
            Hasher bytes;
            EXPECT_EQ(text.HashByName(row.name, c.text, false), bytes.HashByName(row.name, WxPath(file), true))
                << row.name;
        }
    }

    Hasher hasher;
    // SHA-256 of the two bytes C3 A9.
    EXPECT_EQ(hasher.HashSHA256(wxString(L"\u00e9"), false),
              "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
}

// A wide string that is no Unicode text (a lone surrogate, a value past
// U+10FFFF) is hashed with each bad code unit replaced by U+FFFD: the result is
// the digest of well-formed UTF-8, the text around it still counts, and no
// toolkit assert fires.
TEST(TextBytes, MalformedWideTextIsHashedWithReplacementCharacters)
{
    const wchar_t badUnits[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                                static_cast<wchar_t>(0x110000)};
    const wxString replaced = wxString(L"a\ufffdb");
    for (wchar_t bad : badUnits)
    {
        SCOPED_TRACE(::testing::Message() << "code unit 0x" << std::hex << static_cast<unsigned long>(bad));
        wxString text = "a";
        text.append(1, bad);
        text += "b";
        for (const DigestAlgorithm& row : DigestCatalogue())
        {
            Hasher malformed;
            Hasher expected;
            EXPECT_EQ(malformed.HashByName(row.name, text, false), expected.HashByName(row.name, replaced, false))
                << row.name;
        }
    }
    // SHA-256 of 61 EF BF BD 62.
    Hasher hasher;
    wxString text = "a";
    text.append(1, static_cast<wchar_t>(0xD800));
    text += "b";
    EXPECT_EQ(hasher.HashSHA256(text, false), "05087813392efc16fe8ff448920c6328e53af865df39419436659d9ffda90f7b");
}

TEST(Files, EmptyFileGivesTheDigestOfTheEmptyInput)
{
    ScratchDir dir;
    const wxString path = WxPath(dir.Write("empty.txt", ""));
    struct Case
    {
        const char* algorithm;
        const char* digest;
    };
    const Case cases[] = {
        {"CRC32", "00000000"}, {"ADLER32", "00000001"}, {"MD5", "d41d8cd98f00b204e9800998ecf8427e"}, // RFC 1321
    };
    for (const Case& c : cases)
    {
        Hasher hasher;
        EXPECT_EQ(hasher.HashByName(c.algorithm, path, true), c.digest) << c.algorithm;
    }
}

// Open and read errors reach the caller as the file errors of Crypto++, and the
// object is left with no digest at all, even after an earlier good one.
TEST(Files, OpenAndReadErrorsReachTheCallerWithTheDigestEmpty)
{
    ScratchDir dir;
    const fs::path subdir = dir.Path() / "a-folder";
    fs::create_directory(subdir);
    // A NUL inside a path must not shorten it to the name of another file.
    const wxString existing = WxPath(dir.Write("exists", "abc"));
    wxString nulInside = existing;
    nulInside.append(1, wxUniChar(0));
    nulInside += "more";
    wxString badUnit = existing;
    badUnit.append(1, static_cast<wchar_t>(0x110000));

    struct Case
    {
        const char* what;
        wxString path;
        bool openError; // else a read error after a successful open
    };
    const Case cases[] = {
        {"missing file", WxPath(dir.Path() / "no-such-file"), true},
        {"missing folder", WxPath(dir.Path() / "no-such-folder" / "file"), true},
        {"empty path", wxString(), true},
        {"NUL inside the path", nulInside, true},
        {"a code unit that is no character", badUnit, true},
        {"a folder", WxPath(subdir), false},
        // Offset 0 of a process's memory is never mapped: open works, read fails.
        {"unreadable content", "/proc/self/mem", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const DigestAlgorithm& row : DigestCatalogue())
        {
            Hasher hasher;
            ASSERT_FALSE(hasher.HashByName(row.name, "earlier", false).empty());
            if (c.openError)
                EXPECT_THROW(hasher.HashByName(row.name, c.path, true), CryptoPP::FileStore::OpenErr) << row.name;
            else
                EXPECT_THROW(hasher.HashByName(row.name, c.path, true), CryptoPP::FileStore::ReadErr) << row.name;
            EXPECT_TRUE(hasher.Digest().empty()) << row.name << " kept " << hasher.Digest();
        }
    }
}

// The worker checks the file first and hashes it afterwards; a file that goes
// away in between must give the open error, not a digest.
TEST(Files, FileRemovedAfterTheChecksGivesTheOpenError)
{
    ScratchDir dir;
    const wxString path = WxPath(dir.Write("soon-gone.txt", "abc"));
    ASSERT_TRUE(wxFileName::FileExists(path));
    ASSERT_TRUE(wxFileName::IsFileReadable(path));
    fs::remove(dir.Path() / "soon-gone.txt");

    Hasher hasher;
    EXPECT_THROW(hasher.HashSHA256(path, true), CryptoPP::FileStore::OpenErr);
    EXPECT_TRUE(hasher.Digest().empty());
}

// A file whose size changes while it is read has no digest: the bytes read
// belong to neither the old content nor the new.
TEST(Files, SizeChangedDuringTheReadIsAReadError)
{
    ScratchDir dir;
    struct Case
    {
        const char* what;
        std::uintmax_t newSize;
    };
    for (const Case& c : {Case{"cut short", 256ull << 20}, Case{"grown", 6ull << 30}})
    {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.Write("changing.bin", "");
        fs::resize_file(file, 3ull << 30);
        std::thread resizer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            fs::resize_file(file, c.newSize);
        });
        Hasher hasher;
        EXPECT_THROW(hasher.HashSHA256(WxPath(file), true), CryptoPP::FileStore::ReadErr);
        resizer.join();
        EXPECT_TRUE(hasher.Digest().empty()) << hasher.Digest();
    }
}

// The very file the path names is read, whatever its name holds: a decoy with
// an ASCII look-alike name holds other bytes.
TEST(Files, NonAsciiNamesReadTheNamedFile)
{
    if (std::getenv("TALLYHASH_EXPECT_C_LOCALE"))
    {
        ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    }

    ScratchDir dir;
    const std::string names[] = {
        "\xc3\xa9t\xc3\xa9 r\xc3\xa9sum\xc3\xa9.txt",    // été résumé.txt
        "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb \xe2\x98\x83", // файл ☃
        "\xe6\x96\x87\xe4\xbb\xb6\xf0\x9f\x98\x80.bin",  // 文件😀.bin
    };
    dir.Write("ete resume.txt", "decoy");
    dir.Write("_.txt", "decoy");
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string content = "content of " + name;
        const fs::path file = dir.Write(name, content);
        const wxString expected = Hasher().HashSHA256(wxString::FromUTF8(content), false);

        // As a file dialog gives it (UTF-8), and as a folder listing gives it.
        Hasher fromUtf8;
        EXPECT_EQ(fromUtf8.HashSHA256(WxPath(dir.Path()) + "/" + wxString::FromUTF8(name), true), expected);

        wxArrayString listed;
        wxDir::GetAllFiles(WxPath(dir.Path()), &listed, wxString::FromUTF8(name), wxDIR_FILES);
        ASSERT_EQ(listed.size(), 1u);
        Hasher fromListing;
        EXPECT_EQ(fromListing.HashSHA256(listed[0], true), expected);
    }
}

// The application may run with LANG=C; the named file must still be found.
TEST(Files, NonAsciiNamesUnderTheCLocale)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("LANG", "C", 1);
        setenv("LC_ALL", "C", 1);
        unsetenv("LANGUAGE");
        setenv("TALLYHASH_EXPECT_C_LOCALE", "1", 1);
        execl(self, self, "--gtest_filter=Files.NonAsciiNamesReadTheNamedFile", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run with LANG=C failed; its output is above";
}

// Hashers share nothing: the ten algorithms at once on separate threads give
// what they give one after the other.
TEST(Files, HashersOnSeparateThreadsDoNotInterfere)
{
    ScratchDir dir;
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 131) ^ (i >> 9));
    const wxString path = WxPath(dir.Write("shared.bin", content));

    std::vector<std::string> serial;
    for (const DigestAlgorithm& row : DigestCatalogue())
        serial.push_back(Hasher().HashByName(row.name, path, true).ToStdString());

    const auto catalogue = DigestCatalogue();
    std::vector<std::string> parallel(catalogue.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        threads.emplace_back([&, i] {
            Hasher hasher;
            parallel[i] = hasher.HashByName(catalogue[i].name, path, true).ToStdString();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(parallel, serial);
}

// Files are read in large chunks; sizes on and around the chunk edges give
// what the algorithm gives for the whole content in one update.
TEST(Files, SizesAroundTheReadChunkMatchOneWholeUpdate)
{
    const std::size_t mib = std::size_t(1) << 20;
    // From 4 MiB on the file is read ahead on a thread of its own, through a ring of 4 chunks.
    const std::size_t sizes[] = {1,           mib - 1,     mib,     mib + 1,     2 * mib,    2 * mib + 123,
                                 3 * mib - 7, 4 * mib - 1, 4 * mib, 4 * mib + 1, 9 * mib + 5};
    ScratchDir dir;
    for (std::size_t size : sizes)
    {
        SCOPED_TRACE(::testing::Message() << size << " bytes");
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 2654435761u) >> 13);
        const wxString path = WxPath(dir.Write("chunks.bin", content));
        for (const DigestAlgorithm& row : DigestCatalogue())
        {
            // Where the machine has no second implementation, the row's own
            // digester fed the whole content in one update.
            const auto hash = row.makeReference ? row.makeReference() : row.make();
            std::vector<CryptoPP::byte> digest(hash->DigestSize());
            hash->CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(content.data()), size);
            std::string expected;
            for (CryptoPP::byte b : digest)
            {
                static const char hex[] = "0123456789abcdef";
                expected += hex[b >> 4];
                expected += hex[b & 15];
            }
            Hasher hasher;
            EXPECT_EQ(hasher.HashByName(row.name, path, true), expected) << row.name;
        }
    }
}

// Sizes and offsets past 4 GiB: a sparse file with a few bytes written beyond
// the 4 GiB mark, compared with coreutils' sha256sum of the same file.
TEST(Files, SparseFileBeyondFourGiBMatchesSha256sum)
{
    ScratchDir dir;
    const fs::path file = dir.Path() / "sparse.bin";
    const std::string setup = "truncate -s 4294967296 '" + file.string() + "' && printf 'tail past 4 GiB' >> '" +
                              file.string() + "' && truncate -s +4099 '" + file.string() + "'";
    if (std::system(setup.c_str()) != 0)
    {
        GTEST_SKIP() << "cannot make a sparse file in " << dir.Path();
    }
    ASSERT_EQ(fs::file_size(file), 4294967296ull + 15 + 4099);

    std::string reference;
    {
        FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        if (fgets(line, sizeof line, pipe))
            reference = std::string(line).substr(0, 64);
        ASSERT_EQ(pclose(pipe), 0);
    }
    ASSERT_EQ(reference.size(), 64u);

    Hasher hasher;
    EXPECT_EQ(hasher.HashByName("SHA-256", WxPath(file), true), reference);
}
} // namespace

// ---- Progress and stop ----

namespace
{

// Records every report; asks to stop once done reaches stopAt.
class RecordingObserver : public ProgressObserver
{
public:
    explicit RecordingObserver(std::uint64_t stopAt = UINT64_MAX) : m_stopAt(stopAt) {}
    void OnProgress(std::uint64_t done, std::uint64_t total) override
    {
        reports.push_back({done, total, std::chrono::steady_clock::now()});
    }
    bool StopRequested() override
    {
        ++asked;
        return !reports.empty() && reports.back().done >= m_stopAt;
    }

    struct Report
    {
        std::uint64_t done, total;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Report> reports;
    int asked = 0;

private:
    std::uint64_t m_stopAt;
};

} // namespace

TEST(Progress, ReportsAreMonotonicPacedAndEndAtTheFileSize)
{
    ScratchDir dir;
    const fs::path file = dir.Write("big.bin", "");
    const std::uint64_t size = (1ull << 30) + 7;
    fs::resize_file(file, size);
    RecordingObserver observer;
    const auto start = std::chrono::steady_clock::now();
    const FileDigest result = HashFile(*FindAlgorithm("ADLER32"), WxPath(file), &observer);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.status, FileDigestStatus::Done);
    Hasher reference;
    EXPECT_EQ(result.digest, reference.HashAdler32(WxPath(file), true)) << "an observer changes nothing else";

    ASSERT_FALSE(observer.reports.empty());
    for (std::size_t i = 0; i < observer.reports.size(); ++i)
    {
        EXPECT_EQ(observer.reports[i].total, size);
        if (i > 0)
        {
            EXPECT_GE(observer.reports[i].done, observer.reports[i - 1].done);
            // Paced: all but the final report the interval apart. The observer
            // reads its clock a little after the pacer reads its own, and by a
            // varying amount (a sanitizer build, a busy machine): allow for it.
            if (i + 1 < observer.reports.size())
            {
                EXPECT_GE(observer.reports[i].at - observer.reports[i - 1].at,
                          std::chrono::milliseconds(kProgressIntervalMs - 5));
            }
        }
    }
    EXPECT_EQ(observer.reports.back().done, size);
    const auto intervals = elapsed / std::chrono::milliseconds(kProgressIntervalMs);
    EXPECT_LE(observer.reports.size(), static_cast<std::size_t>(intervals) + 2);
    // Asked between reads: about once per chunk.
    EXPECT_GE(observer.asked, 1024);
}

TEST(Progress, StopEndsTheReadWithNoDigestAndIsNoReadError)
{
    ScratchDir dir;
    const fs::path file = dir.Write("big.bin", "");
    const std::uint64_t size = 4ull << 30;
    fs::resize_file(file, size);
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        SCOPED_TRACE(row.name);
        RecordingObserver observer(1); // stop at the first report
        const FileDigest result = HashFile(row, WxPath(file), &observer);
        EXPECT_EQ(result.status, FileDigestStatus::Stopped);
        EXPECT_TRUE(result.digest.empty());
        ASSERT_FALSE(observer.reports.empty());
        EXPECT_LT(observer.reports.back().done, size) << "the whole file was read";
    }
}
