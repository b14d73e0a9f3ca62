// Files handed to the window from outside: its own command line, or a later
// start (a file manager's Open With or service menu) through the start channel.
#include "ui/window/DigestMain.h"

#include "ui/widgets/AcceptedFiles.h"
#include "ui/window/CommandRow.h"
#include "ui/widgets/DropFile.h"
#include "ui/results/ManyFiles.h"

#include <chrono>

void DigestMain::TakeStartRequest(std::optional<RunMode> mode, const wxArrayString& names)
{
    m_state.QueueHandOver(mode, names);
    // A file manager starts one program per file, one after another: wait a
    // moment for the rest, so that they are listed once, as one choice.
    m_handOverTimer.StartOnce(kHandOverGatherMs);
}

void DigestMain::ShowMode(RunMode mode)
{
    m_toolBar->ToggleTool(ModeRow(mode).toolId, true);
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
    // Starts that follow each other closely with one mode are one choice (a
    // file manager starts one program per file). Any other start replaces the
    // choice: one made minutes later, or with another mode, above all Shred,
    // must never inherit files the user did not ask it for. A start without a
    // mode is the file manager's Open With, the main action: Hash Only.
    std::optional<RunMode> shownMode;
    std::optional<RunMode> choiceMode;
    std::chrono::steady_clock::time_point lastArrival;
    wxArrayString accepted;
    bool chosen = false;
    // A warning box below lets more hand-overs arrive: they are taken in turn.
    while (m_state.HandOversWaiting())
    {
        bool changed = false;
        for (const WindowState::HandOver& handOver : m_state.TakeHandOvers())
        {
            if (handOver.names.empty())
            {
                // A start without files only asks for the window (and a mode).
                if (handOver.mode)
                    shownMode = handOver.mode;
                continue;
            }
            const RunMode mode = handOver.mode.value_or(RunMode::HashOnly);
            if (!choiceMode || *choiceMode != mode ||
                handOver.arrived - lastArrival > std::chrono::milliseconds(kHandOverGatherMs))
                accepted.Clear();
            choiceMode = mode;
            shownMode = mode;
            lastArrival = handOver.arrived;
            changed = true;
            for (const wxString& name : handOver.names)
                if (AcceptOrWarn(name) && accepted.Index(name) == wxNOT_FOUND)
                    accepted.Add(name);
        }
        if (shownMode)
            ShowMode(*shownMode);
        if (!changed)
            continue;
        chosen = true;
        // Nothing accepted still replaces the choice: the mode asked for must
        // not meet the files of an earlier one.
        m_state.TakeHandedOverFiles(accepted);
        if (!accepted.empty())
            ListFiles(m_state.Files());
    }
    m_state.EndApplyingHandOvers();
    // A sums file handed over alone in Verify mode is offered for a check of
    // the files it lists, as after Open File or a drop.
    if (chosen && m_state.Files().size() == 1)
        CallAfter([this, path = m_state.Files()[0]] { m_manyFiles->OfferCheck(path); });
}
