// What the command line asks of the system: its arguments and the files they
// name as bytes, and why a file cannot be read in the system's own words.
#include "cli/Console.h"
#include "digest/Algorithms.h"
#include "digest/FileDigest.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

// A command line hands its names over as it got them: any bytes on POSIX, so a
// name that is not UTF-8 still leads to its file.
TEST(CommandLine, ArgumentsAndNamesKeepTheirBytes)
{
    std::string first = "--text";
    std::string odd = "not utf-8 \xff\xfe.bin";
    std::string program = "tallyhash-cli";
    char* argv[] = {program.data(), first.data(), odd.data(), nullptr};
    const std::vector<std::string> arguments = console::Arguments(3, argv);
    ASSERT_EQ(arguments.size(), 2u) << "the program's own name is not an argument";
    EXPECT_EQ(arguments[0], first);
    EXPECT_EQ(arguments[1], odd);

    ScratchDir dir;
    const fs::path file = dir.Write(odd, "abc");
    const fs::path named = console::PathFromName((dir.Path() / odd).string());
    EXPECT_EQ(named, file);
    const DigestAlgorithm* rows[] = {FindAlgorithm("CRC32")};
    const FileDigests digests = HashFileRows(rows, named);
    ASSERT_EQ(digests.status, FileDigestStatus::Done);
    EXPECT_EQ(digests.digests[0], "c2412435");
}

#ifndef _WIN32
std::string Reason(int error)
{
    return std::generic_category().message(error);
}

// Each cause named as the system names it, never one text for all.
TEST(CommandLine, OpenProblemNamesTheSystemsReason)
{
    ScratchDir dir;
    const fs::path file = dir.Write("file", "abc");
    fs::create_directory(dir.Path() / "folder");
    fs::create_symlink("loop-b", dir.Path() / "loop-a");
    fs::create_symlink("loop-a", dir.Path() / "loop-b");
    fs::create_symlink("nowhere", dir.Path() / "dangling");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    std::string deep;
    while (deep.size() < 5000)
        deep += "long-folder-name/";

    struct Case
    {
        const char* what;
        fs::path path;
        std::string reason;
    } cases[] = {
        {"readable", file, ""},
        {"missing", dir.Path() / "missing", Reason(ENOENT)},
        {"a folder", dir.Path() / "folder", Reason(EISDIR)},
        {"a name of 256 characters", dir.Path() / std::string(256, 'n'), Reason(ENAMETOOLONG)},
        {"a path longer than the system allows", dir.Path() / deep, Reason(ENAMETOOLONG)},
        {"a loop of links", dir.Path() / "loop-a", Reason(ELOOP)},
        {"a dangling link", dir.Path() / "dangling", Reason(ENOENT)},
        {"a file taken for a folder", file / "x", Reason(ENOTDIR)},
        // Not opened, or the call would wait for a writer.
        {"a FIFO", dir.Path() / "fifo", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(console::OpenProblem(c.path), c.reason);
    }
}
#endif

// Files held open count against what is left.
TEST(CommandLine, FreeFileHandlesCountTheOpenOnes)
{
    ScratchDir dir;
    const fs::path file = dir.Write("file", "abc");
    const unsigned before = console::FreeFileHandles();
    {
        std::vector<std::ifstream> held;
        for (int i = 0; i < 8; ++i)
            held.emplace_back(file);
        EXPECT_EQ(before - console::FreeFileHandles(), 8u);
    }
    EXPECT_EQ(console::FreeFileHandles(), before);
}

} // namespace
