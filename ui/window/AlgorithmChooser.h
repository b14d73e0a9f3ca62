// The algorithm chooser: a read-only bitmap combo box that keeps the keys it
// gets from the port's text-entry code, since it has no text entry.
#pragma once

#include <wx/bmpcbox.h>

class AlgorithmChooser : public wxBitmapComboBox
{
public:
    using wxBitmapComboBox::wxBitmapComboBox;

#ifdef __WXGTK__
private:
    // The port hands every key to the input method of the combo box's text
    // entry; a read-only one has none, and each key then logged four GTK
    // criticals. Without an entry there is nothing for an input method to do.
    int GTKIMFilterKeypress(GdkEventKey* event) const override
    {
        return m_entry ? wxBitmapComboBox::GTKIMFilterKeypress(event) : 0;
    }
#endif
};
