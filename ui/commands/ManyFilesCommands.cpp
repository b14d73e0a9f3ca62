// The commands over many files, each handed to ManyFiles, which owns their
// dialogs, runs and results windows.
#include "ui/window/DigestMain.h"

#include "ui/results/ManyFiles.h"

void DigestMain::OnCheckSumsFile(wxCommandEvent&)
{
    m_manyFiles->ChooseAndCheckSumsFile();
}

void DigestMain::OnAuditFolder(wxCommandEvent&)
{
    m_manyFiles->ChooseAndAuditFolder();
}

void DigestMain::OnAddFolder(wxCommandEvent&)
{
    m_manyFiles->ChooseAndHashFolder();
}

void DigestMain::OnCompareFiles(wxCommandEvent&)
{
    m_manyFiles->ChooseAndCompareFiles();
}
