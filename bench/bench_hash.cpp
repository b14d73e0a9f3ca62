// File hashing speed: HashByName against the same Crypto++ algorithm fed 1 MiB
// Update() calls straight from the file, side by side, on a 1 GiB file in the
// page cache; then the peak memory a 1 GiB HashByName adds.
//
//   bench_hash [--file=PATH] [google benchmark flags]
#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/Hasher.h"

#include <benchmark/benchmark.h>
#include <cryptopp/hex.h>

#include <wx/init.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::uint64_t kFileSize = std::uint64_t(1) << 30;
constexpr std::size_t kChunk = std::size_t(1) << 20;

std::string g_path = "/tmp/tallyhash-bench-1GiB.bin";

// Made once and kept, so later runs find it in the page cache.
void PrepareFile()
{
    struct stat st{};
    if (stat(g_path.c_str(), &st) != 0 || std::uint64_t(st.st_size) != kFileSize)
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        std::vector<std::uint64_t> block(kChunk / 8);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (std::uint64_t written = 0; written < kFileSize; written += kChunk)
        {
            for (auto& w : block)
            {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                w = x;
            }
            out.write(reinterpret_cast<const char*>(block.data()), kChunk);
        }
        if (!out)
        {
            std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
            std::exit(1);
        }
    }
    // Warm the page cache.
    std::vector<char> buf(kChunk);
    const int fd = open(g_path.c_str(), O_RDONLY);
    while (read(fd, buf.data(), buf.size()) > 0)
    {
    }
    close(fd);
}

std::string RawDigest(const DigestAlgorithm& row)
{
    const auto hash = row.make();
    std::vector<CryptoPP::byte> buf(kChunk);
    const int fd = open(g_path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    ssize_t got;
    while ((got = read(fd, buf.data(), buf.size())) > 0)
        hash->Update(buf.data(), std::size_t(got));
    close(fd);
    std::vector<CryptoPP::byte> digest(hash->DigestSize());
    hash->Final(digest.data());
    std::string text;
    CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(text), false);
    encoder.Put(digest.data(), digest.size());
    encoder.MessageEnd();
    return text;
}

void BM_Raw(benchmark::State& state, const DigestAlgorithm* row)
{
    std::string digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest = RawDigest(*row));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

void BM_HashByName(benchmark::State& state, const DigestAlgorithm* row, std::string* check)
{
    const wxString path = wxString::FromUTF8(g_path.c_str());
    for (auto _ : state)
    {
        Hasher hasher;
        benchmark::DoNotOptimize(hasher.HashByName(row->name, path, true));
        *check = hasher.Digest().ToStdString();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

// Counts reports, as the window's listener does at the same bounded rate.
class CountingObserver : public ProgressObserver
{
public:
    void OnProgress(std::uint64_t, std::uint64_t) override { ++reports; }
    bool StopRequested() override { return stop.load(std::memory_order_relaxed); }
    int reports = 0;
    std::atomic<bool> stop{false};
};

// The engine's file function with and without a progress listener.
void BM_Listener(benchmark::State& state, const DigestAlgorithm* row, bool listen)
{
    const wxString path = wxString::FromUTF8(g_path.c_str());
    for (auto _ : state)
    {
        CountingObserver observer;
        benchmark::DoNotOptimize(HashFile(*row, path, listen ? &observer : nullptr));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

// Keeps the best repetition of every benchmark, by CPU time and by wall time.
// The table leads with CPU time: on a shared build machine wall time mostly
// measures the neighbours, while the cost of many small reads is CPU time too.
class BestOfReporter : public benchmark::ConsoleReporter
{
public:
    struct Best
    {
        double cpuSeconds = 0;
        double wallSeconds = 0;
    };
    std::map<std::string, Best> best;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double perIteration = 1.0 / double(run.iterations);
            const double cpu = run.cpu_accumulated_time * perIteration;
            const double wall = run.real_accumulated_time * perIteration;
            Best& b = best[run.run_name.function_name];
            if (b.cpuSeconds == 0 || cpu < b.cpuSeconds)
                b.cpuSeconds = cpu;
            if (b.wallSeconds == 0 || wall < b.wallSeconds)
                b.wallSeconds = wall;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return -1;
}

// Peak RSS added by one HashByName over the whole file, measured from a reset
// high-water mark.
long PeakGrowthKiB(const DigestAlgorithm& row)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        if (!clear)
            return -1; // no way to reset the high-water mark here
    }
    const long before = StatusKiB("VmRSS:");
    Hasher hasher;
    hasher.HashByName(row.name, wxString::FromUTF8(g_path.c_str()), true);
    return StatusKiB("VmHWM:") - before;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--file=", 7) == 0)
            g_path = argv[i] + 7;
    // Defaults that suit 1 GiB passes on a busy machine; later flags override.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char reps[] = "--benchmark_repetitions=3";
    args.insert(args.begin() + 1, {interleave, reps});
    std::vector<char*> passed;
    for (char* a : args)
        if (std::strncmp(a, "--file=", 7) != 0)
            passed.push_back(a);
    int count = int(passed.size());
    benchmark::Initialize(&count, passed.data());
    if (benchmark::ReportUnrecognizedArguments(count, passed.data()))
        return 1;

    PrepareFile();

    const auto catalogue = DigestCatalogue();
    std::vector<std::string> engineDigests(catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i)
    {
        const DigestAlgorithm* row = &catalogue[i];
        benchmark::RegisterBenchmark((std::string("raw/") + row->name).c_str(), BM_Raw, row)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("HashByName/") + row->name).c_str(), BM_HashByName, row,
                                     &engineDigests[i])
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    const DigestAlgorithm* sha256 = FindAlgorithm("SHA-256");
    for (bool listen : {false, true})
        benchmark::RegisterBenchmark(listen ? "listener/SHA-256/with" : "listener/SHA-256/without", BM_Listener,
                                     sha256, listen)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);

    BestOfReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nBest of the repetitions, 1 GiB file in the page cache, MB = 10^6 bytes\n");
    std::printf("%-11s %11s %11s %7s | %11s %11s %7s | %9s  %s\n", "", "HashByName", "raw", "ratio", "HashByName",
                "raw", "ratio", "peak RSS", "");
    std::printf("%-11s %11s %11s %7s | %11s %11s %7s | %9s  %s\n", "algorithm", "CPU MB/s", "CPU MB/s", "", "wall MB/s",
                "wall MB/s", "", "+KiB", "digest");
    bool allMatch = true;
    const double megabytes = double(kFileSize) / 1e6;
    for (std::size_t i = 0; i < catalogue.size(); ++i)
    {
        const DigestAlgorithm& row = catalogue[i];
        const auto engine = reporter.best.find(std::string("HashByName/") + row.name);
        const auto raw = reporter.best.find(std::string("raw/") + row.name);
        if (engine == reporter.best.end() || raw == reporter.best.end())
            continue;
        const double engineCpu = megabytes / engine->second.cpuSeconds;
        const double rawCpu = megabytes / raw->second.cpuSeconds;
        const double engineWall = megabytes / engine->second.wallSeconds;
        const double rawWall = megabytes / raw->second.wallSeconds;
        const bool match = engineDigests[i] == RawDigest(row);
        allMatch = allMatch && match;
        std::printf("%-11s %11.0f %11.0f %6.1f%% | %11.0f %11.0f %6.1f%% | %9ld  %s\n", row.name, engineCpu, rawCpu,
                    100 * engineCpu / rawCpu, engineWall, rawWall, 100 * engineWall / rawWall, PeakGrowthKiB(row),
                    match ? "same as raw" : "DIFFERS FROM RAW");
    }
    const auto without = reporter.best.find("listener/SHA-256/without");
    const auto with = reporter.best.find("listener/SHA-256/with");
    if (without != reporter.best.end() && with != reporter.best.end())
        std::printf("\nProgress listener, SHA-256: without %.0f MB/s, with %.0f MB/s (CPU), cost %.2f%%\n",
                    megabytes / without->second.cpuSeconds, megabytes / with->second.cpuSeconds,
                    100 * (with->second.cpuSeconds / without->second.cpuSeconds - 1));
    benchmark::Shutdown();
    return allMatch ? 0 : 1;
}
