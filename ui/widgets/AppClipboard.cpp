// The window's clipboard object over the application's one clipboard.
#include "ui/widgets/AppClipboard.h"

#include "worker/OffTheWindowThread.h"

#include <wx/dataobj.h>

#include <string>

namespace
{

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
// A text data object that keeps the bytes as they came, undecoded: the port's
// GetData reports success also when the owner refused or never answered, and
// decoding megabytes is left to a thread other than the window's.
class ReceivedBytes : public wxTextDataObject
{
public:
    using wxTextDataObject::SetData;
    bool SetData(const wxDataFormat& format, size_t len, const void* buf) override
    {
        m_received = true;
        m_format = format;
        m_bytes.assign(static_cast<const char*>(buf), len);
        return true;
    }
    bool Received() const { return m_received; }
    const wxDataFormat& Format() const { return m_format; }
    const std::string& Bytes() const { return m_bytes; }

private:
    bool m_received = false;
    wxDataFormat m_format;
    std::string m_bytes;
};

// What the bytes of a text say, worked out on any thread.
struct DecodedText
{
    wxString text; // up to the first NUL
    bool innerNul = false;
    bool undecodable = false;
};

void Decode(const wxDataFormat& format, const std::string& bytes, DecodedText& decoded)
{
    // A NUL with more after it: text that cannot be shown or hashed as text.
    // NULs at the very end only close the text, as some programs send it.
    const std::size_t last = bytes.find_last_not_of('\0');
    const std::size_t firstNul = bytes.find('\0');
    decoded.innerNul = last != std::string::npos && firstNul < last;
    // The toolkit's own decoding for the format, as a plain read would do.
    wxTextDataObject text;
    text.SetData(format, bytes.size(), bytes.data());
    decoded.text = text.GetText();
    const std::size_t textNul = decoded.text.find(wxUniChar(0));
    if (textNul != wxString::npos)
        decoded.text.erase(textNul);
    // Bytes arrived before any NUL, yet no text could be made of them.
    decoded.undecodable = firstNul != 0 && !bytes.empty() && decoded.text.empty();
}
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

bool AppClipboard::GetText(wxString& text)
{
    m_undecodable = false;
    m_innerNul = false;
    if (!m_open || m_reading)
        return false;
#ifdef __WXGTK__
    return GetTextGtk(text);
#else
    FlagScope reading(m_reading);
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText().BeforeFirst(wxUniChar(0));
    return true;
#endif
}

#ifdef __WXGTK__
bool AppClipboard::GetTextGtk(wxString& text)
{
    // Our own text is read where it is: the port does not serve an empty text,
    // not even to ourselves.
    if (m_placedData && StillOffersOurData())
    {
        const auto* placed = dynamic_cast<const wxTextDataObject*>(m_placedData);
        text = placed ? placed->GetText().BeforeFirst(wxUniChar(0)) : wxString();
        return true;
    }
    FlagScope reading(m_reading);
    ReceivedBytes received;
    if (!wxTheClipboard->GetData(received))
        return false;
    // Nothing arrived: either an owner that offers an empty text, or one that
    // refused or went away mid-read. Only the first still offers text.
    if (!received.Received())
    {
        if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT))
            return false;
        text.clear();
        return true;
    }
    DecodedText decoded;
    RunOffTheWindowThread([&] { Decode(received.Format(), received.Bytes(), decoded); });
    m_undecodable = decoded.undecodable;
    m_innerNul = decoded.innerNul;
    // wxString has no move: a swap spares the window a copy of megabytes.
    text.swap(decoded.text);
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
#ifndef __WXGTK__
    // This port hands the data to the system and may free the object: what it
    // offered is kept to know it again.
    wxString text;
    if (auto* textData = dynamic_cast<wxTextDataObject*>(data))
        text = textData->GetText();
#endif
    // From here on the clipboard owns data, also when it refuses it; either
    // way what we placed before is gone.
    m_placedData = nullptr;
    if (!wxTheClipboard->SetData(data))
        return false;
    m_placedData = data;
#ifndef __WXGTK__
    m_placedText = text;
#endif
    return true;
}
