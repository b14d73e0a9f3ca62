// Save Report... of the results window: every row and the counts of each
// result, as CSV or JSON for other programs. The engine writes the formats
// (digest/Report.h); this file only asks where and words what happened.
#include "ui/results/ResultsWindow.h"

#include "digest/Manifest.h"
#include "digest/Report.h"
#include "digest/SafeSave.h"
#include "digest/PathText.h"
#include "worker/OffTheWindowThread.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

namespace
{

// A row's result as reports say it: fixed English words, whatever language
// the window speaks, so that a script reads them alike everywhere.
const char* ReportWord(RowResult result)
{
    switch (result)
    {
    case RowResult::Ok:
        return report_result::kOk;
    case RowResult::Failed:
        return report_result::kFailed;
    case RowResult::Missing:
        return report_result::kMissing;
    case RowResult::Unreadable:
        return report_result::kUnreadable;
    case RowResult::Stopped:
        return report_result::kStopped;
    case RowResult::Malformed:
        return report_result::kImproper;
    case RowResult::NotListed:
        return report_result::kNotListed;
    case RowResult::Changed:
        return AuditStatusWord(AuditStatus::Changed);
    case RowResult::Corrupt:
        return AuditStatusWord(AuditStatus::Corrupt);
    case RowResult::Moved:
        return AuditStatusWord(AuditStatus::Moved);
    case RowResult::New:
        return AuditStatusWord(AuditStatus::New);
    }
    return "";
}

// The results whose row's text is the file's digest now.
bool HasDigest(RowResult result)
{
    return result == RowResult::Ok || result == RowResult::Failed || result == RowResult::Changed ||
           result == RowResult::Corrupt || result == RowResult::New || result == RowResult::NotListed;
}

// The rows in listing order: a report holds them all, whatever the list shows.
std::string ReportText(const ResultRows& rows, ReportFormat format)
{
    ReportWriter writer(format);
    for (std::size_t i = 0; i < rows.Size(); ++i)
    {
        const DigestAlgorithm* algorithm = rows.Algorithm(i);
        const RowResult result = rows.Result(i);
        const std::string text = rows.Text(i);
        ReportRow row{
            .name = rows.Name(i), .algorithm = algorithm ? algorithm->name : "", .result = ReportWord(result)};
        // A MOVED row's text is the listed name it came from; rows without a
        // digest say why in their text.
        if (result == RowResult::Moved)
            row.from = text;
        else if (HasDigest(result))
            row.digest = text;
        else
            row.reason = text;
        writer.Add(row);
    }
    return writer.Finish();
}

} // namespace

std::filesystem::path ResultsWindow::AskReportFile()
{
    wxFileDialog dialog(this, _("Save Report"), PathText(m_folder), "report.csv",
                        _("CSV files (*.csv)|*.csv|JSON files (*.json)|*.json"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::filesystem::path();
    std::filesystem::path path = PathOfText(dialog.GetPath());
    // A name typed without an extension takes the one of the type chosen.
    // The dialog asked about replacing the name as typed, not this one.
    if (!path.has_extension())
    {
        path += dialog.GetFilterIndex() == 1 ? ".json" : ".csv";
        std::error_code error;
        if (std::filesystem::exists(path, error) &&
            wxMessageBox(wxString::Format(_("%s already exists.\n\nReplace it?"), PathText(path)), _("Save Report..."),
                         wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) != wxYES)
            return std::filesystem::path();
    }
    return path;
}

bool ResultsWindow::SaveReport(const std::filesystem::path& path)
{
    if (m_busy)
        return false;
    m_busy = true;
    EnableButtons();
    const std::shared_ptr<const ResultRows> rows = m_rows;
    const ReportFormat format = ReportFormatOf(path);
    SaveOutcome outcome;
    // As for Save Digests: the rows live on in the shared pointer if the
    // window goes meanwhile, and nothing of it is touched off its thread.
    wxWeakRef<ResultsWindow> alive(this);
    RunOffTheWindowThread([&] { outcome = SaveWhole(path, ReportText(*rows, format)); });
    if (!alive)
        return outcome.saved;
    FinishBusy([&] {
        if (!outcome.saved)
            wxMessageBox(_("The report could not be saved in:\n") + PathText(path) +
                             (outcome.reason.empty() ? wxString() : "\n\n" + outcome.reason),
                         _("Error..."), wxOK | wxICON_ERROR, this);
    });
    return outcome.saved;
}
