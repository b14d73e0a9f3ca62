// Placeholder until the shred pass lands.
#include "digest/Hasher.h"

bool Hasher::ShredPass(const wxString&) { return false; }
