#include "digest/FileProblem.h"

#include "digest/private/Platform.h"
#include "digest/private/TextBytes.h"

#include <system_error>

FileProblem ProblemOfPath(const std::filesystem::path& path)
{
    // Filled so that status does not throw; the switch needs only the type, which is none or
    // unknown when the look fails.
    std::error_code error;
    // A look at the name only: opening a FIFO nobody writes would wait for good.
    const std::filesystem::file_status state = std::filesystem::status(path, error);
    switch (state.type())
    {
    case std::filesystem::file_type::regular:
        return FileProblem::None;
    case std::filesystem::file_type::not_found:
        return FileProblem::Missing;
    case std::filesystem::file_type::directory:
        return FileProblem::Folder;
    case std::filesystem::file_type::none:
    case std::filesystem::file_type::unknown:
        return FileProblem::Other;
    default:
        return FileProblem::NotRegular;
    }
}

FileProblem ProblemOfPath(const wxString& path)
{
    const std::filesystem::path native = digest_detail::NativePath(path);
    // Without this test an empty path would be looked up and reported as Missing.
    return native.empty() ? FileProblem::Other : ProblemOfPath(native);
}

ReadProblem ProblemOfRead(const std::filesystem::path& path, FileDigestStatus status)
{
    ReadProblem problem;
    problem.status = status;
    if (path.empty())
        return problem;
    problem.kind = ProblemOfPath(path);
    // Also after a failed read: the file may be gone, or unreadable, by now.
    problem.reason = platform::OpenProblem(path);
    return problem;
}

std::string OpenProblem(const std::filesystem::path& path)
{
    return platform::OpenProblem(path);
}
