// How the window words what kept a file from being read or listed.
#pragma once

#include <string>

// The engine's words for it (kept in English, as the command line's result
// lines print them) in the user's language, as UTF-8; a system's message,
// which the system words itself, stays as it is.
std::string ProblemWords(const std::string& english);
