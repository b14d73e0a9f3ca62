// The platform calls both systems share, written once over the system's own
// forms (PlatformPosix.cpp, PlatformWindows.cpp): no system call here.
#include "digest/private/Platform.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

namespace platform
{

wxString FolderOf(const wxString& path)
{
    // The toolkit gives "/" for a name in the root, and nothing for a bare name.
    const wxString folder = wxFileName(path).GetPath();
    return folder.empty() ? wxString(".") : folder;
}

bool ExtentMap::AnyShared() const
{
    for (const Extent& extent : extents)
        if (extent.shared)
            return true;
    return false;
}

bool SamePlaces(const ExtentMap& before, const ExtentMap& after)
{
    if (!before.known || !after.known)
        return false;
    for (const Extent& old : before.extents)
    {
        std::uint64_t at = old.logical;
        while (at < old.logical + old.length)
        {
            const auto now = std::find_if(after.extents.begin(), after.extents.end(), [at](const Extent& e) {
                return at >= e.logical && at < e.logical + e.length;
            });
            if (now == after.extents.end() || now->physical + (at - now->logical) != old.physical + (at - old.logical))
                return false;
            at = std::min(now->logical + now->length, old.logical + old.length);
        }
    }
    return true;
}

bool SyncFolder(const wxString& folder)
{
    return SyncFolderEntries(folder) == FolderSync::Done;
}

// The toolkit words the system's error codes on both systems.
wxString File::LastErrorText() const
{
    return m_lastError ? wxSysErrorMsgStr(m_lastError) : wxString();
}

wxString Replacement::LastErrorText() const
{
    return m_lastError ? wxSysErrorMsgStr(m_lastError) : wxString();
}

} // namespace platform
