// The window's runs over manifests: Audit Folder, which reads every file
// under a manifest's folder and words what the engine's audit makes of it,
// and Save Manifest, which lists a hashed folder with its files' facts. Both
// read through the pool and batches of every results run.
#include "digest/FolderListing.h"
#include "digest/Manifest.h"
#include "digest/PathText.h"
#include "digest/SafeSave.h"
#include "ui/window/DigestMain.h"
#include "ui/results/ManyFiles.h"
#include "ui/results/ProblemWords.h"
#include "ui/results/ResultsRun.h"
#include "ui/results/ResultsWindow.h"
#include "ui/results/RunStopObserver.h"
#include "worker/OffTheWindowThread.h"

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace
{

void AddAuditRow(ResultRows& rows, const DigestAlgorithm& algorithm, const AuditRow& row)
{
    std::string text = row.digest;
    // A MOVED row keeps the name it came from; the list puts its words to it.
    if (row.status == AuditStatus::Moved)
        text = row.from;
    else if (row.status == AuditStatus::Unreadable)
        text = row.problem;
    rows.Add(row.name, text.empty() ? nullptr : &algorithm, RowResultOf(row.status), text);
}

} // namespace

void ManyFiles::AuditFolder(const std::filesystem::path& chosen)
{
    const std::filesystem::path manifestPath = std::filesystem::absolute(chosen).lexically_normal();
    const std::filesystem::path folder = manifestPath.parent_path();

    // Reading a manifest of 100,000 lines, listing the folder and looking up
    // what an earlier run read take a while: off the window's thread, in the
    // busy state; a close asked for meanwhile ends the command there.
    Manifest manifest;
    std::string problem;
    bool read = false;
    bool listed = false;
    std::vector<TreeFile> files;
    std::unique_ptr<ManifestProgress> progress;
    std::size_t carried = 0;
    const DigestAlgorithm* chooser = FindAlgorithm(m_frame.State().Algorithm());
    m_frame.BeginRun();
    RunOffTheWindowThread([&] {
        read = ReadManifest(manifestPath, manifest, problem, chooser);
        if (!read || !manifest.algorithm)
            return;
        listed = ListManifestTree(manifestPath, manifest, files, problem);
        if (!listed)
            return;
        progress = std::make_unique<ManifestProgress>(manifestPath,
                                                      AuditProgressKey(*manifest.algorithm, FactsOfFile(manifestPath)));
        if (progress->Carried() > 0)
            for (const TreeFile& file : files)
                if (file.problem.empty() &&
                    progress->Known(file.name, FactsOfFile(folder / PathOfListedName(file.name))))
                    ++carried;
    });
    const bool stoppedEarly = m_frame.StopRequested();
    m_frame.EndRun();
    if (m_frame.CloseRequested() || stoppedEarly)
        return;
    if (!read || !manifest.algorithm || !listed)
    {
        const wxString why = !read                 ? _("The manifest could not be read:\n")
                             : !manifest.algorithm ? _("The manifest names no algorithm, and its digests tell none:\n")
                                                   : _("The manifest's folder could not be listed:\n");
        wxMessageBox(why + PathText(manifestPath) +
                         (problem.empty() ? wxString() : "\n(" + wxString::FromUTF8(problem) + ")"),
                     _("File error..."), wxOK | wxICON_ERROR, &m_frame);
        return;
    }

    const DigestAlgorithm& algorithm = *manifest.algorithm;
    const std::size_t count = files.size();
    auto audit = std::make_shared<ManifestAudit>(std::move(manifest));
    ResultsWindow* window = NewResults(_("Audit: ") + PathText(manifestPath), folder);
    window->SetAudit(audit, manifestPath);
    // Lines of a hand-edited manifest that were not taken, and a run taken
    // over, are said above the rows.
    wxString note;
    const std::vector<std::string>& broken = audit->Listed().problems;
    if (!broken.empty())
    {
        note = wxString::Format(wxPLURAL("%zu line of the manifest was not taken: ",
                                         "%zu lines of the manifest were not taken: ", broken.size()),
                                broken.size());
        constexpr std::size_t kNamed = 3;
        for (std::size_t b = 0; b < std::min(broken.size(), kNamed); ++b)
            note += (b ? "; " : "") + wxString::FromUTF8(broken[b]);
        if (broken.size() > kNamed)
            note += "; ...";
    }
    if (carried > 0)
        note += (note.empty() ? wxString() : wxString("\n")) +
                wxString::Format(wxPLURAL("Continuing: %zu of %zu files done", "Continuing: %zu of %zu files done",
                                          count),
                                 carried, count);
    if (!note.empty())
        window->ShowNote(note);

    m_frame.BeginRun();
    window->SetRunning(true, [this] { m_frame.RequestStop(); });
    // Each written by one reader, read on the window's thread after the hand-over.
    std::vector<FileReading> readings(count);
    std::mutex recording;
    // Files the manifest does not list, while only Finish can say what they are.
    std::vector<std::pair<std::string, std::string>> unlisted;
    std::size_t stopped = 0;
    RunInOrder(
        m_frame, count,
        [&](std::size_t i) {
            return files[i].problem.empty() ? folder / PathOfListedName(files[i].name) : std::filesystem::path();
        },
        [&](std::size_t i, const std::filesystem::path& path) {
            const TreeFile& file = files[i];
            if (!file.problem.empty())
                return;
            FileReading& reading = readings[i];
            if (m_frame.StopRequested())
            {
                reading.stopped = true;
                return;
            }
            // Only a file an earlier run read is looked at before the read.
            if (progress->Holds(file.name))
            {
                const FileFacts facts = FactsOfFile(path);
                if (const std::string* known = progress->Known(file.name, facts))
                {
                    reading.facts = facts;
                    reading.digest = *known;
                    return;
                }
            }
            RunStopObserver observer(m_frame);
            reading = ReadFileForManifest(algorithm, path, &observer);
            if (!reading.stopped && reading.problem.empty())
            {
                std::lock_guard<std::mutex> guard(recording);
                progress->Record(file.name, reading.facts, reading.digest);
            }
        },
        [&](std::size_t i) {
            const TreeFile& file = files[i];
            FileReading& reading = readings[i];
            std::optional<AuditRow> row;
            if (!file.problem.empty())
                row = audit->Unreadable(file.name, file.problem, true);
            else if (reading.stopped)
            {
                window->Rows().Add(file.name, &algorithm, RowResult::Stopped, "");
                ++stopped;
            }
            else if (!reading.problem.empty())
                row = audit->Unreadable(file.name, reading.problem);
            else if (!(row = audit->Found(file.name, reading.facts, reading.digest)))
                unlisted.emplace_back(file.name, reading.digest);
            if (row)
                AddAuditRow(window->Rows(), algorithm, *row);
            reading = FileReading();
        },
        [&](bool) { window->RowsAdded(); });
    readings = std::vector<FileReading>();

    wxString summary;
    if (stopped == 0)
    {
        for (const AuditRow& row : audit->Finish())
            AddAuditRow(window->Rows(), algorithm, row);
        progress->Finish();
        summary = AuditSummaryText(*audit);
    }
    else
    {
        // What is done stays beside the manifest for the next audit; the
        // unlisted files read so far are named, but what they are (moved or
        // new) takes the whole folder to tell.
        for (const auto& [name, digest] : unlisted)
            window->Rows().Add(name, &algorithm, RowResult::NotListed, digest);
        progress->Flush();
        const wxString counts = AuditSummaryText(*audit);
        summary = wxString::Format(wxPLURAL("Stopped after %zu of %zu files", "Stopped after %zu of %zu files", count),
                                   count - stopped, count) +
                  (counts.empty() ? wxString() : ": " + counts);
    }
    progress.reset();
    window->AuditEnded(summary, stopped == 0);
    window->SetRunning(false);
    if (stopped > 0 && !m_frame.CloseRequested())
        m_frame.AppendStatus(wxString::Format(wxPLURAL("\nStopped by the user after %zu of %zu files.\n",
                                                       "\nStopped by the user after %zu of %zu files.\n", count),
                                              count - stopped, count));
    // May close the main window, and the results with it: the last step.
    m_frame.EndRun();
}

void ManyFiles::SaveFolderManifest(ResultsWindow& window, const std::filesystem::path& folder,
                                   const DigestAlgorithm& algorithm, const std::filesystem::path& path)
{
    if (m_frame.State().RunInProgress())
        return;
    const std::filesystem::path base = path.parent_path();
    std::vector<TreeFile> files;
    std::string problem;
    bool listed = false;
    m_frame.BeginRun();
    // Closing the results meanwhile stops the run; the window stays till then.
    window.SetRunning(true, [this] { m_frame.RequestStop(); });
    wxWeakRef<ResultsWindow> alive(&window);
    // Names are relative to the manifest's folder: the listed folder must lie
    // in it, which ListTree checks.
    std::vector<std::string> scope;
    RunOffTheWindowThread([&] { listed = ListTree(base, {folder}, path, files, problem, &scope); });
    std::vector<FileReading> readings(files.size());
    if (listed && !m_frame.StopRequested())
        RunInOrder(
            m_frame, files.size(),
            [&](std::size_t i) {
                return files[i].problem.empty() ? base / PathOfListedName(files[i].name) : std::filesystem::path();
            },
            [&](std::size_t i, const std::filesystem::path& path) {
                if (!files[i].problem.empty())
                    return;
                if (m_frame.StopRequested())
                {
                    readings[i].stopped = true;
                    return;
                }
                RunStopObserver observer(m_frame);
                readings[i] = ReadFileForManifest(algorithm, path, &observer);
            },
            [](std::size_t) {}, [](bool) {});

    // The first file that keeps the manifest from being whole says why.
    wxString failure;
    if (!listed)
        failure = wxString::FromUTF8(problem);
    else if (m_frame.StopRequested())
        failure = _("stopped by the user");
    std::vector<ManifestEntry> entries;
    for (std::size_t i = 0; i < files.size() && failure.empty(); ++i)
    {
        const std::string& why = files[i].problem.empty() ? readings[i].problem : files[i].problem;
        if (readings[i].stopped)
            failure = _("stopped by the user");
        else if (!why.empty())
            failure = wxString::FromUTF8(files[i].name + ": " + ProblemWords(why));
        else
            entries.push_back({files[i].name, std::move(readings[i].digest), readings[i].facts, 0});
    }
    readings = std::vector<FileReading>();
    SaveOutcome outcome;
    if (failure.empty())
        RunOffTheWindowThread([&] { outcome = SaveWhole(path, ManifestText(algorithm, std::move(entries), scope)); });
    if (alive)
        alive->SetRunning(false);
    const bool closing = m_frame.CloseRequested();
    // May close the main window: nothing of it is touched after, unless it stays.
    m_frame.EndRun();
    if (closing)
        return;
    wxWindow* parent = alive ? static_cast<wxWindow*>(alive.get()) : &m_frame;
    if (!failure.empty())
        wxMessageBox(_("The manifest was not saved:\n") + PathText(path) + "\n\n" + failure, _("Save Manifest..."),
                     wxOK | wxICON_EXCLAMATION, parent);
    else if (!outcome.saved)
        wxMessageBox(_("The manifest could not be saved in:\n") + PathText(path) +
                         (outcome.reason.empty() ? wxString() : "\n\n" + outcome.reason),
                     _("Error..."), wxOK | wxICON_ERROR, parent);
    else
        wxMessageBox(wxString::Format(wxPLURAL("The manifest lists %zu file:\n", "The manifest lists %zu files:\n",
                                               files.size()),
                                      files.size()) +
                         PathText(path),
                     _("Save Manifest..."), wxOK | wxICON_INFORMATION, parent);
}
