// The ordinary build's side of a fuzz target: every file of the folders named
// on the command line (its seed corpus and the inputs that once crashed it)
// is fed to the target's entry point once, so that a crash found by fuzzing
// stays fixed. A failing input aborts, and the test with it.
#include "FuzzCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path folder = argv[i];
        // A target without a crash found yet has no regressions folder.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs)
    {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
        {
            std::cerr << input << ": cannot be read\n";
            return 2;
        }
        // Printed first, so that the input that aborts is the last one named.
        std::cout << input.string() << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << inputs.size() << " inputs read back without a fault\n";
    return inputs.empty() ? 2 : 0;
}
