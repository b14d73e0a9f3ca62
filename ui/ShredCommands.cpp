// Placeholder until the shredder lands.
#include "ui/DigestMain.h"

void DigestMain::ShredFiles() {}
