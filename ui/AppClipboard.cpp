// The window's clipboard object over the application's one clipboard.
#include "ui/AppClipboard.h"

#include <wx/dataobj.h>

#include <string>

namespace {

// Sets a flag for the lifetime of a scope.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

#ifdef __WXGTK__
// A text data object that tells whether any data reached it: the GTK port's
// GetData reports success also when the owner refused or never answered.
class ReceivedText : public wxTextDataObject
{
public:
    using wxTextDataObject::SetData;
    bool SetData(const wxDataFormat& format, size_t len, const void* buf) override
    {
        m_received = true;
        m_bytes.assign(static_cast<const char*>(buf), len);
        return wxTextDataObject::SetData(format, len, buf);
    }
    bool Received() const { return m_received; }
    // A NUL with more after it: text that cannot be shown or hashed as text.
    // NULs at the very end only close the text, as some programs send it.
    bool HasInnerNul() const
    {
        const std::size_t last = m_bytes.find_last_not_of('\0');
        return last != std::string::npos && m_bytes.find('\0') < last;
    }
    // Bytes arrived before any NUL, yet no text could be made of them.
    bool Undecodable() const
    {
        const std::string head = m_bytes.substr(0, m_bytes.find('\0'));
        return !head.empty() && GetText().BeforeFirst(wxUniChar(0)).empty();
    }

private:
    bool m_received = false;
    std::string m_bytes;
};
#endif

} // namespace

AppClipboard::~AppClipboard()
{
    // Never flushed: what this window copied must not outlive it, but what
    // another program has put there since is not ours to clear.
    if (m_placedData && StillOffersOurData())
        wxTheClipboard->Clear();
    if (m_open)
        wxTheClipboard->Close();
}

bool AppClipboard::StillOffersOurData()
{
#ifdef __WXGTK__
    // The GTK port drops its data object as soon as another program takes the
    // selection, so the object still held means the clipboard is still ours.
    return wxTheClipboard->GTKGetDataObject(wxTheClipboard->GTKGetClipboardAtom()) == m_placedData;
#else
    const bool wasOpen = m_open;
    if (!Open())
        return false;
    wxTextDataObject current;
    const bool ours = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(current) &&
                      current.GetText() == m_placedText;
    if (!wasOpen)
        Close();
    return ours;
#endif
}

bool AppClipboard::Open()
{
    if (m_reading)
        return false;
    if (m_open)
        return true;
    // Opening the toolkit's clipboard twice asserts; someone else holding it
    // open is simply a clipboard that cannot be opened now.
    if (wxTheClipboard->IsOpened() || !wxTheClipboard->Open())
        return false;
    m_open = true;
    return true;
}

void AppClipboard::Close()
{
    if (!m_open)
        return;
    m_open = false;
    wxTheClipboard->Close();
}

bool AppClipboard::IsSupported(const wxDataFormat& format)
{
    if (!m_open || m_reading)
        return false;
    // Asking another program dispatches events until it answers.
    FlagScope reading(m_reading);
    return wxTheClipboard->IsSupported(format);
}

bool AppClipboard::GetData(wxDataObject& data)
{
    m_undecodable = false;
    if (!m_open || m_reading)
        return false;
#ifdef __WXGTK__
    if (auto* text = dynamic_cast<wxTextDataObject*>(&data))
        return GetTextGtk(*text);
#endif
    FlagScope reading(m_reading);
    return wxTheClipboard->GetData(data);
}

#ifdef __WXGTK__
bool AppClipboard::GetTextGtk(wxTextDataObject& text)
{
    // Our own text is read where it is: the port does not serve an empty text,
    // not even to ourselves.
    if (m_placedData && StillOffersOurData())
    {
        text.SetText(m_placedText);
        return true;
    }
    FlagScope reading(m_reading);
    ReceivedText received;
    if (!wxTheClipboard->GetData(received))
        return false;
    m_undecodable = received.Undecodable();
    m_innerNul = received.HasInnerNul();
    // Nothing arrived: either an owner that offers an empty text, or one that
    // refused or went away mid-read. Only the first still offers text.
    if (!received.Received() && !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) &&
        !wxTheClipboard->IsSupported(wxDF_TEXT))
        return false;
    text.SetText(received.GetText());
    return true;
}
#endif

bool AppClipboard::SetData(wxDataObject* data)
{
    if (!data)
        return false;
    if (!m_open || m_reading)
    {
        delete data;
        return false;
    }
    wxString text;
    if (auto* textData = dynamic_cast<wxTextDataObject*>(data))
        text = textData->GetText();
    // From here on the clipboard owns data, also when it refuses it; either
    // way what we placed before is gone.
    m_placedData = nullptr;
    if (!wxTheClipboard->SetData(data))
        return false;
    m_placedData = data;
    m_placedText = text;
    return true;
}
