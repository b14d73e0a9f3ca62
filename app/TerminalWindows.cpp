#ifdef __WINDOWS__
#include "app/Terminal.h"

#include <windows.h>

#include <string>

void AnswerOnTerminal(const wxString& text, bool toError)
{
    // A window program has no console of its own: it writes to the one it was
    // started from, if any, or to where its output was sent.
    AttachConsole(ATTACH_PARENT_PROCESS);
    HANDLE out = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
    {
        MessageBoxW(nullptr, text.wc_str(), L"Tallyhash", MB_OK | (toError ? MB_ICONERROR : MB_ICONINFORMATION));
        return;
    }
    DWORD written = 0;
    if (GetFileType(out) == FILE_TYPE_CHAR)
    {
        const std::wstring wide = text.ToStdWstring();
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }
    else
    {
        const wxScopedCharBuffer bytes = text.utf8_str();
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.length()), &written, nullptr);
    }
}
#endif
