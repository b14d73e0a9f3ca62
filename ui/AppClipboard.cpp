// Placeholder until the clipboard layer lands.
#include "ui/AppClipboard.h"

AppClipboard::~AppClipboard() = default;
bool AppClipboard::Open() { return false; }
void AppClipboard::Close() {}
bool AppClipboard::IsSupported(const wxDataFormat&) { return false; }
bool AppClipboard::GetData(wxDataObject&) { return false; }
bool AppClipboard::SetData(wxDataObject* data) { delete data; return false; }
