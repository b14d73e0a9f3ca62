// The "Process file..." command: Hash Only and Verify runs over the chosen
// files, one worker at a time; Shred mode is handed to the shredder.
#include "ui/DigestMain.h"

#include "digest/SuppliedDigest.h"
#include "ui/DropFile.h"
#include "ui/PathText.h"
#include "ui/SidecarDigest.h"

#include <wx/textdlg.h>

void DigestMain::OnProcess(wxCommandEvent&)
{
    if (m_runInProgress)
        return;

    m_suppliedDigest.clear();
    m_selectionWarning.clear();
    m_suppliedDigests.clear();
    // Files handed over later make a new choice rather than add to this one.
    m_choiceHandedOver = false;

    if (m_dropTarget->m_hasDrop)
    {
        m_files = m_dropTarget->m_droppedFiles;
        m_dropTarget->m_hasDrop = false;
    }

    if (CurrentMode() == Mode::Shred)
    {
        ShredFiles();
        return;
    }

    const bool noAlgorithm = m_algorithm == NoAlgorithm();
    const bool noFiles = m_files.empty();
    if (noAlgorithm || noFiles)
    {
        if (noAlgorithm && noFiles)
            m_selectionWarning = _("You need to select a file and hashing algorithm.");
        else if (noAlgorithm)
            m_selectionWarning = _("You forgot to select a hashing algorithm.");
        else
            m_selectionWarning = _("You forgot to select a file to hash.");
        wxMessageBox(m_selectionWarning, _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    if (!m_processButton->IsEnabled())
        return;

    BeginRun();
    m_runAlgorithm = m_algorithm;

    // Cancel in a digest prompt ends the run before any file is hashed: a
    // file given no digest cannot be verified, and must not be called failed.
    const bool cancelled = CurrentMode() == Mode::Verify && !AskForSuppliedDigests();
    if (cancelled)
        m_statusText->AppendText(_("\nVerification cancelled: no file was hashed or verified.\n"));

    if (!cancelled && !m_files.empty() && !m_closeRequested)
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
    while (i < m_files.size() && !m_closeRequested)
    {
        const wxString path = m_files[i];
        if (!wxFileExists(path))
        {
            ReportNoFile(path);
            m_files.RemoveAt(i);
            continue; // the next file has moved into place i
        }

        m_suppliedDigest.clear();
        // The prompt of wxGetTextFromUser, which would answer Cancel as an empty text.
        // A sums file beside it that lists it fills the prompt, and says so.
        const SidecarDigest sidecar = FindSidecarDigest(PathOfText(path), FindAlgorithm(AlgorithmForNextFile()));
        wxTextEntryDialog prompt(nullptr, _("Enter or paste the expected hash for:\n") + path + SidecarNote(sidecar),
                                 _("Input Text"), sidecar.digest, wxTextEntryDialogStyle | wxCENTRE);
        if (prompt.ShowModal() != wxID_OK)
            return false;
        m_suppliedDigest = prompt.GetValue();
        m_statusText->AppendText(_("\nUser supplied hash: \n\"") + m_suppliedDigest +
                                 _("\"\n\nfor verification againt file \"") + path + "\"\n");
        m_suppliedDigests.Insert(m_suppliedDigest, i);
        if (!m_suppliedDigest.empty())
        {
            m_suppliedDigests[i] = NormalizedSuppliedDigest(m_suppliedDigests[i]);
        }
        else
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
    const size_t count = m_files.size();
    m_progress->Begin(static_cast<int>(count));
    for (size_t i = 0; i < count && !m_closeRequested; ++i)
    {
        const wxString path = m_files[i];
        const size_t digestsBefore = m_digests.size();
        m_progress->BeginFile(static_cast<int>(i) + 1);
        if (!wxFileExists(path))
        {
            ReportNoFile(path);
        }
        else
        {
            m_copyRequested = false;
            if (RunWorker(path, static_cast<int>(i)) && m_copyRequested && !m_closeRequested)
                CopyDigestToClipboard();
        }
        // Keep the digest list in step with the file list: a file that gave no
        // digest holds an empty entry at its index.
        if (m_digests.size() == digestsBefore)
        {
            while (m_digests.size() < i)
                m_digests.Add(wxEmptyString);
            m_digests.Insert(wxEmptyString, i);
        }
        if (StopRequested())
        {
            if (!m_closeRequested)
                AppendStoppedLine(path, static_cast<int>(i) + 1, static_cast<int>(count));
            break;
        }
    }
    m_files.Shrink();
}

wxString DigestMain::AlgorithmForNextFile()
{
    // The chooser stays live during a run and a new pick applies to the files
    // not yet started; set back to "none", it must not leave a file unhashed.
    if (m_algorithm != NoAlgorithm())
        m_runAlgorithm = m_algorithm;
    return m_runAlgorithm;
}
