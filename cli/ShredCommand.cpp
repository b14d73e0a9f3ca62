// tallyhash-cli --shred [--passes N] [--yes] FILE...: the window's shredder
// (the engine's Shredder: its checks before any pass, its passes, its rename
// that never replaces and its removal), reported on the console.
#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Console.h"
#include "digest/Shredder.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace cli
{

namespace
{

// Asks on the terminal; anything but an answer starting with y is no.
bool Confirmed(const Options& options)
{
    std::string question = options.files.size() == 1 ? "About to shred this file:\n" : "About to shred these files:\n";
    for (const std::string& name : options.files)
        question += "  " + Quoted(name) + "\n";
    question += "Once shredded (with " + std::to_string(options.passes) + " passes) " +
                (options.files.size() == 1 ? "it" : "they") + " will not be recoverable. Proceed? [y/N] ";
    std::fflush(stdout);
    std::fwrite(question.data(), 1, question.size(), stderr);
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return !answer.empty() && (answer.front() == 'y' || answer.front() == 'Y');
}

// Says what happened to one file; true when it was shredded.
bool Report(const std::string& name, const Shredder::Result& result)
{
    const std::string shown = Quoted(name);
    switch (result.outcome)
    {
    case Shredder::Outcome::Shredded:
    {
        bool escaped = false;
        const std::string line = EscapedName(name, escaped);
        Out((escaped ? "\\" : "") + line + ": shredded\n");
        if (result.viaLink)
            Error(shown + ": a link; the file it pointed to was shredded (" +
                  Quoted(result.target.utf8_string()) + ")" +
                  (result.linkRemoved ? ", and the link removed" : ", but the link could not be removed"));
        if (result.otherNames > 0)
            Error(shown + ": other names of this file remain (hard links: " + std::to_string(result.otherNames) +
                  "); they hold only its overwritten content");
        if (result.removalMayNotBeOnDisk)
            Error(shown + ": the removal may not be on the disk yet: the folder could not be synced");
        return true;
    }
    case Shredder::Outcome::Refused:
        if (result.refusal == Shredder::Refusal::FolderRefuses)
            Error(shown + ": not shredded: the folder " + Quoted(result.refusingFolder.utf8_string()) +
                  " does not allow the file to be renamed and removed; nothing was written");
        else
            Error(shown + ": not shredded: no write access (missing, not a regular file, or not writable in place); "
                          "nothing was written");
        return false;
    case Shredder::Outcome::InUse:
        Error(shown + ": not shredded: another program has the file open; it keeps its name");
        return false;
    case Shredder::Outcome::NotRenamed:
        Error(shown + ": not shredded: overwritten, but it could not be renamed; it keeps its name");
        return false;
    case Shredder::Outcome::NotRemoved:
        Error(shown + ": not shredded: overwritten and renamed, but not removed; it is left as " +
              Quoted(result.leftover.utf8_string()));
        return false;
    case Shredder::Outcome::Stopped:
        Error(shown + ": not shredded: stopped during a pass; it keeps its name and may already be partly "
                      "overwritten");
        return false;
    case Shredder::Outcome::PassFailed:
    case Shredder::Outcome::Pending:
        break;
    }
    Error(shown + ": not shredded: a pass failed; it keeps its name and may already be partly overwritten");
    return false;
}

} // namespace

int RunShred(const Options& options)
{
    if (!options.yes)
    {
        if (!console::IsTerminal(console::StandardStream::Input))
        {
            Error("--shred: refusing to shred without confirmation: standard input is not a terminal "
                  "(give --yes to shred without asking)");
            return kExitFailure;
        }
        if (!Confirmed(options))
        {
            Error("nothing shredded");
            return kExitFailure;
        }
    }

    std::optional<ProgressBoard> board;
    if (options.progress)
        board.emplace(1);
    int status = kExitOk;
    for (const std::string& name : options.files)
    {
        Shredder shredder;
        const wxString path = WxName(name);
        // A file another program has open gets its passes too, and every one
        // fails, as in the window; a refused file gets none.
        if (shredder.Begin(path) || shredder.GetResult().outcome == Shredder::Outcome::InUse)
            for (int pass = 0; pass < options.passes; ++pass)
            {
                if (!board)
                {
                    shredder.Pass();
                    continue;
                }
                FileProgress observer(*board, 0,
                                      name + " pass " + std::to_string(pass + 1) + "/" + std::to_string(options.passes));
                shredder.Pass(&observer);
                board->Clear();
            }
        if (!Report(name, shredder.Finish()))
            status = kExitFailure;
    }
    return status;
}

} // namespace cli
