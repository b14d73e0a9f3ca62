// How the window answers while a large file is hashed in Hash Only mode, and
// what the worker and its hand-over to the main thread cost over the engine.
// Needs a display (run under xvfb-run). Reports, per run of Process over a
// 1 GiB file: the delay of events posted to the main thread every 10 ms
// (median, 99th percentile, maximum) and the run's wall time against the
// engine's own time for the same file.
#include <benchmark/benchmark.h>

#include "digest/Hasher.h"
#include "ui/window/DigestMain.h"

#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const char* kFile = "/tmp/tallyhash-bench-1g.bin";
constexpr std::uintmax_t kSize = 1ull << 30;

void MakeFile()
{
    std::error_code error;
    if (std::filesystem::file_size(kFile, error) == kSize)
        return;
    std::ofstream out(kFile, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131 + 7);
    for (std::uintmax_t done = 0; done < kSize; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// Answers the result box with No, as a user who only reads the digest.
class AnswerNo : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override { return wxID_NO; }
    void Exit(wxDialog*) override {}
};

void WarmPageCache()
{
    std::ifstream in(kFile, std::ios::binary);
    std::vector<char> block(1 << 20);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())))
    {
    }
}

void BM_EngineAlone(benchmark::State& state)
{
    MakeFile();
    WarmPageCache();
    for (auto _ : state)
    {
        Hasher hasher;
        benchmark::DoNotOptimize(hasher.HashByName("SHA-256", kFile, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// state.range(0): 1 with the ticking thread, 0 without (the run's own cost alone).
// The engine on a thread of its own, joined: what a worker costs without the window.
void BM_EngineOnThread(benchmark::State& state)
{
    MakeFile();
    WarmPageCache();
    for (auto _ : state)
    {
        std::thread worker([] {
            Hasher hasher;
            benchmark::DoNotOptimize(hasher.HashByName("SHA-256", kFile, true));
        });
        worker.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_ProcessCommand(benchmark::State& state)
{
    const bool tick = state.range(0) != 0;
    MakeFile();
    WarmPageCache();
    DigestMain* frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show(true);
    wxTheApp->SetTopWindow(frame);
    frame->State().ChooseAlgorithm("SHA-256");
    AnswerNo hook;
    hook.Register();

    std::vector<double> delaysMs;
    for (auto _ : state)
    {
        frame->State().ChooseFiles(wxArrayString(1, wxString(kFile)));

        // A second thread posts a timestamped call every 10 ms; the main thread
        // notes how long each waited before it ran.
        std::atomic<bool> running{tick};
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
        wxCommandEvent press(wxEVT_BUTTON, ID_PROCESS_BUTTON);
        frame->ProcessWindowEvent(press);
        running = false;
        ticker.join();
        wxTheApp->ProcessPendingEvents();
    }
    hook.Unregister();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();

    std::sort(delaysMs.begin(), delaysMs.end());
    auto at = [&](double q) {
        return delaysMs.empty() ? 0.0 : delaysMs[std::min(delaysMs.size() - 1, size_t(q * delaysMs.size()))];
    };
    state.counters["events"] = static_cast<double>(delaysMs.size());
    state.counters["delay_p50_ms"] = at(0.50);
    state.counters["delay_p99_ms"] = at(0.99);
    state.counters["delay_max_ms"] = delaysMs.empty() ? 0.0 : delaysMs.back();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// From the user's Stop to the end of the run (busy state over), with a 10 GiB
// sparse file being hashed: how long the current read takes to notice.
void BM_StopLatency(benchmark::State& state)
{
    const char* sparse = "/tmp/tallyhash-bench-10g-sparse.bin";
    {
        std::ofstream touch(sparse, std::ios::app);
    }
    std::filesystem::resize_file(sparse, 10ull << 30);
    auto* frame = new DigestMain("Tallyhash Hashing Utility");
    frame->Show();
    frame->State().ChooseAlgorithm(state.range(0) ? "WHIRLPOOL" : "SHA-256");
    AnswerNo hook;
    hook.Register();
    std::vector<double> latenciesMs;
    for (auto _ : state)
    {
        frame->State().ChooseFiles(wxArrayString(1, wxString(sparse)));
        Clock::time_point stoppedAt;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            stoppedAt = Clock::now();
            frame->RequestStop();
        });
        timer.StartOnce(300);
        wxCommandEvent press(wxEVT_BUTTON, ID_PROCESS_BUTTON);
        frame->ProcessWindowEvent(press);
        latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - stoppedAt).count());
    }
    hook.Unregister();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.counters["stop_p50_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["stop_max_ms"] = latenciesMs.back();
    std::filesystem::remove(sparse);
}

BENCHMARK(BM_StopLatency)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineOnThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ProcessCommand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
