// One overwrite pass over a file the engine has open.
#pragma once

#include "digest/private/Internal.h"
#include "digest/private/Platform.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

class ProgressObserver;
namespace digest_detail
{
class DigestChain;
}

namespace shredding
{

// What a pass is told and what it tells back beyond success.
struct PassWatch
{
    // Asked before every chunk; false stops the pass, which then fails.
    std::function<bool()> stillOurs;
    // Hears of the progress and may stop the pass between chunks.
    ProgressObserver* observer = nullptr;
    // Fed the content as the pass reads it, holes as the zeros they read as,
    // so that it ends as the digest of the whole file before the pass.
    digest_detail::DigestChain* contentBefore = nullptr;

    bool stopped = false; // the observer stopped it (not a failure)
    bool wrote = false;   // some byte was written
    // The stretches written, in order, and the digest of what was written
    // there (XXH128), for reading the file back from the disk afterwards.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> written;
    wxString writtenDigest;
};

// One overwrite pass over a file open for reading and writing: its content
// becomes its AES-256 encryption (counter mode, so the length stays) under a
// key and vector drawn for this pass alone, written over the very bytes it
// came from, and synced before the pass counts. A failure's reason is the
// file's LastErrorText.
bool OverwritePass(platform::File& file, PassWatch& watch);
bool OverwritePass(platform::File& file);

// Reads the stretches back from the disk, bypassing the cache, and gives the
// digest of what is there in the form of PassWatch::writtenDigest.
enum class ReadBackStatus
{
    Read,
    Unreadable, // a read failed or came short
    NotPossible // no read that bypasses the cache here
};
ReadBackStatus ReadBack(platform::File& file, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& stretches,
                        wxString& digest);

} // namespace shredding
