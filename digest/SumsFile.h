// Sums files as the usual tools write and read them: the reader of their
// lines, the algorithms a line's digest may come from, and the writer of a
// line with its name escaped. The command line and the window share these.
//
// One line of a sum file, in the GNU form ("digest  name", "digest *name"),
// the form with one blank or a tab ("digest name", as BSD md5 -r and many
// Windows tools write it) or the BSD form ("TAG (name) = digest"), either
// with a leading backslash when the name is escaped.
#pragma once

#include "digest/Algorithms.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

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

// A line of a sums file's text that holds a checksum line or fails to.
struct SumsFileLine
{
    unsigned long long number = 0; // from 1
    bool readable = false;         // false: in no form SumLineReader reads
    SumLine line;
};

// Every line of a sums file's content that is neither empty nor a comment
// ('#'), in order: CRLF or LF line ends, a byte-order mark before the first.
std::vector<SumsFileLine> ReadSumsText(std::string content);

// The lines ReadSumsText gives, read from a stream one at a time, so that a
// list of any length is checked in the memory of one line, and a list still
// being written (a pipe) is checked as its lines come.
class SumsLineStream
{
public:
    explicit SumsLineStream(std::istream& in) : m_in(in) {}
    // The next line that is neither empty nor a comment; false at the end of
    // the stream or when it could not be read (Failed tells which).
    bool Next(SumsFileLine& line);
    bool Failed() const;

private:
    std::istream& m_in;
    std::string m_text;
    unsigned long long m_number = 0;
    SumLineReader m_reader;
};

// The lines of a simple file verification list (.sfv): "name CRC32" with the
// CRC's eight hexadecimal digits last, comments after ';'. Each readable line
// carries the tag CRC32; names are as written (the form escapes nothing).
std::vector<SumsFileLine> ReadSfvText(std::string content);

// The rows a line's digest may come from: those chosen (none: any), of them
// the one its tag names, else every algorithm with a digest of that length,
// the most likely first; of these, those of the digest's length. None: the
// line is not a checksum line of ours.
std::vector<const DigestAlgorithm*> SumLineAlgorithms(const SumLine& line,
                                                      const std::vector<const DigestAlgorithm*>& chosen);

// A name on a sums line: a name holding a line feed, a carriage return or a
// backslash is written with those escaped (\n, \r, \\) and escaped is set,
// so that the line starts with a backslash. Other names are unchanged.
std::string EscapedSumName(std::string_view name, bool& escaped);
// Undoes those escapes (\\, \n and \r, nothing else) in a name written
// without its leading backslash; false for another escape or a NUL.
bool UnescapeSumName(std::string_view escaped, std::string& name);

// A whole sums line for a digest text (in the row's peer order) and a name
// (bytes as they are), with its line feed: "digest  name" or, tagged,
// "TAG (name) = digest"; a leading backslash when the name is escaped.
std::string SumsLineText(const DigestAlgorithm& row, const std::string& digest, const std::string& name, bool tagged);
