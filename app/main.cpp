// The entry point: the only piece of the application outside its library.
#include "app/DigestApp.h"

#ifdef __WINDOWS__
wxIMPLEMENT_APP(DigestApp);
#else
wxIMPLEMENT_APP_NO_MAIN(DigestApp);

int main(int argc, char** argv)
{
    return DigestApp::Main(argc, argv);
}
#endif
