/*
 * Shortens and breaks text for message boxes: a list goes path by path through the shortening, and
 * each result through the wrapping.
 */
#include "ui/widgets/BoxText.h"

#include <wx/intl.h>

namespace
{

// A path longer than this is shown as its start, "...", and its end.
constexpr size_t kPathShown = 512;

bool IsHighSurrogate(wxUniChar c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

wxString WrapLongRuns(const wxString& text)
{
    wxString wrapped;
    wrapped.reserve(text.length() + text.length() / kBoxRun);
    size_t run = 0;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        // The 65th character of a run goes on a new line and counts as its first, hence run = 1.
        // Inside a surrogate pair the break waits for the next character.
        if (c == ' ' || c == '\t' || c == '\n')
            run = 0;
        else if (++run > kBoxRun && !(i > 0 && IsHighSurrogate(text[i - 1])))
        {
            wrapped += '\n';
            run = 1;
        }
        wrapped += c;
    }
    return wrapped;
}

wxString PathForBox(const wxString& path)
{
    if (path.length() <= kPathShown)
        return WrapLongRuns(path);
    // 256 + 3 dots + 253 = 512. A pair cut at the head's end is left out, one cut at the tail's
    // start is taken in whole, so the length can vary by one.
    size_t head = kPathShown / 2, tail = kPathShown / 2 - 3;
    if (IsHighSurrogate(path[head - 1]))
        --head;
    if (IsHighSurrogate(path[path.length() - tail - 1]))
        ++tail;
    return WrapLongRuns(path.Left(head) + "..." + path.Right(tail));
}

wxString PathListForBox(const wxArrayString& paths)
{
    wxString list;
    for (size_t i = 0; i < paths.size() && i < kBoxListed; ++i)
        list += PathForBox(paths[i]) + "\n";
    // With 23 paths, 20 are listed and this line counts the other 3.
    if (paths.size() > kBoxListed)
        list += wxString::Format(wxPLURAL("... and %zu more\n", "... and %zu more\n", paths.size() - kBoxListed),
                                 paths.size() - kBoxListed);
    return list;
}
