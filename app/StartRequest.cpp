#include "app/StartRequest.h"

#include <wx/cmdline.h>
#include <wx/intl.h>
#include <wx/msgout.h>

#include <vector>

#ifndef TALLYHASH_VERSION
#define TALLYHASH_VERSION "unknown"
#endif

namespace
{

// The parser prints its complaints through the message output; they are
// kept here instead and go to the terminal with the usage.
class KeptMessages : public wxMessageOutput
{
public:
    void Output(const wxString& text) override { kept += text; }
    wxString kept;
};

class MessagesKeptWhile
{
public:
    explicit MessagesKeptWhile(KeptMessages* sink) : m_previous(wxMessageOutput::Set(sink)) {}
    ~MessagesKeptWhile() { wxMessageOutput::Set(m_previous); }

private:
    wxMessageOutput* m_previous;
};

const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_SWITCH, nullptr, "hash", wxTRANSLATE("choose Hash Only: the files' digests are shown"),
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "verify",
     wxTRANSLATE("choose Verify: each file's digest is compared with one you type"), wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "shred",
     wxTRANSLATE("choose Shred: the files are overwritten and removed once you confirm"), wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "h", "help", wxTRANSLATE("show this help and exit"), wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "version", wxTRANSLATE("show the version and exit"), wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, wxTRANSLATE("FILE"), wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

wxString Usage(wxCmdLineParser& parser)
{
    return parser.GetUsageString() +
           _("\nThe files are chosen in the window as with Open File; nothing runs until you press Process.\n"
             "A window already open on this display takes the files and the mode over.\n");
}

} // namespace

StartRequest ReadCommandLine(const wxArrayString& arguments)
{
    // The parser takes argv as the toolkit gives it: the program's name first.
    std::vector<wxString> kept{"tallyhash"};
    for (const wxString& argument : arguments)
        kept.push_back(argument);
    std::vector<const wchar_t*> argv;
    for (const wxString& argument : kept)
        argv.push_back(argument.wc_str());
    argv.push_back(nullptr);

    wxCmdLineParser parser(kOptions);
    // Only "-": a Windows path never starts with "/", but a name that does is a name.
    parser.SetSwitchChars("-");
    parser.SetCmdLine(static_cast<int>(kept.size()), const_cast<wchar_t**>(argv.data()));

    StartRequest request;
    // The toolkit's parser reads before the start of an empty option name
    // ("--=", or "--" before a character that is no letter): such an
    // argument is refused here, as the parser refuses an unknown option.
    for (const wxString& argument : arguments)
    {
        if (argument == "--")
            break;
        if (argument.length() > 2 && argument.StartsWith("--") &&
            !(wxIsalnum(argument[2]) || argument[2] == '-' || argument[2] == '_'))
        {
            request.action = StartRequest::Action::Refuse;
            request.answer = wxString::Format(_("Unknown long option '%s'"), argument.Mid(2)) + "\n" + Usage(parser);
            return request;
        }
    }
    KeptMessages messages;
    int parsed = 0;
    {
        MessagesKeptWhile keep(&messages);
        parsed = parser.Parse(false);
    }
    if (parsed != 0)
    {
        request.action = StartRequest::Action::Refuse;
        request.answer = messages.kept + Usage(parser);
        return request;
    }
    if (parser.Found("help"))
    {
        request.action = StartRequest::Action::AnswerOnly;
        request.answer = Usage(parser);
        return request;
    }
    if (parser.Found("version"))
    {
        request.action = StartRequest::Action::AnswerOnly;
        request.answer = wxString("tallyhash ") + TALLYHASH_VERSION + "\n";
        return request;
    }
    const int modes = parser.Found("hash") + parser.Found("verify") + parser.Found("shred");
    if (modes > 1)
    {
        request.action = StartRequest::Action::Refuse;
        request.answer = _("Choose one mode: --hash, --verify or --shred.\n") + Usage(parser);
        return request;
    }
    if (parser.Found("hash"))
        request.mode = RunMode::HashOnly;
    else if (parser.Found("verify"))
        request.mode = RunMode::Verify;
    else if (parser.Found("shred"))
        request.mode = RunMode::Shred;
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        request.files.Add(parser.GetParam(i));
    return request;
}

namespace
{

// Fields are separated by NUL, which no file name holds; each name travels
// as the UTF-8 of its wxString, which gives the same wxString back, also for
// a name whose bytes were not UTF-8 (they are held as private-use characters).
const char* const kMagic = "tallyhash-start-1";

std::string ModeWord(const std::optional<RunMode>& mode)
{
    if (!mode)
        return "keep";
    switch (*mode)
    {
    case RunMode::Verify:
        return "verify";
    case RunMode::Shred:
        return "shred";
    default:
        return "hash";
    }
}

// True when bytes are the UTF-8 of name, as a start of ours sends it.
bool IsUtf8Of(const wxString& name, const std::string& bytes)
{
    if (name.empty())
        return bytes.empty();
    for (const wxUniChar c : name)
        if (c.GetValue() > 0x10FFFF)
            return false;
    return name.utf8_string() == bytes;
}

} // namespace

std::string EncodeStartRequest(const StartRequest& request)
{
    std::string bytes = kMagic;
    bytes += '\0';
    bytes += ModeWord(request.mode);
    for (const wxString& name : request.files)
    {
        bytes += '\0';
        const wxScopedCharBuffer utf8 = name.utf8_str();
        bytes.append(utf8.data(), utf8.length());
    }
    return bytes;
}

std::optional<StartRequest> DecodeStartRequest(const std::string& bytes)
{
    std::vector<std::string> fields;
    size_t begin = 0;
    for (;;)
    {
        const size_t end = bytes.find('\0', begin);
        fields.push_back(bytes.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    if (fields.size() < 2 || fields[0] != kMagic)
        return std::nullopt;
    StartRequest request;
    const std::string& mode = fields[1];
    if (mode == "hash")
        request.mode = RunMode::HashOnly;
    else if (mode == "verify")
        request.mode = RunMode::Verify;
    else if (mode == "shred")
        request.mode = RunMode::Shred;
    else if (mode != "keep")
        return std::nullopt;
    for (size_t i = 2; i < fields.size(); ++i)
    {
        const wxString name = wxString::FromUTF8(fields[i].data(), fields[i].size());
        // Bytes that are not UTF-8 come from no start of ours. The toolkit
        // reads a few such (overlong forms, values past U+10FFFF) as other
        // characters, or as ones it cannot write back.
        if (!IsUtf8Of(name, fields[i]))
            return std::nullopt;
        request.files.Add(name);
    }
    return request;
}
