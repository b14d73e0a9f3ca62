// Memory a large run freed, handed back to the system: a heap keeps freed
// blocks for reuse, and after a list of a million lines that is hundreds of
// megabytes the process no longer needs.
#pragma once

void ReturnFreedMemory();
