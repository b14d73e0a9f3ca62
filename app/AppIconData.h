// The icon pictures built into the executable (generated from images/icon/).
#pragma once

#include <cstddef>

struct AppIconImage
{
    const unsigned char* data;
    std::size_t size;
};

// Ends with an entry whose data is null.
extern const AppIconImage kAppIconImages[];
