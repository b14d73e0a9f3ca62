// One overwrite pass over a file the engine has open.
#pragma once

#include "digest/private/Internal.h"
#include "digest/private/Platform.h"

#include <functional>

class ProgressObserver;

namespace shredding
{

// One overwrite pass over a file open for reading and writing: its content
// becomes its AES-256 encryption (counter mode, so the length stays) under a
// key and vector drawn for this pass alone, written over the very bytes it
// came from, and synced before the pass counts. stillOurs (when given) is
// asked before every chunk; false stops the pass, which then fails. The
// observer (when given) hears of the progress and may stop the pass between
// chunks: *stopped then tells a stop from a failure. *wrote (when given) is
// set once any byte has been written. A failure's reason is the file's
// LastErrorText.
bool OverwritePass(platform::File& file, const std::function<bool()>& stillOurs = {},
                   ProgressObserver* observer = nullptr, bool* stopped = nullptr, bool* wrote = nullptr);

} // namespace shredding
