// The command line's words: a translated pattern gets its values as they
// are (names are bytes, not text), in the order the language puts them, and
// comes out in the console's encoding.
#include "cli/Console.h"
#include "cli/Words.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{

struct FillCase
{
    const char* what;
    const char* pattern;
    std::initializer_list<std::string_view> values;
    std::string expected;
};

} // namespace

TEST(Words, PatternsTakeTheirValuesInTheLanguagesOrder)
{
    const std::string notUtf8 = "caf\xe9\xff.txt"; // a Latin-1 name, not text in UTF-8
    const FillCase cases[] = {
        {"one value", "%s: read error", {"a.txt"}, "a.txt: read error"},
        {"values in order",
         "%s: %s: improperly formatted %s checksum line",
         {"SUMS", "3", "SHA256"},
         "SUMS: 3: improperly formatted SHA256 checksum line"},
        {"counts",
         "WARNING: %llu computed checksums did NOT match (%zu, %d, %u)",
         {"5", "6", "7", "8"},
         "WARNING: 5 computed checksums did NOT match (6, 7, 8)"},
        {"a language's own order", "%2$s: %1$s de %2$s", {"x", "y"}, "y: x de y"},
        {"a percent sign", "%s: 100%% done", {"a"}, "a: 100% done"},
        {"a name's bytes as they are", "%s shares its blocks", {notUtf8}, notUtf8 + " shares its blocks"},
        {"a value that looks like a pattern", "%s: %s", {"%s", "%1$s"}, "%s: %1$s"},
        {"a value missing", "%s and %s", {"one"}, "one and "},
        {"a stray percent", "50% of %s", {"it"}, "50% of it"},
    };
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli::Words(wxString::FromUTF8(c.pattern), c.values), c.expected);
    }
}

// Under a locale that cannot spell a character, the message still comes out,
// with '?' for it; under UTF-8 it is the character's UTF-8 bytes.
TEST(Words, TranslatedTextInTheConsolesEncoding)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const wxString text = wxString::FromUTF8("Pr\xc3\xbc"
                                             "fsumme");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(cli::Words(text), "Pr?fsumme");
    if (std::setlocale(LC_CTYPE, "C.UTF-8"))
    {
        EXPECT_EQ(cli::Words(text), "Pr\xc3\xbc"
                                    "fsumme");
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

// Words the catalog does not hold (the system's own, in any encoding) come
// back byte for byte.
TEST(Words, EngineWordsNotInTheCatalogStayAsTheyAre)
{
    for (const std::string& words :
         {std::string("Permission denied"), std::string("Keine Berechtigung \xfc\xff"),
          std::string("a symbolic link loop: a link to a folder that holds it; not followed")})
        EXPECT_EQ(cli::EngineWords(words), words);
}
