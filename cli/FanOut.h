// Several digests of one large file on several cores: the file is read once,
// a chunk at a time, and each chunk goes to one thread per algorithm, so that
// two algorithms cost about what the slower one costs alone.
#pragma once

#include "digest/FileDigest.h"

#include <filesystem>
#include <span>

namespace cli
{

// Below this size the threads would cost more than they save: the engine's
// one read through every row in turn does it.
constexpr std::uintmax_t kFanOutFrom = std::uintmax_t(4) << 20;

// HashFileRows, with each row on a thread of its own. The file is read once
// (memory: a ring of a few chunks, and one chunk per row); a file that
// changes size while it is read gives ReadFailed, as in the engine.
FileDigests HashRowsInParallel(std::span<const DigestAlgorithm* const> rows, const std::filesystem::path& path,
                               ProgressObserver* observer);

} // namespace cli
