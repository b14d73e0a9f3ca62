// A fresh folder under the system's temporary folder for one test, removed with
// its content at the end; shared by the engine, platform and window tests.
#pragma once

#include "digest/PathText.h"

#include <wx/string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// A path as a front end gets it from the system: the wide form on Windows,
// elsewhere its bytes decoded the way the toolkit decodes file names (any
// bytes, UTF-8 or not, come back unchanged).
inline wxString WxPath(const std::filesystem::path& path)
{
    return PathText(path);
}

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file's content with bytes, creating it if need be.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ScratchDir
{
public:
    ScratchDir()
    {
        std::random_device seed;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidate = std::filesystem::temp_directory_path() /
                                   ("tallyhash-test-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
            {
                m_path = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder");
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Writes content to the file name (any bytes, or a wide name on Windows)
    // and returns its path.
    std::filesystem::path Write(const std::filesystem::path& name, const std::string& content) const
    {
        const auto path = m_path / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        return path;
    }

    // The path of name in the folder, as a front end names it.
    wxString Wx(const std::filesystem::path& name) const { return WxPath(m_path / name); }

private:
    std::filesystem::path m_path;
};
