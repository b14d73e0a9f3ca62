// The engine's rules for trading digests with people and other tools: the
// usual spellings of our algorithm names, the algorithms a digest length can
// be, the comparison with a supplied digest, CRC32 in the usual byte order,
// and several digests from one read of a file or a stream.
#include "digest/AlgorithmNames.h"
#include "digest/FileDigest.h"
#include "digest/Hasher.h"
#include "digest/SuppliedDigest.h"
#include "tests/DigestVectors.h"
#include "tests/support/CatalogueRows.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Checks how the engine finds algorithms by spelling and by digest length, how it compares and
// reorders digest text, and how it computes several digests together. The table tests turn display
// names into rows through Row and compare addresses, so a lookup has to return the same row and
// not an equal copy. The SeveralRows tests hash scratch files and streams in one call and take the
// single-row HashFile as the reference. Their results are matched by position: digest r belongs to
// the r-th row asked for. Two small observers play the caller that watches progress or asks for a
// stop.
TALLYHASH_ENGINE_ENVIRONMENT;

TEST(Spellings, UsualSpellingsFindTheirRowAndNothingElseDoes)
{
    struct Case
    {
        const char* spelling;
        const char* displayName; // nullptr: no row
    };
    const Case cases[] = {
        {"SHA-256", "SHA-256"},
        {"sha256", "SHA-256"},
        {"sha-256", "SHA-256"},
        {"Sha_256", "SHA-256"},
        {"SHA256", "SHA-256"},
        {"sha1", "SHA-1"},
        {"SHA-1", "SHA-1"},
        {"sha512", "SHA-512"},
        {"md5", "MD5"},
        {"MD5", "MD5"},
        {"ripemd160", "RIPEMD-160"},
        {"RIPEMD-160", "RIPEMD-160"},
        {"rmd160", "RIPEMD-160"},
        {"RMD-160", "RIPEMD-160"},
        {"ripemd256", "RIPEMD-256"},
        {"rmd256", "RIPEMD-256"},
        {"crc32", "CRC32"},
        {"CRC-32", "CRC32"},
        {"adler32", "ADLER32"},
        {"Adler-32", "ADLER32"},
        {"tiger", "TIGER"},
        {"tiger192", "TIGER"},
        {"whirlpool", "WHIRLPOOL"},
        {"WHIRLPOOL", "WHIRLPOOL"},
        // The later rows: display names, the peers' tags and -a options
        // (Python's hashlib, OpenSSL, rhash, xxhsum) and the tools' names.
        {"sha224", "SHA-224"},
        {"SHA224", "SHA-224"},
        {"sha384", "SHA-384"},
        {"sha384sum", "SHA-384"},
        {"sha512_256", "SHA-512/256"},
        {"SHA-512/256", "SHA-512/256"},
        {"SHA512t256", "SHA-512/256"},
        {"sha3_256", "SHA3-256"},
        {"SHA3-256", "SHA3-256"},
        {"sha3-224", "SHA3-224"},
        {"sha3_384", "SHA3-384"},
        {"SHA3-512", "SHA3-512"},
        {"blake2b", "BLAKE2b-512"},
        {"BLAKE2b512", "BLAKE2b-512"},
        {"b2sum", "BLAKE2b-512"},
        {"blake2s", "BLAKE2s-256"},
        {"BLAKE2s-256", "BLAKE2s-256"},
        {"blake3", "BLAKE3"},
        {"b3sum", "BLAKE3"},
        {"xxh3", "XXH3-64"},
        {"XXH3-64", "XXH3-64"},
        {"xxh128", "XXH128"},
        {"xxh128sum", "XXH128"},
        {"XXH3_128", "XXH128"},
        {"sha256sum", "SHA-256"},
        {"md5sum", "MD5"},
        // Not ours, or not a whole name: XXH64 and XXH32 are other algorithms,
        // BLAKE2b-256 another digest length.
        {"", nullptr},
        {"-", nullptr},
        {"sha", nullptr},
        {"sha2", nullptr},
        {"sha3", nullptr},
        {"ripemd", nullptr},
        {"sha-2566", nullptr},
        {" sha256", nullptr},
        {"sha256 ", nullptr},
        {"blake2", nullptr},
        {"tiger2", nullptr},
        {"crc", nullptr},
        {"xxh64", nullptr},
        {"xxh32", nullptr},
        {"xxhsum", nullptr},
        {"blake2b-256", nullptr},
        {"sum", nullptr},
        {"sha256sumsum", nullptr},
        {"blake", nullptr},
        {"sha512/224", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("spelling '") + c.spelling + "'");
        const DigestAlgorithm* found = FindAlgorithmSpelling(c.spelling);
        if (!c.displayName)
            EXPECT_EQ(found, nullptr) << found->name;
        else
            EXPECT_EQ(found, &RowNamed(c.displayName));
    }
}

TEST(Spellings, EveryDisplayNameFindsItsOwnRow)
{
    // The loop variable must be a reference, since the check compares addresses and a copy would
    // have its own.
    for (const DigestAlgorithm& row : DigestCatalogue())
        EXPECT_EQ(FindAlgorithmSpelling(row.name), &row) << row.name;
}

// The likeliest first: an untagged sum line is tried in this order. A row's
// text length comes from its published vectors, not from the row.
TEST(Lengths, DigestLengthsNameTheirCandidatesLikeliestFirst)
{
    std::map<std::size_t, std::vector<const DigestAlgorithm*>> byLength;
    for (const DigestAlgorithm& row : DigestCatalogue())
    {
        const std::size_t length = KnownTextLength(row);
        ASSERT_NE(length, 0u) << row.name << " has no known answer";
        byLength[length].push_back(&row);
    }
    for (auto& [length, want] : byLength)
    {
        SCOPED_TRACE(length);
        // Ties keep the catalogue's order.
        std::stable_sort(want.begin(), want.end(), [](const DigestAlgorithm* a, const DigestAlgorithm* b) {
            return a->likelihood > b->likelihood;
        });
        EXPECT_EQ(AlgorithmsOfTextLength(length), want);
    }
    // Lengths around them name nothing.
    for (const std::size_t length : {std::size_t(0), std::size_t(7), std::size_t(63), std::size_t(129)})
        EXPECT_TRUE(AlgorithmsOfTextLength(length).empty()) << length;
    // The order people meet most: the likeliest of the common lengths.
    EXPECT_EQ(AlgorithmsOfTextLength(8).front(), &RowNamed("CRC32"));
    EXPECT_EQ(AlgorithmsOfTextLength(32).front(), &RowNamed("MD5"));
    EXPECT_EQ(AlgorithmsOfTextLength(40).front(), &RowNamed("SHA-1"));
    EXPECT_EQ(AlgorithmsOfTextLength(64).front(), &RowNamed("SHA-256"));
    EXPECT_EQ(AlgorithmsOfTextLength(128).front(), &RowNamed("SHA-512"));
}

TEST(Supplied, TrimmedCaseInsensitiveExactOtherwise)
{
    const wxString computed = "900150983cd24fb0d6963f7d28e17f72";
    struct Case
    {
        const char* supplied;
        bool matches;
    };
    const Case cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", true},
        {"900150983CD24FB0D6963F7D28E17F72", true},
        {"  900150983cd24fb0d6963f7d28e17f72\t\r\n", true},
        {"\n900150983Cd24fB0d6963f7d28e17f72 ", true},
        {"900150983cd24fb0 d6963f7d28e17f72", false}, // a blank inside
        {"900150983cd24fb0d6963f7d28e17f73", false},  // one digit changed
        {"900150983cd24fb0d6963f7d28e17f7", false},   // one digit short
        {"900150983cd24fb0d6963f7d28e17f722", false}, // one digit more
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("supplied '") + c.supplied + "'");
        // The supplied text goes in untrimmed and in its own case, so the function under test has
        // to do the normalizing itself.
        EXPECT_EQ(SuppliedDigestMatches(computed, c.supplied), c.matches);
    }
    // A computed digest is never empty; if one were, nothing would match it.
    EXPECT_FALSE(SuppliedDigestMatches("", ""));
    // Blanks trim down to an empty text, which would equal the empty computed digest if the
    // comparison had no rule for it.
    EXPECT_FALSE(SuppliedDigestMatches("", "  "));
    EXPECT_EQ(NormalizedSuppliedDigest("  AbC \t"), "abc");
}

// CRC-32 values as zlib's crc32() returns them, written as numbers.
TEST(PeerOrder, Crc32IsTheNumberMostSignificantByteFirst)
{
    struct Case
    {
        std::string message;
        const char* number;
    };
    const Case cases[] = {
        {"", "00000000"},
        {"abc", "352441c2"},
        {"123456789", "cbf43926"},
        {"The quick brown fox jumps over the lazy dog", "414fa339"},
    };
    const DigestAlgorithm& crc = RowNamed("CRC32");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Hasher hasher;
        const wxString window = hasher.HashCRC32(wxString::FromUTF8(c.message), false);
        EXPECT_EQ(PeerOrderDigest(crc, window), c.number);
        // And back: the order is its own inverse.
        EXPECT_EQ(PeerOrderDigest(crc, PeerOrderDigest(crc, window)), window);
    }
}

TEST(PeerOrder, EveryOtherAlgorithmPrintsAsTheWindowDoes)
{
    for (const digest_vectors::KnownAnswer& v : digest_vectors::kKnownAnswers)
    {
        if (std::string(v.algorithm) == "CRC32")
            continue;
        EXPECT_EQ(PeerOrderDigest(RowNamed(v.algorithm), v.digest), v.digest) << v.algorithm;
    }
    // A text of another length is not a CRC32 digest: left as it is.
    EXPECT_EQ(PeerOrderDigest(RowNamed("CRC32"), "c24124"), "c24124");
}

// Counts the bytes the observer is told of; the total is what one read gives.
class CountingObserver : public ProgressObserver
{
public:
    // Each report overwrites the one before, so after a run the fields hold the final values and
    // not a sum over the reports.
    void OnProgress(std::uint64_t done, std::uint64_t total) override
    {
        lastDone = done;
        lastTotal = total;
        ++reports;
    }
    // Starting from zero lets the checks for an empty file hold whether or not a report arrives
    // for it.
    std::uint64_t lastDone = 0, lastTotal = 0;
    int reports = 0;
};

TEST(SeveralRows, OneReadGivesEachRowsOwnDigest)
{
    ScratchDir dir;
    std::vector<const DigestAlgorithm*> rows;
    // Takes the address of each catalogue entry, so the loop variable must be a reference;
    // pointers to a by-value copy would dangle after each pass.
    for (const DigestAlgorithm& row : DigestCatalogue())
        rows.push_back(&row);
    // Around the engine's one-MiB read chunk and the hash blocks.
    const std::size_t sizes[] = {0, 1, 63, 64, 65, (std::size_t(1) << 20) - 1, (std::size_t(1) << 20) + 7};
    for (const std::size_t size : sizes)
    {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        // Neighbouring bytes differ and the start depends on the size, so lost or shifted bytes
        // change the content. For size 65 the first three are 65, 196 and 71 (327 & 0xFF). As 131
        // is odd, the pattern runs through all 256 values before it repeats.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131 + size) & 0xFF);
        const fs::path file = dir.Write("file.bin", content);
        CountingObserver observer;
        const FileDigests all = HashFileRows(rows, file, &observer);
        ASSERT_EQ(all.status, FileDigestStatus::Done);
        // An ASSERT, because the loop below indexes digests by row number and must not run on a
        // shorter list.
        ASSERT_EQ(all.digests.size(), rows.size());
        EXPECT_EQ(observer.lastDone, size) << "the file is read once, not once per row";
        EXPECT_EQ(observer.lastTotal, size);

        std::istringstream stream(content);
        const FileDigests streamed = HashStreamRows(rows, stream);
        ASSERT_EQ(streamed.status, FileDigestStatus::Done);
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            SCOPED_TRACE(rows[r]->name);
            // Hashes the same file again with one row alone. Both combined results are held
            // against this digest, so a row disturbed by its neighbours in the shared read would
            // show.
            const FileDigest single = HashFile(*rows[r], WxPath(file));
            ASSERT_EQ(single.status, FileDigestStatus::Done);
            EXPECT_EQ(all.digests[r], single.digest);
            EXPECT_EQ(streamed.digests[r], single.digest);
        }
    }
}

TEST(SeveralRows, RowsInAnyOrderAndRepeatedGiveMatchingDigests)
{
    ScratchDir dir;
    const fs::path file = dir.Write("abc.txt", "abc");
    const DigestAlgorithm* rows[] = {&RowNamed("WHIRLPOOL"), &RowNamed("CRC32"), &RowNamed("WHIRLPOOL"),
                                     &RowNamed("ADLER32")};
    const FileDigests all = HashFileRows(rows, file);
    ASSERT_EQ(all.status, FileDigestStatus::Done);
    ASSERT_EQ(all.digests.size(), 4u);
    EXPECT_EQ(all.digests[1], "c2412435");
    EXPECT_EQ(all.digests[3], "024d0127");
    EXPECT_EQ(all.digests[0], all.digests[2]);
    EXPECT_EQ(all.digests[0].length(), 128u);
}

TEST(SeveralRows, ProblemsGiveTheirStatusAndNoDigest)
{
    ScratchDir dir;
    const DigestAlgorithm* rows[] = {&RowNamed("ADLER32"), &RowNamed("CRC32")};
    const FileDigests missing = HashFileRows(rows, dir.Path() / "missing");
    EXPECT_EQ(missing.status, FileDigestStatus::OpenFailed);
    EXPECT_TRUE(missing.digests.empty());
    EXPECT_EQ(HashFileRows(rows, fs::path()).status, FileDigestStatus::OpenFailed);

    const FileDigests folder = HashFileRows(rows, dir.Path());
    EXPECT_NE(folder.status, FileDigestStatus::Done);
    EXPECT_TRUE(folder.digests.empty());

    // A stream that fails part way is a read error, not a digest of a part.
    std::istringstream broken("abc");
    broken.setstate(std::ios::badbit);
    const FileDigests failed = HashStreamRows(rows, broken);
    EXPECT_EQ(failed.status, FileDigestStatus::ReadFailed);
    EXPECT_TRUE(failed.digests.empty());
}

// Answers yes from the first time it is asked and keeps no state, so one object can serve both the
// file and the stream run below.
class StopAtOnce : public ProgressObserver
{
public:
    bool StopRequested() override { return true; }
};

TEST(SeveralRows, StopLeavesNoDigest)
{
    ScratchDir dir;
    const fs::path file = dir.Write("some.bin", std::string(3 << 20, 'x'));
    const DigestAlgorithm* rows[] = {&RowNamed("SHA-256"), &RowNamed("RIPEMD-256")};
    StopAtOnce stop;
    const FileDigests result = HashFileRows(rows, file, &stop);
    EXPECT_EQ(result.status, FileDigestStatus::Stopped);
    EXPECT_TRUE(result.digests.empty());
    std::istringstream stream(std::string(3 << 20, 'x'));
    EXPECT_EQ(HashStreamRows(rows, stream, &stop).status, FileDigestStatus::Stopped);
}

} // namespace
