#include "ui/widgets/AcceptedFiles.h"

#include "worker/PathKind.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace
{

// The name without trailing separators, but a root ("/", "C:\") keeps its own.
wxString WithoutTrailingSeparators(wxString name)
{
    while (name.length() > 1 && wxFileName::IsPathSeparator(name.Last()))
    {
        if (name.length() == 3 && name[1] == wxT(':'))
            break;
        name.RemoveLast();
    }
    return name;
}

// True for a regular file (or a link to one) that may be read. Nothing is opened
// before the file is known to be regular: opening a FIFO or a device could block
// the window indefinitely.
bool IsReadableFile(const wxString& name)
{
    if (!wxFileName::FileExists(name) || !wxFileName::IsFileReadable(name))
        return false;
#ifdef __WINDOWS__
    // Windows refuses to open a file that another program holds open exclusively,
    // and that is the "in use" case the warning is about.
    wxLogNull quiet;
    wxFile file;
    return file.Open(name, wxFile::read);
#else
    return true;
#endif
}

} // namespace

bool AcceptOrWarn(const wxString& name)
{
    if (wxDirExists(WithoutTrailingSeparators(name)))
        return false;

    if (IsReadableFile(name))
        return true;

    // No parent: the toolkit picks the application's top window itself.
    // A pipe, a device or a socket is not "in use": it is no file at all; nor
    // is a name that names nothing (a dangling link included).
    if (NamesNothing(name))
        wxMessageBox(name + _("\ndoesn't exist, so it can't be hashed.\n"), _("Warning..."), wxOK | wxICON_EXCLAMATION);
    else if (NamesSomethingElseThanAFile(name))
        wxMessageBox(name + _("\nis not a regular file (it is a pipe, a device or a socket), so it can't be "
                              "hashed.\n"),
                     _("Warning..."), wxOK | wxICON_EXCLAMATION);
    else
        wxMessageBox(name + _("\nis currently in use, you'll need to close the file before it will be hashed.\n"),
                     _("Warning..."), wxOK | wxICON_EXCLAMATION);
    return false;
}
