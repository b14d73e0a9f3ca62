// How a row's result looks beside its word: a tone (error, notice, quiet), a
// colour readable on the list's background and the theme's icon for it. The
// word always stays: colour and icon only help the eye find it in a long list.
#pragma once

#include "ui/results/ResultRows.h"

#include <wx/bmpbndl.h>
#include <wx/colour.h>

enum class StatusTone
{
    Quiet,  // OK
    Notice, // stopped, not listed, and an audit's CHANGED, MOVED, NEW
    Error   // FAILED, missing, unreadable, CORRUPT, a line not understood
};

StatusTone ToneOf(RowResult result);

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double ContrastRatio(const wxColour& a, const wxColour& b);

// The tone's colour on background: its hue, darkened on a light background
// or lightened on a dark one until it reads at 4.5:1 at least.
wxColour ToneColour(StatusTone tone, const wxColour& background);

// The theme's icon for the tone, at the size of a list's line.
wxBitmapBundle ToneIcon(StatusTone tone);
