// -r: the files under each folder named, in an order that does not depend on
// the file system (sorted by name at each level), named as reached from the
// argument, so that the lines check back with -c and with the usual tools.
#pragma once

#include <string>
#include <vector>

namespace cli
{

struct Walked
{
    std::string name;    // as reached from the argument ("dir/sub/file")
    std::string problem; // a folder that could not be read: why; else empty
};

// Every name as it is, except folders, which give the regular files beneath
// them (and folders that could not be read, with the reason). Symbolic links
// met inside a folder are left out unless follow is set; a name given is
// taken as it is, link or not. FIFOs, devices and sockets inside a folder are
// left out: reading them could wait for ever.
std::vector<Walked> ExpandFolders(const std::vector<std::string>& names, bool follow);

} // namespace cli
