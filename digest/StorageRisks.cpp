/*
 * Turns the facts gathered about the storage under a file into the risks that overwriting it there
 * leaves, and gives the texts that name them. A single compile-time table drives it: RisksOf tests
 * its rows against the facts, while RiskWords and RiskKeyword look a row up by using the enum
 * value as an index, which a static_assert keeps valid. RisksOfStorages joins this with
 * DescribeStorage for a list of files, reporting a device at most once. Nothing here changes after
 * compilation, so the functions share no mutable state.
 */
#include "digest/Storage.h"

#include <wx/translation.h>

#include <cstddef>
#include <set>
#include <string_view>

namespace
{

// One row per risk: when the facts show it, its keyword in the shred record,
// and its words for the user (in English; each front end shows them through
// the catalog).
struct RiskRow
{
    StorageRisk risk;
    // A plain function pointer, so that the table can be constexpr; both Is and the lambdas
    // without captures convert to it.
    bool (*applies)(const StorageFacts& facts);
    const char* keyword;
    const char* words;
};

// Makes one function per bool member of StorageFacts, chosen at compile time. A row that needs
// more than a single flag uses a lambda instead.
template <bool StorageFacts::*fact> bool Is(const StorageFacts& facts)
{
    return facts.*fact;
}

// The order of rows matters twice: RowOf indexes by it, and RisksOf returns risks in it.
constexpr RiskRow kRisks[] = {
    {.risk = StorageRisk::CopyOnWrite,
     .applies = Is<&StorageFacts::copyOnWrite>,
     .keyword = "copy-on-write",
     .words = wxTRANSLATE(
         "a copy-on-write file system: every pass is written to new blocks, and the old data stays on the disk "
         "until they are reused")},
    {.risk = StorageRisk::DataJournal,
     .applies = Is<&StorageFacts::dataJournal>,
     .keyword = "data-journal",
     .words = wxTRANSLATE(
         "data journaling: file data also goes through the journal, which keeps copies of the old data until it "
         "reuses its blocks")},
    {.risk = StorageRisk::Compressed,
     .applies = Is<&StorageFacts::compressed>,
     .keyword = "compressed",
     .words = wxTRANSLATE("compression: data is stored compressed, so a pass may not land where the old data lies")},
    {.risk = StorageRisk::Network,
     .applies = Is<&StorageFacts::network>,
     .keyword = "network",
     .words = wxTRANSLATE(
         "a network file system: the server decides where data is written, and may keep copies or snapshots")},
    // A network file system through FUSE (sshfs) is named for the network alone.
    {.risk = StorageRisk::UserSpace,
     .applies = [](const StorageFacts& facts) { return facts.userSpace && !facts.network; },
     .keyword = "fuse",
     .words = wxTRANSLATE("a FUSE file system: a program decides where data is written")},
    {.risk = StorageRisk::Memory,
     .applies = Is<&StorageFacts::memory>,
     .keyword = "memory",
     .words = wxTRANSLATE("kept in memory (tmpfs): its pages may have been written to swap")},
    {.risk = StorageRisk::Flash,
     .applies = [](const StorageFacts& facts) { return facts.medium == Medium::Flash; },
     .keyword = "flash",
     .words = wxTRANSLATE(
         "flash storage (SSD, memory card, or a device that says so): the drive remaps writes, so old data may "
         "survive in blocks the system cannot reach")},
    {.risk = StorageRisk::Removable,
     .applies = Is<&StorageFacts::removable>,
     .keyword = "removable",
     .words = wxTRANSLATE("a removable drive: if it is flash, it remaps writes")},
    {.risk = StorageRisk::Snapshots,
     .applies = Is<&StorageFacts::snapshots>,
     .keyword = "snapshots",
     .words = wxTRANSLATE("snapshots (shadow copies) may keep older versions of the file")},
    {.risk = StorageRisk::Encrypted,
     .applies = Is<&StorageFacts::encrypted>,
     .keyword = "encrypted",
     .words = wxTRANSLATE("encrypted storage: whatever remains on the disk is encrypted with the storage's key")},
    {.risk = StorageRisk::Sparse,
     .applies = Is<&StorageFacts::sparse>,
     .keyword = "sparse",
     .words = wxTRANSLATE(
         "a sparse file: data it held in ranges emptied since may remain in freed blocks the passes cannot "
         "reach")},
};

// Every risk has its row, at its own place, with its keyword and words, and no
// two share a keyword (the record would not tell them apart). Whether applies
// is set is not asked here: a sanitizer build cannot compare a function's
// address at compile time; RisksOf calls every row's on the first facts.
constexpr bool EveryRiskHasItsRow()
{
    // Count stands after the last risk, so an enumerator added before it without a row stops the
    // build here.
    if (std::size(kRisks) != static_cast<std::size_t>(StorageRisk::Count))
        return false;
    for (std::size_t i = 0; i < std::size(kRisks); ++i)
    {
        const RiskRow& row = kRisks[i];
        if (row.risk != static_cast<StorageRisk>(i) || std::string_view(row.keyword).empty() ||
            std::string_view(row.words).empty())
            return false;
        // Looking only at earlier rows compares each pair once: row 2 is checked against rows 0
        // and 1.
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view(kRisks[j].keyword) == row.keyword)
                return false;
    }
    return true;
}
static_assert(EveryRiskHasItsRow(), "each StorageRisk needs one row in kRisks, in the enum's order");

const RiskRow* RowOf(StorageRisk risk)
{
    const auto at = static_cast<std::size_t>(risk);
    // Count itself, or any value past the table, gives null, which the two lookups below turn into
    // an empty string.
    return at < std::size(kRisks) ? &kRisks[at] : nullptr;
}

} // namespace

std::vector<StorageRisk> RisksOf(const StorageFacts& facts)
{
    std::vector<StorageRisk> risks;
    // Unknown facts give the same empty list as storage without risks; a caller that must tell
    // them apart has to look at known.
    if (!facts.known)
        return risks;
    // Risks add up. A local ReFS volume on flash, for example, gives CopyOnWrite, Flash and
    // Snapshots, in that order.
    for (const RiskRow& row : kRisks)
        if (row.applies(facts))
            risks.push_back(row.risk);
    return risks;
}

const char* RiskWords(StorageRisk risk)
{
    const RiskRow* row = RowOf(risk);
    // These are the untranslated words: wxTRANSLATE only marks a literal for the catalog, so the
    // caller does the lookup.
    return row ? row->words : "";
}

const char* RiskKeyword(StorageRisk risk)
{
    const RiskRow* row = RowOf(risk);
    return row ? row->keyword : "";
}

std::vector<StorageRisks> RisksOfStorages(const std::vector<wxString>& files)
{
    std::vector<StorageRisks> found;
    std::set<std::uint64_t> seen;
    for (const wxString& path : files)
    {
        StorageFacts facts = DescribeStorage(path);
        // The order of the tests matters: facts that are not known never enter their device number
        // into the set, so they cannot hide a later file's storage. The first file with known
        // facts stands for its device.
        if (!facts.known || !seen.insert(facts.device).second)
            continue;
        std::vector<StorageRisk> risks = RisksOf(facts);
        // Both are moved from here, which is fine as each pass of the loop makes its own.
        if (!risks.empty())
            found.push_back({std::move(facts), std::move(risks)});
    }
    return found;
}

// Builds a name such as "/dev/sda1 (ext4 at /home)". Without a mount point it is "/dev/sda1
// (ext4)"; without a file system the whole parenthesis is dropped, mount point included.
wxString StorageName(const StorageFacts& facts)
{
    wxString name = facts.source.empty() ? facts.deviceName : facts.source;
    if (!facts.fileSystem.empty())
        name += " (" + facts.fileSystem + (facts.mountPoint.empty() ? wxString() : " at " + facts.mountPoint) + ")";
    return name;
}
