// How window tests reach the main window without touching its fields: its
// controls by their window names, and a probe that reads the state the
// commands share, sets up a state to start from, and installs the seams that
// stand in for the dialogs a test cannot drive.
#pragma once

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/dataview.h>
#include <wx/wx.h>

#include <functional>
#include <string>

#include "ui/window/DigestMain.h"
#include "ui/widgets/DropFile.h"
#include "ui/results/ManyFiles.h"
#include "ui/results/ResultsWindow.h"

// The one control named name among window's own (other top-level windows,
// such as dialogs, are not searched), typed; a test failure and null when
// there is none, or more than one, or it is of another type.
template <class T> T* NamedControl(wxWindow* window, const wxString& name)
{
    std::vector<wxWindow*> found;
    std::function<void(wxWindow*)> look = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren())
        {
            if (child->IsTopLevel())
                continue;
            if (child->GetName() == name)
                found.push_back(child);
            look(child);
        }
    };
    look(window);
    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " controls named \"" << name.utf8_string() << "\"";
        return nullptr;
    }
    T* control = dynamic_cast<T*>(found.front());
    if (!control)
        ADD_FAILURE() << "the control named \"" << name.utf8_string() << "\" is not of the type asked for";
    return control;
}

// The main window's controls, by the names the window gives them.
inline wxTextCtrl* StatusArea(wxWindow* frame)
{
    return NamedControl<wxTextCtrl>(frame, "list box");
}
inline wxButton* ProcessButton(wxWindow* frame)
{
    return NamedControl<wxButton>(frame, "button");
}
inline wxBitmapComboBox* Chooser(wxWindow* frame)
{
    return NamedControl<wxBitmapComboBox>(frame, "bitmapComboBox");
}

// A results window's list as it shows the rows: how many, and the selection.
inline wxDataViewVirtualListModel& ListedModel(ResultsWindow* window)
{
    return *static_cast<wxDataViewVirtualListModel*>(window->List()->GetModel());
}
inline long ListedRows(ResultsWindow* window)
{
    return static_cast<long>(ListedModel(window).GetCount());
}
inline void SelectListed(ResultsWindow* window, long place)
{
    window->List()->Select(ListedModel(window).GetItem(static_cast<unsigned>(place)));
}
inline long SelectedRows(ResultsWindow* window)
{
    return window->List()->GetSelectedItemsCount();
}

class WindowProbe
{
public:
    explicit WindowProbe(DigestMain* frame) : m_frame(frame) {}

    // ---- What the commands share ----
    const wxArrayString& Files() const { return State().m_files; }
    const wxArrayString& Digests() const { return State().m_digests; }
    const wxString& LastDigest() const { return State().m_lastDigest; }
    const wxArrayString& SuppliedDigests() const { return State().m_suppliedDigests; }
    const wxString& SelectionWarning() const { return State().m_selectionWarning; }
    const wxString& Algorithm() const { return State().m_algorithm; }
    const wxString& TextToHash() const { return State().m_textToHash; }
    int WipePasses() const { return State().m_wipePasses; }
    bool CopyRequested() const { return State().m_copyRequested; }
    bool RunInProgress() const { return State().m_runInProgress; }
    bool HasDrop() const { return State().m_hasDrop; }
    const wxArrayString& DroppedFiles() const { return State().m_droppedFiles; }

    // ---- A state to start from, set as it is, with no command's rules ----
    void SetFiles(const wxArrayString& files) const { State().m_files = files; }
    void AddFile(const wxString& file) const { State().m_files.Add(file); }
    void SetDigests(const wxArrayString& digests) const { State().m_digests = digests; }
    void AddDigest(const wxString& digest) const { State().m_digests.Add(digest); }
    void SetLastDigest(const wxString& digest) const { State().m_lastDigest = digest; }
    // The algorithm alone, the chooser left as it is.
    void SetAlgorithm(const wxString& name) const { State().m_algorithm = name; }
    void SetTextToHash(const wxString& text) const { State().m_textToHash = text; }
    // Any count, also one out of the range the passes dialog allows.
    void SetWipePasses(int passes) const { State().m_wipePasses = passes; }
    // Files waiting for Process as a drop leaves them, without the drop's listing.
    void SetPendingDrop(const wxArrayString& files) const
    {
        State().m_droppedFiles = files;
        State().m_hasDrop = !files.empty();
    }
    void SetDropAside() const { State().m_hasDrop = false; }

    // ---- Seams for what a test cannot do through a real dialog ----
    void SetChooseFiles(std::function<bool(wxArrayString& paths)> choose) const
    {
        m_frame->m_chooseFiles = std::move(choose);
    }
    void SetDrawShredName(std::function<wxString()> draw) const { m_frame->m_drawShredName = std::move(draw); }
    void SetRemoveShredded(std::function<bool(const wxString& path)> remove) const
    {
        m_frame->m_removeShredded = std::move(remove);
    }
    // The choices of the commands over many files; empty answers are Cancel.
    void SetChooseSumsFile(std::function<std::filesystem::path()> choose) const
    {
        Many().m_chooseSumsFile = std::move(choose);
    }
    void SetChooseFolder(std::function<std::filesystem::path()> choose) const
    {
        Many().m_chooseFolder = std::move(choose);
    }
    void SetChooseManifest(std::function<std::filesystem::path()> choose) const
    {
        Many().m_chooseManifest = std::move(choose);
    }
    void SetChooseTwoFiles(std::function<std::vector<std::filesystem::path>()> choose) const
    {
        Many().m_chooseTwoFiles = std::move(choose);
    }
    // Where a results window saves its digests.
    void SetChooseSaveFile(ResultsWindow& window, std::function<std::filesystem::path()> choose) const
    {
        window.m_chooseSaveFile = std::move(choose);
    }
    // Where a results window saves its report (CSV or JSON).
    void SetChooseReportFile(ResultsWindow& window, std::function<std::filesystem::path()> choose) const
    {
        window.m_chooseReportFile = std::move(choose);
    }
    // Where a folder's results save their manifest.
    void SetChooseManifestFile(ResultsWindow& window, std::function<std::filesystem::path()> choose) const
    {
        window.m_chooseManifestFile = std::move(choose);
    }
    // The commands over many files, with the latest results window.
    ManyFiles& Many() const { return *m_frame->m_manyFiles; }

    // ---- Parts of the window that are no window of their own name ----
    DropFile* DropTarget() const { return m_frame->m_dropTarget; }
    AppClipboard& Clipboard() const { return m_frame->m_clipboard; }
    RunProgress& Progress() const { return *m_frame->m_progress; }
    wxDialog* AboutDialog() const { return m_frame->m_aboutDialog; }
    // Open File's dialog while it is shown; null otherwise.
    wxFileDialog* FileDialog() const { return m_frame->m_fileDialog; }
    wxMenu* FileMenu() const { return m_frame->m_fileMenu; }
    wxMenu* EditMenu() const { return m_frame->m_editMenu; }
    wxMenu* OptionsMenu() const { return m_frame->m_optionsMenu; }

private:
    WindowState& State() const { return m_frame->m_state; }

    DigestMain* m_frame;
};

inline WindowProbe Probe(DigestMain* frame)
{
    return WindowProbe(frame);
}
