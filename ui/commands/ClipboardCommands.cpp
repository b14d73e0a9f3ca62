// Copy, Paste and Delete: text exchanged with the system clipboard.
#include "ui/window/DigestMain.h"

#include <wx/dataobj.h>

void DigestMain::OnCopy(wxCommandEvent&)
{
    CopyDigestToClipboard();
}

void DigestMain::CopyDigestToClipboard()
{
    // Paste's copy offer gets here with the clipboard still open: Open then
    // succeeds, and Paste's own Close after ours does no harm.
    if (!m_clipboard.Open())
        return;
    if (m_state.LastDigest().empty())
    {
        wxMessageBox(_("There's no hash to be copied."), _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
    }
    else if (m_clipboard.SetData(new wxTextDataObject(m_state.LastDigest())))
    {
        wxMessageBox(_("The hash was copied to the clipboard."));
    }
    else
    {
        wxMessageBox(_("There was a problem copying to the clipboard"), _("Error..."), wxOK | wxICON_ERROR, this);
    }
    m_clipboard.Close();
}

namespace
{

// GTK may offer another program's text only as UTF-8, which is not the plain format.
bool OffersText(AppClipboard& clipboard)
{
    return clipboard.IsSupported(wxDF_TEXT) || clipboard.IsSupported(wxDF_UNICODETEXT);
}

} // namespace

void DigestMain::OnPaste(wxCommandEvent&)
{
    if (!m_clipboard.Open())
        return;

    // Reading waits for the owning program, and a large text is decoded off
    // the window's thread; events are dispatched meanwhile: the busy state
    // keeps the commands that start work from running under it, and a close
    // asked for then is carried out once the read is over.
    const bool ownRun = !m_state.RunInProgress();
    if (ownRun)
        BeginRun();
    const bool offersText = OffersText(m_clipboard);
    wxString text;
    const bool read = offersText && m_clipboard.GetText(text);
    if (CloseRequested())
    {
        m_clipboard.Close();
        if (ownRun)
            EndRun();
        return;
    }
    if (ownRun)
        EndRun();

    if (!offersText)
    {
        wxMessageBox(_("Tallyhash only accepts text from the clipboard."), _("Error..."), wxOK | wxICON_ERROR, this);
        m_clipboard.Close();
        return;
    }
    if (!read)
    {
        wxMessageBox(_("There was a problem pasting to the clipboard"), _("Error..."), wxOK | wxICON_ERROR, this);
        m_clipboard.Close();
        return;
    }
    // A text with a NUL inside can be neither shown in the status area nor
    // hashed whole as a text: refused, rather than hashing part of it unsaid.
    if (m_clipboard.TextHadNul())
    {
        wxMessageBox(_("The clipboard holds text with a NUL character in it, which Tallyhash cannot show or hash "
                       "as text."),
                     _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
        m_clipboard.Close();
        return;
    }
    if (text.empty() && m_clipboard.TextWasUndecodable())
    {
        // Not empty, and nothing to hash: the bytes are not UTF-8 text.
        wxMessageBox(_("The clipboard holds text that cannot be read as UTF-8."), _("Warning..."),
                     wxOK | wxICON_EXCLAMATION, this);
        m_clipboard.Close();
        return;
    }
    if (text.empty())
    {
        wxMessageBox(_("The clipboard is empty."), _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
        m_clipboard.Close();
        return;
    }
    if (!m_state.AlgorithmChosen())
    {
        wxMessageBox(_("You need to select a hashing algorithm\nbefore the hash can be performed."),
                     _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        m_clipboard.Close();
        return;
    }

    m_state.TakeTextToHash(text);
    if (wxMessageBox(_("Text was copied from the clipboard, click \"OK\" to\nhash, otherwise click \"Cancel\""),
                     _("Message..."), wxOK | wxCANCEL, this) == wxOK)
        HashText();
    m_clipboard.Close();
}

void DigestMain::OnDelete(wxCommandEvent&)
{
    // A clipboard that cannot be opened still holds what it held: say so, and
    // keep the digest, which would otherwise be lost for nothing.
    if (!m_clipboard.Open())
    {
        wxMessageBox(_("There was a problem clearing the clipboard"), _("Error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    const bool cleared = m_clipboard.SetData(new wxTextDataObject(wxEmptyString));
    m_clipboard.Close();
    // Forgets the digest there is now, before a box: during a run the box's
    // loop lets the run store a new digest, which must be kept.
    m_state.ForgetLastDigest();
    if (cleared)
        wxMessageBox(_("The clipboard's content has been deleted."));
    else
        wxMessageBox(_("There was a problem clearing the clipboard"), _("Error..."), wxOK | wxICON_ERROR, this);
}
