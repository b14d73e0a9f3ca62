// Speed and memory of one shred pass. Speed is set side by side with the
// system's `shred -n 1` (coreutils), which also overwrites in place and syncs,
// in the same run and on the same file, on 256 MiB and on 1 GiB; memory is
// the peak resident size during a pass over a 1 GiB file, and the system's
// unwritten page-cache data (Dirty) at its peak during that pass.
#include "digest/Hasher.h"
#include "digest/Shredder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr std::uint64_t kMiB = 1u << 20;

// A file of random bytes, synced, removed with the object.
class BenchFile
{
public:
    explicit BenchFile(std::uint64_t size)
    {
        std::random_device seed;
        m_path = fs::temp_directory_path() /
                 ("tallyhash-bench-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
        std::mt19937_64 random(seed());
        std::vector<std::uint64_t> chunk(kMiB / 8);
        const int fd = ::open(m_path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        for (std::uint64_t done = 0; fd >= 0 && done < size; done += kMiB)
        {
            for (auto& word : chunk)
                word = random();
            if (::write(fd, chunk.data(), kMiB) != ssize_t(kMiB))
                break;
        }
        if (fd >= 0)
        {
            ::fsync(fd);
            ::close(fd);
        }
    }
    ~BenchFile()
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }
    bool Ok(std::uint64_t size) const
    {
        std::error_code error;
        return fs::file_size(m_path, error) >= size;
    }

private:
    fs::path m_path;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Both tools over the same file (256 MiB or 1 GiB), alternating which goes
// first, so that caches and disk state treat them alike. The reported time is
// ours; the ratio of each round is taken, and the median of the rounds is
// what counts (a single disturbed round does not move it).
void BM_PassVsCoreutilsShred(benchmark::State& state)
{
    const std::uint64_t size = std::uint64_t(state.range(0)) * kMiB;
    BenchFile file(size);
    if (!file.Ok(size))
    {
        state.SkipWithError("could not write the test file");
        return;
    }
    const wxString path = wxString::FromUTF8(file.Path().string());
    const std::string shredCommand = "shred -n 1 '" + file.Path().string() + "'";

    double ours = 0, theirs = 0;
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state)
    {
        double oursNow = 0, theirsNow = 0;
        for (int turn = 0; turn < 2; ++turn)
        {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == oursFirst)
            {
                Hasher hasher;
                if (!hasher.ShredPass(path))
                {
                    state.SkipWithError("the pass failed");
                    return;
                }
                oursNow = Seconds(std::chrono::steady_clock::now() - start);
            }
            else
            {
                if (std::system(shredCommand.c_str()) != 0)
                {
                    state.SkipWithError("shred -n 1 failed (coreutils missing?)");
                    return;
                }
                theirsNow = Seconds(std::chrono::steady_clock::now() - start);
            }
        }
        oursFirst = !oursFirst;
        ours += oursNow;
        theirs += theirsNow;
        ratios.push_back(theirsNow / oursNow);
        state.SetIterationTime(oursNow);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    const double megabytes = double(size) / 1e6 * double(state.iterations());
    state.SetBytesProcessed(int64_t(size) * state.iterations());
    state.counters["ours_MBps"] = megabytes / ours;
    state.counters["shred_n1_MBps"] = megabytes / theirs;
    // Above 1 when our pass is the faster one.
    state.counters["ours_over_shred"] = theirs / ours;
    state.counters["median_ours_over_shred"] = median;
    state.counters["min_ours_over_shred"] = ratios.front();
    state.counters["max_ours_over_shred"] = ratios.back();
}
BENCHMARK(BM_PassVsCoreutilsShred)->Arg(256)->Arg(1024)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The system's load over the last minute, beside every figure: the machine is shared.
double LoadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    double load = -1;
    loadavg >> load;
    return load;
}

// What the shredder adds to a pass, on the same file in the same run: one
// pass alone; the shredder's one pass with its look at the storage, the
// extents before and after and the read-back from the disk; the same with the
// SHA-256 of the old content for a record; and `shred -n 1`. Each round runs
// all four, the first one moving on by one every round. The shredder's file
// is renamed but not removed (its remover keeps it), then given its name back.
void BM_ReadBackCost(benchmark::State& state)
{
    const std::uint64_t size = std::uint64_t(state.range(0)) * kMiB;
    BenchFile file(size);
    if (!file.Ok(size))
    {
        state.SkipWithError("could not write the test file");
        return;
    }
    const wxString path = wxString::FromUTF8(file.Path().string());
    const fs::path renamed = file.Path().parent_path() / ("tallyhash-bench-kept-" + std::to_string(getpid()));
    const std::string shredCommand = "shred -n 1 '" + file.Path().string() + "'";
    enum Contender
    {
        kPass,
        kShredder,
        kShredderRecord,
        kCoreutils,
        kCount
    };
    double total[kCount] = {};
    bool readBackMatched = true;
    const double loadBefore = LoadAverage();
    int first = 0;
    for (auto _ : state)
    {
        for (int turn = 0; turn < kCount; ++turn)
        {
            const int who = (first + turn) % kCount;
            const auto start = std::chrono::steady_clock::now();
            bool ok = true;
            if (who == kPass)
            {
                Hasher hasher;
                ok = hasher.ShredPass(path);
            }
            else if (who == kCoreutils)
            {
                ok = std::system(shredCommand.c_str()) == 0;
            }
            else
            {
                Shredder shredder([&] { return wxString::FromUTF8(renamed.filename().string()); },
                                  [](const wxString&) { return true; });
                if (who == kShredderRecord)
                    shredder.DigestContentBefore();
                ok = shredder.Begin(path) && shredder.Pass();
                const Shredder::Result& result = shredder.Finish();
                readBackMatched = readBackMatched && result.readBack == Shredder::ReadBack::Matched;
                std::error_code error;
                fs::rename(renamed, file.Path(), error);
                ok = ok && !error;
            }
            if (!ok)
            {
                state.SkipWithError("a contender failed");
                return;
            }
            total[who] += Seconds(std::chrono::steady_clock::now() - start);
        }
        first = (first + 1) % kCount;
        state.SetIterationTime(total[kShredder] / double(state.iterations() ? state.iterations() : 1));
    }
    const double megabytes = double(size) / 1e6 * double(state.iterations());
    state.counters["pass_MBps"] = megabytes / total[kPass];
    state.counters["shredder_readback_MBps"] = megabytes / total[kShredder];
    state.counters["with_record_MBps"] = megabytes / total[kShredderRecord];
    state.counters["shred_n1_MBps"] = megabytes / total[kCoreutils];
    // Time of the shredder's pass with its checks and read-back over the pass alone.
    state.counters["readback_cost_x"] = total[kShredder] / total[kPass];
    state.counters["shredder_over_shred_n1"] = total[kCoreutils] / total[kShredder];
    state.counters["read_back_matched"] = readBackMatched ? 1 : 0;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
}
BENCHMARK(BM_ReadBackCost)->Arg(256)->Arg(1024)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A field of /proc/self/status in KiB.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// A field of /proc/meminfo in KiB (the whole system's, not only ours).
long MeminfoKiB(const char* field)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(meminfo, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Peak resident size of the whole process (libraries included) while a pass
// runs over 1 GiB; the peak mark is reset just before, so the file written
// for the test does not count.
void BM_PeakMemory1GiB(benchmark::State& state)
{
    const std::uint64_t size = 1024 * kMiB;
    BenchFile file(size);
    if (!file.Ok(size))
    {
        state.SkipWithError("could not write the 1 GiB file");
        return;
    }
    const wxString path = wxString::FromUTF8(file.Path().string());
    long peak = 0;
    // The page cache's unwritten data, sampled while the pass runs: it must
    // stay bounded too, not grow with the file until the final sync.
    std::atomic<bool> running{false};
    std::atomic<long> dirtyPeak{0};
    const long dirtyBefore = MeminfoKiB("Dirty");
    for (auto _ : state)
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak mark
        running = true;
        std::thread sampler([&] {
            while (running)
            {
                dirtyPeak = std::max<long>(dirtyPeak, MeminfoKiB("Dirty"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        Hasher hasher;
        const bool passed = hasher.ShredPass(path);
        running = false;
        sampler.join();
        if (!passed)
        {
            state.SkipWithError("the pass failed");
            return;
        }
        peak = StatusKiB("VmHWM");
    }
    state.SetBytesProcessed(int64_t(size) * state.iterations());
    state.counters["peak_rss_MiB"] = double(peak) / 1024;
    state.counters["dirty_before_MiB"] = double(dirtyBefore) / 1024;
    state.counters["dirty_peak_MiB"] = double(dirtyPeak) / 1024;
}
BENCHMARK(BM_PeakMemory1GiB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
