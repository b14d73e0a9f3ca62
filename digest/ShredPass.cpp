// One overwrite pass over the file at a path, for callers that have no
// Shredder: the pass itself lives with the shredder's other rules.
#include "digest/Hasher.h"

#include "digest/private/Platform.h"
#include "digest/private/ShredPass.h"
#include "digest/Shredder.h"

bool Hasher::ShredPass(const wxString& path)
{
    platform::File file;
    if (!file.OpenReadWrite(path))
        return false;
    const bool overwritten = shredding::OverwritePass(file);
    const bool closed = file.Close();
    return overwritten && closed;
}
