#include "ui/widgets/PassesDialog.h"

#include <wx/spinctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace
{

// GTK asks this whenever it turns the field's text into the value (on Enter,
// when the field loses the focus, when the value is read). The text is read
// strictly; what is not a count keeps the value as it was and is remembered.
gint ReadField(GtkSpinButton* spin, gdouble* value, gpointer data)
{
    auto* dialog = static_cast<PassesDialog*>(data);
    long count = 0;
    const wxString text = wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(spin)));
    double min = 0, max = 0;
    gtk_spin_button_get_range(spin, &min, &max);
    dialog->m_fieldIsCount = ParseCount(text, static_cast<long>(min), static_cast<long>(max), count);
    *value = dialog->m_fieldIsCount ? static_cast<gdouble>(count) : gtk_spin_button_get_value(spin);
    return TRUE;
}

} // namespace
#endif

bool ParseCount(const wxString& text, long min, long max, long& count)
{
    wxString digits = text;
    digits.Trim(true).Trim(false);
    if (digits.empty() || digits.length() > 9)
        return false;
    for (wxUniChar c : digits)
        if (c < '0' || c > '9')
            return false;
    if (!digits.ToLong(&count))
        return false;
    return count >= min && count <= max;
}

PassesDialog::PassesDialog(wxWindow* parent, const wxString& message, const wxString& prompt, const wxString& caption,
                           long value, long min, long max)
    : wxNumberEntryDialog(parent, message, prompt, caption, value, min, max), m_min(min), m_max(max)
{
    for (wxWindow* child : GetChildren())
        if (auto* field = dynamic_cast<wxSpinCtrl*>(child))
            m_field = field;
#ifdef __WXGTK__
    if (m_field)
        g_signal_connect(m_field->GetHandle(), "input", G_CALLBACK(ReadField), this);
#endif
}

bool PassesDialog::FieldHoldsACount()
{
    if (!m_field)
        return true;
#ifdef __WXGTK__
    // Reading the value makes GTK parse the field's text through ReadField.
    m_field->GetValue();
    return m_fieldIsCount;
#else
    long count = 0;
    return ParseCount(m_field->GetTextValue(), m_min, m_max, count);
#endif
}

long PassesDialog::Chosen()
{
    return FieldHoldsACount() ? GetValue() : -1;
}
