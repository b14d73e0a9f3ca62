// Fixtures on real files that the engine's and the window's shred tests share:
// a file attribute set with chattr for the test's length, another program that
// holds a file open, a test run again without some of root's capabilities, and
// content that no pass could produce by chance.
// POSIX (Linux) only, like the tests that use them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// size bytes drawn from seed: the same bytes for the same seed.
inline std::string Pattern(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

inline bool Chattr(const std::filesystem::path& path, const std::string& flag)
{
    return std::system(("chattr " + flag + " '" + path.string() + "' 2>/dev/null").c_str()) == 0;
}

// A file attribute (i: immutable, a: append-only) for the test's length, taken
// off at the end so that the scratch folder can go.
struct Attribute
{
    Attribute(std::filesystem::path p, std::string f)
        : path(std::move(p)), flag(std::move(f)), set(Chattr(path, "+" + flag))
    {
    }
    ~Attribute()
    {
        if (set)
            Chattr(path, "-" + flag);
    }
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    std::filesystem::path path;
    std::string flag;
    bool set;
};

// A folder whose entries the system keeps as they are for the test's length:
// a file attribute on it (i: immutable, a: append-only), or else a mode
// (0555: no entry may be renamed or removed). Release or the end restores it,
// so that the test can look inside and the scratch folder can go.
class ProtectedFolder
{
public:
    ProtectedFolder(std::filesystem::path folder, const char* attribute, mode_t mode)
        : m_folder(std::move(folder)), m_attribute(attribute ? attribute : "")
    {
        m_applied = attribute ? Chattr(m_folder, "+" + m_attribute) : ::chmod(m_folder.c_str(), mode) == 0;
    }
    ~ProtectedFolder() { Release(); }
    ProtectedFolder(const ProtectedFolder&) = delete;
    ProtectedFolder& operator=(const ProtectedFolder&) = delete;

    bool Applied() const { return m_applied; }
    void Release()
    {
        if (!m_applied)
            return;
        if (m_attribute.empty())
            ::chmod(m_folder.c_str(), 0755);
        else
            Chattr(m_folder, "-" + m_attribute);
        m_applied = false;
    }

private:
    std::filesystem::path m_folder;
    std::string m_attribute;
    bool m_applied = false;
};

// Maps the file shared and closes its descriptor: only the mapping keeps the
// file open then. Runs in a forked child, forked before the shredder opens
// anything, so the child shares no open file with it.
inline void MapAndWait(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0 || ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) == MAP_FAILED)
        return;
    ::close(fd);
    ::close(::open((path + ".ready").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    for (;;)
        ::pause();
}

// How another process holds the file: a shell script, which gets the path as
// $0 and touches $0.ready once the file is open, or a body run in a forked
// child that does the same.
struct OtherProgramCase
{
    const char* name;
    const char* script;
    void (*body)(const std::string& path);
};

// A log writer: keeps the file open for appending and adds a line every 2 ms.
inline const OtherProgramCase kAppender{
    "Appending", "exec 3>>\"$0\"; touch \"$0.ready\"; while :; do echo x >&3; sleep 0.002; done", nullptr};
inline const OtherProgramCase kReader{"Reading", "exec 3<\"$0\"; touch \"$0.ready\"; exec sleep 60", nullptr};
inline const OtherProgramCase kMapper{"Mapped", nullptr, MapAndWait};

// That other process, started and waited for until it holds the file; killed
// by its id at the end.
class OtherProgram
{
public:
    OtherProgram(const std::filesystem::path& file, const OtherProgramCase& how)
    {
        const std::string path = file.string();
        const std::filesystem::path ready = path + ".ready";
        m_pid = ::fork();
        if (m_pid == 0)
        {
            if (how.script)
                ::execl("/bin/sh", "sh", "-c", how.script, path.c_str(), static_cast<char*>(nullptr));
            else
                how.body(path);
            ::_exit(127);
        }
        for (int wait = 0; m_pid > 0 && wait < 1000 && !m_ready; ++wait)
        {
            m_ready = std::filesystem::exists(ready);
            if (!m_ready)
                ::usleep(10000);
        }
        std::error_code ignored;
        std::filesystem::remove(ready, ignored);
    }
    ~OtherProgram()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// The capabilities that let root ignore file modes.
inline const std::string kNoFileModes = "-dac_override,-dac_read_search";

// Runs a shell command and gives its exit code and what it wrote; the window
// tests pass one that keeps the window served meanwhile.
using CommandRunner = std::function<int(const std::string& command, std::string& output)>;

inline int RunCommand(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the current test again in a child without the given capabilities
// (root has them all) and reports its result here; false means the caller
// returns. True in that child, and for a user who holds none of them anyway.
inline bool RunsWithout(const std::string& capabilities, const CommandRunner& run = RunCommand)
{
    if (std::getenv("TALLYHASH_CAPS_DROPPED") || ::geteuid() != 0)
        return true;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "TALLYHASH_CAPS_DROPPED=1 setpriv --inh-caps=-all --bounding-set=" + capabilities +
                                " '" + self + "' --gtest_filter='" + info->test_suite_name() + "." + info->name() +
                                "' 2>&1";
    std::string output;
    const int code = run(command, output);
    EXPECT_NE(code, 127) << "setpriv (util-linux) is needed to drop capabilities";
    EXPECT_EQ(code, 0) << "failed in the child: " << command << "\n" << output;
    // A filter that matched nothing would pass without running anything; a
    // skip in the child is a skip here.
    if (output.find("[  SKIPPED ] 1 test") != std::string::npos)
    {
        [&] { GTEST_SKIP() << "skipped without the capabilities:\n" << output; }();
        return false;
    }
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return false;
}

// Whether file modes hold for this process: root with CAP_DAC_OVERRIDE ignores
// them. Found by trying.
inline bool FileModesApply()
{
    char name[] = "/tmp/tallyhash-mode-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return false;
    ::close(fd);
    ::chmod(name, 0);
    const bool applies = ::access(name, R_OK) != 0;
    ::unlink(name);
    return applies;
}
