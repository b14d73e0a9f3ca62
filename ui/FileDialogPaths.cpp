#include "ui/FileDialogPaths.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

wxString EveryFileWildcard()
{
#ifdef __WXGTK__
    return _("*");
#else
    return _("*.*");
#endif
}

wxArrayString ChosenPaths(wxFileDialog* dialog)
{
    wxArrayString paths;
#ifdef __WXGTK__
    // The port converts the chooser's names as UTF-8, and a name that is not
    // (old disks, archives) comes back empty. The file-name converter keeps
    // such bytes, so the path still opens the file it came from.
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog->GetHandle()));
    for (GSList* name = names; name; name = name->next)
    {
        paths.Add(wxString(static_cast<const char*>(name->data), *wxConvFileName));
        g_free(name->data);
    }
    g_slist_free(names);
#else
    dialog->GetPaths(paths);
#endif
    return paths;
}
