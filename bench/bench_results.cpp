// A folder of 100,000 small files hashed into a results window, side by side
// with tallyhash-cli -r over the same folder, in alternating rounds. Reports
// the window's bytes per row, the delay of events posted to the main thread
// every 10 ms during the run (median, 99th percentile, maximum), both run
// times and the machine's load; then 100,000 rows shown, sorted and scrolled,
// and a million-line check, its rows copied, and saved as a report (CSV, JSON).
// Needs a display (run under xvfb-run); TALLYHASH_CLI names the command line
// (default build/tallyhash-cli), and TALLYHASH_BENCH_FOLDER another folder to
// hash instead (the drop-in bench's 20,000 files of 1 KiB:
// /tmp/tallyhash-cli-dropin-bench/small), TALLYHASH_BENCH_ROUNDS the rounds
// of the window against the command line.
#include <benchmark/benchmark.h>

#include "digest/Algorithms.h"
#include "ui/window/DigestMain.h"
#include "ui/results/ManyFiles.h"
#include "ui/results/ResultsWindow.h"

#include <wx/init.h>
#include <wx/dataview.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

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

// A window destroyed is deleted in the next idle time: in a round of its own
// it would be counted in the next run. Deleted here, before any clock starts.
void DestroyNow(wxWindow* window)
{
    window->Destroy();
    wxTheApp->ProcessPendingEvents();
    for (int i = 0; i < 10 && !wxPendingDelete.IsEmpty(); ++i)
        wxTheApp->ProcessIdle();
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
    DestroyNow(frame->Many().LatestResults());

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
        DestroyNow(window);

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

// TALLYHASH_BENCH_ROUNDS: rounds of each (default 5); on a shared machine
// more make the medians steadier.
int FolderRounds()
{
    const char* rounds = std::getenv("TALLYHASH_BENCH_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5;
}

BENCHMARK(BM_FolderWindowAgainstCli)->Unit(benchmark::kMillisecond)->Iterations(FolderRounds())->UseRealTime();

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

// 100,000 rows with digests shown in a results window: the process's memory
// per row once the list has drawn them (the widget's share included), the
// time to sort by a column and draw it, and to scroll through by pages with
// the keyboard, each page drawn before the next.
void BM_HundredThousandRowsShown(benchmark::State& state)
{
    const fs::path sums = "/tmp/tallyhash-bench-one.sums";
    std::ofstream(sums, std::ios::binary) << std::string(64, 'a') << "  missing-file.bin\n";
    DigestMain* frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show(true);
    wxTheApp->SetTopWindow(frame);
    frame->State().ChooseAlgorithm("SHA-256");
    constexpr int kRows = 100000;
    constexpr int kPages = 200;
    std::vector<double> sortMs, pageMs;
    double bytesPerRow = 0;
    for (auto _ : state)
    {
        const double before = StatusMb("VmRSS:");
        frame->Many().CheckSumsFile(sums);
        wxTheApp->ProcessPendingEvents();
        ResultsWindow* window = frame->Many().LatestResults();
        std::string digest(64, '0');
        for (int i = 0; i < kRows; ++i)
        {
            // Digests in no order, so that a sort has work to do.
            const unsigned key = static_cast<unsigned>(i) * 2654435761u;
            std::snprintf(digest.data(), 9, "%08x", key);
            digest[8] = '0';
            window->Rows().Add("folder/file-" + std::to_string(i), FindAlgorithm("SHA-256"),
                               i % 50 == 0 ? RowResult::Failed : RowResult::Ok, digest);
        }
        window->RowsAdded();
        window->Raise();
        window->Update();
        wxYield();
        // The first round's: later ones reuse what the last window freed.
        bytesPerRow = std::max(bytesPerRow, (StatusMb("VmRSS:") - before) * 1024.0 * 1024.0 / kRows);
        for (const ResultsWindow::Column column :
             {ResultsWindow::kDigest, ResultsWindow::kName, ResultsWindow::kResult, ResultsWindow::kDigest})
        {
            const auto start = Clock::now();
            window->SortBy(column);
            window->Update();
            wxYield();
            sortMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        window->List()->SetFocus();
        wxYield();
        wxUIActionSimulator keys;
        for (int page = 0; page < kPages; ++page)
        {
            const auto start = Clock::now();
            keys.Char(WXK_PAGEDOWN);
            wxYield();
            window->Update();
            pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        window->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    state.counters["process_bytes_per_row"] = bytesPerRow;
    state.counters["sort_ms_median"] = Quantile(sortMs, 0.5);
    state.counters["sort_ms_max"] = Quantile(sortMs, 1.0);
    state.counters["page_ms_median"] = Quantile(pageMs, 0.5);
    state.counters["page_ms_p99"] = Quantile(pageMs, 0.99);
    std::printf("load (1, 5, 15 min): %s\n", Load().c_str());
}

BENCHMARK(BM_HundredThousandRowsShown)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Save Report of a million rows (the same list checked), CSV and JSON in
// alternating rounds: seconds per save, the longest the window froze, the
// file's size, and the peak memory the save added.
void BM_MillionRowReport(benchmark::State& state)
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
    frame->Many().CheckSumsFile(sums);
    wxTheApp->ProcessPendingEvents();
    ResultsWindow* window = frame->Many().LatestResults();
    const fs::path targets[] = {"/tmp/tallyhash-bench-report.csv", "/tmp/tallyhash-bench-report.json"};
    std::vector<double> seconds[2], freezes[2], added[2];
    for (auto _ : state)
        for (int round = 0; round < 6; ++round)
        {
            const int kind = round % 2;
            const double rss = StatusMb("VmRSS:");
            std::ofstream("/proc/self/clear_refs") << "5";
            const auto start = Clock::now();
            freezes[kind].push_back(LongestFreezeMs([&] { window->SaveReport(targets[kind]); }));
            seconds[kind].push_back(std::chrono::duration<double>(Clock::now() - start).count());
            added[kind].push_back(StatusMb("VmHWM:") - rss);
        }
    state.counters["csv_s"] = Quantile(seconds[0], 0.5);
    state.counters["json_s"] = Quantile(seconds[1], 0.5);
    state.counters["csv_freeze_ms"] = Quantile(freezes[0], 1.0);
    state.counters["json_freeze_ms"] = Quantile(freezes[1], 1.0);
    state.counters["csv_mb"] = double(fs::file_size(targets[0])) / (1 << 20);
    state.counters["json_mb"] = double(fs::file_size(targets[1])) / (1 << 20);
    state.counters["csv_peak_added_mb"] = Quantile(added[0], 1.0);
    state.counters["json_peak_added_mb"] = Quantile(added[1], 1.0);
    for (const fs::path& target : targets)
        fs::remove(target);
    window->Destroy();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    std::printf("load (1, 5, 15 min): %s\n", Load().c_str());
}

BENCHMARK(BM_MillionRowReport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
