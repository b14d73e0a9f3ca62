// The number dialog of Set passes for Wipe, which tells a typed text that is
// not a whole number of passes from one that is: the spin control alone would
// clamp 16 to 15 and read "2.5" or "1e1" as some other count.
#pragma once

#include <wx/numdlg.h>

class wxSpinCtrl;

class PassesDialog : public wxNumberEntryDialog
{
public:
    PassesDialog(wxWindow* parent, const wxString& message, const wxString& prompt, const wxString& caption, long value,
                 long min, long max);

    // After OK: the count chosen, or -1 when the field held anything but a
    // whole number from min to max.
    long Chosen();

private:
    // Reads the field strictly as a whole number in the range; false otherwise.
    bool FieldHoldsACount();

    wxSpinCtrl* m_field = nullptr;
    long m_min, m_max;
#ifdef __WXGTK__
public:
    // The field's latest text read as a count (set by the spin button's own parse).
    bool m_fieldIsCount = true;
#endif
};

// A whole number in decimal digits alone (blanks around it allowed), from min
// to max; false for anything else.
bool ParseCount(const wxString& text, long min, long max, long& count);
