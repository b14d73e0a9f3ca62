#include "app/StartArguments.h"

#include <wx/app.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>& Kept()
{
    static std::vector<std::string> kept;
    return kept;
}

} // namespace

void KeepStartArguments(int argc, char** argv)
{
    Kept().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

wxArrayString StartArguments(const wxMBConv& conv)
{
    wxArrayString arguments;
#ifdef __WINDOWS__
    (void)conv;
    if (wxTheApp)
        for (int i = 1; i < wxTheApp->argc; ++i)
            arguments.Add(wxTheApp->argv[i]);
#else
    for (const std::string& bytes : Kept())
        arguments.Add(wxString(bytes.c_str(), conv));
#endif
    return arguments;
}
