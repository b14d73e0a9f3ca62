/*
 * Words the outcome of a sums file's signature check for the window: the headline is picked by the
 * first test that fits, the verdicts are gathered from the list's notes and checks.
 */
#include "ui/results/SignatureWords.h"

#include "digest/SignedList.h"

#include <wx/intl.h>

#include <algorithm>

wxString SignedListHeadline(const SignedList& list)
{
    if (!list.signatureFound)
        return wxString();
    // Tested before Genuine(), so a list for which both hold is never called genuine.
    if (list.Distrusted())
        return _("The list cannot be trusted: its signature speaks against it.");
    if (list.Genuine())
    {
        // Relies on Genuine() implying at least one Good check; the first of them names the
        // signer.
        const auto good = std::find_if(list.checks.begin(), list.checks.end(),
                                       [](const SignatureCheck& c) { return c.verdict == SignatureVerdict::Good; });
        const bool openPgp = good->format == SignatureFormat::OpenPgp ||
                             good->format == SignatureFormat::OpenPgpClearsigned;
        // A signer's name is shown only for OpenPGP; without one the grouped fingerprint stands
        // in. Minisign and signify go by key id.
        const wxString who = openPgp && !good->signer.empty() ? wxString::FromUTF8(good->signer)
                             : good->format == SignatureFormat::Minisign
                                 ? _("minisign key ") + wxString::FromUTF8(good->keyId)
                             : openPgp ? _("the key ") + wxString::FromUTF8(GroupedFingerprint(good->keyId))
                                       : _("signify key ") + wxString::FromUTF8(good->keyId);
        return wxString::Format(_("Genuine: signed by %s."), who);
    }
    return _("Not known to be genuine: no trusted key's good signature.");
}

wxString SignedListVerdicts(const SignedList& list)
{
    wxString text;
    for (const std::string& note : list.notes)
        text += (text.empty() ? "" : "\n") + wxString::FromUTF8(note);
    for (const SignatureCheck& check : list.checks)
        text += (text.empty() ? "" : "\n") + wxString::FromUTF8(DescribeSignature(check));
    return text;
}
