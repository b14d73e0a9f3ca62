// Options > Set passes for Wipe: how many overwrite passes the shredder makes.
#include "ui/window/DigestMain.h"

#include "digest/Shredder.h"

#include "ui/widgets/PassesDialog.h"

void DigestMain::OnSetPasses(wxCommandEvent&)
{
    const long current = m_state.WipePasses();
    // The dialog of wxGetNumberFromUser, made here so that a typed text that
    // is not a count in the range counts as none.
    PassesDialog dialog(this,
                        _("Set the number of times a files is to be overwritten\nwith ramdom data (between 2 and 15)"),
                        _("Passes:"), _("Select number of passes..."), current, shredding::kMinPasses,
                        shredding::kMaxPasses);
    const long chosen = dialog.ShowModal() == wxID_OK ? dialog.Chosen() : -1;
    // -1 is Cancel; anything else outside the range falls back to the default too.
    m_state.SetWipePasses(chosen);
}
