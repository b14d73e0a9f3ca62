#include "ui/window/RunProgress.h"

#include "ui/widgets/AccessibleName.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{

constexpr int kGaugeRange = 1000;

wxString Duration(double seconds)
{
    const long total = static_cast<long>(seconds + 0.5);
    if (total >= 3600)
        return wxString::Format("%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return wxString::Format("%ld:%02ld", total / 60, total % 60);
}

} // namespace

wxString ProgressText(const ProgressFigures& f)
{
    // Short, and the speed and time on a line of their own, so that it fits
    // beside the button at the window's smallest width.
    wxString text = wxString::Format(_("File %d/%d"), f.file, f.files);
    if (f.passes > 0)
        text += wxString::Format(_(", pass %d/%d"), f.pass, f.passes);
    const double share = f.total ? static_cast<double>(f.done) / static_cast<double>(f.total) : 1.0;
    text += wxString::Format(", %d%%", static_cast<int>(share * 100));
    // Speed and time left once there is something to measure them by.
    if (f.seconds >= 0.2 && f.done > 0)
    {
        const double rate = static_cast<double>(f.done) / f.seconds;
        double left = static_cast<double>(f.total - f.done) / rate;
        if (f.passes > f.pass)
            left += static_cast<double>(f.passes - f.pass) * static_cast<double>(f.total) / rate;
        text += wxString::Format(_("\n%.0f MB/s, %s left"), rate / 1e6, Duration(left));
    }
    return text;
}

RunProgress::RunProgress(wxWindow* parent, wxSizer* row, int stopButtonId)
{
    // Named so that they can be found by name: the Stop button is not the window's "button".
    m_gauge = new wxGauge(parent, wxID_ANY, kGaugeRange, wxDefaultPosition, wxSize(44, -1), wxGA_HORIZONTAL,
                          wxDefaultValidator, "progressGauge");
    SetAccessibleName(m_gauge, _("Progress"));
    m_label = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "progressLabel");
    // Room for the two lines of the label.
    m_label->SetMinSize(wxSize(-1, 2 * m_label->GetCharHeight() + 2));
    m_stop = new wxButton(parent, stopButtonId, _("Stop"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                          wxDefaultValidator, "stopButton");
    m_stop->SetToolTip(_("Stop the run (Esc)"));
    const int keep = wxRESERVE_SPACE_EVEN_IF_HIDDEN | wxALIGN_CENTER_VERTICAL;
    row->Add(m_gauge, 0, wxLEFT | keep, 6);
    row->Add(m_label, 1, wxLEFT | keep, 4);
    row->Add(m_stop, 0, wxLEFT | wxRIGHT | keep, 5);
    Show(false);
}

void RunProgress::Show(bool show)
{
    m_gauge->Show(show);
    m_label->Show(show);
    m_stop->Show(show);
}

bool RunProgress::Shown() const
{
    return m_gauge->IsShown();
}

void RunProgress::Begin(int files, int passes)
{
    m_figures = ProgressFigures{};
    m_figures.files = files;
    m_figures.passes = passes;
    m_stop->Enable(true);
    BeginFile(1, passes > 0 ? 1 : 0);
    Show(true);
}

void RunProgress::BeginFile(int file, int pass, int passes)
{
    m_figures.file = file;
    m_figures.pass = pass;
    if (passes > 0)
        m_figures.passes = passes;
    m_figures.done = m_figures.total = 0;
    m_fileStart = std::chrono::steady_clock::now();
    m_gauge->SetValue(0);
    m_label->SetLabel(ProgressText(m_figures));
}

void RunProgress::Update(std::uint64_t done, std::uint64_t total)
{
    m_figures.done = done;
    m_figures.total = total;
    m_figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_fileStart).count();
    m_gauge->SetValue(total ? static_cast<int>(done * kGaugeRange / total) : kGaugeRange);
    m_label->SetLabel(ProgressText(m_figures));
    // The whole text, also where a narrow window cuts the label short.
    m_label->SetToolTip(m_label->GetLabel());
}

void RunProgress::ShowCount(std::size_t done, std::size_t files)
{
    m_gauge->SetValue(files ? static_cast<int>(done * kGaugeRange / files) : kGaugeRange);
    m_label->SetLabel(wxString::Format(wxPLURAL("%zu of %zu files", "%zu of %zu files", files), done, files));
}

void RunProgress::Stopping()
{
    m_stop->Enable(false);
    m_label->SetLabel(_("Stopping..."));
}

void RunProgress::End()
{
    Show(false);
}
