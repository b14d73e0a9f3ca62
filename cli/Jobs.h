// Hashing a list of files (or standard input) N at a time, with results handed
// back in the list's order, and the progress line shown meanwhile.
#pragma once

#include "digest/FileDigest.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cli
{

struct HashJob
{
    std::string name; // "-": standard input
    std::vector<const DigestAlgorithm*> rows;
};

using Delivery = std::function<void(std::size_t index, const HashJob& job, const FileDigests& result)>;

// Hashes every job, at most workers at a time, each job through all its rows
// in one read, and calls deliver for each on the calling thread in job order.
// Each worker holds one read chunk, whatever the number of jobs. With progress
// a line on standard error (a terminal) tells how far each file has come.
void HashAll(const std::vector<HashJob>& jobs, unsigned workers, bool progress, const Delivery& deliver);

// The number of files hashed at a time when -j is not given.
unsigned DefaultWorkers();

} // namespace cli
