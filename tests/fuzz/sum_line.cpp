// The sum-line reader, line by line as the command line and the window read
// a list: every form (GNU, one blank or a tab, BSD, escaped), the form the
// first line sets for the rest, and the algorithms a read line may name.
// The first byte picks the algorithms given with the check; the rest is the
// lines, split at each line feed.
#include "SumLineChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const unsigned chooser = input.Byte() % 8 == 0 ? 0 : input.Byte();
    SumLineReader reader;
    while (!input.Empty())
    {
        const std::string_view line = input.Until('\n');
        SumLine parsed;
        if (reader.Read(line, parsed))
            CheckReadSumLine(parsed, chooser);
    }
    return 0;
}
