// What the engine asks of the operating system about files: a file opened for
// writing in place, positioned reads and writes, syncs to stable storage, a
// write lease that tells whether another program has the file open, the checks
// that foresee a refused rename or removal, and a rename that never replaces.
// Written once per system (PlatformPosix.cpp, PlatformWindows.cpp); what
// storage lies under a file is in Storage.h.
#pragma once

#include "digest/private/Internal.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace platform
{

// Where a stretch of the file lies on the device. shared: another file (a
// reflinked copy, a snapshot) uses the same blocks.
struct Extent
{
    std::uint64_t logical = 0, physical = 0, length = 0;
    bool shared = false;
};

struct ExtentMap
{
    bool known = false; // the system told where the file's data lies
    std::vector<Extent> extents;
    bool AnyShared() const;
};

// True when every byte mapped by before still lies at the same physical place
// in after: an overwrite between the two landed on the old data.
bool SamePlaces(const ExtentMap& before, const ExtentMap& after);

// Reads that bypass the system's cache must start at, and move, multiples of
// this, into memory aligned to it.
constexpr std::size_t kUncachedAlignment = 4096;

// Whether a file may be renamed and removed while this process holds it open.
// Windows refuses that for a file opened without delete sharing, as ours is.
#ifdef _WIN32
constexpr bool kRenameWhileOpen = false;
#else
constexpr bool kRenameWhileOpen = true;
#endif

// Why the last OpenReadWrite failed.
enum class OpenFailure
{
    None,
    Missing,    // no such file, or a dangling link
    NotRegular, // a folder, a FIFO, a device
    Denied,     // the file's modes or the user's rights
    Immutable,  // an immutable file (even root may not overwrite it)
    AppendOnly, // an append-only file (the same)
    Protected,  // refused as if it were one of those, but neither attribute could be read
    ReadOnlyFileSystem,
    InUse, // another program holds it so that it cannot be opened (Windows sharing, a running program)
    Link,  // opened without following links, and the name is a link now
    Other
};

enum class Lease
{
    Held,       // nobody else has the file open, and an open by anyone will be noticed
    InUse,      // another process has the file open
    Unavailable // no lease here (file system, ownership, system setting): check by other means
};

// A regular file open for reading and writing; closed with the object.
class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading and writing. Never creates
    // and never truncates it, so later writes land on the file's own blocks.
    // False for anything but a regular file (a folder, a FIFO, a device).
    // Without followLink a link at the name's last part is refused (Link):
    // the caller resolved the name already, and a link there now was put in
    // its place meanwhile.
    bool OpenReadWrite(const wxString& path, bool followLink = true);
    OpenFailure LastOpenFailure() const { return m_openFailure; }
    // The system's own words for why the last OpenReadWrite failed, where
    // they name the cause ("Permission denied", "Is a directory"); else empty.
    const wxString& LastOpenFailureText() const { return m_openFailureText; }

    // Reads up to size bytes from offset; fewer only at the end of the file.
    // Returns the count read, or -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size);

    // Writes all size bytes at offset; false on an error or a short write.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);

    // Forces the file's data (and its length) out of the caches to the disk.
    bool SyncData();

    // The next stretch of the file at or after from that holds data, as
    // [start, end); false when only holes (or nothing) follow. Holes of a
    // sparse file hold no data and take no space: writing them would only
    // fill the disk. Where the system cannot tell, all of it is data.
    bool NextData(std::uint64_t from, std::uint64_t& start, std::uint64_t& end);

    // The system's own words for why the last read, write or sync failed.
    wxString LastErrorText() const;

    // Starts writing the range out to the disk without waiting for it, so the
    // disk works while the next range is prepared. Only a hint: SyncData still
    // decides. Does nothing where the system has no such call.
    void StartWriteback(std::uint64_t offset, std::uint64_t size);
    // Waits until an earlier started range has reached the disk, which keeps
    // the amount of unwritten data bounded. A hint as well.
    void WaitWriteback(std::uint64_t offset, std::uint64_t size);

    // Flushes the whole file system the file is on (its folders included).
    bool SyncFileSystem();

    // Where the file's data lies now, after its data has been synced; not
    // known where the system keeps that to itself (tmpfs, network, FUSE).
    ExtentMap Extents();

    // From Begin to End, ReadAt reads from the device rather than the cache,
    // with offsets, sizes and memory aligned to kUncachedAlignment. False
    // where the system or file system offers no such read.
    bool BeginUncachedReads();
    void EndUncachedReads();

    // A write lease: granted only while no other process has the file open,
    // and broken (without waiting for us) as soon as one opens it. It belongs
    // to this open file, so every read and write must go through this object.
    Lease TakeWriteLease();
    // True while a lease taken above still holds; false once somebody opened
    // the file. True on systems where TakeWriteLease is a no-op.
    bool LeaseHeld();

    // The file's identity and number of names (hard links); false on an error.
    bool Identity(std::uint64_t& device, std::uint64_t& inode, std::uint64_t& links) const;
    // The file's length in bytes; 0 when it cannot be told.
    std::uint64_t Size() const;
    // Whether the system journals this file's data as well as its metadata
    // (the per-file flag of ext3 and ext4, chattr +j); false where there is none.
    bool DataJournaled() const;

    // Closes the file; false when closing reports an error such as a write
    // that failed late. Closing a file that is not open does nothing.
    bool Close();

    bool IsOpen() const;

private:
#ifdef _WIN32
    void* m_handle = nullptr;
    void* m_uncached = nullptr; // a second handle that bypasses the cache
#else
    int m_fd = -1;
    bool m_leased = false;
    bool m_uncached = false;
#endif
    OpenFailure m_openFailure = OpenFailure::None;
    wxString m_openFailureText;
    unsigned long m_lastError = 0;
};

// What lstat tells about a path, links not followed.
struct PathInfo
{
    enum class Kind
    {
        Other,
        Regular,
        Link,
        Folder,
        Fifo,
        Device, // a character or block device
        Socket
    };
    bool exists = false;
    bool isLink = false;
    bool isRegular = false;
    Kind kind = Kind::Other;
    bool readOnly = false; // Windows: the read-only attribute
    // When it does not exist: whether the system said there is nothing of that
    // name (and not that it could not look), and its words for why.
    bool missing = false;
    wxString problem;
    std::uint64_t device = 0, inode = 0; // the Windows volume serial number and file index
    std::uint64_t size = 0;
    std::int64_t modified = 0; // the last write, nanoseconds since 1970-01-01 UTC
};
PathInfo Inspect(const wxString& path);
// The same, links followed: what the name stands for.
PathInfo InspectFollowing(const wxString& path);

// The folder that holds path: "." for a bare name, the root for a name in it.
wxString FolderOf(const wxString& path);

// The absolute path with every link resolved; empty when that fails.
wxString ResolveLinks(const wxString& path);

enum class FolderVerdict
{
    Allowed,
    NoPermission, // no write and search permission on the folder (effective ids)
    Protected,    // an immutable or append-only folder
    Sticky,       // sticky folder, and neither the entry nor the folder is ours
    ReadOnly      // the folder is on a file system mounted read-only (whatever else holds)
};
// Whether the entry at path (not followed if it is a link) may be renamed
// within its folder and removed. Foreseen from the modes, attributes and
// ownership, so that nothing is written to a file that cannot be removed.
FolderVerdict CanRenameAndRemove(const wxString& path);

// Whether a process other than this one has the file open or mapped, found by
// looking through the open files and memory maps of the processes this one may
// see. The fallback where no lease can be had; false where the system offers
// no such listing.
bool OpenElsewhere(std::uint64_t device, std::uint64_t inode);

// The other files in folder (not below it) on device whose data lies on the
// shared blocks of map: a reflinked copy next to the file. Empty where the
// system cannot tell.
std::vector<wxString> FilesSharingBlocks(const wxString& folder, std::uint64_t device, std::uint64_t inode,
                                         const ExtentMap& map);

// Removes the file (not following a link).
bool RemoveFile(const wxString& path);

enum class RenameResult
{
    Done,
    Taken, // a file of the new name exists; both files are as they were
    Failed
};

// Renames from to to, both in the same folder, without ever replacing a file
// that already has the new name.
RenameResult RenameNoReplace(const wxString& from, const wxString& to);

// A folder held open from the first check of a file in it to the file's
// removal: names in it are then renamed and removed there, even if one of the
// folder's own path parts is swapped for a link meanwhile. Where the system
// offers no such hold (Windows here), the folder's path is used.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Needs no read permission on the folder; false when it cannot be held.
    bool Open(const wxString& path);
    void Close();
    const wxString& Path() const { return m_path; }

    // As Inspect, RenameNoReplace and RemoveFile, for names in this folder.
    PathInfo Inspect(const wxString& name) const;
    RenameResult RenameNoReplace(const wxString& from, const wxString& to) const;
    bool Remove(const wxString& name) const;

private:
    wxString m_path;
#ifndef _WIN32
    int m_fd = -1;
#endif
};

enum class FolderSync
{
    Done,
    NotPossible, // no sync can be had here: a folder without read permission, or one the system cannot sync
    Failed
};

// Makes the folder's entries (names added, renamed or removed) durable. Does
// nothing where the system offers no such call.
FolderSync SyncFolderEntries(const wxString& folder);
bool SyncFolder(const wxString& folder);

// ---- Files saved whole or not at all, and files read without blocking ----

// A new file in the folder of the file it is to replace, renamed over it only
// once all of it is on the disk, and removed if it never gets there: the old
// file stays as it was until the new one is whole.
class Replacement
{
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Creates the new file beside target, with target's permissions (and, where
    // it may, its owner) when target exists, else those of any new file.
    bool Create(const std::filesystem::path& target);
    // Writes all of it; false on an error or a short write.
    bool Write(const void* data, std::size_t size);
    // Syncs and closes the new file, renames it over target and syncs the folder.
    bool Commit();
    // The system's words for the last failure.
    wxString LastErrorText() const;

private:
    void Discard();
    std::filesystem::path m_target, m_temporary;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    unsigned long m_lastError = 0;
};

// A file made anew for writing: a name taken by anything, a link included, is
// refused, so that nothing is written through a name another user put there.
class NewFile
{
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool Create(const std::filesystem::path& path);
    // Writes all of it; false on an error or a short write.
    bool Write(const void* data, std::size_t size);
    void Close();
    bool IsOpen() const;

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Gives the heap's free memory back to the system where it can.
void TrimHeap();

// While it lives, what the process writes to standard error goes nowhere: for
// a library that prints its own diagnostics there and cannot be told not to.
// Process-wide: another thread's message meanwhile is lost too.
class StandardErrorSilenced
{
public:
    StandardErrorSilenced();
    ~StandardErrorSilenced();
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

private:
#ifdef _WIN32
    int m_saved = -1;
#else
    // The C library's stream is swapped, not the descriptor under it: what
    // writes to the descriptor itself (a sanitizer's report of a fault) is
    // still seen.
    std::FILE* m_saved = nullptr;
#endif
};

// A file open for reading that was a regular file when it was opened. The open
// itself never waits: a FIFO nobody writes or a device is refused, not read.
class RegularFileReader
{
public:
    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // False when it cannot be opened or is no regular file.
    bool Open(const std::filesystem::path& path);
    // Up to size bytes; 0 at the end; -1 on an error.
    std::int64_t Read(void* data, std::size_t size);
    // The open file's size and last write (nanoseconds since 1970), asked of
    // the file itself: no name is looked up again. False on an error.
    bool Facts(std::uint64_t& size, std::int64_t& modified) const;
    // The same as the file was opened.
    std::uint64_t OpenedSize() const { return m_openedSize; }
    std::int64_t OpenedModified() const { return m_openedModified; }

private:
    std::uint64_t m_openedSize = 0;
    std::int64_t m_openedModified = 0;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// ---- What a run over many files asks before and after reading one ----

// What a name stands for (links followed), asked once before the file is
// read: enough to tell a regular file from a stream and a large file from a
// small one, and on which device it lies.
struct FileLook
{
    std::filesystem::file_type type = std::filesystem::file_type::none; // none: the system said nothing
    std::uint64_t device = 0;
    std::uint64_t size = 0;
};
FileLook LookAt(const std::filesystem::path& path);

// How many more files this process may hold open at once, beyond those open
// now; a large number where the system sets no low limit.
unsigned FreeFileHandles();

// The cores this process may run on (a process pinned to two has two), at
// least 1.
unsigned UsableCores();

// Why the file cannot be opened for reading, in the system's words ("No such
// file or directory", "Is a directory", "Too many open files"...); empty when
// it can. Opens regular files only: a FIFO or device is never opened here, as
// opening it may take data from its writer.
std::string OpenProblem(const std::filesystem::path& path);

// The running program's own file, empty when the system does not say; asked
// before any toolkit is started (the catalogs are looked up beside it).
std::filesystem::path ProgramFile();

#ifndef _WIN32
// A shared library loaded by its name, once, and the address of each of
// names in it, in order; false, with the system's words in problem, when it
// or any name cannot be found.
bool LoadLibraryFunctions(const char* library, const std::vector<const char*>& names, std::vector<void*>& addresses,
                          std::string& problem);
#endif

} // namespace platform
