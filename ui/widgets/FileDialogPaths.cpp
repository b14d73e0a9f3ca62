#include "ui/widgets/FileDialogPaths.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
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

wxFileDialog* MakeFileDialog(wxWindow* parent, const wxString& folder)
{
    // A working folder that was removed meanwhile (the dialog's own choice of
    // folder, with files shredded and the folder deleted) makes the toolkit
    // log an error box about it; the dialog then simply opens elsewhere.
    wxLogNull quiet;
#ifdef __WXGTK__
    // The chooser would add every file chosen in it to the desktop's list of
    // recent files, shredded ones included, and offer them under "Recent".
    // The setting is this process's own; the desktop's list is left as it is.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
#endif
    return new wxFileDialog(parent, _("Select a file to digest"), folder, wxEmptyString, EveryFileWildcard(),
                            wxFD_MULTIPLE | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize, "filedlg");
}

wxString ShownFolder(wxFileDialog* dialog)
{
#ifdef __WXGTK__
    wxString folder;
    if (gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog->GetHandle())))
    {
        folder = wxString(shown, *wxConvFileName);
        g_free(shown);
    }
    return folder;
#else
    return dialog->GetDirectory();
#endif
}
