// The random name a shredded file gets before it is removed.
#pragma once

#include <wx/string.h>

// Eight decimal digits, each a fresh generator byte modulo 10.
wxString DrawShredName();
