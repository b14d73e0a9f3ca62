// The window's clipboard object. The GTK port serves other programs only through
// the application's one clipboard, so this is a thin layer over wxTheClipboard
// with the nesting the commands need: Open on an open object succeeds and a
// second Close does no harm.
#pragma once

#include <wx/clipbrd.h>

class AppClipboard
{
public:
    AppClipboard() = default;
    ~AppClipboard();
    AppClipboard(const AppClipboard&) = delete;
    AppClipboard& operator=(const AppClipboard&) = delete;

    bool Open();
    void Close();
    bool IsOpened() const { return m_open; }
    bool IsSupported(const wxDataFormat& format);
    bool GetData(wxDataObject& data);
    // Takes ownership of data, as wxClipboard does.
    bool SetData(wxDataObject* data);

private:
    bool m_open = false;
    // Set once this window put data on the clipboard, so that it is withdrawn at exit.
    bool m_placedData = false;
};
