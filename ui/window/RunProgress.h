// The progress of a Process or Shred run in the window's bottom row: a gauge,
// a short label and a Stop button, shown during a run and hidden otherwise.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstdint>

class wxButton;
class wxGauge;
class wxSizer;
class wxStaticText;
class wxWindow;

// What the label says: file i of n, the pass when shredding, the share of the
// current file done, the speed and the time left.
struct ProgressFigures
{
    int file = 1, files = 1;  // counted from 1
    int pass = 0, passes = 0; // 0 passes: a digest run
    std::uint64_t done = 0, total = 0;
    double seconds = 0; // since the current file (or pass) began
};
wxString ProgressText(const ProgressFigures& figures);

class RunProgress
{
public:
    // Adds its controls to row, after what is there; they keep their space
    // while hidden, so nothing else in the window moves when they appear.
    RunProgress(wxWindow* parent, wxSizer* row, int stopButtonId);

    void Begin(int files, int passes = 0);
    // pass and passes from 1; passes may change during a run (Set passes).
    void BeginFile(int file, int pass = 0, int passes = 0);
    void Update(std::uint64_t done, std::uint64_t total);
    // A run over many files at once: how many of them are done.
    void ShowCount(std::size_t done, std::size_t files);
    // The user asked to stop: the button is spent until the run ends.
    void Stopping();
    void End();

    bool Shown() const;
    wxGauge* Gauge() const { return m_gauge; }
    wxStaticText* Label() const { return m_label; }
    wxButton* StopButton() const { return m_stop; }

private:
    void Show(bool show);

    wxGauge* m_gauge;
    wxStaticText* m_label;
    wxButton* m_stop;
    ProgressFigures m_figures;
    std::chrono::steady_clock::time_point m_fileStart;
};
