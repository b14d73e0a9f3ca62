// Files handed to the window from outside: its own command line, or a later
// start (a file manager's Open With or service menu) through the start channel.
#include "ui/DigestMain.h"

#include "ui/AcceptedFiles.h"
#include "ui/DropFile.h"

void DigestMain::TakeStartRequest(std::optional<RunMode> mode, const wxArrayString& names)
{
    m_handedOver.emplace_back(mode, names);
    // A file manager starts one program per file, one after another: wait a
    // moment for the rest, so that they are listed once, as one choice.
    m_handOverTimer.StartOnce(kHandOverGatherMs);
}

void DigestMain::ShowMode(RunMode mode)
{
    m_toolBar->ToggleTool(mode == RunMode::Shred    ? ID_TOOL_SHRED
                          : mode == RunMode::Verify ? ID_TOOL_VERIFY
                                                    : ID_TOOL_HASH_ONLY,
                          true);
    ShowModeInMenu();
}

void DigestMain::ApplyHandedOverFiles()
{
    // A run reads m_files by index, and Open File replaces the choice when
    // its dialog closes: the files wait for either to end, and are not lost.
    if (m_handedOver.empty() || m_applyingHandOvers || m_runInProgress || m_choosingFiles || m_closeRequested)
        return;
    m_applyingHandOvers = true;
    if (IsIconized())
        Iconize(false);
    Raise();
    // A warning box below lets more hand-overs arrive: they are taken in turn.
    while (!m_handedOver.empty())
    {
        const auto batch = std::move(m_handedOver);
        m_handedOver.clear();
        std::optional<RunMode> mode;
        wxArrayString accepted;
        for (const auto& [askedMode, names] : batch)
        {
            if (askedMode)
                mode = askedMode;
            for (const wxString& name : names)
                if (AcceptOrWarn(name))
                    accepted.Add(name);
        }
        if (mode)
            ShowMode(*mode);
        if (accepted.empty())
            continue;
        if (!m_choiceHandedOver)
            m_files.Clear();
        for (const wxString& name : accepted)
            if (m_files.Index(name) == wxNOT_FOUND)
                m_files.Add(name);
        m_digests.Clear();
        // The last choice wins, as with Open File over a drop.
        m_dropTarget->m_hasDrop = false;
        m_choiceHandedOver = true;
        ListFiles(m_files);
    }
    m_applyingHandOvers = false;
}
