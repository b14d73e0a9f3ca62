// The algorithm catalogue: one row per algorithm, in the order the chooser lists
// them. HashByName, the per-algorithm methods and the tests all walk this table.
// A row makes its digester behind the hash interface alone, so which library
// serves a row is the row's own business.
#pragma once

#include "digest/Hasher.h"

#include <cryptopp/cryptlib.h>

#include <memory>
#include <span>

struct DigestAlgorithm
{
    const char* name;    // display name, before the translation lookup
    unsigned digestSize; // bytes; the digest text has twice as many characters
    // The fastest digester available; its digest bytes are those of makeReference's.
    std::unique_ptr<CryptoPP::HashTransformation> (*make)();
    const wxString& (Hasher::*method)(const wxString& input, bool isFile);
    // The Crypto++ class: the reference for the digest bytes, and the fallback.
    std::unique_ptr<CryptoPP::HashTransformation> (*makeReference)();
    const char* library; // the library make() asks first
    // Whether large files are read on a thread of their own, a few chunks
    // ahead: a gain where hashing costs about as much as reading or more, a
    // loss where it is almost free (the data then crosses between cores).
    bool readAhead;
};

std::span<const DigestAlgorithm> DigestCatalogue();

// The row whose display name (after the translation lookup) equals name
// exactly, case-sensitive and untrimmed; nullptr for any other name.
const DigestAlgorithm* FindAlgorithm(const wxString& name);
