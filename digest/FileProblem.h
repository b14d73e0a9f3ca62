// Why a name from a list or a folder is no file to read, told without opening
// it: every front end words the same verdict (the window's results, the
// worker, the command line).
#pragma once

#include <wx/string.h>

#include <filesystem>

enum class FileProblem
{
    None,       // a regular file (links followed)
    Missing,    // nothing of that name, or a dangling link
    Folder,     // a folder
    NotRegular, // a device, a FIFO, a socket
    Other       // it cannot be looked at (permissions on the way, a name too long...)
};

FileProblem ProblemOfPath(const std::filesystem::path& path);
// The same for a path as the toolkit holds it.
FileProblem ProblemOfPath(const wxString& path);
