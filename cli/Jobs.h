// Hashing a list of files (or standard input) N at a time, with results handed
// back in the list's order, and the progress line shown meanwhile.
#pragma once

#include "digest/FileDigest.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace cli
{

struct HashJob
{
    std::string name; // "-": standard input
    std::vector<const DigestAlgorithm*> rows;
    // A digest to check against (as a sum file writes it), when the rows are
    // the candidates its length allows, most likely first: the first is
    // computed alone, and only when it does not match are the others, in a
    // second read. A stream, which cannot be read twice, goes through all of
    // them at once.
    std::string expected;
    // A name found in a folder: read only while it is a regular file, so that
    // a FIFO put in its place is never waited for.
    bool regularOnly = false;
    // Its digest is known already: delivered in its place without a read.
    bool skip = false;
};

struct JobResult
{
    FileDigests digests; // one digest per row; empty for a row not computed
    std::string problem; // why the file could not be hashed, found when it failed
};

using Delivery = std::function<void(std::size_t index, const HashJob& job, const JobResult& result)>;

// Hashes every job through the engine's runner (RunFiles), at most workers at
// a time (fewer where the files that may be open at once or the cores are
// fewer; 0: as many as the cores, and large files on a disk that seeks one at
// a time per disk), each job through all its rows in one read, and calls deliver for each on the calling thread in job
// order. A FIFO, a device or a name standing for a pipe is read to its end. With progress a line on standard error (a
// terminal) tells how far the files being read have come.
void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver);

// Sets job to the next one of a list read as it goes; false at its end.
using JobSource = std::function<bool(HashJob& job)>;

// HashAll for a list of any length: jobs are taken from next only as the
// workers come near them, so that a bounded number are held at once (read
// and not yet delivered), and each result is delivered as soon as it and
// those before it are done, also while next waits for more of the list (a
// pipe still being written). next is called on a thread of its own when
// several workers read, never again after it returned false, and never after
// HashEach returned.
// What is known of HashEach's list beforehand: its length, and whether its
// next job never waits long (a list held or a regular file, not a pipe).
struct JobList
{
    std::size_t count = std::numeric_limits<std::size_t>::max();
    bool quick = false;
};
void HashEach(const JobSource& next, unsigned workers, bool progress, JobList list, const Delivery& deliver);

// Whether a computed digest, in the row's peer order, is the digest expected
// as a sums line or an argument gives it (any case).
bool DigestMatches(const DigestAlgorithm& row, const wxString& computed, const std::string& expected);

// The number of files hashed at a time when -j is not given, and the most at
// any -j: each one read holds its buffers, and more than the cores only
// share them.
unsigned DefaultWorkers();

} // namespace cli
