#include "digest/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

namespace fs = std::filesystem;

class Walker
{
public:
    explicit Walker(bool follow) : m_follow(follow) {}

    void Folder(const fs::path& path, const std::string& shown)
    {
        std::error_code error;
        const fs::path real = m_follow ? fs::canonical(path, error) : fs::path();
        if (m_follow && std::find(m_chain.begin(), m_chain.end(), real) != m_chain.end())
        {
            m_out.push_back({shown, "a symbolic link loop: a link to a folder that holds it; not followed"});
            return;
        }
        m_chain.push_back(real);
        Read(path, shown);
        m_chain.pop_back();
    }

    std::vector<ListedFile> Take() { return std::move(m_out); }
    void Add(ListedFile walked) { m_out.push_back(std::move(walked)); }

private:
    void Read(const fs::path& path, const std::string& shown)
    {
        std::error_code error;
        fs::directory_iterator it(path, error);
        std::vector<std::pair<std::string, fs::directory_entry>> entries;
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.emplace_back(ListedNameOfPath(it->path().filename()), *it);
        if (error)
        {
            m_out.push_back({shown, error.message()});
            return;
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::string lead = shown.empty() || shown.back() == '/' ? shown : shown + "/";
        for (const auto& [name, entry] : entries)
            Entry(entry, lead + name);
    }

    void Entry(const fs::directory_entry& entry, const std::string& shown)
    {
        std::error_code error;
        fs::file_type type = entry.symlink_status(error).type();
        if (type == fs::file_type::symlink)
        {
            if (!m_follow)
                return;
            type = entry.status(error).type();
            if (error || type == fs::file_type::not_found)
            {
                // A link to nothing: hashing it says so.
                m_out.push_back({shown, ""});
                return;
            }
        }
        if (type == fs::file_type::directory)
            Folder(entry.path(), shown);
        else if (type == fs::file_type::regular)
            m_out.push_back({shown, ""});
    }

    bool m_follow;
    std::vector<fs::path> m_chain; // with follow: the folders being read, outermost first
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
            walker.Folder(path, name);
        else
            walker.Add({name, ""});
    }
    return walker.Take();
}

std::filesystem::path PathOfListedName(const std::string& name)
{
    // On POSIX a path is its bytes, whatever they are; on Windows the names are UTF-8.
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

std::string ListedNameOfPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string bytes = path.generic_u8string();
    return std::string(bytes.begin(), bytes.end());
#else
    return path.native();
#endif
}
