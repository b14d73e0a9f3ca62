/*
 * Sends result lines to standard output and messages to standard error, and makes names fit for
 * both. Out either writes at once or gathers text in one shared buffer, depending on whether a
 * batch is on and whether anyone has asked for immediate output. All of that state sits behind one
 * mutex, and a message empties the buffer before it is written, so the two streams keep their
 * order. The first failed write is remembered and ends all later output, which OutputWritten
 * reports.
 */
#include "cli/Output.h"

#include "cli/Console.h"
#include "digest/FileProblem.h"
#include "digest/PathText.h"
#include "digest/SumsFile.h"
#include "digest/Utf8.h"

#include <wx/translation.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace cli
{

namespace
{

// Lines are delivered on one thread, but a worker may ask for them to be
// written at once and a message may come from elsewhere.
std::mutex g_outputMutex;
bool g_outputFailed = false;
std::string g_outputReason;
bool g_batching = false;
// A count and not a flag, since several threads may each hold an OutputAtOnce; gathering resumes
// when the last is gone.
unsigned g_atOnce = 0;
std::string g_pending;

// The caller must hold g_outputMutex, here and in FlushPending. The reason kept is that of the
// first failure, as no write follows it.
void WriteOut(std::string_view text)
{
    if (g_outputFailed || text.empty())
        return;
    g_outputFailed = !console::Write(console::StandardStream::Output, text, g_outputReason);
}

void FlushPending()
{
    WriteOut(g_pending);
    g_pending.clear();
}

} // namespace

void Out(std::string_view text)
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    if (!g_batching || g_atOnce > 0)
    {
        // Text gathered earlier goes first, or this line would overtake it.
        FlushPending();
        WriteOut(text);
        return;
    }
    // Flushing before the limit is passed keeps each text whole in one write: with 4000 bytes held
    // and 200 more coming, the 4000 go out and the 200 start the next batch. A text longer than
    // the limit has just emptied the buffer here, so it can be written directly in its turn.
    if (g_pending.size() + text.size() > kOutputBatchBytes)
        FlushPending();
    if (text.size() > kOutputBatchBytes)
        WriteOut(text);
    else
        g_pending.append(text);
}

bool OutputWritten(std::string& reason)
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    // Without this flush a failure to write the last lines would go unnoticed.
    FlushPending();
    reason = g_outputReason;
    return !g_outputFailed;
}

OutputBatch::OutputBatch()
{
    const bool batching = console::IsPipeOrFile(console::StandardStream::Output);
    std::lock_guard<std::mutex> lock(g_outputMutex);
    // A plain flag, so batches do not nest: the end of an inner one would end the outer one too.
    g_batching = batching;
    if (batching)
        g_pending.reserve(kOutputBatchBytes);
}

OutputBatch::~OutputBatch()
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    FlushPending();
    g_batching = false;
}

OutputAtOnce::OutputAtOnce()
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    ++g_atOnce;
    FlushPending();
}

OutputAtOnce::~OutputAtOnce()
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    --g_atOnce;
}

void Error(std::string_view message)
{
    {
        // Held for the flush only; the message itself is written without the lock.
        std::lock_guard<std::mutex> lock(g_outputMutex);
        FlushPending();
    }
    std::string line = std::string(kProgram) + ": ";
    line.append(message);
    line += '\n';
    std::string ignored;
    console::Write(console::StandardStream::Error, line, ignored);
}

namespace
{

bool Plain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./,:@%+=^-").find(c) != std::string_view::npos;
}

} // namespace

std::string EscapedName(std::string_view name, bool& escaped)
{
    return EscapedSumName(name, escaped);
}

std::string CheckedName(std::string_view name, bool& escaped)
{
    // A carriage return or a backslash alone leaves the name as it is, unlike in EscapedName.
    escaped = name.find('\n') != std::string_view::npos;
    if (!escaped)
        return std::string(name);
    // With a line feed in it, the name is escaped whole, as a sum line's is.
    bool sumEscaped = false;
    return EscapedSumName(name, sumEscaped);
}

std::string Quoted(std::string_view name)
{
    bool plain = !name.empty();
    for (std::size_t i = 0; plain && i < name.size();)
    {
        const std::size_t length = Utf8Length(name, i);
        // A character of several bytes counts as plain; a length of 0 marks a byte that is not
        // UTF-8. An empty name is never plain, or it would vanish from the message.
        plain = length > 1 || (length == 1 && Plain(name[i]));
        i += length ? length : 1;
    }
    if (plain)
        return std::string(name);

    std::string out;
    bool open = false;
    const auto close = [&] {
        if (open)
            out += '\'';
        open = false;
    };
    // Builds pieces that a shell joins again, closing the open quote before anything that cannot
    // stand inside it: it's becomes 'it'\''s', and a line feed between a and b gives 'a'$'\n''b'.
    for (std::size_t i = 0; i < name.size();)
    {
        const std::size_t length = Utf8Length(name, i);
        const auto byte = static_cast<unsigned char>(name[i]);
        if (length == 0 || byte < 0x20 || byte == 0x7F)
        {
            close();
            out += "$'";
            switch (byte)
            {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += '\\';
                // Always three octal digits, so a digit that follows cannot be read as part of the
                // number: 0xFF gives 3, 7, 7 and 0x1B gives 0, 3, 3.
                out += static_cast<char>('0' + (byte >> 6));
                out += static_cast<char>('0' + ((byte >> 3) & 7));
                out += static_cast<char>('0' + (byte & 7));
            }
            out += '\'';
            ++i;
            continue;
        }
        if (name[i] == '\'')
        {
            close();
            out += "\\'";
            ++i;
            continue;
        }
        if (!open)
            out += '\'';
        open = true;
        out.append(name.substr(i, length));
        i += length;
    }
    close();
    return out.empty() ? "''" : out;
}

wxString WxName(const std::string& name)
{
    return PathText(console::PathFromName(name));
}

std::string FileProblem(const std::string& name, FileDigestStatus status)
{
    // Standard input has no path to ask about. wxTRANSLATE only marks the text for the catalog, so
    // the English words are returned and translating them is left to the caller.
    if (name == "-")
        return wxTRANSLATE("read error");
    const ReadProblem problem = ProblemOfRead(console::PathFromName(name), status);
    if (!problem.reason.empty())
        return problem.reason;
    // A device or a FIFO opens, but is no file whose digest a list keeps.
    return problem.kind == ::FileProblem::NotRegular ? wxTRANSLATE("not a regular file") : wxTRANSLATE("read error");
}

std::string MessageName(const std::string& name)
{
    return name == "-" ? Quoted(kStandardInputName) : Quoted(name);
}

} // namespace cli
