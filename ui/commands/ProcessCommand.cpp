// The "Process file..." command: Hash Only and Verify runs over the chosen
// files, one worker at a time; Shred mode is handed to the shredder.
#include "ui/window/DigestMain.h"

#include "digest/PathText.h"
#include "ui/results/SidecarDigest.h"

#include <wx/textdlg.h>

void DigestMain::OnProcess(wxCommandEvent&)
{
    if (m_state.RunInProgress())
        return;

    m_state.StartProcessCommand();
    m_state.TakeOverDrop();

    if (CurrentMode() == Mode::Shred)
    {
        ShredFiles();
        return;
    }

    const bool noAlgorithm = !m_state.AlgorithmChosen();
    const bool noFiles = m_state.Files().empty();
    if (noAlgorithm || noFiles)
    {
        if (noAlgorithm && noFiles)
            m_state.WarnSelection(_("You need to select a file and hashing algorithm."));
        else if (noAlgorithm)
            m_state.WarnSelection(_("You forgot to select a hashing algorithm."));
        else
            m_state.WarnSelection(_("You forgot to select a file to hash."));
        wxMessageBox(m_state.SelectionWarning(), _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    if (!m_processButton->IsEnabled())
        return;

    BeginRun();
    m_state.StartRunAlgorithm();

    // Cancel in a digest prompt ends the run before any file is hashed: a
    // file given no digest cannot be verified, and must not be called failed.
    const bool cancelled = CurrentMode() == Mode::Verify && !AskForSuppliedDigests();
    if (cancelled)
        m_statusText->AppendText(_("\nVerification cancelled: no file was hashed or verified.\n"));

    if (!cancelled && !m_state.Files().empty() && !CloseRequested())
    {
        m_processButton->Enable(false);
        AppendProcessingLine();
        HashChosenFiles();
    }

    EndRun();
}

bool DigestMain::AskForSuppliedDigests()
{
    // Every prompt is answered before any file is hashed.
    size_t i = 0;
    while (i < m_state.Files().size() && !CloseRequested())
    {
        const wxString path = m_state.Files()[i];
        if (!wxFileExists(path))
        {
            ReportNoFile(path);
            m_state.RemoveFile(i);
            continue; // the next file has moved into place i
        }

        m_state.ClearTypedDigest();
        // The prompt of wxGetTextFromUser, which would answer Cancel as an empty text.
        // A sums file beside it that lists it fills the prompt, and says so.
        const SidecarDigest sidecar = FindSidecarDigest(PathOfText(path), FindAlgorithm(AlgorithmForNextFile()));
        wxTextEntryDialog prompt(nullptr, _("Enter or paste the expected hash for:\n") + path + SidecarNote(sidecar),
                                 _("Input Text"), sidecar.digest, wxTextEntryDialogStyle | wxCENTRE);
        if (prompt.ShowModal() != wxID_OK)
            return false;
        const wxString typed = prompt.GetValue();
        m_statusText->AppendText(_("\nUser supplied hash: \n\"") + typed + _("\"\n\nfor verification againt file \"") +
                                 path + "\"\n");
        // The digest kept as the signed list gave it: who signed the list
        // stays on record beside the verdict that follows.
        if (!sidecar.digest.empty() && typed == sidecar.digest && !sidecar.signatureHeadline.empty())
            m_statusText->AppendText(_("The digest came from ") + PathText(sidecar.source) + ": " +
                                     sidecar.signatureHeadline + "\n");
        m_state.SupplyDigest(i, typed);
        if (typed.empty())
        {
            wxMessageBox(_("A user supplied hash is necessary to compare against the\nfile's hash. If you don't "
                           "want to verify the file's hash, select\nthe \"Hash Only\" button at the top."),
                         _("Supplied hash required..."), wxOK | wxICON_EXCLAMATION);
        }
        ++i;
    }
    return true;
}

void DigestMain::HashChosenFiles()
{
    const size_t count = m_state.Files().size();
    m_progress->Begin(static_cast<int>(count));
    for (size_t i = 0; i < count && !CloseRequested(); ++i)
    {
        const wxString path = m_state.Files()[i];
        const size_t digestsBefore = m_state.Digests().size();
        m_progress->BeginFile(static_cast<int>(i) + 1);
        if (!wxFileExists(path))
        {
            ReportNoFile(path);
        }
        else
        {
            m_state.ClearCopyRequest();
            if (RunWorker(path, static_cast<int>(i)) && m_state.CopyRequested() && !CloseRequested())
                CopyDigestToClipboard();
        }
        // Keep the digest list in step with the file list: a file that gave no
        // digest holds an empty entry at its index.
        if (m_state.Digests().size() == digestsBefore)
            m_state.StoreDigest(static_cast<int>(i), wxEmptyString);
        if (StopRequested())
        {
            if (!CloseRequested())
                AppendStoppedLine(path, static_cast<int>(i) + 1, static_cast<int>(count));
            break;
        }
    }
}

wxString DigestMain::AlgorithmForNextFile()
{
    return m_state.AlgorithmForNextFile();
}
