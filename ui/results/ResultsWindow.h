// The results window of a run over many files (a sums file checked, a folder
// hashed): one row per file in a virtual list, sortable by any column, the
// problems alone at the tick of a box, a summary line, copy of the selected
// rows or of all, and the digests saved as a sums file.
#pragma once

#include "ui/results/ResultRows.h"
#include "ui/results/StatusLook.h"

#include <wx/frame.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class AppClipboard;
class ManifestAudit;
class wxButton;
class wxCheckBox;
class wxDataViewCtrl;
class wxStaticText;
class ResultsModel;
struct SignedList;

class ResultsWindow : public wxFrame
{
public:
    // folder: the names of the rows are relative to it.
    ResultsWindow(wxWindow* parent, const wxString& title, const std::filesystem::path& folder,
                  AppClipboard& clipboard);
    // Hands the rows' memory back to the system.
    ~ResultsWindow() override;

    ResultRows& Rows() { return *m_rows; }
    // Memory the rows and their order hold, for the benchmark.
    std::size_t BytesHeld() const { return m_rows->BytesHeld() + m_view.capacity() * sizeof(m_view[0]); }
    const std::filesystem::path& Folder() const { return m_folder; }
    // Shows the rows added since the last call (or all after a sort).
    void RowsAdded();
    // While running, closing asks stop() instead and saving waits for the end.
    void SetRunning(bool running, std::function<void()> stop = {});

    // A checked list's signature: the verdicts shown above the rows, and the
    // summary line starts with what they mean for the list.
    void SetSignature(const SignedList& list);
    // "1 FAILED, 1 missing, 3 OK": the counts that are not zero, the worst
    // first (kWorstFirst), after the list's signature verdict when it has one.
    wxString Summary() const;
    wxString SignatureText() const;
    // A line above the rows for what the run says of itself ("Continuing:
    // 3 of 12 files done"); NoteText is empty while none is shown.
    void ShowNote(const wxString& text);
    wxString NoteText() const;

    // An audit of the manifest at path: the rows in the engine's words and
    // the summary its audit gives; Update Manifest shown, usable once
    // AuditEnded says the audit finished. summary: the line to keep.
    void SetAudit(std::shared_ptr<const ManifestAudit> audit, const std::filesystem::path& manifest);
    void AuditEnded(const wxString& summary, bool finished);
    // Writes the manifest as the disk is now (ManifestAudit::Updated) off the
    // window's thread, whole or not at all, and says in a box what happened.
    bool UpdateManifest();

    // A folder's results: Save Manifest shown. Once every row is OK, it asks
    // where (defaultName in the folder) and hands the path to save, which
    // reads the folder again for the files' facts and says how it went.
    void OfferManifest(std::function<void(ResultsWindow&, const std::filesystem::path&)> save,
                       const wxString& defaultName);
    void SaveManifest();
    // What a copied row holds: name, algorithm, digest (or why none), result, tab-separated.
    wxString RowLine(std::size_t row) const { return RowLine(*m_rows, row, m_audit != nullptr); }
    // auditWords: results in the engine's words, as an audit shows them.
    static wxString RowLine(const ResultRows& rows, std::size_t row, bool auditWords = false);
    // The digest column's text: the digest, why there is none, or where a
    // MOVED file came from.
    static wxString DigestColumnText(const ResultRows& rows, std::size_t row);
    // The row shown at a place of the list, for the list and for tests.
    std::size_t ShownRow(long place) const
    {
        return m_inOrder ? static_cast<std::size_t>(place) : m_view[static_cast<std::size_t>(place)];
    }
    long ShownCount() const { return static_cast<long>(m_inOrder ? m_seen : m_view.size()); }
    wxString CellText(long place, long column) const;
    // The tone of the result at a place: its colour and icon in the list.
    StatusTone ShownTone(long place) const { return ToneOf(m_rows->Result(ShownRow(place))); }

    // Columns; sorting by one a second time reverses the order.
    enum Column
    {
        kName,
        kAlgorithm,
        kDigest,
        kResult
    };
    void SortBy(Column column);
    void ShowProblemsOnly(bool only);
    void CopySelected();
    void CopyAll();
    // Writes the rows whose digest is the file's as a sums file at path,
    // names relative to its folder, off the window's thread and whole or not
    // at all; false with a box that says why on failure. A FAILED row's
    // digest is left out: saved, it would make the changed file pass.
    bool SaveDigests(const std::filesystem::path& path);
    // Writes every row (name, algorithm, digest, result, reason) and the
    // counts of each result as a report at path: JSON when its name ends in
    // .json, else CSV (digest/Report.h), off the window's thread and whole or
    // not at all; false with a box that says why on failure.
    bool SaveReport(const std::filesystem::path& path);

    wxDataViewCtrl* List() const;
    wxCheckBox* ProblemsOnly() const { return m_problemsOnly; }
    wxButton* SaveButton() const { return m_save; }
    wxButton* UpdateButton() const { return m_update; }
    wxButton* ManifestButton() const { return m_saveManifest; }
    wxButton* ReportButton() const { return m_saveReport; }

private:
    // Asks where to save; empty: cancelled. Tests replace it through their probe.
    friend class WindowProbe;
    std::function<std::filesystem::path()> m_chooseSaveFile;
    std::function<std::filesystem::path()> m_chooseManifestFile;
    std::function<std::filesystem::path()> m_chooseReportFile;
    // Save Report's file dialog: CSV or JSON (ReportSave.cpp).
    std::filesystem::path AskReportFile();

    void Rebuild();
    // Tells the list of the rows placed since it last heard; during a run, in
    // slices of kTellingSlice, the rest after the window's waiting events.
    void TellListOfNewRows();
    static constexpr std::chrono::milliseconds kTellingSlice{8};
    static constexpr std::size_t kCountAnewWhileRunning = 16384;
    // The list reads the count of rows anew, the top row kept in view.
    void ShowCountAnew();
    // The sorted column's arrow in the header, the others without.
    void ShowSortOrder();
    bool Shows(std::size_t row) const;
    void PutOnClipboard(const wxString& text);
    // Copies the rows at these places, the text made off the window's thread.
    void CopyPlaces(std::vector<std::uint32_t> places);
    // Ends a save or copy: then runs, and a close asked meanwhile follows.
    void FinishBusy(const std::function<void()>& then);
    // The buttons as the run and a save or copy under way allow.
    void EnableButtons();
    void OnClose(wxCloseEvent& event);
    // The menus: sorting, the problems alone, copying, saving and closing by
    // keys a person finds there (ResultsMenu.cpp).
    void BuildMenuBar();

    // Shared with a save or copy under way, which keeps them alive if the
    // window goes meanwhile.
    std::shared_ptr<ResultRows> m_rows = std::make_shared<ResultRows>();
    std::filesystem::path m_folder;
    AppClipboard& m_clipboard;
    // Rows in the order shown. Unsorted and unfiltered, place i is row i:
    // m_view stays empty, which spares a large list its four bytes a row.
    std::vector<std::uint32_t> m_view;
    bool m_inOrder = true;
    std::size_t m_seen = 0; // rows already placed in the list
    int m_sortColumn = -1;
    bool m_sortDown = false;
    bool m_showingSort = false;
    bool m_running = false;
    bool m_tellingLater = false;  // rows wait to be told to the list
    bool m_busy = false;          // a save or copy is under way
    bool m_closeWhenDone = false; // closing was asked meanwhile
    std::function<void()> m_stop;

    wxDataViewCtrl* m_list;
    ResultsModel* m_model; // the list's
    wxStaticText* m_summary;
    wxStaticText* m_signature;
    wxString m_signatureHeadline; // empty: the list is not signed
    wxCheckBox* m_problemsOnly;
    wxButton* m_save;
    wxStaticText* m_note;
    std::shared_ptr<const ManifestAudit> m_audit; // null: not an audit
    std::filesystem::path m_manifest;
    wxString m_auditSummary; // kept once the audit ended
    bool m_auditFinished = false;
    wxButton* m_update;
    std::function<void(ResultsWindow&, const std::filesystem::path&)> m_saveFolderManifest;
    wxString m_manifestName;
    wxButton* m_saveManifest;
    wxButton* m_saveReport;
};
