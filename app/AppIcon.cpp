#include "app/AppIcon.h"

#include "app/AppIconData.h"

#include <wx/image.h>
#include <wx/mstream.h>

wxIconBundle AppIcons()
{
#ifdef __WXMSW__
    // Every size of the group, so the caption gets the 16-pixel picture rather
    // than the 32-pixel one shrunk; a null module is the executable itself.
    return wxIconBundle(wxS("aaaa"), nullptr);
#else
    wxIconBundle icons;
    for (const AppIconImage* image = kAppIconImages; image->data; ++image)
    {
        wxMemoryInputStream stream(image->data, image->size);
        wxImage picture(stream, wxBITMAP_TYPE_PNG);
        if (picture.IsOk())
        {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(picture));
            icons.AddIcon(icon);
        }
    }
    return icons;
#endif
}
