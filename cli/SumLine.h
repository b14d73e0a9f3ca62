// One line of a sum file, in the GNU form ("digest  name", "digest *name"),
// the form with one blank or a tab ("digest name", as BSD md5 -r and many
// Windows tools write it) or the BSD form ("TAG (name) = digest"), either
// with a leading backslash when the name is escaped.
#pragma once

#include <string>
#include <string_view>

namespace cli
{

struct SumLine
{
    std::string digest; // hexadecimal digits as written, any case
    std::string name;   // unescaped
    std::string tag;    // BSD form: the tag; else empty
};

// Reads the lines of one sum file in turn. As the usual tools read them, the
// first line without a tag tells the file's form: when its name follows a
// blank and a marker (' ' or '*'), every such line must have one; when the
// name follows one blank or tab alone, names of later lines keep a leading
// blank or '*' as part of the name.
class SumLineReader
{
public:
    // Reads a line without its line end. False when the line is in no form:
    // no name, a digest that is not hexadecimal, a bad escape, a line without
    // a marker in a file whose lines have one.
    bool Read(std::string_view line, SumLine& parsed);

private:
    enum class Form
    {
        Unknown,
        Marked,  // "digest  name", "digest *name"
        Unmarked // "digest name", "digest<TAB>name"
    };
    Form m_form = Form::Unknown;
};

} // namespace cli
