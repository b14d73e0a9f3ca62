#include "ui/widgets/AccessibleName.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace
{

void NameWidget(GtkWidget* widget, const wxString& name)
{
    if (widget)
        atk_object_set_name(gtk_widget_get_accessible(widget), name.utf8_str());
}

} // namespace

void SetAccessibleName(wxWindow* control, const wxString& name)
{
    // The port wraps many controls (a text area, a list) in a scrolled window:
    // both it and the widget inside that takes the focus get the name, since a
    // screen reader says the one that has the focus.
    GtkWidget* outer = control->GetHandle();
    NameWidget(outer, name);
    if (control->GetConnectWidget() != outer)
        NameWidget(control->GetConnectWidget(), name);
    if (GTK_IS_SCROLLED_WINDOW(outer))
        NameWidget(gtk_bin_get_child(GTK_BIN(outer)), name);
}

#else

// The other ports' controls take their names from the labels beside them.
void SetAccessibleName(wxWindow*, const wxString&) {}

#endif
