// A simple file verification list (.sfv): "name CRC32" lines, comments after
// ';', the list's line ends and byte-order mark as a sums file's.
#include "SumLineChecks.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const unsigned long long lines = std::count(content.begin(), content.end(), '\n') + 1;
    const DigestAlgorithm* crc32 = FindAlgorithmSpelling("CRC32");
    FUZZ_CHECK(crc32 != nullptr);
    unsigned long long previous = 0;
    for (const SumsFileLine& read : ReadSfvText(content))
    {
        FUZZ_CHECK(read.number > previous && read.number <= lines);
        previous = read.number;
        if (!read.readable)
            continue;
        const SumLine& line = read.line;
        FUZZ_CHECK(line.digest.size() == 8 && FuzzIsHex(line.digest));
        FUZZ_CHECK(line.tag == "CRC32");
        FUZZ_CHECK(!line.name.empty());
        FUZZ_CHECK(line.name.back() != ' ' && line.name.back() != '\t');
        // A name is opened by its bytes up to a NUL: one holding a NUL would
        // be checked as another file.
        FUZZ_CHECK(line.name.find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
        const std::vector<const DigestAlgorithm*> rows = SumLineAlgorithms(line, {});
        FUZZ_CHECK(rows.size() == 1 && rows.front() == crc32);
    }
    return 0;
}
