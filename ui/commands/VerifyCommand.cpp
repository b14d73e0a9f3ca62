// Verification of a computed digest against the one the user supplied.
#include "ui/window/DigestMain.h"

#include "digest/SuppliedDigest.h"

void DigestMain::VerifyDigest(int index, const wxString& algorithm)
{
    const size_t i = static_cast<size_t>(index);
    // The worker inserts the digest at i before it asks for the verification;
    // guard all the same so that nothing reads past the end of a list.
    const wxArrayString& digests = m_state.Digests();
    const wxArrayString& files = m_state.Files();
    if (index < 0 || i >= digests.size() || i >= files.size())
        return;
    // After a close was asked for, no new box: the run is ending.
    if (CloseRequested())
        return;

    // Copies: the boxes below let the run go on changing the lists.
    const wxString computed = digests[i];
    const wxString supplied = m_state.SuppliedDigestAt(i);
    const wxString path = files[i];
    m_state.SetLastDigest(computed);

    if (SuppliedDigestMatches(computed, supplied))
    {
        m_statusText->AppendText(_("\n'") + path + _("' PASSED verification.\n"));
        wxMessageBox(_("Verified!\n\n") + algorithm.Upper() + _(" digest of \n\"") + path + _("\" is:\n\n") + computed +
                         _("\n\n It matched the hash you supplied."),
                     _("Success..."), wxOK | wxICON_INFORMATION, this);
    }
    else
    {
        m_statusText->AppendText(_("\n'") + path + _("' FAILED verification.\n"));
        wxMessageBox(_("Verification failed!\n\n") + algorithm.Upper() + _(" digest of \n\"") + path + _("\" is:\n\n") +
                         computed + _("\n\n It did NOT match the hash you supplied."),
                     _("Failed..."), wxOK | wxICON_EXCLAMATION, this);
    }
}
