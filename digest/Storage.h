// What lies under a file, found before anything is written to it: the file
// system with the options that decide whether an overwrite lands on the old
// data, and the device under it (flash or a spinning disk). The engine says
// what it found; the front ends word it.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

enum class Medium
{
    Unknown,
    Rotational, // every device under it is a spinning disk
    Flash       // some device under it remaps writes (SSD, NVMe, SD card, or one that says so)
};

struct StorageFacts
{
    bool known = false;       // false: nothing could be found out (a missing file)
    std::uint64_t device = 0; // the same value for every file on this storage
    wxString fileSystem;      // as the system names it: "ext4", "btrfs", "NTFS"
    wxString source;          // what it is mounted from: a device, a share
    wxString mountPoint;
    bool copyOnWrite = false; // every write goes to new blocks (btrfs, ZFS, log-structured)
    bool dataJournal = false; // file data goes through a journal too (ext4 data=journal)
    bool compressed = false;
    bool encrypted = false; // the device or file system encrypts what it stores
    bool network = false;
    bool userSpace = false; // a FUSE file system: a program decides where data goes
    bool memory = false;    // tmpfs and the like: RAM, which the system may write to swap
    bool snapshots = false; // older versions may be kept (volume shadow copies)
    bool sparse = false;    // the file has ranges without blocks (Windows says so of a file)
    Medium medium = Medium::Unknown;
    bool removable = false;
    wxString deviceName; // the device the data ends on, as the system names it ("sda", "loop0")
};

// What the file at path (links followed) is stored on. Opens nothing: a file
// the shredder holds is not disturbed.
StorageFacts DescribeStorage(const wxString& path);

// Whether another file (a reflinked copy, a snapshot) uses the blocks of the
// file at path (links followed): then that file keeps the old data whatever
// is written here. with: the files next to it that do, where the system tells.
struct SharedBlocks
{
    bool shared = false;
    std::vector<wxString> with;
};
SharedBlocks FindSharedBlocks(const wxString& path);

// What about a storage keeps an overwrite from reaching the old data, or
// otherwise deserves a word before shredding on it. Each has one row in
// StorageRisks.cpp (when it applies, its record keyword, its words), in this
// order, which is the order the front ends and the record name them in.
enum class StorageRisk
{
    CopyOnWrite,
    DataJournal,
    Compressed,
    Network,
    UserSpace,
    Memory,
    Flash,
    Removable,
    Snapshots,
    Encrypted,
    Sparse,
    Count // not a risk: how many there are
};
std::vector<StorageRisk> RisksOf(const StorageFacts& facts);

// The plain words for a risk, in English: front ends pass them through their
// translation lookup.
const char* RiskWords(StorageRisk risk);

// The risk's keyword in a shred record's warnings ("copy-on-write").
const char* RiskKeyword(StorageRisk risk);

// The storages the files lie on that have risks, each named once however many
// of the files are on it, in the order of the first file on each: what a
// confirmation before shredding tells. Looks at the mount table and devices,
// which may wait on a slow disk.
struct StorageRisks
{
    StorageFacts storage;
    std::vector<StorageRisk> risks;
};
std::vector<StorageRisks> RisksOfStorages(const std::vector<wxString>& files);

// The storage in a few words for a heading: "/dev/loop0 (ext4 at /mnt/data)".
wxString StorageName(const StorageFacts& facts);
