// The Open File command: the file dialog replaces the file selection.
#include "ui/DigestMain.h"

#include "ui/DropFile.h"
#include "ui/ManyFiles.h"

void DigestMain::OnOpenFile(wxCommandEvent&)
{
    // A run reads m_files and fills m_digests by index while it waits for its workers.
    if (m_runInProgress)
        return;

    m_files.Clear();
    m_digests.Clear();

    // The GTK dialog reports whatever its widget has selected after Cancel, so the
    // last confirmed choice is kept beside it: Cancel selects that choice again.
    wxArrayString chosen;
    m_choosingFiles = true;
    if (m_chooseFiles(chosen))
        m_confirmedFiles = chosen;
    m_choosingFiles = false;
    m_files = m_confirmedFiles;
    m_choiceHandedOver = false;

    ListFiles(m_files);
    // The files just listed are the choice now, also over a drop still
    // waiting for Process: the last choice wins, however it was made.
    if (!m_files.empty())
        m_dropTarget->m_hasDrop = false;
    // In Verify mode a sums file chosen alone is offered for a check of the
    // files it lists; a copy of its name, as files handed over meanwhile
    // change the choice.
    if (m_files.size() == 1)
    {
        const wxString chosen = m_files[0];
        m_manyFiles->OfferCheck(chosen);
    }
    // Files handed over while the dialog was up come after its choice.
    ApplyHandedOverFiles();
}
