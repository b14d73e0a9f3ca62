// The window's clipboard object. The GTK port serves other programs only through
// the application's one clipboard, so this is a thin layer over wxTheClipboard
// with the nesting the commands need: Open on an open object succeeds and a
// second Close does no harm.
#pragma once

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

class AppClipboard
{
public:
    AppClipboard() = default;
    ~AppClipboard();
    AppClipboard(const AppClipboard&) = delete;
    AppClipboard& operator=(const AppClipboard&) = delete;

    // Fails while a read of ours is still waiting for the owner's answer (the
    // toolkit's clipboard cannot serve a second request meanwhile) or while
    // someone else in the application holds the clipboard open.
    bool Open();
    void Close();
    bool IsOpened() const { return m_open; }
    bool IsSupported(const wxDataFormat& format);
    // Reads the text offered, up to its first NUL. A large text is decoded
    // away from the window's thread, which keeps dispatching events meanwhile.
    bool GetText(wxString& text);
    // After GetText: the owner offered bytes that are not text in the offered
    // encoding (the text read is then empty).
    bool TextWasUndecodable() const { return m_undecodable; }
    // After GetText: the owner offered text with a NUL inside it.
    bool TextHadNul() const { return m_innerNul; }
    // Takes ownership of data, as wxClipboard does.
    bool SetData(wxDataObject* data);

private:
    // Whether the data this object placed last is still what the clipboard offers.
    bool StillOffersOurData();
#ifdef __WXGTK__
    // The port's GetData reports success also when no data arrived.
    bool GetTextGtk(wxString& text);
#endif

    bool m_open = false;
    bool m_undecodable = false;
    bool m_innerNul = false;
    // A read is waiting for another program's answer, events being dispatched.
    bool m_reading = false;
    // The data object this window put on the clipboard last (owned by the
    // clipboard), withdrawn at exit if still current; its text for ports that
    // cannot tell ownership otherwise (on GTK the object itself holds it: a
    // copy of a million copied rows would double what they cost).
    const wxDataObject* m_placedData = nullptr;
#ifndef __WXGTK__
    wxString m_placedText;
#endif
};
