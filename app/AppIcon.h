// The application icon at every size we draw. On Windows it comes from the
// executable's icon group "aaaa"; elsewhere from PNGs built into the program.
#pragma once

#include <wx/iconbndl.h>

wxIconBundle AppIcons();
