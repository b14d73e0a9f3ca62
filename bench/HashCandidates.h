// Every library on the machine that implements one of the algorithms, fed in
// memory, for bench_hash's side-by-side table. Each candidate writes its
// digest in the byte order of the row's reference, so that the table can check
// it measured the same algorithm. The first candidate of each algorithm is the
// row's reference (its own library where the machine has no second one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HashFeeder
{
public:
    virtual ~HashFeeder() = default;
    virtual void Update(const std::uint8_t* data, std::size_t size) = 0;
    virtual std::vector<std::uint8_t> Final() = 0;
};

struct HashCandidate
{
    std::string algorithm; // the catalogue's name
    std::string library;
    std::function<std::unique_ptr<HashFeeder>()> make; // nullptr when the library refuses
};

// Initialises the libraries that need it; the candidates the build found.
std::vector<HashCandidate> HashCandidates();
