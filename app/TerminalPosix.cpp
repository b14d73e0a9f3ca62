/*
 * Writes the text as UTF-8 bytes to the chosen C stream and flushes it, so it appears at once.
 */
#ifndef __WINDOWS__
#include "app/Terminal.h"

#include <cstdio>

void AnswerOnTerminal(const wxString& text, bool toError)
{
    std::FILE* stream = toError ? stderr : stdout;
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::fwrite(bytes.data(), 1, bytes.length(), stream);
    std::fflush(stream);
}
#endif
