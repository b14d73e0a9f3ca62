// The files under folders, in an order that does not depend on the file
// system (sorted by name at each level), named as reached from the name given
// ("dir/sub/file"), so that the lines written from them check back with the
// usual tools. Names are bytes on POSIX and UTF-8 on Windows, as command
// lines and sums files carry them.
#pragma once

#include "digest/PathText.h"

#include <filesystem>
#include <string>
#include <vector>

struct ListedFile
{
    std::string name;    // as reached from the name given ("dir/sub/file")
    std::string problem; // a folder that could not be read: why; else empty
};

// Every name as it is, except folders, which give the regular files beneath
// them (and folders that could not be read, with the reason). Symbolic links
// met inside a folder are left out unless follow is set; a name given is
// taken as it is, link or not. FIFOs, devices and sockets inside a folder are
// left out: reading them could wait for ever. "-" (standard input) is kept.
std::vector<ListedFile> ListFiles(const std::vector<std::string>& names, bool follow);
