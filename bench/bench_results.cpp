// A folder of 100,000 small files hashed into a results window, side by side
// with tallyhash-cli -r over the same folder, in alternating rounds. Reports
// the window's bytes per row, the delay of events posted to the main thread
// every 10 ms during the run (median, 99th percentile, maximum), both run
// times and the machine's load. Needs a display (run under xvfb-run);
// TALLYHASH_CLI names the command line (default build/tallyhash-cli), and
// TALLYHASH_BENCH_FOLDER another folder to hash instead (the drop-in bench's
// 20,000 files of 1 KiB: /tmp/tallyhash-cli-dropin-bench/small).
#include <benchmark/benchmark.h>

#include "ui/DigestMain.h"
#include "ui/ManyFiles.h"
#include "ui/ResultsWindow.h"

#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const fs::path kFolder = "/tmp/tallyhash-bench-100k";
constexpr int kFolders = 100, kFilesPerFolder = 1000, kFileSize = 1024;

void MakeFolder()
{
    if (fs::exists(kFolder / "done"))
        return;
    std::string content(kFileSize, 'x');
    for (int f = 0; f < kFolders; ++f)
    {
        // Appended, not "d" + ...: GCC 12 warns falsely about the concatenation.
        const fs::path folder = kFolder / std::string("d").append(std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i)
        {
            content[0] = static_cast<char>(i);
            content[1] = static_cast<char>(f);
            std::ofstream(folder / std::string("f").append(std::to_string(i)), std::ios::binary) << content;
        }
    }
    std::ofstream(kFolder / "done") << "";
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

void BM_FolderWindowAgainstCli(benchmark::State& state)
{
    const char* other = std::getenv("TALLYHASH_BENCH_FOLDER");
    const fs::path kFolder = other ? fs::path(other) : ::kFolder;
    if (!other)
        MakeFolder();
    const char* cli = std::getenv("TALLYHASH_CLI");
    const std::string command = std::string(cli ? cli : "build/tallyhash-cli") + " -r -a sha256 " + kFolder.string() +
                                " > /dev/null";
    // Once each first, so that both start with the files in the page cache.
    std::system(command.c_str());

    DigestMain* frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show(true);
    wxTheApp->SetTopWindow(frame);
    frame->State().ChooseAlgorithm("SHA-256");
    frame->Many().HashFolder(kFolder);
    frame->Many().LatestResults()->Destroy();
    wxTheApp->ProcessPendingEvents();

    std::vector<double> windowSeconds, cliSeconds, delaysMs;
    double bytesPerRow = 0, rows = 0;
    for (auto _ : state)
    {
        // The window's round, with a thread posting a timestamped call every 10 ms.
        std::atomic<bool> running{true};
        std::thread ticker([&] {
            while (running)
            {
                const auto posted = Clock::now();
                wxTheApp->CallAfter([posted, &delaysMs] {
                    delaysMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        auto start = Clock::now();
        frame->Many().HashFolder(kFolder);
        windowSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        running = false;
        ticker.join();
        wxTheApp->ProcessPendingEvents();
        ResultsWindow* window = frame->Many().LatestResults();
        rows = static_cast<double>(window->Rows().Size());
        bytesPerRow = static_cast<double>(window->BytesHeld()) / rows;
        window->Destroy();
        wxTheApp->ProcessPendingEvents();

        // The command line's round.
        start = Clock::now();
        std::system(command.c_str());
        cliSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();

    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["window_s_median"] = Quantile(windowSeconds, 0.5);
    state.counters["cli_s_median"] = Quantile(cliSeconds, 0.5);
    state.counters["window_over_cli"] = Quantile(windowSeconds, 0.5) / Quantile(cliSeconds, 0.5);
    state.counters["delay_p50_ms"] = Quantile(delaysMs, 0.5);
    state.counters["delay_p99_ms"] = Quantile(delaysMs, 0.99);
    state.counters["delay_max_ms"] = Quantile(delaysMs, 1.0);
    std::printf("load (1, 5, 15 min): %s\n", Load().c_str());
}

BENCHMARK(BM_FolderWindowAgainstCli)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The process's resident memory now and at its peak since the last reset, in MB.
double StatusMb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// Waits for events posted to the main thread every 10 ms while work runs
// there; the longest wait is how long the window froze.
template <class Work> double LongestFreezeMs(Work work)
{
    std::vector<double> delays;
    std::atomic<bool> running{true};
    std::thread ticker([&] {
        while (running)
        {
            const auto posted = Clock::now();
            wxTheApp->CallAfter([posted, &delays] {
                delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    work();
    running = false;
    ticker.join();
    wxTheApp->ProcessPendingEvents();
    return Quantile(delays, 1.0);
}

// A list of a million lines checked into a results window (the files are
// missing: the list, not the disk, is measured); then every row selected and
// copied, and the window closed. Memory: peak during the check, what stays
// after it, after the copy and after the window is closed.
void BM_MillionLineCheck(benchmark::State& state)
{
    const fs::path sums = "/tmp/tallyhash-bench-1m.sums";
    if (!fs::exists(sums))
    {
        std::ofstream out(sums, std::ios::binary);
        const std::string digest(64, 'a');
        for (int i = 0; i < 1000000; ++i)
            out << digest << "  folder/missing-file-" << i << ".bin\n";
    }
    DigestMain* frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show(true);
    wxTheApp->SetTopWindow(frame);
    frame->State().ChooseAlgorithm("SHA-256");
    double before = 0, peak = 0, afterRun = 0, afterCopy = 0, afterClose = 0, selectFreeze = 0, copyFreeze = 0,
           copySeconds = 0;
    for (auto _ : state)
    {
        before = StatusMb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak
        frame->Many().CheckSumsFile(sums);
        wxTheApp->ProcessPendingEvents();
        peak = StatusMb("VmHWM:");
        afterRun = StatusMb("VmRSS:");
        ResultsWindow* window = frame->Many().LatestResults();
        const auto start = Clock::now();
        const auto press = [&](int code) {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_controlDown = true;
            key.m_keyCode = code;
            window->List()->ProcessWindowEvent(key);
        };
        selectFreeze = LongestFreezeMs([&] { press('A'); });
        copyFreeze = LongestFreezeMs([&] { press('C'); });
        copySeconds = std::chrono::duration<double>(Clock::now() - start).count();
        afterCopy = StatusMb("VmRSS:");
        window->Destroy();
        wxTheApp->ProcessPendingEvents();
        afterClose = StatusMb("VmRSS:");
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    state.counters["rss_before_mb"] = before;
    state.counters["peak_mb"] = peak;
    state.counters["after_run_mb"] = afterRun;
    state.counters["after_copy_mb"] = afterCopy;
    state.counters["after_close_mb"] = afterClose;
    state.counters["select_copy_s"] = copySeconds;
    state.counters["select_freeze_ms"] = selectFreeze;
    state.counters["copy_freeze_ms"] = copyFreeze;
    std::printf("load (1, 5, 15 min): %s\n", Load().c_str());
}

BENCHMARK(BM_MillionLineCheck)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "needs a display: run under xvfb-run\n");
        return 1;
    }
    std::printf("load before (1, 5, 15 min): %s\n", Load().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
