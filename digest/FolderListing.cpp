#include "digest/FolderListing.h"

#include <wx/translation.h>

#include "digest/PathText.h"

#include "digest/private/Platform.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

namespace fs = std::filesystem;

// A folder as the loop check knows it: its device and inode (the volume and
// file id on Windows), and its path with every link resolved where the
// system would not tell those.
struct FolderId
{
    fs::path real;
    std::uint64_t device = 0, inode = 0;
    bool known = false;

    bool operator==(const FolderId& other) const
    {
        return known && other.known ? device == other.device && inode == other.inode : real == other.real;
    }
};

FolderId IdOf(const fs::path& real)
{
    FolderId id;
    id.real = real;
    const platform::PathInfo info = platform::Inspect(PathText(real));
    // A resolved path names no link: a link here means the name did not
    // survive the conversion, and the path decides.
    if (info.exists && !info.isLink)
    {
        id.device = info.device;
        id.inode = info.inode;
        id.known = true;
    }
    return id;
}

class Walker
{
public:
    explicit Walker(bool follow) : m_follow(follow) {}

    // A folder named, or reached through a link, or read inside one of these.
    // With follow, a folder that is one being read or holds one (up to the
    // root) is a loop: reading it would list the folder that led to it again,
    // or everything beside it.
    void Folder(const fs::path& path, const std::string& shown, bool jumped)
    {
        if (!m_follow)
        {
            Read(path, shown);
            return;
        }
        std::error_code error;
        const fs::path real = fs::canonical(path, error);
        if (error)
        {
            // Nothing to know it by: read as it is, as without follow.
            Read(path, shown);
            return;
        }
        const FolderId id = IdOf(real);
        if (std::find(m_chain.begin(), m_chain.end(), id) != m_chain.end() ||
            std::find(m_above.begin(), m_above.end(), id) != m_above.end())
        {
            // In English, as every problem of a listing is kept; the front ends
            // show it through the catalog.
            m_out.push_back({shown,
                             wxTRANSLATE("a symbolic link loop: a link to a folder that holds it; not followed")});
            return;
        }
        // The folders above one reached by a jump are not in the chain: keep
        // them beside it while it is read.
        const std::size_t above = m_above.size();
        if (jumped)
            for (fs::path up = real.parent_path(); !up.empty();)
            {
                m_above.push_back(IdOf(up));
                // The root is its own parent.
                fs::path higher = up.parent_path();
                if (higher == up)
                    break;
                up = std::move(higher);
            }
        m_chain.push_back(id);
        Read(path, shown);
        m_chain.pop_back();
        m_above.resize(above);
    }

    std::vector<ListedFile> Take() { return std::move(m_out); }
    void Add(ListedFile walked) { m_out.push_back(std::move(walked)); }

private:
    // A folder's entry as its listing gave it: the name shown, the name in
    // the folder, and its type (a link's own).
    struct Found
    {
        std::string name;
        fs::path filename;
        fs::file_type type;
    };

    void Read(const fs::path& path, const std::string& shown)
    {
        std::error_code error;
        fs::directory_iterator it(path, error);
        // Names and types, not the entries: an entry holds its whole path,
        // whose copy costs more than the listing of a file.
        std::vector<Found> entries;
        for (; !error && it != fs::directory_iterator(); it.increment(error))
        {
            fs::path filename = it->path().filename();
            std::string name = ListedNameOfPath(filename);
            entries.push_back({std::move(name), std::move(filename), TypeListed(*it)});
        }
        if (error)
        {
            Add({shown, error.message()});
            return;
        }
        std::sort(entries.begin(), entries.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
        const std::string lead = shown.empty() || shown.back() == '/' ? shown : shown + "/";
        for (const Found& found : entries)
            Entry(path, found, lead + found.name);
    }

    // The type the folder's listing gave, where it gave one: a look at each
    // file would cost more than the rest of a small file's reading.
    static fs::file_type TypeListed(const fs::directory_entry& entry)
    {
        std::error_code error;
        return entry.is_symlink(error)        ? fs::file_type::symlink
               : entry.is_directory(error)    ? fs::file_type::directory
               : entry.is_regular_file(error) ? fs::file_type::regular
                                              : fs::file_type::unknown;
    }

    void Entry(const fs::path& folder, const Found& found, const std::string& shown)
    {
        fs::file_type type = found.type;
        const bool linked = type == fs::file_type::symlink;
        if (linked)
        {
            if (!m_follow)
                return;
            std::error_code error;
            type = fs::status(folder / found.filename, error).type();
            if (error || type == fs::file_type::not_found)
            {
                // A link to nothing: hashing it says so.
                Add({shown, ""});
                return;
            }
        }
        if (type == fs::file_type::directory)
            Folder(folder / found.filename, shown, linked);
        else if (type == fs::file_type::regular)
            Add({shown, ""});
    }

    bool m_follow;
    std::vector<FolderId> m_chain; // with follow: the folders being read, outermost first
    std::vector<FolderId> m_above; // with follow: the folders above those reached by a jump
    std::vector<ListedFile> m_out;
};

} // namespace

std::vector<ListedFile> ListFiles(const std::vector<std::string>& names, bool follow)
{
    Walker walker(follow);
    for (const std::string& name : names)
    {
        std::error_code error;
        const fs::path path = PathOfListedName(name);
        if (name != "-" && fs::is_directory(path, error))
            walker.Folder(path, name, true);
        else
            walker.Add({name, ""});
    }
    return walker.Take();
}
