// The main window: every control, every command handler and all of the
// application's state. Handlers live in one source file per subsystem.
#pragma once

#include <wx/wx.h>
#include <wx/bmpcbox.h>
#include <wx/filedlg.h>
#include <wx/weakref.h>

#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ui/AppClipboard.h"
#include "ui/Ids.h"
#include "ui/RunProgress.h"
#include "ui/ShortcutRouting.h"
#include "worker/WorkerClient.h"

struct CommandRow;
class DropFile;
class HashThread;
class ManyFiles;
class Shredder;

class DigestMain : public wxFrame, public WorkerClient
{
public:
    explicit DigestMain(const wxString& title);
    ~DigestMain() override;

    using Mode = RunMode;

    // The mode is the toggle state of the toolbar's radio tools; nothing else stores it.
    RunMode CurrentMode() const override;

    // Busy state: the caller enables m_processButton itself after EnableControls.
    void DisableControls();
    void EnableControls();

    void HashText();
    void CopyDigestToClipboard();
    void VerifyDigest(int index, const wxString& algorithm) override;
    void ShredFiles();

    // The algorithm chooser's first entry, which means "none chosen".
    static wxString NoAlgorithm();

    // The algorithm the run's next file is hashed with: the chooser's, or while
    // the chooser says none, the last real one of the run.
    wxString AlgorithmForNextFile() override;

    // The rest of what a worker asks of the window.
    void StoreDigest(int index, const wxString& digest) override;
    void ShowDigest(const wxString& algorithm, const wxString& path, const wxString& digest) override;
    void ReportMissingFile(const wxString& path) override;
    void ReportUnreadableFile(const wxString& path) override;
    void ReportNotAFile(const wxString& path) override;
    void ReportChangedFile(const wxString& path) override;
    // A chosen path that is not an existing regular file: the not-a-file or
    // the missing-file report, whichever is true.
    void ReportNoFile(const wxString& path);
    void ShredPassFailed() override;
    Shredder* ShredderForPass() override { return m_shredder; }
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;
    bool StopRequested() const override { return m_stopRequested.load(); }

    // Ends the current file's read or pass at once and skips the rest of the run.
    void RequestStop();

    // Runs one worker for path (index: its place in m_files; 0 for a shred
    // pass) and waits for its end; shows the box for a worker that could not
    // be created. False when no worker ran.
    bool RunWorker(const wxString& path, int index);

    // The status line that opens a Process or Shred run over the chosen files.
    void AppendProcessingLine();

    // Appends the separator, the count line and one line per path to the status area.
    void ListFiles(const wxArrayString& paths);

    // A run of Process or Shred: BeginRun enters the busy state; EndRun leaves it,
    // enables the process button and carries out a close asked for meanwhile.
    void BeginRun();
    void EndRun();
    // True once the user asked to close during a run: start no new worker or box.
    bool CloseRequested() const { return m_closeRequested; }

    // Files and a mode handed over by the command line or by a later start:
    // chosen and listed as after Open File, with the drop's rules for folders
    // and unreadable names, once no run and no file dialog is in the way.
    // Hand-overs that follow each other closely (a file manager starting one
    // program per file) add up to one choice. Nothing runs until Process.
    void TakeStartRequest(std::optional<RunMode> mode, const wxArrayString& names);
    // How long the window waits for more hand-overs before it lists them.
    static constexpr int kHandOverGatherMs = 300;

    // ---- State shared by every command (members in the order the design lists them) ----
    bool m_copyRequested;
    bool m_shredFailed;
    wxString m_algorithm;
    wxString m_lastDigest;
    wxArrayString m_digests;
    wxToolBar* m_toolBar;
    wxTextCtrl* m_statusText;
    int m_wipePasses;
    HashThread* m_thread;
    wxArrayString m_files;
    // What the last Shred run did to each file, a line of JSON per file, for
    // Save shred record (never any of the files' data).
    std::string m_shredRecord;
    wxArrayString m_suppliedDigests;
    wxMenu* m_fileMenu;
    wxMenu* m_editMenu;
    wxMenu* m_optionsMenu;
    wxButton* m_processButton;
    DropFile* m_dropTarget;
    AppClipboard m_clipboard;
    wxBitmapComboBox* m_algorithmChooser;
    wxDialog* m_aboutDialog;
    // The digest the user typed for the file being prompted for (Verify); only that.
    wxString m_suppliedDigest;
    // Why Process refused to start: what the "Selection required..." box said.
    wxString m_selectionWarning;
    wxString m_textToHash;
    // The file dialog while Open File shows it; null otherwise (see MakeFileDialog).
    wxFileDialog* m_fileDialog;

    // ---- Our additions ----
    // A run (Process or Shred) is waiting for its workers.
    bool m_runInProgress = false;
    // The user closed the window during a run; it closes when the run is over.
    bool m_closeRequested = false;
    // The last paths confirmed with OK in the file dialog (the GTK dialog forgets them).
    wxArrayString m_confirmedFiles;
    // Shows the file dialog; true and the chosen paths after OK. Tests replace it.
    std::function<bool(wxArrayString& paths)> m_chooseFiles;
    // The folder the file dialog showed last; the next one opens there.
    wxString m_fileDialogFolder;
    // The gauge, label and Stop button of a run.
    std::unique_ptr<RunProgress> m_progress;
    // Set on the main thread, read by the worker between reads.
    std::atomic<bool> m_stopRequested{false};
    // The last real algorithm the current run used.
    wxString m_runAlgorithm;
    // The control that had the focus when the current run began.
    wxWeakRef<wxWindow> m_focusBeforeRun;
    std::unique_ptr<ShortcutRouter> m_shortcuts;
    // Draws the eight-digit name a shredded file gets before removal. Tests replace it.
    std::function<wxString()> m_drawShredName;
    // Removes the renamed file; empty means the real removal. Tests replace it.
    std::function<bool(const wxString& path)> m_removeShredded;
    // The shredder of the file being shredded, which holds it open across its
    // passes; each pass's worker runs its pass through it. Null otherwise.
    Shredder* m_shredder = nullptr;

    // The commands over many files (sums file, folder, compare) with their
    // results windows; they add their own menu items.
    std::unique_ptr<ManyFiles> m_manyFiles;

    // The status line for a run the user stopped during file number (from 1) of count.
    void AppendStoppedLine(const wxString& path, int number, int count);

private:
    // Chooses and lists what was handed over, when nothing is in the way.
    void ApplyHandedOverFiles();
    // Switches the toolbar and the menu to mode.
    void ShowMode(RunMode mode);

    // Hand-overs not applied yet, in order of arrival.
    std::vector<std::pair<std::optional<RunMode>, wxArrayString>> m_handedOver;
    wxTimer m_handOverTimer;
    bool m_applyingHandOvers = false;
    // The file selection is made of hand-overs alone: the next one adds to it.
    bool m_choiceHandedOver = false;
    // Open File's dialog is up: a hand-over waits for its choice.
    bool m_choosingFiles = false;

    void BuildToolBar();
    void BuildMenuBar();
    void BuildAboutDialog();
    // Makes the window's width, and its smallest width, fit the whole toolbar.
    void KeepToolBarWhole();
    // The window's shortcuts that must reach their commands whatever has the
    // focus; true when key was one of them (done, or refused while disabled).
    bool RouteShortcut(int modifiers, int key);
    // Puts the Options menu's mark on the mode the toolbar shows.
    void ShowModeInMenu();
    // Process, Verify mode: one prompt per existing file; missing ones leave
    // the list. False when the user cancelled a prompt.
    bool AskForSuppliedDigests();
    // Process: one worker per chosen file, in list order.
    void HashChosenFiles();

    // Binds every menu item and tool to its row's handler.
    void BindCommands();
    // The busy state's part of the commands: those a run greys out.
    void EnableRunCommands(bool enable);
    // The rows name the handlers below.
    friend const std::vector<CommandRow>& CommandRows();

    // Command handlers (bound from the command rows; close, the button and
    // the chooser in the static event table).
    // Hash Only, Verify and Shred, from the menu or the toolbar.
    void OnModeCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    // The many-files commands (ui/ManyFiles).
    void OnCheckSumsFile(wxCommandEvent& event);
    void OnAddFolder(wxCommandEvent& event);
    void OnCompareFiles(wxCommandEvent& event);
    void OnSaveShredRecord(wxCommandEvent& event);
    void OnOpenFile(wxCommandEvent& event);
    void OnEnterText(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnInstructions(wxCommandEvent& event);
    void OnSetPasses(wxCommandEvent& event);
    void OnProcess(wxCommandEvent& event);
    void OnAlgorithmSelected(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
