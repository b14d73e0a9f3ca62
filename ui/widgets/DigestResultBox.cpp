#include "ui/widgets/DigestResultBox.h"

#include "ui/widgets/BoxText.h"

#include <wx/msgdlg.h>
#include <wx/intl.h>

bool AskToCopyDigest(wxWindow* parent, const wxString& algorithm, const wxString& subject, const wxString& digest)
{
    // Long runs of the subject are wrapped to fit the screen; the digest is
    // always shown whole.
    const wxString message = algorithm.Upper() + _(" digest of \"") + WrapLongRuns(subject) + _("\" is:\n\n") + digest +
                             _("\n\nWould you like to copy this Digest to the clipboard?\n(current clipboard "
                               "contents will be overwritten.)\n");
    return wxMessageBox(message, _("Result..."), wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, parent) == wxYES;
}
