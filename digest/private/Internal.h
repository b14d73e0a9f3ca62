// Headers under digest/private/ belong to the engine and its own tests; front
// ends use the public headers in digest/ only.
#pragma once

#ifndef TALLYHASH_DIGEST_INTERNAL
#error "digest/private headers are the engine's own: include the public headers in digest/ instead"
#endif
