// The shredder's rules, apart from any window: which files may be shredded at
// all (decided before a single byte is overwritten), the one open file that
// every pass goes through, whether another program has that file open, the
// rename that never replaces, the removal and the folder sync, and a result
// that says exactly what happened. The window turns the result into texts.
#pragma once

#include "digest/Storage.h"

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ProgressObserver;
namespace platform
{
class File;
class Folder;
struct ExtentMap;
}
namespace digest_detail
{
class DigestChain;
}

namespace shredding
{

constexpr int kMinPasses = 2;
constexpr int kMaxPasses = 15;
constexpr int kDefaultPasses = 3;

constexpr bool PassesInRange(long passes)
{
    return passes >= kMinPasses && passes <= kMaxPasses;
}

} // namespace shredding

// The file a name stood for when the user chose it, links followed: before the
// first byte is written the shredder checks that the name stands for the same
// file still, and not for a link or another file put in its place meanwhile.
struct FileIdentity
{
    enum class Taken
    {
        No,      // not taken: nothing to compare with
        Missing, // the name stood for nothing then
        Yes
    };
    Taken taken = Taken::No;
    std::uint64_t device = 0, file = 0; // device and inode; Windows: volume serial number and file index
};
// What the name stands for now, links followed.
FileIdentity IdentityOf(const wxString& path);
// What the entry in a folder listing is, links not followed: a regular file,
// else Missing (a link or anything else by now is never taken for the file).
FileIdentity IdentityOfListedFile(const wxString& path);

class Shredder
{
public:
    enum class Outcome
    {
        Pending,     // Begin accepted the file; Finish has not run yet
        Shredded,    // overwritten, renamed and removed
        Refused,     // refused before any pass; see refusal. Untouched
        InUse,       // another program has the file open, or opened it during the passes; keeps its name
        PassFailed,  // a pass failed, or the path no longer names the overwritten file; keeps its name
        NotRenamed,  // overwritten, but it could not be renamed; keeps its name
        NotRemoved,  // overwritten and renamed, but not removed: left as leftover
        Stopped,     // the user stopped a pass: keeps its name, may be partly overwritten
        NotInPlace,  // renamed and removed, but a pass's data went to other blocks than the old data
                     // (moved), or another file shares those blocks: the old data may remain
        NotReadBack, // renamed and removed, but the disk did not give back what the last pass wrote
        Journaled    // renamed and removed, but its data went through a journal too, which keeps copies of the
                     // old data
    };

    // What reading the file back from the disk after the last pass found.
    enum class ReadBack
    {
        NotDone,    // the passes did not all end well, or nothing was written
        Matched,    // the disk holds what the last pass wrote
        Differed,   // it holds something else
        Unreadable, // a read failed
        NotPossible // the system offers no read past its cache here (or the file lives in memory)
    };

    enum class Refusal
    {
        None,
        NotWritable,     // missing, or its modes or the user's rights forbid writing
        NotAFile,        // a folder, a pipe, a device or a socket
        Protected,       // an immutable or append-only file
        ReadOnlyStorage, // on a file system mounted read-only
        FolderRefuses,   // its folder (or its link's folder) would refuse the rename or the removal
        Replaced         // the name no longer stands for the file that was chosen (a link or another
                         // file was put in its place): that file is not ours to overwrite
    };

    // What Begin found out about why a file was refused, as closely as the
    // system told it: a front end may name the cause more precisely than the
    // refusal does.
    enum class RefusalCause
    {
        Unknown,      // nothing closer: it cannot be opened for writing in place
        SystemSaid,   // the system's own words for it are in causeWords ("Permission denied")
        DanglingLink, // a symbolic link to a file that does not exist
        Folder,
        Fifo,
        Device, // a character or block device
        Socket,
        Immutable,         // chattr +i
        AppendOnly,        // chattr +a
        ReadOnlyAttribute, // Windows: the file's read-only attribute is set
        ReadOnlyStorage    // FolderRefuses: the folder is on a file system mounted read-only
    };

    struct Result
    {
        Outcome outcome = Outcome::Pending;
        Refusal refusal = Refusal::None;
        RefusalCause cause = RefusalCause::Unknown; // Refused: why, as closely as Begin found out
        wxString causeWords;                        // SystemSaid: the system's words
        wxString refusingFolder;                    // FolderRefuses: the folder
        wxString target;      // the file overwritten: the path itself, or the file its link points to
        bool viaLink = false; // the chosen path was a symbolic link to target
        bool linkRemoved = false;
        wxString leftover;                  // NotRemoved: the renamed file still on the disk
        bool removalMayNotBeOnDisk = false; // Shredded, but the folder sync failed
        std::uint64_t otherNames = 0;       // hard links to the content that remain
        bool overwritten = false;           // some of its bytes were overwritten (whatever the outcome)
        wxString passFailure;               // PassFailed: the system's words for why a pass failed, if it said

        // What was found out before the first pass and checked after each.
        StorageFacts storage;
        std::uint64_t size = 0;           // the file's length when it was opened
        bool extentsChecked = false;      // the system told where the data lay, before the passes and after each
        bool moved = false;               // a pass's data landed elsewhere than the data before it
        bool shared = false;              // another file (a reflinked copy, a snapshot) uses the same blocks
        std::vector<wxString> sharedWith; // the files next to it that do, where the system tells
        ReadBack readBack = ReadBack::NotDone;
        int passesDone = 0;
        std::chrono::system_clock::time_point started, ended;
        wxString contentDigest; // SHA-256 of the content before the first pass, when asked for and complete
    };

    // drawName gives the eight-digit name (a fresh draw each call); remove
    // removes a file by path. Empty functions mean the real ones (which
    // remove the renamed file in the folder held since Begin). Tests
    // replace them.
    using NameDrawer = std::function<wxString()>;
    using Remover = std::function<bool(const wxString&)>;
    explicit Shredder(NameDrawer drawName = {}, Remover remove = {});
    ~Shredder();
    Shredder(const Shredder&) = delete;
    Shredder& operator=(const Shredder&) = delete;

    // Checks the file and its folder, opens it once and makes sure nobody else
    // has it open (a write lease, held until the end). False when it must not
    // be shredded: GetResult says why (Refused, or InUse). chosen: what the
    // name stood for when the user chose it; the file opened must be that one.
    bool Begin(const wxString& path, const FileIdentity& chosen = {});

    // One overwrite pass over the open file. False when it failed, when Begin
    // did not accept the file, when another program opened the file, or when
    // the observer (if any, told of the pass's progress) asked it to stop.
    bool Pass(ProgressObserver* observer = nullptr);

    // After the passes: renames the file to a fresh eight-digit name in its
    // folder (never over another file), removes it and syncs the folder; for a
    // link, removes the link too. Closes the file in any case.
    const Result& Finish();

    // Asks the first pass for the SHA-256 of the content it overwrites (read
    // once: the pass reads it anyway). Call before the first pass.
    void DigestContentBefore();

    // The user stopped the run: Finish leaves the file under its own name,
    // however many passes it has had.
    void Stop() { m_stopped = true; }

    const Result& GetResult() const { return m_result; }

    // Names tried before a folder where every drawn name is taken gives up; a
    // real draw meets a taken name about once in 10^8 per file of that form.
    static constexpr int kNameDraws = 100;

private:
    bool StillOurs();
    void NoteWhatItIs();
    void LoseToAnotherProgram();
    void WatchExtents(bool beforeFirstPass);
    void CheckReadBack();

    NameDrawer m_drawName;
    Remover m_remove;
    Result m_result;
    wxString m_chosen;
    std::unique_ptr<platform::File> m_file;
    // The target's folder, held from Begin, and the target's name in it.
    std::unique_ptr<platform::Folder> m_folder;
    wxString m_targetName;
    bool m_leased = false;
    bool m_inUse = false;
    bool m_passFailed = false;
    bool m_stopped = false;
    int m_passesDone = 0;
    std::uint64_t m_device = 0, m_inode = 0, m_links = 0;
    std::unique_ptr<platform::ExtentMap> m_extentsBefore;
    std::unique_ptr<digest_detail::DigestChain> m_contentDigest;
    bool m_wantContentDigest = false;
    // The last pass's stretches and the digest of what it wrote there.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_lastWritten;
    wxString m_lastWrittenDigest;
};
