// Real drags from another program onto the status area: a helper process offers
// the files as a file manager does, and xdotool moves the mouse under Xvfb.
#include "support/GuiTest.h"
#include "support/ListingText.h"

#include "ui/widgets/DropFile.h"

#include <wx/display.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{

class RealDrop : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->Move(0, 0);
        frame->Raise();
        PumpEvents(100);
    }

    // Drags paths (raw bytes) from the helper window onto the middle of the
    // status area; returns what the helper reports as the drag's result.
    std::string DragOntoStatusArea(const std::vector<std::string>& paths)
    {
        const fs::path helper = fs::read_symlink("/proc/self/exe").parent_path() / "dnd_source";
        if (!fs::exists(helper))
        {
            ADD_FAILURE() << "drag source helper not built: " << helper;
            return {};
        }
        const wxRect target = StatusArea(frame)->GetScreenRect();
        const wxSize screen = wxGetDisplaySize();
        const wxPoint source(screen.x - 180, screen.y - 180);
        if (target.Intersects(wxRect(source, wxSize(160, 160))))
        {
            ADD_FAILURE() << "the screen is too small to keep the drag source off the status area";
            return {};
        }

        const fs::path report = dir.Path() / "drag-result.txt";
        std::vector<std::string> args = {helper.string(), std::to_string(source.x), std::to_string(source.y)};
        args.insert(args.end(), paths.begin(), paths.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
        {
            ADD_FAILURE() << "could not start the drag source";
            return {};
        }

        int code = -1;
        RunWhilePumping("timeout 20 xdotool search --sync --onlyvisible --name '^tallyhash drop source$'", &code,
                        30000);
        EXPECT_EQ(code, 0) << "the drag source window did not appear";
        PumpEvents(200);

        // Press on the source, then move onto the status area in steps: GTK starts
        // the drag only after the pointer has moved, and the target needs motion.
        const wxPoint from(source.x + 80, source.y + 80);
        const wxPoint to(target.x + target.width / 2, target.y + target.height / 2);
        std::ostringstream moves;
        moves << "xdotool mousemove " << from.x << " " << from.y << " sleep 0.2 mousedown 1 sleep 0.3";
        for (int step = 1; step <= 12; ++step)
            moves << " mousemove " << from.x + (to.x - from.x) * step / 12 << " "
                  << from.y + (to.y - from.y) * step / 12 << " sleep 0.05";
        moves << " mousemove " << to.x + 3 << " " << to.y + 3 << " sleep 0.3 mousemove " << to.x << " " << to.y
              << " sleep 0.3 mouseup 1";
        RunWhilePumping(moves.str(), &code, 30000);
        EXPECT_EQ(code, 0) << moves.str();

        int status = 0;
        const bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
        if (!ended)
        {
            ADD_FAILURE() << "the drag did not end";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        PumpEvents(100);
        std::ifstream in(report);
        std::string line;
        std::getline(in, line);
        return line;
    }

    static std::string Result(wxDragResult result) { return "result " + std::to_string(static_cast<int>(result)); }

    // Absolute path of a file in the temporary folder, as raw bytes.
    std::string Make(const std::string& name, const std::string& content) const
    {
        return dir.Write(name, content).string();
    }

    TempDir dir;
};

} // namespace

TEST_F(RealDrop, FilesWithAwkwardNamesArriveAsTheSameFiles)
{
    // MD5 known answers (RFC 1321, appendix A.5) tell the files apart by content.
    struct Case
    {
        std::string name;
        std::string content;
        wxString md5;
    };
    const std::vector<Case> cases = {
        {"with two  spaces.txt", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"\xc3\xbcnic\xc3\xb8"
         "de \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt",
         "abc", "900150983cd24fb0d6963f7d28e17f72"}, // "ünicøde ファイル"
        {"quotes 'single' \"double\" 100%.txt", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"line\nbreak.txt", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"not utf-8 \xff\xfe.bin", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    };

    std::vector<std::string> offered;
    std::map<std::string, wxString> md5ByBytes;
    for (const Case& c : cases)
    {
        offered.push_back(Make(c.name, c.content));
        md5ByBytes[offered.back()] = c.md5;
        if (offered.size() == 2)
        {
            // A folder among the files is skipped without a word.
            fs::create_directories(dir.Path() / "a folder");
            offered.push_back((dir.Path() / "a folder").string());
        }
    }

    EXPECT_EQ(DragOntoStatusArea(offered), Result(wxDragCopy));

    // Newest first, and each name leads back to exactly the bytes offered.
    const wxArrayString& dropped = Probe(frame).DroppedFiles();
    EXPECT_TRUE(Probe(frame).HasDrop());
    ASSERT_EQ(dropped.size(), cases.size());
    std::vector<std::string> expectedBytes;
    for (auto it = offered.rbegin(); it != offered.rend(); ++it)
        if (md5ByBytes.count(*it))
            expectedBytes.push_back(*it);
    for (size_t i = 0; i < dropped.size(); ++i)
        EXPECT_EQ(Bytes(dropped[i]), expectedBytes[i]);
    EXPECT_EQ(StatusText(), Listing(dropped));

    // The next Process hashes those very files.
    ChooseAlgorithm("MD5");
    std::vector<std::pair<wxString, wxString>> results; // path, digest
    TestModalHook hook(__FILE__, __LINE__, "results");
    std::vector<ExpectBox> boxes(cases.size(), ExpectBox(wxID_NO).Then([&](const BoxInfo& box) {
        const wxString head = "MD5 digest of \"";
        const int end = box.message.Find("\" is:\n\n");
        ASSERT_TRUE(box.message.StartsWith(head) && end != wxNOT_FOUND) << box.message.utf8_string();
        results.emplace_back(box.message.Mid(head.length(), end - head.length()), box.message.Mid(end + 7, 32));
    }));
    for (const ExpectBox& box : boxes)
        hook.AddExpectation(box);
    Send(ID_PROCESS_BUTTON);
    hook.CheckUnmetExpectations();
    ASSERT_EQ(results.size(), cases.size());
    for (size_t i = 0; i < results.size(); ++i)
    {
        SCOPED_TRACE(expectedBytes[i]);
        EXPECT_EQ(Bytes(results[i].first), expectedBytes[i]);
        EXPECT_EQ(results[i].second, md5ByBytes[expectedBytes[i]]);
    }
}

TEST_F(RealDrop, DropWithNothingAcceptableIsRefusedAndDiscardsThePendingOne)
{
    const std::string first = Make("first.txt", "1");
    EXPECT_EQ(DragOntoStatusArea({first}), Result(wxDragCopy));
    ASSERT_TRUE(Probe(frame).HasDrop());
    const wxString listed = StatusText();

    fs::create_directories(dir.Path() / "only folder");
    const std::string missing = (dir.Path() / "vanished file.txt").string();
    wxTEST_DIALOG(DragOntoStatusArea({(dir.Path() / "only folder").string() + "/", missing}),
                  ExpectBox(wxID_OK)
                      .Text(ListedNameText(missing) + "\ndoesn't exist, so it can't be hashed.\n")
                      .Caption("Warning..."));
    // GTK's drag source reports the action agreed during the motion, not whether
    // the target took the drop, so the refusal is checked on the target's side.
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());
    EXPECT_EQ(StatusText(), listed) << "a refused drop lists nothing";
}

TEST_F(RealDrop, OpenFileAfterADropIsWhatShredAsksAbout)
{
    const std::string dropped = Make("A.txt", "dropped");
    const auto chosen = dir.Write("C.txt", "chosen");
    Make("B.txt", "neighbour");
    EXPECT_EQ(DragOntoStatusArea({dropped}), Result(wxDragCopy));
    ASSERT_TRUE(Probe(frame).HasDrop());

    PickInTheRealFileDialog(frame, dir.Path(), {chosen});
    Send(ID_MENU_SHRED);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Proceed?").Then([&](const BoxInfo& box) {
        EXPECT_TRUE(box.message.Contains(WxPath(chosen))) << box.message;
        EXPECT_FALSE(box.message.Contains("A.txt")) << box.message;
    }));
    EXPECT_TRUE(fs::exists(dropped));
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(RealDrop, DropDuringARunIsRefused)
{
    const auto running = dir.Write("running.txt", "abc");
    const std::string late = Make("late.txt", "late");
    Probe(frame).AddFile(WxPath(running));
    ChooseAlgorithm("MD5");
    const wxString before = StatusText();
    // The drag happens while the run's result box is up, inside the worker wait.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  ExpectBox(wxID_NO).Caption("Result...").Then([&](const BoxInfo&) { DragOntoStatusArea({late}); }));
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());
    EXPECT_FALSE(StatusText().Contains("late.txt")) << StatusText();
}
