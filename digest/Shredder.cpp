#include "digest/Shredder.h"

#include "digest/FileDigest.h"
#include "digest/ShredName.h"
#include "digest/private/Platform.h"
#include "digest/private/ProgressPacer.h"
#include "digest/private/ShredPass.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace
{

// Large enough for full-speed I/O, small enough that memory does not grow
// with the file. A multiple of the cipher block.
constexpr std::size_t kChunk = std::size_t(1) << 20;
static_assert(kChunk % CryptoPP::AES::BLOCKSIZE == 0);

// Every chunk written is handed to the disk at once, so that the disk works
// while the next chunk is encrypted instead of everything waiting for the
// final sync. A pass then waits for the chunk this far behind, which bounds
// the unwritten data in the page cache whatever the file's size.
constexpr std::uint64_t kWritebackLag = 8 * kChunk;

bool WriteChunk(platform::File& file, std::uint64_t offset, const unsigned char* data, std::size_t size)
{
    if (!file.WriteAt(offset, data, size))
        return false;
    file.StartWriteback(offset, size);
    if (offset >= kWritebackLag)
        file.WaitWriteback(offset - kWritebackLag, kChunk);
    return true;
}

// Encrypts the file in place, chunk by chunk: every ciphertext chunk goes over
// the very bytes it came from, so the old content is overwritten on its own
// blocks rather than left behind in freed ones. The counter mode keeps the
// length: a pass never grows the file, so it needs no new space and leaves
// other names of the file (hard links) with the length they had. Holes of a
// sparse file are skipped: they hold no data, and writing them would fill the
// disk. *wrote tells whether any byte was written.
bool EncryptInPlace(platform::File& file, CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption& cipher,
                    const std::function<bool()>& stillOurs, ProgressObserver* observer, bool* stopped, bool* wrote)
{
    // Holds the old content: wiped when released, like the key.
    CryptoPP::SecByteBlock buffer(kChunk);
    const std::uint64_t size = file.Size();
    digest_detail::ProgressPacer pacer(observer, size);
    std::uint64_t offset = 0, start = 0, end = 0;
    while (file.NextData(offset, start, end))
    {
        for (offset = start; offset < end;)
        {
            if (stillOurs && !stillOurs())
                return false;
            if (pacer.Stop())
            {
                if (stopped)
                    *stopped = true;
                return false;
            }
            pacer.Report(offset);
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset));
            const std::int64_t got = file.ReadAt(offset, buffer.BytePtr(), want);
            if (got < 0)
                return false;
            if (got == 0) // cut short meanwhile: nothing more to overwrite
                break;
            const std::size_t length = static_cast<std::size_t>(got);
            cipher.ProcessData(buffer.BytePtr(), buffer.BytePtr(), length);
            if (!WriteChunk(file, offset, buffer.BytePtr(), length))
                return false;
            if (wrote)
                *wrote = true;
            offset += length;
        }
    }
    pacer.Final(size);
    return true;
}

wxString FolderOf(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    return folder.empty() ? wxString(".") : folder;
}

} // namespace

namespace shredding
{

bool OverwritePass(platform::File& file, const std::function<bool()>& stillOurs, ProgressObserver* observer,
                   bool* stopped, bool* wrote)
{
    try
    {
        // Seeded from the system without blocking; key first, then vector.
        CryptoPP::AutoSeededX917RNG<CryptoPP::AES> rng(false);
        CryptoPP::SecByteBlock key(CryptoPP::AES::MAX_KEYLENGTH);
        CryptoPP::SecByteBlock iv(CryptoPP::AES::BLOCKSIZE);
        rng.GenerateBlock(key, key.size());
        rng.GenerateBlock(iv, iv.size());

        CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher;
        cipher.SetKeyWithIV(key, key.size(), iv, iv.size());

        // The pass counts only once it is on the disk: otherwise several passes
        // could meet in the page cache and reach the disk as one, or as none.
        return EncryptInPlace(file, cipher, stillOurs, observer, stopped, wrote) && file.SyncData();
    }
    catch (const CryptoPP::Exception&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace shredding

Shredder::Shredder(NameDrawer drawName, Remover remove)
    : m_drawName(drawName ? std::move(drawName) : NameDrawer(DrawShredName)),
      m_remove(remove ? std::move(remove) : Remover(platform::RemoveFile)), m_file(std::make_unique<platform::File>())
{
}

Shredder::~Shredder() = default;

bool Shredder::Begin(const wxString& path)
{
    m_chosen = path;
    const auto refuse = [this](Refusal why, const wxString& folder = wxString()) {
        m_file->Close();
        m_result.outcome = Outcome::Refused;
        m_result.refusal = why;
        m_result.refusingFolder = folder;
        return false;
    };

    const platform::PathInfo chosen = platform::Inspect(path, false);
    if (!chosen.exists)
        return refuse(Refusal::NotWritable);
    m_result.target = path;
    if (chosen.isLink)
    {
        // The content lives in the file the link points to: that file is
        // shredded under its own name, and the link goes as well.
        m_result.target = platform::ResolveLinks(path);
        m_result.viaLink = true;
        if (m_result.target.empty())
            return refuse(Refusal::NotWritable);
        if (platform::CanRenameAndRemove(path) != platform::FolderVerdict::Allowed)
            return refuse(Refusal::FolderRefuses, FolderOf(path));
    }

    // Overwriting a file that then cannot be renamed and removed would destroy
    // its data and still leave it behind: refuse before the first pass. Asked
    // before our own open, which on Windows would stand in the way of the answer.
    const platform::PathInfo target = platform::Inspect(m_result.target, false);
    if (target.exists && target.isRegular &&
        platform::CanRenameAndRemove(m_result.target) != platform::FolderVerdict::Allowed)
        return refuse(Refusal::FolderRefuses, FolderOf(m_result.target));
    if (!m_file->OpenReadWrite(m_result.target))
    {
        switch (m_file->LastOpenFailure())
        {
        case platform::OpenFailure::InUse:
            m_inUse = true;
            m_result.outcome = Outcome::InUse;
            return false;
        case platform::OpenFailure::NotRegular:
            return refuse(Refusal::NotAFile);
        case platform::OpenFailure::Protected:
            return refuse(Refusal::Protected);
        case platform::OpenFailure::ReadOnlyFileSystem:
            return refuse(Refusal::ReadOnlyStorage);
        default:
            return refuse(Refusal::NotWritable);
        }
    }
    if (!m_file->Identity(m_device, m_inode, m_links))
        return refuse(Refusal::NotWritable);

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
    return true;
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
    bool stopped = false, wrote = false;
    const bool written =
        m_leased
            ? shredding::OverwritePass(*m_file, [this] { return m_file->LeaseHeld(); }, observer, &stopped, &wrote)
            : shredding::OverwritePass(*m_file, {}, observer, &stopped, &wrote);
    if (wrote)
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
    return true;
}

const Shredder::Result& Shredder::Finish()
{
    if (m_result.outcome != Outcome::Pending)
    {
        m_file->Close();
        return m_result;
    }
    const auto finish = [this](Outcome outcome) -> const Result& {
        m_file->Close();
        m_result.outcome = outcome;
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
    const platform::PathInfo now = platform::Inspect(m_result.target, false);
    if (!now.exists || !now.isRegular || now.device != m_device || now.inode != m_inode)
        return finish(Outcome::PassFailed);

    if (!platform::kRenameWhileOpen)
        m_file->Close();

    wxFileName name(m_result.target);
    name.ClearExt();
    wxString renamed;
    for (int draw = 0; draw < kNameDraws && renamed.empty(); ++draw)
    {
        name.SetName(m_drawName());
        const wxString candidate = name.GetFullPath();
        switch (platform::RenameNoReplace(m_result.target, candidate))
        {
        case platform::RenameResult::Taken:
            continue;
        case platform::RenameResult::Failed:
            return finish(Outcome::NotRenamed);
        case platform::RenameResult::Done:
            renamed = candidate;
            break;
        }
    }
    if (renamed.empty())
        return finish(Outcome::NotRenamed);

    if (!m_remove(renamed))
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
    switch (platform::SyncFolderEntries(FolderOf(m_result.target)))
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
        m_result.linkRemoved = m_remove(m_chosen);
        if (m_result.linkRemoved && FolderOf(m_chosen) != FolderOf(m_result.target) &&
            platform::SyncFolderEntries(FolderOf(m_chosen)) == platform::FolderSync::Failed)
            m_result.removalMayNotBeOnDisk = true;
    }
    return finish(Outcome::Shredded);
}
