#include "ui/DropFile.h"

DropFile::DropFile(wxTextCtrl* statusText) : m_hasDrop(false), m_statusText(statusText) {}

bool DropFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString&) { return false; }
