/*
 * Saves by one of two routes, chosen by what the path names. Regular files and new names go
 * through platform::Replacement; devices and pipes are written directly by WriteThrough. Appending
 * to a regular file reads the old content into memory, adds the new part and hands the whole to
 * SaveWhole.
 */
#include "digest/SafeSave.h"

#include "digest/private/Platform.h"

#include <wx/log.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace
{

// A device or a pipe (a terminal, /dev/null, a FIFO another program reads)
// cannot be replaced, only written to: it keeps no old content to lose.
bool NotAFileToReplace(const std::filesystem::file_status& state)
{
    return std::filesystem::exists(state) && !std::filesystem::is_regular_file(state) &&
           !std::filesystem::is_directory(state);
}

SaveOutcome WriteThrough(const std::filesystem::path& path, std::string_view content, std::ios::openmode mode)
{
    // Cleared first, so an error left by an earlier call is not reported as the reason.
    errno = 0;
    std::ofstream out(path, std::ios::binary | mode);
    if (out)
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream buffers what it is given, so a full disk may show only at the flush.
    if (out)
        out.flush();
    if (!out)
        return {false, errno ? wxSysErrorMsgStr(static_cast<unsigned long>(errno)) : wxString()};
    return {true, wxString()};
}

} // namespace

SaveOutcome SaveWhole(const std::filesystem::path& path, std::string_view content)
{
    std::error_code error;
    // The error_code overload does not throw; a missing file fails the test and is created below.
    if (NotAFileToReplace(std::filesystem::status(path, error)))
        return WriteThrough(path, content, std::ios::trunc);
    platform::Replacement file;
    // The chain stops at the first step that fails, so the error text belongs to that step.
    if (!file.Create(path) || !file.Write(content.data(), content.size()) || !file.Commit())
        return {false, file.LastErrorText()};
    return {true, wxString()};
}

SaveOutcome SaveAppended(const std::filesystem::path& path, std::string_view added)
{
    std::error_code error;
    const std::filesystem::file_status state = std::filesystem::status(path, error);
    if (NotAFileToReplace(state))
        return WriteThrough(path, added, std::ios::app);
    std::string content;
    if (std::filesystem::is_regular_file(state))
    {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (in)
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Going on after a failed open would replace the old content with the added part alone.
        if (!in.is_open() || in.bad())
            return {false, wxSysErrorMsgStr(static_cast<unsigned long>(errno))};
    }
    content.append(added);
    return SaveWhole(path, content);
}
