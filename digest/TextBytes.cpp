#include "digest/private/TextBytes.h"

#include "digest/PathText.h"

#include <wx/strconv.h>

#include <cstdint>
#include <type_traits>

namespace
{

// The text with every code unit that is no Unicode character (a lone
// surrogate, a value past U+10FFFF) replaced by U+FFFD: the UTF-8 converter
// would either assert on such units or emit bytes that are not UTF-8.
// With stopAtNul the result ends before the first NUL.
std::wstring WellFormed(const wxString& text, bool stopAtNul, bool* repaired = nullptr)
{
    const std::wstring wide = text.ToStdWstring();
    std::wstring clean;
    clean.reserve(wide.size());
    if (repaired)
        *repaired = false;
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        const auto unit = static_cast<std::uint32_t>(wide[i]);
        if (unit == 0 && stopAtNul)
            break;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (high && i + 1 < wide.size())
            {
                const auto next = static_cast<std::uint32_t>(wide[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF)
                {
                    clean += wide[i];
                    clean += wide[++i];
                    continue;
                }
            }
        }
        if (high || low || unit > 0x10FFFF)
        {
            clean += wchar_t(0xFFFD);
            if (repaired)
                *repaired = true;
        }
        else
            clean += wide[i];
    }
    return clean;
}

// Converts through the converter itself rather than wxString::fn_str() or
// utf8_str(): those cache their result inside the string object, so two threads
// converting the same string would race on that cache.
std::string Narrow(const std::wstring& text, const wxMBConv& conv)
{
    if (text.empty())
        return {};
    const wxCharBuffer bytes = conv.cWC2MB(text.c_str(), text.size(), nullptr);
    if (!bytes.data())
        return {};
    return std::string(bytes.data(), bytes.length());
}

} // namespace

namespace digest_detail
{

std::string TextBytes(const wxString& text)
{
    return Narrow(WellFormed(text, true), wxConvUTF8);
}

// A NUL inside a path would end it early and name another file.
std::filesystem::path NativePath(const wxString& path)
{
    if (path.find(wxUniChar(0)) != wxString::npos)
        return {};
    // Where a path is bytes, a code unit that is no character has none.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>)
    {
        bool repaired = false;
        WellFormed(path, false, &repaired);
        if (repaired)
            return {};
    }
    return PathOfText(path);
}

std::string ErrorName(const wxString& path)
{
    return Narrow(WellFormed(path, false), wxConvUTF8);
}

} // namespace digest_detail
