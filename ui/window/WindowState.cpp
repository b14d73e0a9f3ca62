#include "ui/window/WindowState.h"

#include "digest/Shredder.h"
#include "digest/SuppliedDigest.h"

#include <wx/intl.h>

WindowState::WindowState() : m_algorithm(NoAlgorithm()), m_wipePasses(shredding::kDefaultPasses) {}

wxString WindowState::NoAlgorithm()
{
    return _("Select Hashing Algorithm");
}

wxString WindowState::AlgorithmForNextFile()
{
    // The chooser stays live during a run and a new pick applies to the files
    // not yet started; set back to "none", it must not leave a file unhashed.
    if (AlgorithmChosen())
        m_runAlgorithm = m_algorithm;
    return m_runAlgorithm;
}

void WindowState::ForgetChoiceAndDigests()
{
    m_files.Clear();
    m_identities.clear();
    m_digests.Clear();
}

void WindowState::ConfirmFiles(const wxArrayString& paths)
{
    m_confirmedFiles = paths;
    m_confirmedIdentities.clear();
    for (const wxString& path : paths)
        m_confirmedIdentities[path] = IdentityOf(path);
}

void WindowState::ChooseConfirmedFiles()
{
    m_files = m_confirmedFiles;
    m_identities = m_confirmedIdentities;
}

void WindowState::ChooseFiles(const wxArrayString& paths, const std::vector<FileIdentity>& identities)
{
    m_files = paths;
    m_identities.clear();
    for (size_t i = 0; i < paths.size() && i < identities.size(); ++i)
        m_identities[paths[i]] = identities[i];
}

FileIdentity WindowState::IdentityWhenChosen(const wxString& path) const
{
    const auto found = m_identities.find(path);
    return found == m_identities.end() ? FileIdentity{} : found->second;
}

void WindowState::ClearChoice()
{
    m_files.Clear();
    m_files.Shrink();
    m_identities.clear();
}

void WindowState::RemoveFile(size_t index)
{
    if (index < m_files.size())
        m_files.RemoveAt(index);
}

void WindowState::StartDrop()
{
    m_hasDrop = false;
    m_droppedFiles.Clear();
    m_droppedIdentities.clear();
}

void WindowState::AcceptDropped(const wxString& path)
{
    m_droppedFiles.Insert(path, 0);
    m_droppedIdentities[path] = IdentityOf(path);
    m_hasDrop = true;
}

void WindowState::TakeOverDrop()
{
    if (!m_hasDrop)
        return;
    m_files = m_droppedFiles;
    m_identities = m_droppedIdentities;
    m_hasDrop = false;
}

void WindowState::QueueHandOver(std::optional<RunMode> mode, const wxArrayString& names)
{
    m_handedOver.push_back({mode, names, std::chrono::steady_clock::now()});
}

bool WindowState::HandOversCanApply() const
{
    // A run reads the files by index, and Open File replaces the choice when
    // its dialog closes: hand-overs wait for either to end, and are not lost.
    return !m_handedOver.empty() && !m_applyingHandOvers && !m_runInProgress && !m_choosingFiles && !m_closeRequested;
}

std::vector<WindowState::HandOver> WindowState::TakeHandOvers()
{
    auto batch = std::move(m_handedOver);
    m_handedOver.clear();
    return batch;
}

void WindowState::TakeHandedOverFiles(const wxArrayString& accepted)
{
    m_files = accepted;
    m_identities.clear();
    for (const wxString& name : accepted)
        m_identities[name] = IdentityOf(name);
    m_digests.Clear();
    // The last choice wins, as with Open File over a drop.
    m_hasDrop = false;
}

void WindowState::StoreDigest(int index, const wxString& digest)
{
    // Entry index must be this file's digest even when an earlier file of the
    // run stored none: pad the list up to it rather than lose the digest.
    while (static_cast<int>(m_digests.size()) < index)
        m_digests.Add(wxEmptyString);
    m_digests.Insert(digest, index);
}

void WindowState::StoreTextDigest(const wxString& digest)
{
    m_digests.Insert(digest, 0);
    m_lastDigest = digest;
}

void WindowState::StartProcessCommand()
{
    m_suppliedDigest.clear();
    m_selectionWarning.clear();
    m_suppliedDigests.clear();
}

wxString WindowState::SuppliedDigestAt(size_t index) const
{
    return index < m_suppliedDigests.size() ? m_suppliedDigests[index] : wxString();
}

void WindowState::SupplyDigest(size_t index, const wxString& typed)
{
    m_suppliedDigest = typed;
    m_suppliedDigests.Insert(typed.empty() ? typed : NormalizedSuppliedDigest(typed), index);
}

void WindowState::SetWipePasses(long chosen)
{
    m_wipePasses = shredding::PassesInRange(chosen) ? static_cast<int>(chosen) : shredding::kDefaultPasses;
}

void WindowState::KeepPassesInRange()
{
    if (!shredding::PassesInRange(m_wipePasses))
        m_wipePasses = shredding::kDefaultPasses;
}

void WindowState::BeginRun()
{
    m_runInProgress = true;
    m_stopRequested = false;
}

bool WindowState::RequestStop()
{
    if (!m_runInProgress)
        return false;
    m_stopRequested = true;
    return true;
}
