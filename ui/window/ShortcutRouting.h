// Keys the window's own shortcuts must win before anything else sees them.
#pragma once

#include <functional>

class wxTopLevelWindow;

// Returns true when it has dealt with the key (the key then goes no further).
// modifiers are wxMOD_ALT, wxMOD_CONTROL and wxMOD_SHIFT; key is an upper-case
// letter 'A' to 'Z', or WXK_ESCAPE.
using ShortcutHandler = std::function<bool(int modifiers, int key)>;

// While it lives, offers every letter typed in its window to the handler before
// the window's menu mnemonics, its accelerators and its focused control see it,
// also when no control has the focus.
class ShortcutRouter
{
public:
    ShortcutRouter(wxTopLevelWindow* window, ShortcutHandler handler);
    ~ShortcutRouter();
    ShortcutRouter(const ShortcutRouter&) = delete;
    ShortcutRouter& operator=(const ShortcutRouter&) = delete;

    // Offers a key to the handler: true when it dealt with it.
    bool Offer(int modifiers, int key) const { return m_handler(modifiers, key); }
    wxTopLevelWindow* Window() const { return m_window; }

private:
    wxTopLevelWindow* m_window;
    ShortcutHandler m_handler;
    unsigned m_snooper = 0;
};
