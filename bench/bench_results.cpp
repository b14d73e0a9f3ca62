// A folder of 100,000 small files hashed into a results window, side by side
// with tallyhash-cli -r over the same folder, in alternating rounds. Reports
// the window's bytes per row, the delay of events posted to the main thread
// every 10 ms during the run (median, 99th percentile, maximum), both run
// times and the machine's load. Needs a display (run under xvfb-run);
// TALLYHASH_CLI names the command line (default build/tallyhash-cli).
#include <benchmark/benchmark.h>

#include "ui/DigestMain.h"
#include "ui/ManyFiles.h"
#include "ui/ResultsWindow.h"

#include <wx/init.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    MakeFolder();
    const char* cli = std::getenv("TALLYHASH_CLI");
    const std::string command =
        std::string(cli ? cli : "build/tallyhash-cli") + " -r -a sha256 " + kFolder.string() + " > /dev/null";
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
