// File hashing speed, side by side on a 1 GiB file in the page cache:
// HashByName (the engine's backend, reading ahead); the same backend fed 1 MiB
// reads in turn; the reference class fed the same way ("raw"); and every library
// on the machine that implements the algorithm, fed 1 MiB blocks in memory.
// Then the peak memory a 1 GiB HashByName adds.
//
//   bench_hash [--file=PATH] [google benchmark flags]
#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/Hasher.h"

#include "HashCandidates.h"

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
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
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
    struct stat st
    {
    };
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

// The whole file through hash in 1 MiB reads, one after the other.
std::string DigestInTurn(CryptoPP::HashTransformation& hash)
{
    std::vector<CryptoPP::byte> buf(kChunk);
    const int fd = open(g_path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    ssize_t got;
    while ((got = read(fd, buf.data(), buf.size())) > 0)
        hash.Update(buf.data(), std::size_t(got));
    close(fd);
    std::vector<CryptoPP::byte> digest(hash.DigestSize());
    hash.Final(digest.data());
    std::string text;
    CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(text), false);
    encoder.Put(digest.data(), digest.size());
    encoder.MessageEnd();
    return text;
}

// The reference class, or the row's own digester where there is none.
std::string RawDigest(const DigestAlgorithm& row)
{
    return DigestInTurn(*(row.makeReference ? row.makeReference() : row.make()));
}

void BM_Raw(benchmark::State& state, const DigestAlgorithm* row)
{
    std::string digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest = RawDigest(*row));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

// The engine's backend without the read-ahead: what reading ahead gains.
void BM_InTurn(benchmark::State& state, const DigestAlgorithm* row)
{
    std::string digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest = DigestInTurn(*row->make()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

// 64 MiB, more than the processor's caches hold, fed 16 times in 1 MiB blocks:
// 1 GiB from memory, as the file's bytes come from the page cache.
std::vector<std::uint8_t> g_memory;
constexpr int kMemoryRounds = int(kFileSize / (std::uint64_t(64) << 20));

std::vector<std::uint8_t> FeedMemory(const HashCandidate& candidate, int rounds)
{
    const auto feeder = candidate.make();
    if (!feeder)
        return {};
    for (int round = 0; round < rounds; ++round)
        for (std::size_t at = 0; at < g_memory.size(); at += kChunk)
            feeder->Update(g_memory.data() + at, std::min(kChunk, g_memory.size() - at));
    return feeder->Final();
}

void BM_Memory(benchmark::State& state, const HashCandidate* candidate)
{
    for (auto _ : state)
        if (FeedMemory(*candidate, kMemoryRounds).empty())
            state.SkipWithError("the library refuses this algorithm");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

// Ways to feed a digest from the page cache without the read-ahead's copy,
// for the fastest digests: plain 1 MiB reads on one thread; the file mapped
// (no copy, but a page-table entry per page, made on fault); the file mapped
// with a second thread populating the pages ahead of the digest. A mapped file
// cut short faults instead of reporting an error, so the engine would need a
// fault handler besides: worth it only if mapping is faster.
enum class Feed
{
    Read,
    Mapped,
    MappedPopulatedAhead
};

std::vector<std::uint8_t> FeedFile(const HashCandidate& candidate, Feed feed)
{
    const auto feeder = candidate.make();
    const int fd = open(g_path.c_str(), O_RDONLY);
    if (!feeder || fd < 0)
        return {};
    if (feed == Feed::Read)
    {
        std::vector<std::uint8_t> buf(kChunk);
        ssize_t got;
        while ((got = read(fd, buf.data(), buf.size())) > 0)
            feeder->Update(buf.data(), std::size_t(got));
        close(fd);
        return feeder->Final();
    }
    auto* map = static_cast<std::uint8_t*>(mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0));
    close(fd);
    if (map == MAP_FAILED)
        return {};
    madvise(map, kFileSize, MADV_SEQUENTIAL);
    std::atomic<std::uint64_t> populated{kFileSize};
    std::thread ahead;
    if (feed == Feed::MappedPopulatedAhead)
    {
        populated = 0;
        ahead = std::thread([&] {
            constexpr std::uint64_t kStep = std::uint64_t(4) << 20;
            for (std::uint64_t at = 0; at < kFileSize; at += kStep)
            {
                madvise(map + at, std::min(kStep, kFileSize - at), 22 /* MADV_POPULATE_READ */);
                populated.store(std::min(at + kStep, kFileSize), std::memory_order_release);
            }
        });
    }
    for (std::uint64_t at = 0; at < kFileSize; at += kChunk)
    {
        const std::uint64_t end = std::min(at + kChunk, kFileSize);
        while (populated.load(std::memory_order_acquire) < end)
            std::this_thread::yield();
        feeder->Update(map + at, std::size_t(end - at));
    }
    if (ahead.joinable())
        ahead.join();
    munmap(map, kFileSize);
    return feeder->Final();
}

void BM_Feed(benchmark::State& state, const HashCandidate* candidate, Feed feed)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FeedFile(*candidate, feed));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}

const char* const kFeedNames[] = {"read", "mapped", "mapped+populated"};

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
    {
        std::ifstream in(g_path, std::ios::binary);
        g_memory.resize(std::size_t(64) << 20);
        in.read(reinterpret_cast<char*>(g_memory.data()), std::streamsize(g_memory.size()));
    }
    const std::vector<HashCandidate> candidates = HashCandidates();

    const auto catalogue = DigestCatalogue();
    std::vector<std::string> engineDigests(catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i)
    {
        const DigestAlgorithm* row = &catalogue[i];
        benchmark::RegisterBenchmark((std::string("raw/") + row->name).c_str(), BM_Raw, row)
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("HashByName/") + row->name).c_str(), BM_HashByName, row,
                                     &engineDigests[i])
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("inturn/") + row->name).c_str(), BM_InTurn, row)
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const HashCandidate& candidate : candidates)
        benchmark::RegisterBenchmark(("memory/" + candidate.algorithm + "/" + candidate.library).c_str(), BM_Memory,
                                     &candidate)
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);

    // The feeds, for the digests the page cache's copy costs most (those
    // faster than 1 GB/s), through the library the engine uses.
    std::vector<const HashCandidate*> fed;
    for (const HashCandidate& candidate : candidates)
        if ((candidate.algorithm == "SHA-1" || candidate.algorithm == "SHA-256") && candidate.library == "OpenSSL")
            fed.push_back(&candidate);
    for (const HashCandidate* candidate : fed)
        for (Feed feed : {Feed::Read, Feed::Mapped, Feed::MappedPopulatedAhead})
            benchmark::RegisterBenchmark(("feed/" + candidate->algorithm + "/" + kFeedNames[int(feed)]).c_str(),
                                         BM_Feed, candidate, feed)
                ->Iterations(1)
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMillisecond);

    const DigestAlgorithm* sha256 = FindAlgorithm("SHA-256");
    for (bool listen : {false, true})
        benchmark::RegisterBenchmark(listen ? "listener/SHA-256/with" : "listener/SHA-256/without", BM_Listener, sha256,
                                     listen)
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);

    BestOfReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double megabytes = double(kFileSize) / 1e6;
    auto mbps = [&](const std::string& name, bool wall) {
        const auto found = reporter.best.find(name);
        if (found == reporter.best.end())
            return 0.0;
        return megabytes / (wall ? found->second.wallSeconds : found->second.cpuSeconds);
    };

    // Wall time is the speed the user sees; CPU time (of the whole process,
    // the reading thread included) is what it costs.
    std::printf("\nBest of the repetitions, 1 GiB file in the page cache, MB = 10^6 bytes\n");
    std::printf("%-11s %-10s | %10s %10s %10s %7s | %10s %10s %7s | %9s  %s\n", "", "", "HashByName", "in turn", "raw",
                "ratio", "HashByName", "raw", "ratio", "peak RSS", "");
    std::printf("%-11s %-10s | %10s %10s %10s %7s | %10s %10s %7s | %9s  %s\n", "algorithm", "library", "wall MB/s",
                "wall MB/s", "wall MB/s", "", "CPU MB/s", "CPU MB/s", "", "+KiB", "digest");
    bool allMatch = true;
    for (std::size_t i = 0; i < catalogue.size(); ++i)
    {
        const DigestAlgorithm& row = catalogue[i];
        const std::string name = row.name;
        const double engineWall = mbps("HashByName/" + name, true);
        const double rawWall = mbps("raw/" + name, true);
        const double engineCpu = mbps("HashByName/" + name, false);
        const double rawCpu = mbps("raw/" + name, false);
        if (engineWall == 0 || rawWall == 0)
            continue;
        const bool match = engineDigests[i] == RawDigest(row);
        allMatch = allMatch && match;
        std::printf("%-11s %-10s | %10.0f %10.0f %10.0f %6.1f%% | %10.0f %10.0f %6.1f%% | %9ld  %s\n", row.name,
                    row.make.library, engineWall, mbps("inturn/" + name, true), rawWall, 100 * engineWall / rawWall,
                    engineCpu, rawCpu, 100 * engineCpu / rawCpu, PeakGrowthKiB(row),
                    match ? "same as raw" : "DIFFERS FROM RAW");
    }

    // Every candidate in memory, its digest checked against the row's
    // reference over the same 64 MiB.
    std::printf("\nEvery library in memory (64 MiB fed 16 times in 1 MiB blocks), wall MB/s\n");
    std::map<std::string, std::pair<double, std::string>> fastest;
    std::map<std::string, std::vector<std::uint8_t>> reference;
    for (const HashCandidate& candidate : candidates)
        if (!reference.count(candidate.algorithm))
            reference[candidate.algorithm] = FeedMemory(candidate, 1);
    for (const HashCandidate& candidate : candidates)
    {
        const double speed = mbps("memory/" + candidate.algorithm + "/" + candidate.library, true);
        const std::vector<std::uint8_t> digest = FeedMemory(candidate, 1);
        const bool same = !digest.empty() && digest == reference[candidate.algorithm];
        std::printf("  %-11s %-10s %8.0f  %s\n", candidate.algorithm.c_str(), candidate.library.c_str(), speed,
                    digest.empty() ? "refused"
                    : same         ? "same digest"
                                   : "OTHER DIGEST (not compared)");
        auto& best = fastest[candidate.algorithm];
        if (same && speed > best.first)
            best = {speed, candidate.library};
    }

    // The targets: HashByName on the file at 95% of the fastest library in
    // memory; the checksums, which outrun the page cache, at 4 GB/s.
    std::printf("\n%-11s %-10s %10s %-12s %10s %8s  %s\n", "algorithm", "library", "HashByName", "fastest", "in memory",
                "ratio", "target");
    for (const DigestAlgorithm& row : catalogue)
    {
        const std::string name = row.name;
        const double engineWall = mbps("HashByName/" + name, true);
        const auto& best = fastest[name];
        if (engineWall == 0 || best.first == 0)
            continue;
        // The checksums and xxHash outrun the page cache.
        const bool checksum = name == "CRC32" || name == "ADLER32" || name == "XXH3-64" || name == "XXH128";
        const double ratio = engineWall / best.first;
        const bool met = ratio >= 0.95 || (checksum && engineWall >= 4000);
        std::printf("%-11s %-10s %10.0f %-12s %10.0f %7.1f%%  %s %s\n", row.name, row.make.library, engineWall,
                    best.second.c_str(), best.first, 100 * ratio,
                    checksum ? ">= 95% or >= 4000 MB/s:" : ">= 95%:", met ? "met" : "NOT MET");
    }
    if (!fed.empty())
        std::printf("\nFeeding from the page cache, %s, wall MB/s (HashByName reads ahead on a second thread)\n",
                    fed.front()->library.c_str());
    for (const HashCandidate* candidate : fed)
    {
        const std::string& name = candidate->algorithm;
        std::printf("  %-8s read %6.0f  mapped %6.0f  mapped+populated %6.0f  HashByName %6.0f  memory %6.0f\n",
                    name.c_str(), mbps("feed/" + name + "/read", true), mbps("feed/" + name + "/mapped", true),
                    mbps("feed/" + name + "/mapped+populated", true), mbps("HashByName/" + name, true),
                    mbps("memory/" + name + "/" + candidate->library, true));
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
