// -r: the files under each folder named, as the engine lists them.
#pragma once

#include "digest/FolderListing.h"

#include <string>
#include <vector>

namespace cli
{

using Walked = ListedFile;

// The names as given, folders replaced by the files beneath them.
inline std::vector<Walked> ExpandFolders(const std::vector<std::string>& names, bool follow)
{
    return ListFiles(names, follow);
}

} // namespace cli
