// The windows as a screen reader reads them, through the accessibility bus
// (AT-SPI) with a real reader's library (tests/support/read_accessible.py):
// the results list's rows and cells, in the order shown and filtered as
// shown, and a name on every control of both windows. Runs inside a D-Bus
// session of its own with the bridge on (see tests/CMakeLists.txt).
#include "support/GuiTest.h"

#include "digest/Hasher.h"
#include "digest/SuppliedDigest.h"
#include "ui/results/ManyFiles.h"
#include "ui/window/Ids.h"
#include "ui/results/ResultsWindow.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

std::string SumsDigest(const char* algorithm, const fs::path& path)
{
    Hasher hasher;
    return PeerOrderDigest(*FindAlgorithm(algorithm), hasher.HashByName(algorithm, WxPath(path), true)).ToStdString();
}

// One line of the reader's output, split at its tabs.
using Fields = std::vector<std::string>;

class Accessible : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        dir.Write("a.bin", "abc");
        dir.Write("b.bin", "changed");
        dir.Write("SHA256SUMS", SumsDigest("SHA-256", dir / "a.bin") + "  a.bin\n" + std::string(64, '0') +
                                    "  b.bin\n" + std::string(64, '1') + "  c.bin\n");
        ChooseAlgorithm("SHA-256");
        const fs::path sums = dir / "SHA256SUMS";
        Probe(frame).SetChooseSumsFile([sums] { return sums; });
        SendCommand(frame, ID_MENU_CHECK_SUMS);
        window = Probe(frame).Many().LatestResults();
        ASSERT_NE(window, nullptr);
        PumpEvents(200);
    }
    // Everything the reader finds in the windows whose titles start so.
    std::vector<Fields> Read(const std::string& titles)
    {
        const std::string out = RunWhilePumping("/usr/bin/python3 tests/support/read_accessible.py gui_accessible " +
                                                titles);
        std::vector<Fields> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
        {
            Fields fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');)
                fields.push_back(field);
            if (line.back() == '\t')
                fields.push_back("");
            lines.push_back(fields);
        }
        EXPECT_FALSE(lines.empty()) << out;
        return lines;
    }
    // The results table's rows as read: name and result, and whether the
    // result's cell shows an icon beside its word.
    struct Heard
    {
        std::vector<std::string> rows; // "name result"
        std::set<std::string> iconless;
        std::vector<std::string> headers;
        std::string table;
    };
    Heard ReadResults()
    {
        Heard heard;
        std::map<int, std::map<int, std::string>> cells;
        for (const Fields& f : Read("'Check: '"))
        {
            if (f[0] == "header" && f.size() >= 5)
            {
                heard.table = f[2];
                heard.headers.push_back(f[4]);
            }
            if (f[0] == "cell" && f.size() >= 7)
            {
                cells[std::stoi(f[3])][std::stoi(f[4])] = f[5];
                if (f[4] == "3" && f[6] != "yes")
                    heard.iconless.insert(f[5]);
            }
        }
        for (const auto& [row, columns] : cells)
            heard.rows.push_back(columns.at(0) + " " + columns.at(3));
        return heard;
    }

    TempDir dir;
    ResultsWindow* window = nullptr;
};

TEST_F(Accessible, ResultsRowsAreReadInTheOrderAndFilterShown)
{
    struct Case
    {
        const char* what;
        std::function<void(ResultsWindow&)> act;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"as listed", [](ResultsWindow&) {}, {"a.bin OK", "b.bin FAILED", "c.bin missing"}},
        {"by name, reversed",
         [](ResultsWindow& w) {
             w.SortBy(ResultsWindow::kName);
             w.SortBy(ResultsWindow::kName);
         },
         {"c.bin missing", "b.bin FAILED", "a.bin OK"}},
        {"problems only", [](ResultsWindow& w) { w.ShowProblemsOnly(true); }, {"c.bin missing", "b.bin FAILED"}},
        {"problems only, by result",
         [](ResultsWindow& w) { w.SortBy(ResultsWindow::kResult); },
         {"b.bin FAILED", "c.bin missing"}},
        {"every row again, by result",
         [](ResultsWindow& w) { w.ShowProblemsOnly(false); },
         {"a.bin OK", "b.bin FAILED", "c.bin missing"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.act(*window);
        PumpEvents(100);
        const Heard heard = ReadResults();
        EXPECT_EQ(heard.table, "Results");
        EXPECT_EQ(heard.headers, (std::vector<std::string>{"Name", "Algorithm", "Digest", "Result"}));
        EXPECT_EQ(heard.rows, c.rows);
        EXPECT_TRUE(heard.iconless.empty()) << *heard.iconless.begin();
    }
}

TEST_F(Accessible, EveryControlOfBothWindowsHasAName)
{
    // Roles a person operates or reads; panels, fillers and scroll bars are
    // only containers.
    const std::set<std::string> controls = {"push button", "toggle button", "radio button", "check box",
                                            "combo box",   "text",          "table",        "progress bar",
                                            "scroll pane", "spin button",   "slider"};
    std::set<std::pair<std::string, std::string>> named; // window kind, "role name"
    int seen = 0;
    for (const Fields& f : Read("'Tallyhash Hashing Utility' 'Check: '"))
    {
        if (f[0] != "node" || f.size() < 5)
            continue;
        const std::string kind = f[1].rfind("Check: ", 0) == 0 ? "results" : "main";
        if (controls.count(f[2]))
        {
            ++seen;
            EXPECT_FALSE(f[3].empty()) << "an unnamed " << f[2] << " in the " << kind << " window";
        }
        named.insert({kind, f[2] + " " + f[3]});
    }
    EXPECT_GT(seen, 10);
    const std::pair<std::string, std::string> expected[] = {
        {"main", "combo box Hashing algorithm"},
        {"main", "text File status"},
        {"main", "push button Process file..."},
        {"main", "separator "},
        {"results", "table Results"},
        {"results", "check box Problems only"},
        {"results", "push button Copy Row"},
        {"results", "push button Save Digests..."},
        {"results", "label 1 FAILED, 1 missing, 1 OK"},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(named.count(e)) << e.first << ": " << e.second;
}

} // namespace
