// A whole sums file as it is read from the disk or standard input: a
// byte-order mark, CRLF and LF line ends, NUL bytes, comments and empty
// lines, then every line through the sum-line reader.
#include "SumLineChecks.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const unsigned long long lines = std::count(content.begin(), content.end(), '\n') + 1;
    unsigned long long previous = 0;
    for (const SumsFileLine& read : ReadSumsText(content))
    {
        FUZZ_CHECK(read.number > previous && read.number <= lines);
        previous = read.number;
        if (read.readable)
            CheckReadSumLine(read.line, size % 3 == 0 ? 0 : 1 + size % 23);
    }
    return 0;
}
