// The entry point: the only piece of the application outside its library.
#include "app/DigestApp.h"

wxIMPLEMENT_APP(DigestApp);
