// tallyhash-cli --shred [--passes N] [--yes] FILE...: the window's shredder
// (the engine's Shredder: its checks before any pass, its passes, its rename
// that never replaces and its removal), reported on the console.
#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Words.h"
#include "cli/Progress.h"
#include "cli/Console.h"
#include "digest/SafeSave.h"
#include "digest/ShredRecord.h"
#include "digest/Shredder.h"
#include "digest/Storage.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace cli
{

namespace
{

// What about the files' storage keeps an overwrite from reaching the old
// data: per storage, named once however many files are on it, a heading and
// its notes.
std::vector<std::pair<std::string, std::vector<std::string>>> StorageNotes(const Options& options)
{
    std::vector<wxString> files;
    for (const std::string& name : options.files)
        files.push_back(WxName(name));
    std::vector<std::pair<std::string, std::vector<std::string>>> notes;
    for (const StorageRisks& found : RisksOfStorages(files))
    {
        std::vector<std::string> words;
        for (const StorageRisk risk : found.risks)
            words.push_back(Words(wxGetTranslation(RiskWords(risk))));
        notes.emplace_back(StorageName(found.storage).utf8_string(), words);
    }
    return notes;
}

// The files whose blocks another file shares: that file keeps the old data.
std::vector<std::string> SharingNotes(const Options& options)
{
    std::vector<std::string> notes;
    for (const std::string& name : options.files)
    {
        const SharedBlocks blocks = FindSharedBlocks(WxName(name));
        if (!blocks.shared)
            continue;
        std::string others;
        for (const wxString& other : blocks.with)
            others += (others.empty() ? "" : ", ") + Quoted(other.utf8_string());
        notes.push_back(others.empty()
                            ? Words(_("%s shares its blocks with another file, which keeps the old data"),
                                    {Quoted(name)})
                            : Words(_("%s shares its blocks with another file, which keeps the old data (%s)"),
                                    {Quoted(name), others}));
    }
    return notes;
}

// Asks on the terminal; anything but an answer starting with y is no.
bool Confirmed(const Options& options)
{
    std::string question = Words(wxPLURAL("About to shred this file:\n", "About to shred these files:\n",
                                          options.files.size()));
    for (const std::string& name : options.files)
        question += "  " + Quoted(name) + "\n";
    for (const auto& [storage, words] : StorageNotes(options))
    {
        question += Words(_("On %s:\n"), {Quoted(storage)});
        for (const std::string& note : words)
            question += "  - " + note + "\n";
    }
    for (const std::string& note : SharingNotes(options))
        question += note + "\n";
    // TRANSLATORS: the answer is read as y (yes) or anything else (no): keep "[y/N]".
    question += Words(wxPLURAL("Once shredded (with %d passes) it will not be recoverable. Proceed? [y/N] ",
                               "Once shredded (with %d passes) they will not be recoverable. Proceed? [y/N] ",
                               options.files.size()),
                      {std::to_string(options.passes)});
    std::string ignored;
    console::Write(console::StandardStream::Error, question, ignored);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return !answer.empty() && (answer.front() == 'y' || answer.front() == 'Y');
}

// Why the shredder refused the file itself, or its folder.
std::string Refusal(const Shredder::Result& result)
{
    using Cause = Shredder::RefusalCause;
    if (result.refusal == Shredder::Refusal::FolderRefuses)
    {
        if (result.cause == Cause::ReadOnlyStorage)
            return Words(_("it is on a read-only file system; nothing was written"));
        return Words(_("the folder %s does not allow the file to be renamed and removed; nothing was written"),
                     {Quoted(result.refusingFolder.utf8_string())});
    }
    if (result.refusal == Shredder::Refusal::Replaced)
        return Words(_("it is no longer the file that was named: a link or another file was put in its place since; "
                       "nothing was written"));
    std::string cause;
    switch (result.cause)
    {
    case Cause::SystemSaid:
        cause = result.causeWords.utf8_string();
        break;
    case Cause::DanglingLink:
        cause = Words(_("a symbolic link to a file that does not exist"));
        break;
    case Cause::Folder:
        cause = std::generic_category().message(EISDIR);
        break;
    case Cause::Fifo:
        cause = Words(_("a FIFO, not a regular file"));
        break;
    case Cause::Device:
        cause = Words(_("a device, not a regular file"));
        break;
    case Cause::Socket:
        cause = Words(_("a socket, not a regular file"));
        break;
    case Cause::Immutable:
        cause = Words(_("the file is immutable (chattr +i)"));
        break;
    case Cause::AppendOnly:
        cause = Words(_("the file is append-only (chattr +a)"));
        break;
    case Cause::ReadOnlyAttribute:
        cause = Words(_("the file is read-only"));
        break;
    case Cause::ReadOnlyStorage:
    case Cause::Unknown:
        cause = Words(_("it cannot be opened for writing in place"));
        break;
    }
    return Words(_("%s; nothing was written"), {cause});
}

// Says what happened to one file; true when it was shredded.
bool Report(const std::string& name, const Shredder::Result& result)
{
    const std::string shown = Quoted(name);
    switch (result.outcome)
    {
    case Shredder::Outcome::Shredded:
        Out(shown + ": shredded\n");
        if (result.viaLink)
            Error(Words(
                result.linkRemoved
                    ? _("%s: a link; the file it pointed to was shredded (%s), and the link removed")
                    : _("%s: a link; the file it pointed to was shredded (%s), but the link could not be removed"),
                {shown, Quoted(result.target.utf8_string())}));
        if (result.otherNames > 0)
            Error(
                Words(_("%s: other names of this file remain (hard links: %s); they hold only its overwritten content"),
                      {shown, std::to_string(result.otherNames)}));
        if (result.removalMayNotBeOnDisk)
            Error(Words(_("%s: the removal may not be on the disk yet: the folder could not be synced"), {shown}));
        return true;
    case Shredder::Outcome::NotInPlace:
        Out(shown + ": removed, not overwritten in place: its old data may remain on the disk until reused\n");
        if (result.moved)
            Error(Words(_("%s: the passes were written to other blocks than the old data"), {shown}));
        if (result.shared)
        {
            std::string others;
            for (const wxString& other : result.sharedWith)
                others += (others.empty() ? "" : ", ") + Quoted(other.utf8_string());
            Error(others.empty()
                      ? Words(_("%s: its blocks are shared with another file, which keeps the old data"), {shown})
                      : Words(_("%s: its blocks are shared with another file, which keeps the old data (%s)"),
                              {shown, others}));
        }
        return false;
    case Shredder::Outcome::NotReadBack:
        Out(shown + ": removed, but the disk did not give back what the last pass wrote: its old data may remain on "
                    "the disk\n");
        Error(Words(result.readBack == Shredder::ReadBack::Unreadable
                        ? _("%s: reading it back from the disk failed")
                        : _("%s: what was read back from the disk differs from what was written"),
                    {shown}));
        return false;
    case Shredder::Outcome::Journaled:
        Out(shown + ": removed, but not destroyed: the journal keeps copies of the old data, which may remain on the "
                    "disk until reused\n");
        return false;
    case Shredder::Outcome::Refused:
        Error(Words(_("%s: not shredded: %s"), {shown, Refusal(result)}));
        return false;
    case Shredder::Outcome::InUse:
        Error(Words(result.overwritten ? _("%s: not shredded: another program opened the file during the passes; it "
                                           "keeps its name, but is already partly overwritten")
                                       : _("%s: not shredded: another program has the file open; it keeps its name"),
                    {shown}));
        return false;
    case Shredder::Outcome::NotRenamed:
        Error(Words(_("%s: not shredded: overwritten, but it could not be renamed; it keeps its name"), {shown}));
        return false;
    case Shredder::Outcome::NotRemoved:
        Error(Words(_("%s: not shredded: overwritten and renamed, but not removed; it is left as %s"),
                    {shown, Quoted(result.leftover.utf8_string())}));
        return false;
    case Shredder::Outcome::Stopped:
        Error(Words(_("%s: not shredded: interrupted during a pass; it keeps its name and is partly overwritten"),
                    {shown}));
        return false;
    case Shredder::Outcome::PassFailed:
    case Shredder::Outcome::Pending:
        break;
    }
    // The system's own reason, when it gave one.
    const std::string why = result.passFailure.empty() ? std::string() : " (" + Words(result.passFailure) + ")";
    Error(Words(result.overwritten ? _("%s: not shredded: a pass failed%s; it keeps its name, but is already partly "
                                       "overwritten")
                                   : _("%s: not shredded: a pass failed%s; it keeps its name and may already be partly "
                                       "overwritten"),
                {shown, why}));
    return false;
}

// A pass's observer: its progress on the board when there is one, and a stop
// once an interrupt came.
class PassObserver : public ProgressObserver
{
public:
    explicit PassObserver(FileProgress* progress) : m_progress(progress) {}
    void OnProgress(std::uint64_t done, std::uint64_t total) override
    {
        if (m_progress)
            m_progress->OnProgress(done, total);
    }
    bool StopRequested() override { return console::Interrupted(); }

private:
    FileProgress* m_progress;
};

} // namespace

int RunShred(const Options& options)
{
    // The record is opened before anything is asked or written: a record
    // that cannot be kept is known at once. Its lines are then added by saves
    // that replace it whole, so that a full disk never cuts the old ones.
    const bool recording = options.record.has_value();
    if (recording)
    {
        std::ofstream record(console::PathFromName(*options.record), std::ios::binary | std::ios::app);
        if (!record)
        {
            Error(Words(_("%s: cannot open the record for appending; nothing shredded"), {Quoted(*options.record)}));
            return kExitFailure;
        }
        std::vector<wxString> names;
        for (const std::string& name : options.files)
            names.push_back(WxName(name));
        if (RecordIsAmong(WxName(*options.record), names))
        {
            Error(Words(_("%s: the record is one of the files to shred; nothing shredded"), {Quoted(*options.record)}));
            return kExitFailure;
        }
    }
    // What each name stands for now, before the question: only that file is
    // overwritten, not a link or another file put in its place meanwhile.
    std::vector<FileIdentity> named;
    for (const std::string& name : options.files)
        named.push_back(IdentityOf(WxName(name)));
    if (options.yes)
    {
        // Not asked, but told all the same, before anything is written.
        for (const auto& [storage, words] : StorageNotes(options))
            for (const std::string& note : words)
                Error(Words(_("note: on %s: %s"), {Quoted(storage), note}));
        for (const std::string& note : SharingNotes(options))
            Error(Words(_("note: %s"), {note}));
    }
    else
    {
        if (!console::IsTerminal(console::StandardStream::Input))
        {
            Error(Words(_("--shred: refusing to shred without confirmation: standard input is not a terminal "
                          "(give --yes to shred without asking)")));
            return kExitFailure;
        }
        if (!Confirmed(options))
        {
            Error(Words(_("nothing shredded")));
            return kExitFailure;
        }
    }

    std::optional<ProgressBoard> board;
    if (options.progress)
        board.emplace(console::TerminalColumns());
    // Ctrl-C ends the pass in hand rather than the program, so that what was
    // left partly overwritten, and what was not touched, can be told.
    console::CatchInterrupts();
    int status = kExitOk;
    for (std::size_t i = 0; i < options.files.size(); ++i)
    {
        const std::string& name = options.files[i];
        if (console::Interrupted())
        {
            for (; i < options.files.size(); ++i)
                Error(Words(_("%s: not shredded: interrupted before it was reached; untouched"),
                            {Quoted(options.files[i])}));
            return console::kInterruptedExit;
        }
        Shredder shredder;
        if (recording)
            shredder.DigestContentBefore();
        const wxString path = WxName(name);
        // A file another program has open gets its passes too, and every one
        // fails, as in the window; a refused file gets none.
        if (shredder.Begin(path, named[i]) || shredder.GetResult().outcome == Shredder::Outcome::InUse)
            for (int pass = 0; pass < options.passes && !console::Interrupted(); ++pass)
            {
                std::optional<FileProgress> progress;
                if (board)
                    progress.emplace(*board, 0,
                                     Words(_("%s pass %d/%d"),
                                           {name, std::to_string(pass + 1), std::to_string(options.passes)}));
                PassObserver observer(progress ? &*progress : nullptr);
                shredder.Pass(&observer);
                if (board)
                    board->Clear();
            }
        if (console::Interrupted())
            shredder.Stop();
        const Shredder::Result& result = shredder.Finish();
        if (!Report(name, result))
            status = kExitFailure;
        if (recording)
        {
            const SaveOutcome saved = SaveAppended(console::PathFromName(*options.record),
                                                   ShredRecordLine(path, result, options.passes));
            if (!saved.saved)
            {
                Error(saved.reason.empty() ? Words(_("%s: could not write the record"), {Quoted(*options.record)})
                                           : Words(_("%s: could not write the record: %s"),
                                                   {Quoted(*options.record), Words(saved.reason)}));
                status = kExitFailure;
            }
        }
    }
    return console::Interrupted() ? console::kInterruptedExit : status;
}

} // namespace cli
