// Enter Text and the text hashing routine that Paste shares.
#include "ui/window/DigestMain.h"

#include "digest/Hasher.h"
#include "ui/widgets/DigestResultBox.h"
#include "worker/OffTheWindowThread.h"

#include <wx/textdlg.h>

#include <algorithm>

namespace
{

// Opens every text-hashing block in the status area, as it opens file listings.
const char* const kSeparator = "________________________________________________________________________________\n\n";

// The result box shows a long text cut to what a screen can hold: GTK takes
// minutes to lay out a box holding a megabyte of text, and a box taller than
// the screen cannot be answered with the mouse.
constexpr size_t kShownChars = 1000;
constexpr int kShownLines = 20;

wxString TextForBox(const wxString& text)
{
    size_t end = std::min(text.length(), kShownChars);
    int lines = 1;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n' && ++lines > kShownLines)
        {
            end = i;
            break;
        }
    if (end == text.length())
        return text;
    // Never split a UTF-16 surrogate pair (wide strings are UTF-16 on Windows).
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    return text.Left(end) + "...";
}

// The status area's record of a long text: its start and how long it is.
constexpr size_t kRecordedChars = 4000;

wxString TextForStatus(const wxString& text)
{
    if (text.length() <= kRecordedChars)
        return text;
    size_t end = kRecordedChars;
    if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    return text.Left(end) +
           wxString::Format(wxPLURAL("... (%zu characters in all)", "... (%zu characters in all)", text.length()),
                            text.length());
}

} // namespace

void DigestMain::OnEnterText(wxCommandEvent&)
{
    if (!m_state.AlgorithmChosen())
    {
        wxMessageBox(_("You need to select a hashing algorithm\nbefore entering text."), _("Selection required..."),
                     wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    m_state.SetTextToHash(wxEmptyString);
    m_state.SetTextToHash(wxGetTextFromUser(_("Enter the text you'd like to hash..."), _("Text entry..."),
                                            wxEmptyString, this, wxDefaultCoord, wxDefaultCoord, true));
    HashText();
}

void DigestMain::HashText()
{
    // A text replaces the file selection, also when it turns out to be empty,
    // and a drop still waiting for Process with it.
    m_state.ClearChoice();
    m_state.SetDropAside();
    const wxString& textToHash = m_state.TextToHash();
    if (textToHash.empty())
    {
        wxMessageBox(_("No text was entered."), _("Warning..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    m_statusText->AppendText(wxGetTranslation(kSeparator));
    // A long text is recorded shortened: the status area would take minutes
    // to lay out megabytes. The digest is of the whole text.
    m_statusText->AppendText(_("\nText entered to hash: \"") + TextForStatus(textToHash) + _("\"\n"));

    // Megabytes of text take seconds to encode and hash: done off the window's
    // thread, in the busy state, as a read is; a close asked for meanwhile
    // ends the command there.
    const bool ownRun = !m_state.RunInProgress();
    if (ownRun)
        BeginRun();
    const wxString algorithm = m_state.Algorithm();
    const wxString& text = textToHash;
    wxString digest;
    RunOffTheWindowThread([&] { digest = Hasher().HashByName(algorithm, text, false); });
    if (CloseRequested())
    {
        if (ownRun)
            EndRun();
        return;
    }
    if (ownRun)
        EndRun();
    m_state.StoreTextDigest(digest);

    if (AskToCopyDigest(this, m_state.Algorithm(), TextForBox(textToHash), digest))
        CopyDigestToClipboard();
}
