// One line of a sum file, in the GNU form ("digest  name", "digest *name") or
// the BSD form ("TAG (name) = digest"), either with a leading backslash when
// the name is escaped.
#pragma once

#include <string>
#include <string_view>

namespace cli
{

struct SumLine
{
    std::string digest; // hexadecimal digits as written, any case
    std::string name;   // unescaped
    std::string tag;    // BSD form: the tag; GNU form: empty
};

// Reads a line without its line end. False when the line is in neither form:
// no name, a digest that is not hexadecimal, a bad escape.
bool ParseSumLine(std::string_view line, SumLine& parsed);

} // namespace cli
