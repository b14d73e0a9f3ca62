// The Open File command: the file dialog replaces the file selection.
#include "ui/window/DigestMain.h"

#include "ui/widgets/DropFile.h"
#include "ui/results/ManyFiles.h"

void DigestMain::OnOpenFile(wxCommandEvent&)
{
    // A run reads the files and fills the digests by index while it waits for its workers.
    if (m_state.RunInProgress())
        return;

    m_state.ForgetChoiceAndDigests();

    // The GTK dialog reports whatever its widget has selected after Cancel, so the
    // last confirmed choice is kept beside it: Cancel selects that choice again.
    wxArrayString chosen;
    m_state.BeginChoosingFiles();
    if (m_chooseFiles(chosen))
        m_state.ConfirmFiles(chosen);
    m_state.EndChoosingFiles();
    m_state.ChooseConfirmedFiles();

    const wxArrayString& files = m_state.Files();
    ListFiles(files);
    // The files just listed are the choice now, also over a drop still
    // waiting for Process: the last choice wins, however it was made.
    if (!files.empty())
        m_state.SetDropAside();
    // In Verify mode a sums file chosen alone is offered for a check of the
    // files it lists; a copy of its name, as files handed over meanwhile
    // change the choice.
    if (files.size() == 1)
    {
        const wxString chosen = files[0];
        m_manyFiles->OfferCheck(chosen);
    }
    // Files handed over while the dialog was up come after its choice.
    ApplyHandedOverFiles();
}
