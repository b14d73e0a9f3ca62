// What a path that is not an existing regular file names instead.
#pragma once

#include "digest/FileProblem.h"

#include <wx/filename.h>

// True when the path names something that exists but is no regular file (a
// folder, a pipe, a device, a socket; links followed). False for a regular
// file and for nothing at all (missing, or a dangling link). The engine's
// verdict, the one the results window words too.
inline bool NamesSomethingElseThanAFile(const wxString& path)
{
    const FileProblem problem = ProblemOfPath(path);
    return problem == FileProblem::Folder || problem == FileProblem::NotRegular;
}

// True when the path names nothing at all: missing, a link whose target is,
// or a file's name with a separator after it. Links are followed; folders are
// asked apart, as the toolkit drops a trailing separator when it looks for one.
inline bool NamesNothing(const wxString& path)
{
    return !wxFileName::Exists(path, wxFILE_EXISTS_REGULAR | wxFILE_EXISTS_DEVICE | wxFILE_EXISTS_FIFO |
                                         wxFILE_EXISTS_SOCKET) &&
           !wxFileName::DirExists(path);
}
