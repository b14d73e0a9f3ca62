/*
 * Turns the facts gathered about the storage under a file into a list of risks, gives the wording
 * for a single risk, and builds a short name for the storage. RisksOf picks the risks and
 * RiskWords explains one of them, while StorageName reads the same facts independently. Nothing
 * here queries the system or keeps state, so each result depends on the arguments alone.
 */
#include "digest/Storage.h"

std::vector<StorageRisk> RisksOf(const StorageFacts& facts)
{
    std::vector<StorageRisk> risks;
    // Unknown facts give the same empty list as known facts without a risk; only facts.known tells
    // the two apart.
    if (!facts.known)
        return risks;
    // The order of the rows is the order of the result: flash storage with snapshots gives Flash,
    // then Snapshots. A network file system that also runs in user space is listed as Network
    // alone, since the UserSpace row requires that network is false.
    const std::pair<bool, StorageRisk> table[] = {{facts.copyOnWrite, StorageRisk::CopyOnWrite},
                                                  {facts.dataJournal, StorageRisk::DataJournal},
                                                  {facts.compressed, StorageRisk::Compressed},
                                                  {facts.network, StorageRisk::Network},
                                                  {facts.userSpace && !facts.network, StorageRisk::UserSpace},
                                                  {facts.memory, StorageRisk::Memory},
                                                  {facts.medium == Medium::Flash, StorageRisk::Flash},
                                                  {facts.removable, StorageRisk::Removable},
                                                  {facts.snapshots, StorageRisk::Snapshots},
                                                  {facts.encrypted, StorageRisk::Encrypted},
                                                  {facts.sparse, StorageRisk::Sparse}};
    for (const auto& [applies, risk] : table)
        if (applies)
            risks.push_back(risk);
    return risks;
}

// The text is a string literal, so it outlives the call and must not be freed.
const char* RiskWords(StorageRisk risk)
{
    switch (risk)
    {
    case StorageRisk::CopyOnWrite:
        return "a copy-on-write file system: every pass is written to new blocks, and the old data stays on the disk "
               "until they are reused";
    case StorageRisk::DataJournal:
        return "data journaling: file data also goes through the journal, which keeps copies of the old data until "
               "it reuses its blocks";
    case StorageRisk::Compressed:
        return "compression: data is stored compressed, so a pass may not land where the old data lies";
    case StorageRisk::Encrypted:
        return "encrypted storage: whatever remains on the disk is encrypted with the storage's key";
    case StorageRisk::Network:
        return "a network file system: the server decides where data is written, and may keep copies or snapshots";
    case StorageRisk::UserSpace:
        return "a FUSE file system: a program decides where data is written";
    case StorageRisk::Memory:
        return "kept in memory (tmpfs): its pages may have been written to swap";
    case StorageRisk::Flash:
        return "flash storage (SSD, memory card, or a device that says so): the drive remaps writes, so old data may "
               "survive in blocks the system cannot reach";
    case StorageRisk::Removable:
        return "a removable drive: if it is flash, it remaps writes";
    case StorageRisk::Snapshots:
        return "snapshots (shadow copies) may keep older versions of the file";
    case StorageRisk::Sparse:
        return "a sparse file: data it held in ranges emptied since may remain in freed blocks the passes cannot "
               "reach";
    }
    // Reached only by a value with no case above; the pointer returned is still not null.
    return "";
}

wxString StorageName(const StorageFacts& facts)
{
    wxString name = facts.source.empty() ? facts.deviceName : facts.source;
    // Source "/dev/sda1", file system "ext4" and mount point "/home" give "/dev/sda1 (ext4 at
    // /home)". Without a file system the mount point is left out too.
    if (!facts.fileSystem.empty())
        name += " (" + facts.fileSystem + (facts.mountPoint.empty() ? wxString() : " at " + facts.mountPoint) + ")";
    return name;
}
