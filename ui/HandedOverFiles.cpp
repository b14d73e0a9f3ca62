// Files handed to the window from outside: its own command line, or a later
// start (a file manager's Open With or service menu) through the start channel.
#include "ui/DigestMain.h"

#include "ui/AcceptedFiles.h"
#include "ui/DropFile.h"

void DigestMain::TakeStartRequest(std::optional<RunMode> mode, const wxArrayString& names)
{
    m_state.QueueHandOver(mode, names);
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
    if (!m_state.HandOversCanApply())
        return;
    m_state.BeginApplyingHandOvers();
    if (IsIconized())
        Iconize(false);
    Raise();
    // A warning box below lets more hand-overs arrive: they are taken in turn.
    while (m_state.HandOversWaiting())
    {
        const auto batch = m_state.TakeHandOvers();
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
        m_state.TakeHandedOverFiles(accepted);
        ListFiles(m_state.Files());
    }
    m_state.EndApplyingHandOvers();
}
