// The windows as a screen reader reads them, through the accessibility bus
// (AT-SPI) with a real reader's library: the results list's rows and cells,
// in the order shown and filtered as shown, and a name on every control of
// both windows. Runs inside a D-Bus session of its own, the bridge on.
#include "support/GuiTest.h"

#include "digest/Hasher.h"
#include "digest/SuppliedDigest.h"
#include "ui/ManyFiles.h"
#include "ui/ManyFilesIds.h"
#include "ui/ResultsWindow.h"

#include <wx/checkbox.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

std::string SumsDigest(const char* algorithm, const fs::path& path)
{
    Hasher hasher;
    return PeerOrderDigest(*FindAlgorithm(algorithm), hasher.HashByName(algorithm, WxPath(path), true)).ToStdString();
}

class Accessible : public FrameTest
{
protected:
    TempDir dir;
};

TEST_F(Accessible, Dump)
{
    dir.Write("a.bin", "abc");
    dir.Write("b.bin", "changed");
    dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.bin") + "  a.bin\n" + std::string(64, '0') + "  b.bin\n" +
                                std::string(64, '1') + "  c.bin\n");
    ChooseAlgorithm("SHA-256");
    const fs::path sums = dir / "SHA256SUMS";
    Probe(frame).SetChooseSumsFile([sums] { return sums; });
    Send(ID_MENU_CHECK_SUMS);
    PumpEvents(300);
    std::printf("%s\n", RunWhilePumping("/usr/bin/python3 tests/support/read_accessible.py gui_accessible").c_str());
}

} // namespace
