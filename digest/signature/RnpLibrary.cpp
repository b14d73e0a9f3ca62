/*
 * Gives callers one table of pointers to the RNP library's functions, filled on first use and
 * shared from then on. On Windows the functions are linked in, so their addresses are taken
 * directly. Elsewhere they are looked up by name at run time, and a failed lookup gives a null
 * table and the reason.
 */
#include "digest/private/RnpLibrary.h"

#ifndef _WIN32
#include "digest/private/Platform.h"

#include <optional>
#include <vector>
#endif

namespace signature_detail
{

#ifdef _WIN32

const RnpLibrary* Rnp(std::string*)
{
    static const RnpLibrary library = [] {
        RnpLibrary linked;
#define TALLYHASH_RNP_LINKED(name) linked.name = &::name;
        TALLYHASH_RNP_FUNCTIONS(TALLYHASH_RNP_LINKED)
#undef TALLYHASH_RNP_LINKED
        return linked;
    }();
    return &library;
}

#else

namespace
{

struct Loaded
{
    std::optional<RnpLibrary> library;
    std::string problem;
};

Loaded Load()
{
    Loaded loaded;
    const std::vector<const char*> names = {
#define TALLYHASH_RNP_NAME(name) #name,
        TALLYHASH_RNP_FUNCTIONS(TALLYHASH_RNP_NAME)
#undef TALLYHASH_RNP_NAME
    };
    std::vector<void*> addresses;
    if (!platform::LoadLibraryFunctions(TALLYHASH_RNP_SONAME, names, addresses, loaded.problem))
        return loaded;
    RnpLibrary library;
    // The macro list that made names is expanded again here, so the n-th address meets the n-th
    // name; both must come from the same list.
    std::size_t next = 0;
#define TALLYHASH_RNP_FOUND(name) library.name = reinterpret_cast<decltype(&::name)>(addresses[next++]);
    TALLYHASH_RNP_FUNCTIONS(TALLYHASH_RNP_FOUND)
#undef TALLYHASH_RNP_FOUND
    loaded.library = library;
    return loaded;
}

} // namespace

const RnpLibrary* Rnp(std::string* problem)
{
    // Load runs once, and its failure is kept as well: later calls get the same null and the same
    // problem without another try.
    static const Loaded loaded = Load();
    if (problem)
        *problem = loaded.problem;
    return loaded.library ? &*loaded.library : nullptr;
}

#endif

} // namespace signature_detail
