// The main window: its controls and every command handler, on top of the
// state the commands share (WindowState). Handlers live in one source file
// per subsystem.
#pragma once

#include <wx/wx.h>
#include <wx/bmpcbox.h>
#include <wx/filedlg.h>
#include <wx/weakref.h>

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ui/widgets/AppClipboard.h"
#include "ui/window/Ids.h"
#include "ui/window/RunProgress.h"
#include "ui/window/ShortcutRouting.h"
#include "ui/window/WindowState.h"
#include "worker/WorkerClient.h"

struct CommandRow;
class DropFile;
class HashThread;
class ManyFiles;
class Shredder;

class DigestMain : public wxFrame, public WorkerClient
{
    // Declared first, so that it outlives the controls and seams that reach it.
    WindowState m_state;
    // Tests read the state and install their seams through it.
    friend class WindowProbe;

public:
    explicit DigestMain(const wxString& title);
    ~DigestMain() override;
    // The first show lays the window out at its own size.
    bool Show(bool show = true) override;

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
    static wxString NoAlgorithm() { return WindowState::NoAlgorithm(); }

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
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;
    bool StopRequested() const override { return m_state.StopRequested(); }

    // Ends the current file's read or pass at once and skips the rest of the run.
    void RequestStop();

    // Runs one worker for path (index: its place in m_files; 0 for a shred
    // pass) and waits for its end; shows the box for a worker that could not
    // be created. False when no worker ran.
    // shredder: for a shred pass, the shredder holding the file open.
    bool RunWorker(const wxString& path, int index, Shredder* shredder = nullptr);

    // The status line that opens a Process or Shred run over the chosen files.
    void AppendProcessingLine();

    // Appends the separator, the count line and one line per path to the status area.
    void ListFiles(const wxArrayString& paths);

    // A run of Process or Shred: BeginRun enters the busy state; EndRun leaves it,
    // enables the process button and carries out a close asked for meanwhile.
    void BeginRun();
    void EndRun();
    // True once the user asked to close during a run: start no new worker or box.
    bool CloseRequested() const { return m_state.CloseRequested(); }

    // Files and a mode handed over by the command line or by a later start:
    // chosen and listed as after Open File, with the drop's rules for folders
    // and unreadable names, once no run and no file dialog is in the way.
    // Hand-overs with one mode that follow each other closely (a file manager
    // starting one program per file) add up to one choice; any other replaces
    // the choice, and one without a mode means Hash Only. Nothing runs until
    // Process.
    void TakeStartRequest(std::optional<RunMode> mode, const wxArrayString& names);
    // How long the window waits for more hand-overs before it lists them.
    static constexpr int kHandOverGatherMs = 300;

    // The state the commands share.
    WindowState& State() { return m_state; }
    const WindowState& State() const { return m_state; }

    // What other parts of the window (the commands over many files, the
    // shredder's lines) need of the controls.
    void AppendStatus(const wxString& text);
    AppClipboard& Clipboard() { return m_clipboard; }
    // The run's progress in the bottom row.
    void BeginProgress(int files, int passes = 0);
    void BeginFileProgress(int file, int pass = 0, int passes = 0);
    void ShowProgressCount(std::size_t done, std::size_t files);
    // Called with the files a drop accepted, after they are listed.
    void WhenDropAccepted(std::function<void(const wxArrayString&)> accepted);
    // The commands over many files (sums file, folder, compare) with their
    // results windows.
    ManyFiles& Many() { return *m_manyFiles; }

    // The status line for a run the user stopped during file number (from 1) of count.
    void AppendStoppedLine(const wxString& path, int number, int count);

private:
    // Chooses and lists what was handed over, when nothing is in the way.
    void ApplyHandedOverFiles();
    // Switches the toolbar and the menu to mode.
    void ShowMode(RunMode mode);

    // Gathers hand-overs that follow each other closely.
    wxTimer m_handOverTimer;
    // The worker most recently started; valid only while it runs.
    HashThread* m_thread = nullptr;
    // The folder the file dialog showed last; the next one opens there.
    wxString m_fileDialogFolder;
    // The control that had the focus when the current run began.
    wxWeakRef<wxWindow> m_focusBeforeRun;
    std::unique_ptr<ShortcutRouter> m_shortcuts;

    // ---- Controls ----
    wxToolBar* m_toolBar;
    wxTextCtrl* m_statusText;
    wxMenu* m_fileMenu;
    wxMenu* m_editMenu;
    wxMenu* m_optionsMenu;
    // The Alt letters of the menu titles in the user's language, upper case.
    wxString m_titleMnemonics;
    wxButton* m_processButton;
    DropFile* m_dropTarget;
    AppClipboard m_clipboard;
    wxBitmapComboBox* m_algorithmChooser;
    wxDialog* m_aboutDialog;
    // The file dialog while Open File shows it; null otherwise (see MakeFileDialog).
    wxFileDialog* m_fileDialog;
    // Shows the file dialog; true and the chosen paths after OK. Tests replace it.
    std::function<bool(wxArrayString& paths)> m_chooseFiles;
    // The gauge, label and Stop button of a run.
    std::unique_ptr<RunProgress> m_progress;
    // Draws the eight-digit name a shredded file gets before removal. Tests replace it.
    std::function<wxString()> m_drawShredName;
    // Removes the renamed file; empty means the real removal. Tests replace it.
    std::function<bool(const wxString& path)> m_removeShredded;
    std::unique_ptr<ManyFiles> m_manyFiles;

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
    void OnAuditFolder(wxCommandEvent& event);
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
