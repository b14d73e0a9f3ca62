// Sum lines written then read back: any name (bytes as they are) and digest
// that the window's Save Digests or the command line's hash lines write,
// read back from the same list by the sums reader, gives the same name, the
// same digest and an algorithm list that holds the row that wrote it.
//
// The input is a run of lines to write: a byte of flags (the command line's
// writer or the window's, tagged, binary marker), a byte picking the row, a
// byte of the name's length, the name, then the digest's bytes.
#include "SumLineChecks.h"

#include "cli/Cli.h"

#include <vector>

namespace
{

struct Written
{
    const DigestAlgorithm* row;
    std::string digest, name;
    bool tagged;
};

std::string Hex(std::string_view bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto byte = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto catalogue = DigestCatalogue();
    std::vector<Written> written;
    std::string list;
    while (!input.Empty())
    {
        const unsigned flags = input.Byte();
        const DigestAlgorithm& row = catalogue[input.Byte() % catalogue.size()];
        const std::size_t length = input.Byte() + 256 * ((flags >> 4) & 3);
        const std::string name(input.Take(length));
        const std::string digest = Hex(input.Take(row.digestSize), row.digestSize);
        // Every file has a name; NUL ends a name before it reaches a list.
        if (name.empty() || name.find('\0') != std::string::npos)
            continue;
        const bool byCommandLine = flags & 1, tagged = flags & 2;
        if (byCommandLine)
        {
            cli::Options options;
            options.tag = tagged;
            options.binary = flags & 4;
            list += cli::HashLine(row, digest, name, options);
        }
        else
        {
            list += SumsLineText(row, digest, name, tagged);
        }
        written.push_back({&row, digest, name, tagged});
    }

    const std::vector<SumsFileLine> read = ReadSumsText(list);
    FUZZ_CHECK(read.size() == written.size());
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        const Written& line = written[i];
        FUZZ_CHECK(read[i].number == i + 1);
        FUZZ_CHECK(read[i].readable);
        FUZZ_CHECK(read[i].line.name == line.name);
        FUZZ_CHECK(read[i].line.digest == line.digest);
        CheckReadSumLine(read[i].line, 0);
        const std::vector<const DigestAlgorithm*> any = SumLineAlgorithms(read[i].line, {});
        FUZZ_CHECK(std::find(any.begin(), any.end(), line.row) != any.end());
        FUZZ_CHECK(!line.tagged || any.size() == 1);
        FUZZ_CHECK(SumLineAlgorithms(read[i].line, {line.row}) == std::vector<const DigestAlgorithm*>{line.row});
    }
    return 0;
}
