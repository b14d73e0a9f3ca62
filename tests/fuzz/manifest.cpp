// A manifest as a person may have edited it: its header, size and time lines,
// digest lines in every form the sums readers take, names listed twice. What
// is taken must be one entry per name with a digest of the manifest's own
// algorithm, every line not taken is named by its number, and what is taken
// reads back the same once written again.
#include "FuzzCheck.h"

#include "digest/Manifest.h"

#include <algorithm>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    Manifest manifest;
    std::string problem;
    if (!ReadManifestText(content, manifest, problem))
    {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    FUZZ_CHECK(manifest.algorithm != nullptr);
    const unsigned long long lines = std::count(content.begin(), content.end(), '\n') + 1;
    std::set<std::string> names;
    for (const ManifestEntry& entry : manifest.entries)
    {
        FUZZ_CHECK(names.insert(entry.name).second);
        FUZZ_CHECK(entry.line >= 1 && entry.line <= lines);
        FUZZ_CHECK(entry.digest.size() == manifest.algorithm->digestSize * 2);
        FUZZ_CHECK(std::all_of(entry.digest.begin(), entry.digest.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    }
    for (const std::string& broken : manifest.problems)
        FUZZ_CHECK(broken.rfind("line ", 0) == 0);

    Manifest again;
    FUZZ_CHECK(ReadManifestText(ManifestText(*manifest.algorithm, manifest.entries, manifest.folders), again, problem));
    FUZZ_CHECK(again.problems.empty());
    FUZZ_CHECK(again.folders == manifest.folders);
    FUZZ_CHECK(again.algorithm == manifest.algorithm);
    FUZZ_CHECK(again.entries.size() == manifest.entries.size());
    std::vector<ManifestEntry> sorted = manifest.entries;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (std::size_t e = 0; e < sorted.size(); ++e)
    {
        FUZZ_CHECK(again.entries[e].name == sorted[e].name);
        FUZZ_CHECK(again.entries[e].digest == sorted[e].digest);
        FUZZ_CHECK(again.entries[e].facts == sorted[e].facts);
    }
    return 0;
}
