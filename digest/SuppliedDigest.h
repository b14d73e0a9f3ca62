// A digest someone supplied (typed, pasted, read from a sum file) against the
// one computed: the rule every front end applies, and the digest text in the
// byte order other tools write, for front ends that trade digests with them.
#pragma once

#include "digest/Algorithms.h"

#include <wx/string.h>

// The supplied digest as it is compared: without white space before and after
// it, and in lower case.
wxString NormalizedSuppliedDigest(const wxString& supplied);

// True when the supplied digest, normalized, equals the computed digest text
// character for character. An empty computed digest matches nothing.
bool SuppliedDigestMatches(const wxString& computed, const wxString& supplied);

// The digest text as other tools and sum files write it, in the row's peer
// order. Only CRC32 differs today: the window shows its bytes least
// significant first ("abc": c2412435), the others write the number most
// significant first (352441c2). A text of the wrong length comes back
// unchanged.
wxString PeerOrderDigest(const DigestAlgorithm& row, const wxString& digest);
