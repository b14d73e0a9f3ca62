// What the main window's commands share, apart from its controls: the chosen
// files, the algorithm, the passes, the digests and supplied digests, the text
// to hash, the pending drop and hand-overs, and the run in progress. Every
// change goes through an operation named after what the user did; the mode is
// not here, it is the toolbar's radio state.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "digest/Shredder.h"
#include "worker/RunMode.h"

#include <map>

class WindowProbe;

class WindowState
{
public:
    WindowState();

    // The chooser's first entry, which means "none chosen".
    static wxString NoAlgorithm();

    // ---- The algorithm ----
    const wxString& Algorithm() const { return m_algorithm; }
    bool AlgorithmChosen() const { return m_algorithm != NoAlgorithm(); }
    // The chooser's pick, "none" included.
    void ChooseAlgorithm(const wxString& name) { m_algorithm = name; }
    // A Process run begins with the chooser's algorithm.
    void StartRunAlgorithm() { m_runAlgorithm = m_algorithm; }
    // The algorithm the run's next file is hashed with: the chooser's, or while
    // the chooser says none, the last real one of the run.
    wxString AlgorithmForNextFile();

    // ---- The chosen files ----
    const wxArrayString& Files() const { return m_files; }
    // Open File, before its dialog: the choice and its digests are gone.
    void ForgetChoiceAndDigests();
    // The dialog's OK; its paths stay the confirmed ones until the next OK.
    void ConfirmFiles(const wxArrayString& paths);
    // After the dialog (OK or Cancel): the last confirmed paths are the choice.
    void ChooseConfirmedFiles();
    // A choice made by a command (a folder to shred), with what each file was
    // when it was listed.
    void ChooseFiles(const wxArrayString& paths, const std::vector<FileIdentity>& identities = {});
    // What the chosen name stood for when it was chosen (the dialog's OK, the
    // drop, the hand-over, the folder's listing); not taken for a name set otherwise.
    FileIdentity IdentityWhenChosen(const wxString& path) const;
    // A text or a shred run replaces the choice with none.
    void ClearChoice();
    // A chosen file found missing before its run: it leaves the list.
    void RemoveFile(size_t index);

    // ---- The pending drop ----
    // True while accepted files wait for the Process command; never with an empty list.
    bool HasDrop() const { return m_hasDrop; }
    // The files the latest drop accepted, in reverse order of delivery.
    const wxArrayString& DroppedFiles() const { return m_droppedFiles; }
    // Every drop starts afresh, also one that accepts nothing.
    void StartDrop();
    void AcceptDropped(const wxString& path);
    // Process takes a pending drop over as the choice; the list stays as it was.
    void TakeOverDrop();
    // A later choice (Open File, a text, a hand-over) wins over a pending drop.
    void SetDropAside() { m_hasDrop = false; }

    // ---- Files handed over by the command line or a later start ----
    struct HandOver
    {
        std::optional<RunMode> mode;
        wxArrayString names;
        std::chrono::steady_clock::time_point arrived;
    };
    void QueueHandOver(std::optional<RunMode> mode, const wxArrayString& names);
    // Hand-overs wait for a run or an open file dialog to end, and are applied once at a time.
    bool HandOversCanApply() const;
    bool HandOversWaiting() const { return !m_handedOver.empty(); }
    // The hand-overs that arrived so far, in order of arrival; the queue is then empty.
    std::vector<HandOver> TakeHandOvers();
    void BeginApplyingHandOvers() { m_applyingHandOvers = true; }
    void EndApplyingHandOvers() { m_applyingHandOvers = false; }
    // The accepted names are the new choice; the digests and a pending drop
    // are set aside.
    void TakeHandedOverFiles(const wxArrayString& accepted);
    // Open File's dialog is up: hand-overs wait for its choice.
    void BeginChoosingFiles() { m_choosingFiles = true; }
    void EndChoosingFiles() { m_choosingFiles = false; }

    // ---- Digests ----
    const wxArrayString& Digests() const { return m_digests; }
    const wxString& LastDigest() const { return m_lastDigest; }
    // The digest of the run's file at index; the list is padded up to it.
    void StoreDigest(int index, const wxString& digest);
    // A text's digest: first in the list, and the last digest.
    void StoreTextDigest(const wxString& digest);
    void SetLastDigest(const wxString& digest) { m_lastDigest = digest; }
    // Delete emptied the clipboard: there is no digest to copy.
    void ForgetLastDigest() { m_lastDigest.clear(); }

    // ---- Process and the digests the user supplies ----
    // Process starts afresh: no supplied digests, no warning, and files
    // handed over later make a new choice rather than add to this one.
    void StartProcessCommand();
    const wxString& SelectionWarning() const { return m_selectionWarning; }
    // Why Process refused to start, as its "Selection required..." box says.
    void WarnSelection(const wxString& text) { m_selectionWarning = text; }
    const wxArrayString& SuppliedDigests() const { return m_suppliedDigests; }
    // The supplied digest of the file at index; empty when none was given.
    wxString SuppliedDigestAt(size_t index) const;
    // Verify's prompt for the file at index is about to be shown.
    void ClearTypedDigest() { m_suppliedDigest.clear(); }
    // The text typed in that prompt; kept for the file normalized (trimmed, lower case).
    void SupplyDigest(size_t index, const wxString& typed);

    // ---- Text ----
    const wxString& TextToHash() const { return m_textToHash; }
    void SetTextToHash(const wxString& text) { m_textToHash = text; }
    // Takes text over without a copy (a pasted text may be megabytes); text gets the old one.
    void TakeTextToHash(wxString& text) { m_textToHash.swap(text); }

    // ---- Passes ----
    int WipePasses() const { return m_wipePasses; }
    // Set passes: a count out of range (Cancel included) gives the default.
    void SetWipePasses(long chosen);
    // Before a shred run: an out-of-range count is the default.
    void KeepPassesInRange();

    // ---- What a worker tells the run ----
    bool CopyRequested() const { return m_copyRequested; }
    void ClearCopyRequest() { m_copyRequested = false; }
    void RequestCopy() { m_copyRequested = true; }

    // ---- The shred record ----
    // What the last Shred run did to each file, a line of JSON per file, for
    // Save shred record (never any of the files' data).
    const std::string& ShredRecord() const { return m_shredRecord; }
    void StartShredRecord() { m_shredRecord.clear(); }
    void AddToShredRecord(const std::string& line) { m_shredRecord += line; }

    // ---- The run in progress ----
    bool RunInProgress() const { return m_runInProgress; }
    void BeginRun();
    void EndRun() { m_runInProgress = false; }
    // Ends the current read or pass and skips the rest of the run; false when no run is in progress.
    bool RequestStop();
    // Read by the worker between reads, from its own thread.
    bool StopRequested() const { return m_stopRequested.load(); }
    // The user closed the window during a run; it closes when the run is over.
    void RequestClose() { m_closeRequested = true; }
    bool CloseRequested() const { return m_closeRequested; }

private:
    // Tests set a state up through it.
    friend class WindowProbe;

    bool m_copyRequested = false;
    wxString m_algorithm;
    // The last real algorithm the current run used.
    wxString m_runAlgorithm;
    wxString m_lastDigest;
    wxArrayString m_digests;
    int m_wipePasses;
    wxArrayString m_files;
    // What each chosen name stood for when it was chosen; the shredder
    // overwrites nothing else.
    std::map<wxString, FileIdentity> m_identities;
    // The last paths confirmed with OK in the file dialog (the GTK dialog forgets them).
    wxArrayString m_confirmedFiles;
    std::map<wxString, FileIdentity> m_confirmedIdentities;
    std::string m_shredRecord;
    wxArrayString m_suppliedDigests;
    // The digest the user typed for the file being prompted for (Verify); only that.
    wxString m_suppliedDigest;
    wxString m_selectionWarning;
    wxString m_textToHash;

    bool m_hasDrop = false;
    wxArrayString m_droppedFiles;
    std::map<wxString, FileIdentity> m_droppedIdentities;

    std::vector<HandOver> m_handedOver;
    bool m_applyingHandOvers = false;
    bool m_choosingFiles = false;

    bool m_runInProgress = false;
    bool m_closeRequested = false;
    // Set on the main thread, read by the worker between reads.
    std::atomic<bool> m_stopRequested{false};
};
