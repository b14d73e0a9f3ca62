// Why a name from a list or a folder is no file to read, and why a file could
// not be read: one verdict that every front end words (the window's results,
// the worker, the command line, the manifests).
#pragma once

#include "digest/FileDigest.h"

#include <wx/string.h>

#include <filesystem>
#include <string>

enum class FileProblem
{
    None,       // a regular file (links followed)
    Missing,    // nothing of that name, or a dangling link
    Folder,     // a folder
    NotRegular, // a device, a FIFO, a socket
    Other       // it cannot be looked at (permissions on the way, a name too long...)
};

// Told without opening it.
FileProblem ProblemOfPath(const std::filesystem::path& path);
// The same for a path as the toolkit holds it.
FileProblem ProblemOfPath(const wxString& path);

// Why a read of the file at path ended with status (anything but Done).
// Asked at once, on the thread that read it: the cause (too many open files)
// may pass.
struct ReadProblem
{
    FileDigestStatus status = FileDigestStatus::OpenFailed;
    FileProblem kind = FileProblem::None; // what the name stands for now
    // The system's words for why it does not open for reading ("Permission
    // denied", "Is a directory"); empty when it opens (a read that failed, a
    // file that changed, a FIFO).
    std::string reason;
};
ReadProblem ProblemOfRead(const std::filesystem::path& path, FileDigestStatus status);

// Why the file cannot be opened for reading, in the system's words; empty
// when it can. A FIFO or device is never opened here.
std::string OpenProblem(const std::filesystem::path& path);
