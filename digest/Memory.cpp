/*
 * Passes the request straight to the platform layer, keeping no state.
 */
#include "digest/Memory.h"

#include "digest/private/Platform.h"

void ReturnFreedMemory()
{
    platform::TrimHeap();
}
