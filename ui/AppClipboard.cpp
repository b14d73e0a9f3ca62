// The window's clipboard object over the application's one clipboard.
#include "ui/AppClipboard.h"

#include <wx/dataobj.h>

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
    const bool ours = IsSupported(wxDF_UNICODETEXT) && GetData(current) && current.GetText() == m_placedText;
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
    if (!m_open || m_reading)
        return false;
    FlagScope reading(m_reading);
    return wxTheClipboard->GetData(data);
}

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
