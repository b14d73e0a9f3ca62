// A real file system that has run out of room: a small tmpfs mounted in a
// test's folder, then filled to its last byte. Needs root (mounts); a test
// skips when it cannot be had.
#pragma once

#include <filesystem>
#include <string>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

class FullFileSystem
{
public:
    // Mounts a tmpfs of sizeKiB at folder (made if need be).
    FullFileSystem(const std::filesystem::path& folder, int sizeKiB) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string command = "mount -t tmpfs -o size=" + std::to_string(sizeKiB) + "k tmpfs '" +
                                    folder.string() + "' 2>/dev/null";
        m_mounted = std::system(command.c_str()) == 0;
    }
    ~FullFileSystem()
    {
        if (m_mounted)
            std::system(("umount '" + m_folder.string() + "'").c_str());
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }

    // Writes a filler until not one more byte fits.
    void Fill() const
    {
        const int fd = ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0)
        {
        }
        while (::write(fd, "f", 1) > 0)
        {
        }
        ::close(fd);
    }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
};
