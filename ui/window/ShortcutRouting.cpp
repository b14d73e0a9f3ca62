#include "ui/window/ShortcutRouting.h"

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace
{

// The port's own key handler on a top-level window gives a key to the focused
// widget and then to the window's mnemonics and accelerators, and stops there:
// a handler connected after it never runs. With no focused widget, Alt-H went
// straight to the Help menu's mnemonic. A key snooper sees each key before any
// widget does; it is kept because no later GTK 3 release drops it.
gint Snoop(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (event->type != GDK_KEY_PRESS || !event->window)
        return FALSE;
    auto* router = static_cast<const ShortcutRouter*>(data);
    // Only keys typed into this window, not into its dialogs or an open menu:
    // Escape in a dialog belongs to that dialog.
    if (gdk_window_get_toplevel(event->window) != gtk_widget_get_window(router->Window()->GetHandle()))
        return FALSE;
    if (event->keyval == GDK_KEY_Escape)
        return router->Offer(0, WXK_ESCAPE) ? TRUE : FALSE;
    const guint key = gdk_keyval_to_upper(event->keyval);
    if (key < 'A' || key > 'Z')
        return FALSE;
    int modifiers = 0;
    if (event->state & GDK_MOD1_MASK)
        modifiers |= wxMOD_ALT;
    if (event->state & GDK_CONTROL_MASK)
        modifiers |= wxMOD_CONTROL;
    if (event->state & GDK_SHIFT_MASK)
        modifiers |= wxMOD_SHIFT;
    return router->Offer(modifiers, static_cast<int>(key)) ? TRUE : FALSE;
}

} // namespace

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

ShortcutRouter::ShortcutRouter(wxTopLevelWindow* window, ShortcutHandler handler)
    : m_window(window), m_handler(std::move(handler))
{
    m_snooper = gtk_key_snooper_install(Snoop, this);
}

ShortcutRouter::~ShortcutRouter()
{
    if (m_snooper)
        gtk_key_snooper_remove(m_snooper);
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#else

ShortcutRouter::ShortcutRouter(wxTopLevelWindow* window, ShortcutHandler handler)
    : m_window(window), m_handler(std::move(handler))
{
    // Elsewhere the frame's char hook sees every key before the focused control
    // and the menu mnemonics.
    m_window->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const int modifiers = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
        if (((key >= 'A' && key <= 'Z') || key == WXK_ESCAPE) && Offer(modifiers, key))
            return;
        event.Skip();
    });
}

ShortcutRouter::~ShortcutRouter() = default;

#endif
