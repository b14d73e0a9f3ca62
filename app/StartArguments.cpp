#include "app/StartArguments.h"

#include "digest/Utf8.h"

#include <wx/app.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string>& Kept()
{
    static std::vector<std::string> kept;
    return kept;
}

#ifndef __WINDOWS__
// A well-formed UTF-8 character at bytes[i], but not one of the private-use
// characters the converter keeps for bytes that are not UTF-8 (U+100000 to
// U+100FFF).
std::size_t KeptUtf8Length(const std::string& bytes, std::size_t i)
{
    const std::size_t length = Utf8Length(bytes, i);
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (length == 4 && byte(i) == 0xF4 && byte(i + 1) == 0x80 && byte(i + 2) < 0x84)
        return 0;
    return length;
}

// The name as conv reads it, when conv gives its bytes back and every
// character is one UTF-8 can carry to the window. The toolkit's UTF-8 reader
// fails both for a few runs of bytes that are not UTF-8: 0xFE then six
// continuation bytes reads as one character that writes back as other bytes
// (the window would open another file), 0xF5 and the like as characters past
// U+10FFFF (the hand-over would lose the name). Such a name is read here
// instead, its UTF-8 characters as they are and every other byte as the
// private-use character the converter writes back as that byte.
wxString NameOfBytes(const std::string& bytes, const wxMBConv& conv)
{
    const auto givesBack = [&](const wxString& name) {
        for (const wxUniChar c : name)
            if (c.GetValue() > 0x10FFFF)
                return false;
        const wxCharBuffer back = name.mb_str(conv);
        return std::string(back.data() ? back.data() : "", back.length()) == bytes;
    };
    const wxString read(bytes.c_str(), conv);
    if (givesBack(read))
        return read;
    wxString name;
    for (std::size_t i = 0; i < bytes.size();)
    {
        const std::size_t length = KeptUtf8Length(bytes, i);
        if (length == 0)
            name += wxUniChar(0x100000 + static_cast<unsigned char>(bytes[i++]));
        else
        {
            name += wxString::FromUTF8(bytes.data() + i, length);
            i += length;
        }
    }
    return givesBack(name) ? name : read;
}
#endif

} // namespace

void KeepStartArguments(int argc, char** argv)
{
    Kept().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

wxArrayString StartArguments(const wxMBConv& conv)
{
    wxArrayString arguments;
#ifdef __WINDOWS__
    (void)conv;
    if (wxTheApp)
        for (int i = 1; i < wxTheApp->argc; ++i)
            arguments.Add(wxTheApp->argv[i]);
#else
    for (const std::string& bytes : Kept())
        arguments.Add(NameOfBytes(bytes, conv));
#endif
    return arguments;
}
