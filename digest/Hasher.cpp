// Placeholder until the engine lands.
#include "digest/Hasher.h"

const wxString& Hasher::HashByName(const wxString&, const wxString&, bool) { return m_digest; }
