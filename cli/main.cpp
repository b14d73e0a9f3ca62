// tallyhash-cli: the digest engine from the command line, in the conventions of
// the usual *sum tools. Starts the toolkit's base, reads the arguments and
// hands over to one command.
#include "cli/Cli.h"
#include "cli/Console.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "digest/Language.h"

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <clocale>
#include <exception>

namespace
{

using namespace cli;

int Usage(const std::string& message)
{
    Error(message);
    std::string ignored;
    console::Write(console::StandardStream::Error, Words(_("Try '%s --help' for more information.\n"), {kProgram}),
                   ignored);
    return kExitFailure;
}

int RunCommand(Options& options)
{
    if (options.list)
        return RunList();
    options.progress = options.progress && console::IsTerminal(console::StandardStream::Error);
    if (options.check)
        return RunCheck(options);
    if (options.manifest)
        return RunManifest(options);
    if (options.audit)
        return RunAudit(options);
    if (options.folderDigest)
        return RunFolderDigest(options);
    if (options.verifyDigest)
        return RunVerify(options);
    if (options.shred)
        return RunShred(options);
    return RunHash(options);
}

int Run(int argc, char** argv)
{
    Options options;
    const ParsedArguments parsed = ParseArguments(console::Arguments(argc, argv), options);
    int status = kExitOk;
    switch (parsed.action)
    {
    case ParsedArguments::Action::Usage:
        return Usage(parsed.text);
    case ParsedArguments::Action::Print:
        Out(parsed.text);
        break;
    case ParsedArguments::Action::Run:
        status = RunCommand(options);
        break;
    }
    std::string reason;
    if (!OutputWritten(reason))
    {
        Error(Words(_("write error: %s"), {reason}));
        return kExitFailure;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Names and texts arrive in the user's encoding; the toolkit's base is
    // started as the window starts it, without any window, and speaks the
    // user's language as the window does.
    std::setlocale(LC_ALL, "");
    console::Prepare();
    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        Error("cannot start the toolkit's base library");
        return kExitFailure;
    }
    UseUserLanguage("tallyhash", false);
#ifdef LC_MESSAGES
    // The system's own words (why a file cannot be read) stay as the C
    // library writes them: they are also the reason of a --json row, which
    // is the same in every language.
    std::setlocale(LC_MESSAGES, "C");
#endif
#ifndef _WIN32
    // File names as the window's toolkit reads them: in the locale's encoding,
    // UTF-8 when it has none, and names that are not in it (bytes that are not
    // UTF-8) kept as they are, so that every file can be named.
    wxString encoding = wxLocale::GetSystemEncodingName().Upper();
    if (encoding.empty() || encoding == "US-ASCII" || encoding == "ANSI_X3.4-1968")
        encoding = "UTF-8";
    static wxConvBrokenFileNames fileNames(encoding);
    wxConvFileName = &fileNames;
#endif
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& error)
    {
        Error(error.what());
        return kExitFailure;
    }
}
