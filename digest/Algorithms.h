// The algorithm catalogue: one row per algorithm, in the order the chooser lists
// them, and the one place that knows anything about an algorithm. The name
// lookups, the sum-file tags, the supplied-digest comparison, the chooser,
// HashByName and the per-algorithm methods all read these rows. A row makes
// its digester behind the hash interface alone, so which library serves a row
// is the row's own business.
#pragma once

#include <cryptopp/cryptlib.h>

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <span>

// How the usual tools print a digest next to how the engine writes it.
// Starts at 1 so that a row which leaves it out is caught by the row test.
enum class PeerOrder : unsigned char
{
    AsComputed = 1,
    // The bytes in reverse: the checksum's number written most significant
    // byte first, where the engine writes it least significant byte first.
    BytesReversed,
};

// A way to make a digester and the library that serves what it makes, as
// one value: a row names its library only through the digester it uses.
struct Digester
{
    std::unique_ptr<CryptoPP::HashTransformation> (*make)();
    const char* library; // "" with no digester

    std::unique_ptr<CryptoPP::HashTransformation> operator()() const { return make(); }
    explicit operator bool() const { return make != nullptr; }
    bool operator==(std::nullptr_t) const { return make == nullptr; }
};

struct DigestAlgorithm
{
    const char* name;    // display name, before the translation lookup
    unsigned digestSize; // bytes; the digest text has twice as many characters
    // The tag of the BSD sum-file form ("SHA256 (name) = digest") as the
    // usual tools write it.
    const char* bsdTag;
    // Other spellings people use on command lines and in tools' names
    // (separated by blanks; the display name and the tag need not be listed).
    const char* spellings;
    PeerOrder peerOrder;
    // How often a digest of this length is this algorithm, 1 to 100, against
    // the other rows of the same length: an untagged sum line is tried with
    // the likeliest first.
    unsigned likelihood;
    // The fastest digester available; its digest bytes are those of makeReference's.
    Digester make;
    // An independent implementation: the reference for the digest bytes and
    // the fallback where the library refuses the algorithm. None where the
    // machine has none (the row's library is then the algorithm's own, and its
    // published vectors and the peers stand in for the reference).
    Digester makeReference;
    // Whether large files are read on a thread of their own, a few chunks
    // ahead: a gain where hashing costs about as much as reading or more, a
    // loss where it is almost free (the data then crosses between cores).
    bool readAhead;
};

std::span<const DigestAlgorithm> DigestCatalogue();

// The row whose display name (after the translation lookup) equals name
// exactly, case-sensitive and untrimmed; nullptr for any other name.
const DigestAlgorithm* FindAlgorithm(const wxString& name);
