#include "ui/window/ToolbarLayout.h"

#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#ifdef __WXGTK__
namespace
{

// The port wraps its GtkToolbar in an event box.
GtkToolbar* GtkBar(wxToolBar* toolBar)
{
    GtkWidget* widget = toolBar->GetHandle();
    if (GTK_IS_BIN(widget) && !GTK_IS_TOOLBAR(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return GTK_IS_TOOLBAR(widget) ? GTK_TOOLBAR(widget) : nullptr;
}

} // namespace
#endif

void ShowToolAsSeparator(wxToolBar* toolBar, int toolId)
{
#ifdef __WXGTK__
    GtkToolbar* bar = GtkBar(toolBar);
    const int place = toolBar->GetToolPos(toolId);
    GtkToolItem* item = bar && place != wxNOT_FOUND ? gtk_toolbar_get_nth_item(bar, place) : nullptr;
    if (!item)
        return;
    // The tool item and the button inside it both reach the tree.
    atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(item)), ATK_ROLE_SEPARATOR);
    if (GtkWidget* button = gtk_bin_get_child(GTK_BIN(item)))
        atk_object_set_role(gtk_widget_get_accessible(button), ATK_ROLE_SEPARATOR);
#else
    (void)toolBar;
    (void)toolId;
#endif
}

int ToolBarNeededWidth(wxToolBar* toolBar)
{
#ifdef __WXGTK__
    if (GtkToolbar* bar = GtkBar(toolBar))
    {
        // Asked of GTK itself: the port's best size is taken before the theme
        // has sized the pictures and labels.
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(GTK_WIDGET(bar), &minimum, &natural);
        return std::max(minimum, natural);
    }
#endif
    return toolBar->GetBestSize().x;
}

void FitToolsToTheirLabels([[maybe_unused]] wxToolBar* toolBar)
{
#ifdef __WXGTK__
    GtkToolbar* gtkToolBar = GtkBar(toolBar);
    if (!gtkToolBar)
        return;
    // Themes pad tool buttons generously; trim the sides so ten labelled tools fit.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "button { padding-left: 0; padding-right: 0; min-width: 0; }", -1, nullptr);
    const int count = gtk_toolbar_get_n_items(gtkToolBar);
    for (int i = 0; i < count; ++i)
    {
        GtkToolItem* item = gtk_toolbar_get_nth_item(gtkToolBar, i);
        gtk_tool_item_set_homogeneous(item, FALSE);
        GtkWidget* button = gtk_bin_get_child(GTK_BIN(item));
        if (button)
            gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(css);
    // Every tool stays on the bar: hiding the mode tools in an overflow menu
    // would hide which mode is on. The window grows to the bar's width if needed.
    gtk_toolbar_set_show_arrow(gtkToolBar, FALSE);
#endif
}

void AllocateBeforeFirstShow([[maybe_unused]] wxTopLevelWindow* window)
{
#ifdef __WXGTK__
    GtkWidget* widget = window->GetHandle();
    if (!widget || gtk_widget_get_realized(widget))
        return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // GTK's placeholder before any layout is 1 x 1.
    if (allocation.width > 1)
        return;
    // The whole window: the frame the manager adds is not known yet.
    const wxSize size = window->GetSize();
    allocation.width = std::max(size.x, 1);
    allocation.height = std::max(size.y, 1);
    gtk_widget_set_allocation(widget, &allocation);
#endif
}
