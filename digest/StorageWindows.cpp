// The Windows forms of the storage checks, and nothing else: what the volume,
// the drive and the file's attributes say about the storage under a file,
// where the file's clusters lie (retrieval pointers), and reads that bypass
// the cache. No rule of the shredder lives here; the POSIX forms are in
// StoragePosix.cpp.
#ifdef _WIN32

#include "digest/Storage.h"
#include "digest/private/Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{

// "C:\" or "\\server\share\" or the folder a volume is mounted on.
wxString VolumeRoot(const wxString& path)
{
    wchar_t root[MAX_PATH + 1];
    if (!::GetVolumePathNameW(path.wc_str(), root, MAX_PATH + 1))
        return wxString();
    return wxString(root);
}

// The storage query for the seek penalty: a drive without one is flash.
Medium MediumOf(const wxString& root)
{
    wchar_t volume[MAX_PATH];
    if (!::GetVolumeNameForVolumeMountPointW(root.wc_str(), volume, MAX_PATH))
        return Medium::Unknown;
    // "\\?\Volume{...}\" names the volume's device without its last backslash.
    std::wstring device(volume);
    if (!device.empty() && device.back() == L'\\')
        device.pop_back();
    HANDLE handle = ::CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Medium::Unknown;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    DWORD got = 0;
    const bool known = ::DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                                         sizeof penalty, &got, nullptr) &&
                       got >= sizeof penalty;
    ::CloseHandle(handle);
    if (!known)
        return Medium::Unknown;
    return penalty.IncursSeekPenalty ? Medium::Rotational : Medium::Flash;
}

std::uint64_t ClusterSize(const wxString& root)
{
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!::GetDiskFreeSpaceW(root.wc_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 0;
    return std::uint64_t(sectorsPerCluster) * bytesPerSector;
}

} // namespace

StorageFacts DescribeStorage(const wxString& path)
{
    StorageFacts facts;
    const DWORD attributes = ::GetFileAttributesW(path.wc_str());
    const wxString root = VolumeRoot(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || root.empty())
        return facts;
    facts.known = true;
    facts.mountPoint = root;
    facts.source = root;
    wchar_t fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0, longestName = 0, flags = 0;
    if (::GetVolumeInformationW(root.wc_str(), nullptr, 0, &serial, &longestName, &flags, fileSystem, MAX_PATH + 1))
    {
        facts.device = serial;
        facts.fileSystem = wxString(fileSystem);
        facts.compressed = (flags & FILE_VOLUME_IS_COMPRESSED) != 0;
    }
    // ReFS writes changed data to new places (and clones blocks between files).
    facts.copyOnWrite = facts.fileSystem.CmpNoCase("ReFS") == 0;
    // The file's own attributes: NTFS compression and encryption work per file,
    // and an offline file's data lives with a remote store.
    facts.compressed = facts.compressed || (attributes & FILE_ATTRIBUTE_COMPRESSED) != 0;
    facts.encrypted = (attributes & FILE_ATTRIBUTE_ENCRYPTED) != 0;
    facts.sparse = (attributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0;
    DWORD remote = FILE_ATTRIBUTE_OFFLINE;
#ifdef FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
    remote |= FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS; // a cloud file not on this disk
#endif
    facts.network = (attributes & remote) != 0;
    switch (::GetDriveTypeW(root.wc_str()))
    {
    case DRIVE_REMOTE:
        facts.network = true;
        break;
    case DRIVE_REMOVABLE:
        facts.removable = true;
        break;
    case DRIVE_RAMDISK:
        facts.memory = true;
        break;
    default:
        break;
    }
    // Volume shadow copies (System Protection, backups) keep older versions
    // of an NTFS or ReFS volume's blocks; whether a volume has any, only an
    // administrator's query tells, so a local volume of either kind may.
    facts.snapshots = !facts.network && !facts.memory &&
                      (facts.fileSystem.CmpNoCase("NTFS") == 0 || facts.fileSystem.CmpNoCase("ReFS") == 0);
    if (!facts.network && !facts.memory)
        facts.medium = MediumOf(root);
    facts.deviceName = root;
    return facts;
}

// Block cloning (ReFS) shows in no per-file query the program may make.
SharedBlocks FindSharedBlocks(const wxString&)
{
    return SharedBlocks{};
}

namespace platform
{

ExtentMap File::Extents()
{
    ExtentMap map;
    if (!m_handle)
        return map;
    wchar_t name[32768];
    const DWORD length = ::GetFinalPathNameByHandleW(m_handle, name, DWORD(std::size(name)), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= std::size(name))
        return map;
    const std::uint64_t cluster = ClusterSize(VolumeRoot(wxString(name, length)));
    if (cluster == 0)
        return map;
    STARTING_VCN_INPUT_BUFFER from{};
    std::vector<char> out(64 * 1024);
    for (;;)
    {
        DWORD got = 0;
        const BOOL done = ::DeviceIoControl(m_handle, FSCTL_GET_RETRIEVAL_POINTERS, &from, sizeof from, out.data(),
                                            DWORD(out.size()), &got, nullptr);
        const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_HANDLE_EOF) // no clusters at all: an empty file
            break;
        // A small file kept inside the volume's file table has no clusters to name.
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA)
            return ExtentMap{};
        const auto* pointers = reinterpret_cast<const RETRIEVAL_POINTERS_BUFFER*>(out.data());
        std::uint64_t vcn = static_cast<std::uint64_t>(pointers->StartingVcn.QuadPart);
        for (DWORD i = 0; i < pointers->ExtentCount; ++i)
        {
            const std::uint64_t next = static_cast<std::uint64_t>(pointers->Extents[i].NextVcn.QuadPart);
            // -1: a hole of a sparse or compressed file, which has no place.
            if (pointers->Extents[i].Lcn.QuadPart != -1)
                map.extents.push_back({vcn * cluster,
                                       static_cast<std::uint64_t>(pointers->Extents[i].Lcn.QuadPart) * cluster,
                                       (next - vcn) * cluster, false});
            vcn = next;
        }
        if (error == ERROR_SUCCESS)
            break;
        from.StartingVcn.QuadPart = static_cast<LONGLONG>(vcn);
    }
    map.known = true;
    return map;
}

bool File::BeginUncachedReads()
{
    EndUncachedReads();
    // A second handle on the same file, without the cache; ours keeps others
    // from writing, so this one must allow writing to be granted.
    HANDLE uncached = ::ReOpenFile(m_handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_NO_BUFFERING);
    if (uncached == INVALID_HANDLE_VALUE)
        return false;
    m_uncached = uncached;
    return true;
}

void File::EndUncachedReads()
{
    if (m_uncached)
        ::CloseHandle(m_uncached);
    m_uncached = nullptr;
}

std::vector<wxString> FilesSharingBlocks(const wxString&, std::uint64_t, std::uint64_t, const ExtentMap&)
{
    return {};
}

} // namespace platform

#endif // _WIN32
