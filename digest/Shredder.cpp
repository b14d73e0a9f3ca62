#include "digest/Shredder.h"

#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "digest/ShredName.h"
#include "digest/private/DigestChain.h"
#include "digest/private/Platform.h"
#include "digest/private/ShredPass.h"

#include <wx/filename.h>

#include <utility>

Shredder::Shredder(NameDrawer drawName, Remover remove)
    : m_drawName(drawName ? std::move(drawName) : NameDrawer(DrawShredName)),
      m_remove(std::move(remove)),
      m_file(std::make_unique<platform::File>()),
      m_folder(std::make_unique<platform::Folder>()),
      m_extentsBefore(std::make_unique<platform::ExtentMap>())
{
}

Shredder::~Shredder() = default;

namespace
{
FileIdentity IdentityFrom(const platform::PathInfo& info, bool taken)
{
    FileIdentity identity;
    identity.taken = taken ? FileIdentity::Taken::Yes : FileIdentity::Taken::Missing;
    identity.device = info.device;
    identity.file = info.inode;
    return identity;
}

Shredder::Refusal RefusalOf(platform::OpenFailure failure)
{
    using platform::OpenFailure;
    switch (failure)
    {
    case OpenFailure::NotRegular:
        return Shredder::Refusal::NotAFile;
    case OpenFailure::Immutable:
    case OpenFailure::AppendOnly:
    case OpenFailure::Protected:
        return Shredder::Refusal::Protected;
    case OpenFailure::ReadOnlyFileSystem:
        return Shredder::Refusal::ReadOnlyStorage;
    default:
        return Shredder::Refusal::NotWritable;
    }
}

// Why the target could not be opened, most telling first: what it is (as
// found just before the open), then the attribute that refused it, then the
// system's words, when it gave any.
Shredder::RefusalCause CauseOfFailedOpen(const platform::PathInfo& target, platform::OpenFailure failure,
                                         bool systemSaid)
{
    using Cause = Shredder::RefusalCause;
    using Kind = platform::PathInfo::Kind;
    switch (target.kind)
    {
    case Kind::Folder:
        return Cause::Folder;
    case Kind::Fifo:
        return Cause::Fifo;
    case Kind::Device:
        return Cause::Device;
    case Kind::Socket:
        return Cause::Socket;
    default:
        break;
    }
    if (failure == platform::OpenFailure::Immutable)
        return Cause::Immutable;
    if (failure == platform::OpenFailure::AppendOnly)
        return Cause::AppendOnly;
    if (target.readOnly)
        return Cause::ReadOnlyAttribute;
    return systemSaid ? Cause::SystemSaid : Cause::Unknown;
}
} // namespace

FileIdentity IdentityOf(const wxString& path)
{
    const platform::PathInfo info = platform::InspectFollowing(path);
    return IdentityFrom(info, info.exists);
}

FileIdentity IdentityOfListedFile(const wxString& path)
{
    const platform::PathInfo info = platform::Inspect(path);
    return IdentityFrom(info, info.isRegular);
}

void Shredder::NoteWhatItIs()
{
    // The record tells the file's true length and storage whatever the
    // outcome, also for a file refused or held by another program.
    const platform::PathInfo info = platform::InspectFollowing(m_result.target);
    if (!info.exists || !info.isRegular)
        return;
    if (m_result.size == 0)
        m_result.size = info.size;
    if (!m_result.storage.known)
        m_result.storage = DescribeStorage(m_result.target);
}

bool Shredder::Begin(const wxString& path, const FileIdentity& chosen)
{
    m_chosen = path;
    m_result.started = std::chrono::system_clock::now();
    const auto refuse = [this](Refusal why, const wxString& folder = wxString()) {
        m_file->Close();
        m_result.outcome = Outcome::Refused;
        m_result.refusal = why;
        m_result.refusingFolder = folder;
        // Not the chosen file: nothing of it goes into the record.
        if (why != Refusal::Replaced)
            NoteWhatItIs();
        return false;
    };
    const auto refuseFor = [this, &refuse](Refusal why, RefusalCause cause, const wxString& words = wxString()) {
        m_result.cause = cause;
        m_result.causeWords = words;
        return refuse(why);
    };
    // The system's words name the cause, when it gave any.
    const auto refuseSaying = [&refuseFor](Refusal why, const wxString& words) {
        return refuseFor(why, words.empty() ? RefusalCause::Unknown : RefusalCause::SystemSaid, words);
    };
    // A read-only file system is the cause the folder refuses for, if it is one.
    const auto refuseByFolder = [this, &refuse](platform::FolderVerdict verdict, const wxString& folder) {
        if (verdict == platform::FolderVerdict::ReadOnly)
            m_result.cause = RefusalCause::ReadOnlyStorage;
        return refuse(Refusal::FolderRefuses, folder);
    };

    const platform::PathInfo named = platform::Inspect(path);
    if (!named.exists)
        return refuseSaying(Refusal::NotWritable, named.problem);
    // A name that stood for nothing when it was chosen stands for a stranger
    // now, if for anything (a link to nothing still is one).
    if (chosen.taken == FileIdentity::Taken::Missing && platform::InspectFollowing(path).exists)
        return refuse(Refusal::Replaced);
    m_result.target = path;
    if (named.isLink)
    {
        // The content lives in the file the link points to: that file is
        // shredded under its own name, and the link goes as well.
        m_result.target = platform::ResolveLinks(path);
        m_result.viaLink = true;
        if (m_result.target.empty())
        {
            // A link to nothing, or one the system would not follow.
            const platform::PathInfo followed = platform::InspectFollowing(path);
            if (!followed.exists && followed.missing)
                return refuseFor(Refusal::NotWritable, RefusalCause::DanglingLink);
            return refuseSaying(Refusal::NotWritable, followed.exists ? wxString() : followed.problem);
        }
        const platform::FolderVerdict linkFolder = platform::CanRenameAndRemove(path);
        if (linkFolder != platform::FolderVerdict::Allowed)
            return refuseByFolder(linkFolder, platform::FolderOf(path));
    }

    // Overwriting a file that then cannot be renamed and removed would destroy
    // its data and still leave it behind: refuse before the first pass. Asked
    // before our own open, which on Windows would stand in the way of the answer.
    const platform::PathInfo target = platform::Inspect(m_result.target);
    if (target.exists && target.isRegular)
    {
        const platform::FolderVerdict folder = platform::CanRenameAndRemove(m_result.target);
        if (folder != platform::FolderVerdict::Allowed)
            return refuseByFolder(folder, platform::FolderOf(m_result.target));
    }
    // The target is a resolved name: a link at its end now was put there since.
    if (!m_file->OpenReadWrite(m_result.target, false))
    {
        const platform::OpenFailure failure = m_file->LastOpenFailure();
        if (failure == platform::OpenFailure::InUse)
        {
            m_inUse = true;
            m_result.outcome = Outcome::InUse;
            NoteWhatItIs();
            return false;
        }
        if (failure == platform::OpenFailure::Link)
            return refuse(Refusal::Replaced);
        const wxString& words = m_file->LastOpenFailureText();
        const RefusalCause cause = CauseOfFailedOpen(target, failure, !words.empty());
        return refuseFor(RefusalOf(failure), cause, cause == RefusalCause::SystemSaid ? words : wxString());
    }
    if (!m_file->Identity(m_device, m_inode, m_links))
        return refuse(Refusal::NotWritable);
    // The file open now must be the one the user chose: anyone who may write
    // in its folder could have put another in its place since.
    if (chosen.taken == FileIdentity::Taken::Yes && (chosen.device != m_device || chosen.file != m_inode))
        return refuse(Refusal::Replaced);
    // Its folder is held from here to the removal, and must be the folder
    // that holds the file opened: the rename and the removal then happen
    // there, whatever link is put in place of one of the folder's path parts.
    m_targetName = wxFileName(m_result.target).GetFullName();
    if (m_folder->Open(platform::FolderOf(m_result.target)))
    {
        const platform::PathInfo there = m_folder->Inspect(m_targetName);
        if (!there.exists || there.device != m_device || there.inode != m_inode)
            return refuse(Refusal::Replaced);
    }
    m_result.size = m_file->Size();
    m_result.storage = DescribeStorage(m_result.target);
    // ext3 and ext4 journal the data of a file flagged so, whatever the mount says.
    if ((m_result.storage.fileSystem == "ext4" || m_result.storage.fileSystem == "ext3") && m_file->DataJournaled())
        m_result.storage.dataJournal = true;

    switch (m_file->TakeWriteLease())
    {
    case platform::Lease::Held:
        m_leased = true;
        break;
    case platform::Lease::InUse:
        LoseToAnotherProgram();
        return false;
    case platform::Lease::Unavailable:
        // No lease on this file system or for this file: look for other
        // programs' open files instead, now and after every pass.
        if (platform::OpenElsewhere(m_device, m_inode))
        {
            LoseToAnotherProgram();
            return false;
        }
        break;
    }
    // Where the data lies before a byte is written, to tell after every pass
    // whether the pass landed on it.
    WatchExtents(true);
    return true;
}

void Shredder::DigestContentBefore()
{
    m_wantContentDigest = true;
}

void Shredder::WatchExtents(bool beforeFirstPass)
{
    const platform::ExtentMap now = m_file->Extents();
    if (beforeFirstPass)
    {
        *m_extentsBefore = now;
        m_result.extentsChecked = now.known;
    }
    else if (m_result.extentsChecked)
    {
        // Compared with the places of the old data, not of the pass before.
        if (!now.known)
            m_result.extentsChecked = false;
        else if (!platform::SamePlaces(*m_extentsBefore, now))
            m_result.moved = true;
    }
    if (now.known && now.AnyShared() && !m_result.shared)
    {
        m_result.shared = true;
        m_result.sharedWith = platform::FilesSharingBlocks(platform::FolderOf(m_result.target), m_device, m_inode, now);
    }
}

void Shredder::CheckReadBack()
{
    // In memory the page cache is the storage: there is nothing to read past.
    if (m_result.storage.memory)
    {
        m_result.readBack = ReadBack::NotPossible;
        return;
    }
    wxString found;
    switch (shredding::ReadBack(*m_file, m_lastWritten, found))
    {
    case shredding::ReadBackStatus::Read:
        m_result.readBack = found == m_lastWrittenDigest ? ReadBack::Matched : ReadBack::Differed;
        break;
    case shredding::ReadBackStatus::Unreadable:
        m_result.readBack = ReadBack::Unreadable;
        break;
    case shredding::ReadBackStatus::NotPossible:
        m_result.readBack = ReadBack::NotPossible;
        break;
    }
}

bool Shredder::StillOurs()
{
    return m_leased ? m_file->LeaseHeld() : !platform::OpenElsewhere(m_device, m_inode);
}

void Shredder::LoseToAnotherProgram()
{
    m_inUse = true;
    m_result.outcome = Outcome::InUse;
    // Closing gives the lease back, so the other program's open goes on now
    // rather than after the system's lease-break timeout.
    m_file->Close();
    m_leased = false;
}

bool Shredder::Pass(ProgressObserver* observer)
{
    if (m_inUse || !m_file->IsOpen())
    {
        m_passFailed = true;
        return false;
    }
    // The lease is asked after every chunk: it costs a system call, and a
    // program that opens the file waits for us until we give it up.
    shredding::PassWatch watch;
    if (m_leased)
        watch.stillOurs = [this] { return m_file->LeaseHeld(); };
    watch.observer = observer;
    const bool firstPass = m_passesDone == 0 && !m_result.overwritten;
    if (firstPass && m_wantContentDigest)
    {
        m_contentDigest = std::make_unique<digest_detail::DigestChain>(*FindAlgorithm("SHA-256"));
        watch.contentBefore = m_contentDigest.get();
    }
    const bool written = shredding::OverwritePass(*m_file, watch);
    const bool stopped = watch.stopped;
    if (watch.wrote)
        m_result.overwritten = true;
    if (stopped)
    {
        m_stopped = true;
        return false;
    }
    if (!StillOurs())
    {
        LoseToAnotherProgram();
        return false;
    }
    if (!written)
    {
        m_passFailed = true;
        if (m_result.passFailure.empty())
            m_result.passFailure = m_file->LastErrorText();
        return false;
    }
    ++m_passesDone;
    m_result.passesDone = m_passesDone;
    if (watch.contentBefore)
        m_result.contentDigest = m_contentDigest->Finish();
    m_lastWritten = std::move(watch.written);
    m_lastWrittenDigest = watch.writtenDigest;
    WatchExtents(false);
    return true;
}

const Shredder::Result& Shredder::Finish()
{
    m_result.ended = std::chrono::system_clock::now();
    if (m_result.outcome != Outcome::Pending)
    {
        m_file->Close();
        return m_result;
    }
    const auto finish = [this](Outcome outcome) -> const Result& {
        m_file->Close();
        m_result.outcome = outcome;
        m_result.ended = std::chrono::system_clock::now();
        return m_result;
    };

    // A pass the user stopped leaves the file under its own name.
    if (m_stopped)
        return finish(Outcome::Stopped);
    if (m_inUse || (m_file->IsOpen() && !StillOurs()))
    {
        LoseToAnotherProgram();
        return m_result;
    }
    if (m_passFailed || m_passesDone == 0 || !m_file->IsOpen())
        return finish(Outcome::PassFailed);
    // The path must still name the file that was overwritten: a file removed
    // or replaced meanwhile is not ours to rename or remove.
    const platform::PathInfo now = m_folder->Inspect(m_targetName);
    if (!now.exists || !now.isRegular || now.device != m_device || now.inode != m_inode)
        return finish(Outcome::PassFailed);

    // What the last pass wrote must be what the disk gives back.
    CheckReadBack();

    if (!platform::kRenameWhileOpen)
        m_file->Close();

    wxFileName name(m_result.target);
    name.ClearExt();
    wxString renamed, renamedName;
    for (int draw = 0; draw < kNameDraws && renamed.empty(); ++draw)
    {
        name.SetName(m_drawName());
        switch (m_folder->RenameNoReplace(m_targetName, name.GetFullName()))
        {
        case platform::RenameResult::Taken:
            continue;
        case platform::RenameResult::Failed:
            return finish(Outcome::NotRenamed);
        case platform::RenameResult::Done:
            renamed = name.GetFullPath();
            renamedName = name.GetFullName();
            break;
        }
    }
    if (renamed.empty())
        return finish(Outcome::NotRenamed);

    if (!(m_remove ? m_remove(renamed) : m_folder->Remove(renamedName)))
    {
        m_result.leftover = renamed;
        return finish(Outcome::NotRemoved);
    }
    std::uint64_t device = 0, inode = 0, links = 0;
    if (m_file->IsOpen() && m_file->Identity(device, inode, links))
        m_result.otherNames = links;
    else
        m_result.otherNames = m_links > 0 ? m_links - 1 : 0;

    // The folder sync makes the removal, and with it the loss of the old
    // name, reach the disk. A folder that cannot be opened for it (one we may
    // write but not read) is flushed with the whole file system instead.
    switch (platform::SyncFolderEntries(platform::FolderOf(m_result.target)))
    {
    case platform::FolderSync::Done:
        break;
    case platform::FolderSync::NotPossible:
        if (m_file->IsOpen())
            m_file->SyncFileSystem();
        break;
    case platform::FolderSync::Failed:
        m_result.removalMayNotBeOnDisk = true;
        break;
    }

    if (m_result.viaLink)
    {
        m_result.linkRemoved = m_remove ? m_remove(m_chosen) : platform::RemoveFile(m_chosen);
        if (m_result.linkRemoved && platform::FolderOf(m_chosen) != platform::FolderOf(m_result.target) &&
            platform::SyncFolderEntries(platform::FolderOf(m_chosen)) == platform::FolderSync::Failed)
            m_result.removalMayNotBeOnDisk = true;
    }
    // Removed as asked; but only a file overwritten where its data lay, and
    // read back as written, is called shredded.
    if (m_result.moved || m_result.shared)
        return finish(Outcome::NotInPlace);
    // In place, but the journal wrote every pass, and the old data before
    // them, to its own blocks as well: as with copy-on-write, copies remain.
    if (m_result.storage.dataJournal)
        return finish(Outcome::Journaled);
    if (m_result.readBack == ReadBack::Differed || m_result.readBack == ReadBack::Unreadable)
        return finish(Outcome::NotReadBack);
    return finish(Outcome::Shredded);
}
