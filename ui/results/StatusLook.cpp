/*
 * Maps a row's result to a tone, and the tone to a colour and an icon, keeping no state. The tone
 * from ToneOf goes to ToneIcon and, with the background, to ToneColour. That shifts a fixed hue in
 * steps, measuring each try with ContrastRatio, which rests on Luminance.
 */
#include "ui/results/StatusLook.h"

#include <wx/artprov.h>

#include <algorithm>
#include <cmath>

StatusTone ToneOf(RowResult result)
{
    switch (result)
    {
    case RowResult::Ok:
        return StatusTone::Quiet;
    case RowResult::Failed:
    case RowResult::Missing:
    case RowResult::Unreadable:
    case RowResult::Malformed:
    case RowResult::Corrupt:
        return StatusTone::Error;
    case RowResult::Stopped:
    case RowResult::NotListed:
    case RowResult::Changed:
    case RowResult::Moved:
    case RowResult::New:
        return StatusTone::Notice;
    }
    // Reached only by a value with no case above, which then shows as an error rather than passing
    // for OK.
    return StatusTone::Error;
}

namespace
{

double Luminance(const wxColour& colour)
{
    const auto channel = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) + 0.0722 * channel(colour.Blue());
}

// The hue each tone starts from: red, amber, green.
wxColour BaseColour(StatusTone tone)
{
    switch (tone)
    {
    case StatusTone::Error:
        return wxColour(0xE0, 0x1B, 0x24);
    case StatusTone::Notice:
        return wxColour(0xC6, 0x46, 0x00);
    case StatusTone::Quiet:
        break;
    }
    return wxColour(0x26, 0xA2, 0x69);
}

} // namespace

double ContrastRatio(const wxColour& a, const wxColour& b)
{
    const double x = Luminance(a), y = Luminance(b);
    // The larger luminance goes on top, so the order of a and b doesn't matter; white and black
    // give 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

wxColour ToneColour(StatusTone tone, const wxColour& background)
{
    const wxColour base = BaseColour(tone);
    // Towards black on a light background, towards white on a dark one: the
    // hue stays recognisable while the contrast grows.
    const bool dark = Luminance(background) < 0.18;
    // Steps of 5% find the smallest shift that passes: on white, the green (38, 162, 105) passes
    // at step 4 as (30, 130, 84). Step 20 is pure white or black, and the 0.18 split lets either
    // pass: at 0.18 black gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23, about 4.57.
    for (int step = 0; step <= 20; ++step)
    {
        const double t = step / 20.0;
        const auto mix = [&](unsigned char c) {
            return static_cast<unsigned char>(std::lround(dark ? c + (255 - c) * t : c * (1 - t)));
        };
        const wxColour colour(mix(base.Red()), mix(base.Green()), mix(base.Blue()));
        if (ContrastRatio(colour, background) >= 4.5)
            return colour;
    }
    return dark ? *wxWHITE : *wxBLACK;
}

wxBitmapBundle ToneIcon(StatusTone tone)
{
    switch (tone)
    {
    case StatusTone::Error:
        return wxArtProvider::GetBitmapBundle(wxART_ERROR, wxART_LIST);
    case StatusTone::Notice:
        return wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_LIST);
    case StatusTone::Quiet:
        break;
    }
    return wxArtProvider::GetBitmapBundle(wxART_TICK_MARK, wxART_LIST);
}
