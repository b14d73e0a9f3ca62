// What a run does with the files chosen: the mode the toolbar shows.
#pragma once

enum class RunMode
{
    HashOnly,
    Verify,
    Shred
};
