// Compare Two Files: both read at once, each on a thread of its own, with the
// chooser's algorithm; one answer, identical or different, with the sizes.
#include "ui/results/ManyFiles.h"

#include "digest/FileDigest.h"
#include "digest/PathText.h"
#include "ui/window/DigestMain.h"
#include "ui/results/RunStopObserver.h"
#include "worker/OffTheWindowThread.h"

#include <thread>

namespace
{

// Asks the file system when the message is built, not while hashing; a failed lookup comes back
// through the error code and becomes words, so nothing is thrown.
wxString SizeText(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return _("size unknown");
    // Past what the lookup takes, a number with the same last digits picks the form.
    const unsigned forms = size > 4000000000u ? unsigned(size % 1000000 + 1000000) : unsigned(size);
    // A size of 5000000021 picks its form as 1000021, yet is printed in full.
    return wxString::Format(wxPLURAL("%llu bytes", "%llu bytes", forms), static_cast<unsigned long long>(size));
}

} // namespace

void ManyFiles::CompareFiles(const std::filesystem::path& first, const std::filesystem::path& second)
{
    // Leaving here owes no EndRun; a return added after BeginRun would have to call it first.
    if (!AlgorithmChosen())
        return;
    const DigestAlgorithm* row = FindAlgorithm(m_frame.State().Algorithm());
    m_frame.BeginRun();
    m_frame.BeginProgress(2);
    m_frame.ShowProgressCount(0, 2);
    // Each thread writes only its own element, so no lock is needed; both are read after the join.
    FileDigests digests[2];
    const std::filesystem::path paths[2] = {first, second};
    RunOffTheWindowThread([&] {
        RunStopObserver observer(m_frame);
        const DigestAlgorithm* rows[] = {row};
        // The second thread borrows rows, paths and the observer by reference, so it must be
        // joined before this lambda ends.
        std::thread other([&] { digests[1] = HashFileRows(rows, paths[1], &observer); });
        digests[0] = HashFileRows(rows, paths[0], &observer);
        other.join();
    });

    // A requested close skips the answer box, but EndRun below still runs.
    if (!m_frame.CloseRequested())
    {
        const wxString name = wxGetTranslation(row->name);
        wxString text;
        for (int i = 0; i < 2; ++i)
        {
            text += PathText(paths[i]) + "\n(" + SizeText(paths[i]) + ")\n";
            if (digests[i].status == FileDigestStatus::Done)
                text += name + ": " + digests[i].digests[0] + "\n\n";
            else
                text += (digests[i].status == FileDigestStatus::Stopped ? _("stopped") : _("could not be read")) +
                        "\n\n";
        }
        // Equality counts only when both files were hashed to the end: with one Done and one
        // Stopped, the box gives no verdict but still lists the finished digest.
        const bool done = digests[0].status == FileDigestStatus::Done && digests[1].status == FileDigestStatus::Done;
        if (!done)
            wxMessageBox(_("The files could not be compared:\n\n") + text, _("Compare..."), wxOK | wxICON_ERROR,
                         &m_frame);
        else if (digests[0].digests[0] == digests[1].digests[0])
            wxMessageBox(_("The files are IDENTICAL.\n\n") + text, _("Compare..."), wxOK | wxICON_INFORMATION,
                         &m_frame);
        else
            wxMessageBox(_("The files are DIFFERENT.\n\n") + text, _("Compare..."), wxOK | wxICON_EXCLAMATION,
                         &m_frame);
    }
    m_frame.EndRun();
}
