// Files given to the window program on its command line, and a later start
// handing its files to the window already open: the real window, real files,
// and the real program as the later start.
#include "support/GuiTest.h"
#include "support/ListingText.h"

#include "app/OneWindow.h"
#include "app/StartArguments.h"
#include "app/StartRequest.h"
#include "digest/Hasher.h"
#include "ui/widgets/DropFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

ExpectBox MissingBox(const wxString& path)
{
    return ExpectBox(wxID_OK)
        .Text(path + "\ndoesn't exist, so it can't be hashed.\n")
        .Caption("Warning...")
        .Style(wxOK | wxICON_EXCLAMATION);
}

// The shell's quoting of any bytes.
std::string Quoted(const std::string& bytes)
{
    std::string quoted = "'";
    for (char c : bytes)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

RunMode ShownMode(DigestMain* frame)
{
    return frame->CurrentMode();
}

int MenuMode(DigestMain* frame)
{
    for (int id : {ID_MENU_HASH_ONLY, ID_MENU_VERIFY, ID_MENU_SHRED})
        if (frame->GetMenuBar()->IsChecked(id))
            return id;
    return 0;
}

class Start : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        a = dir.Wx("a.txt");
        b = dir.Wx("b.txt");
        dir.Write("a.txt", "abc");
        dir.Write("b.txt", "second file\n");
        std::filesystem::create_directory(dir / "folder");
    }
    // Waits until the status area has grown by text.
    bool Lists(const wxString& text, int ms = 5000)
    {
        return PumpUntil([&] { return StatusText().Contains(text); }, ms);
    }

    TempDir dir;
    wxString a, b;
};

} // namespace

TEST(StartCommandLine, ReadsModesFilesAndTerminalAnswers)
{
    using Action = StartRequest::Action;
    struct Case
    {
        std::vector<const char*> arguments;
        Action action;
        std::optional<RunMode> mode;
        std::vector<const char*> files;
        const char* answerHolds;
    };
    const Case cases[] = {
        {{"a", "b"}, Action::OpenWindow, std::nullopt, {"a", "b"}, ""},
        {{}, Action::OpenWindow, std::nullopt, {}, ""},
        {{"--verify", "a"}, Action::OpenWindow, RunMode::Verify, {"a"}, ""},
        {{"a", "--shred"}, Action::OpenWindow, RunMode::Shred, {"a"}, ""},
        {{"--hash"}, Action::OpenWindow, RunMode::HashOnly, {}, ""},
        {{"--", "--verify", "-x"}, Action::OpenWindow, std::nullopt, {"--verify", "-x"}, ""},
        {{"/tmp/x"}, Action::OpenWindow, std::nullopt, {"/tmp/x"}, ""},
        {{"--help", "a"}, Action::AnswerOnly, std::nullopt, {}, "Usage: tallyhash"},
        {{"-h"}, Action::AnswerOnly, std::nullopt, {}, "--verify"},
        {{"--version"}, Action::AnswerOnly, std::nullopt, {}, "tallyhash 1."},
        {{"--nope", "a"}, Action::Refuse, std::nullopt, {}, "Usage: tallyhash"},
        {{"--verify", "--shred", "a"}, Action::Refuse, std::nullopt, {}, "Choose one mode"},
    };
    for (const Case& test : cases)
    {
        wxArrayString arguments;
        for (const char* argument : test.arguments)
            arguments.Add(argument);
        SCOPED_TRACE(wxJoin(arguments, ' ').utf8_string());
        const StartRequest request = ReadCommandLine(arguments);
        EXPECT_EQ(request.action, test.action);
        EXPECT_EQ(request.mode, test.mode);
        if (test.action != Action::OpenWindow)
        {
            EXPECT_TRUE(request.answer.Contains(test.answerHolds)) << request.answer.utf8_string();
            continue;
        }
        ASSERT_EQ(request.files.size(), test.files.size());
        for (size_t i = 0; i < test.files.size(); ++i)
            EXPECT_EQ(request.files[i], test.files[i]);
    }
}

TEST(StartCommandLine, AHandOverCarriesEveryNameAndModeWhole)
{
    // Names with bytes that are not UTF-8, a line feed and a quote; and every mode.
    const char* raw[] = {"plain", "l\xff\xfe-latin1-\xe9", "two\nlines", "quote'and\"", "\xc3\xa9t\xc3\xa9"};
    StartRequest request;
    for (const char* bytes : raw)
        request.files.Add(wxString(bytes, *wxConvFileName));
    for (std::optional<RunMode> mode : {std::optional<RunMode>(), std::optional(RunMode::HashOnly),
                                        std::optional(RunMode::Verify), std::optional(RunMode::Shred)})
    {
        request.mode = mode;
        const std::optional<StartRequest> back = DecodeStartRequest(EncodeStartRequest(request));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->mode, mode);
        ASSERT_EQ(back->files.size(), request.files.size());
        for (size_t i = 0; i < request.files.size(); ++i)
            EXPECT_EQ(std::string(back->files[i].fn_str()), std::string(raw[i]));
    }
    // Whatever is not a start of ours is refused.
    for (const std::string& stranger : {std::string(), std::string("hello"), std::string("tallyhash-start-1\0odd", 21)})
        EXPECT_FALSE(DecodeStartRequest(stranger)) << stranger;
}

TEST_F(Start, FilesAreChosenAsAfterOpenFileWithTheDropsRulesForTheRest)
{
    const wxString missing = dir.Wx("missing.txt");
    const wxString folder = dir.Wx("folder");
    Probe(frame).AddDigest("an earlier digest");
    wxTEST_DIALOG(
        {
            frame->TakeStartRequest(RunMode::Verify, Paths({a, folder, missing, b, folder + "/"}));
            EXPECT_TRUE(Lists(Listing(Paths({a, b}))));
        },
        MissingBox(missing));
    // In the order given, as the file dialog gives them; folders passed over
    // without a word; the missing name warned about and left out.
    EXPECT_EQ(StatusText(), Listing(Paths({a, b})));
    EXPECT_EQ(Probe(frame).Files(), Paths({a, b}));
    EXPECT_TRUE(Probe(frame).Digests().empty());
    EXPECT_EQ(ShownMode(frame), RunMode::Verify);
    EXPECT_EQ(MenuMode(frame), ID_MENU_VERIFY);
    // Nothing ran: no line beyond the listing, no box.
    PumpEvents(200);
    EXPECT_EQ(StatusText(), Listing(Paths({a, b})));
}

TEST_F(Start, ANameThatIsNotUtf8ReachesTheVeryFile)
{
    // The name as bytes on the command line, read as the program reads its own.
    const std::string name = "caf\xe9-\xff.bin";
    const auto path = dir.Write(name, "abc");
    const std::string pathBytes = path.string();
    std::vector<char*> argv = {const_cast<char*>("tallyhash"), const_cast<char*>(pathBytes.c_str())};
    KeepStartArguments(static_cast<int>(argv.size()), argv.data());
    const StartRequest request = ReadCommandLine(StartArguments(*wxConvFileName));
    ASSERT_EQ(request.files.size(), 1u);
    EXPECT_EQ(std::string(request.files[0].fn_str()), pathBytes);

    frame->TakeStartRequest(request.mode, request.files);
    ASSERT_TRUE(Lists("1 file(s) selected...\n"));
    ChooseAlgorithm("SHA-256");
    BoxInfo box;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result...").Record(&box));
    EXPECT_TRUE(box.message.Contains("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"))
        << box.message.utf8_string();
}

TEST_F(Start, ShredFromTheCommandLineStillAsksFirst)
{
    frame->TakeStartRequest(RunMode::Shred, Paths({a}));
    ASSERT_TRUE(Lists(Listing(Paths({a}))));
    EXPECT_EQ(ShownMode(frame), RunMode::Shred);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Proceed?"));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.txt"));
}

TEST_F(Start, HandOversInQuickSuccessionAddUpToOneChoice)
{
    frame->TakeStartRequest(std::nullopt, Paths({a}));
    frame->TakeStartRequest(std::nullopt, Paths({b, a}));
    ASSERT_TRUE(Lists(Listing(Paths({a, b}))));
    // One listing for both.
    EXPECT_EQ(StatusText(), Listing(Paths({a, b})));
    // One that comes after the gathering time is a choice of its own...
    const wxString c = WxPath(dir.Write("c.txt", "c"));
    frame->TakeStartRequest(std::nullopt, Paths({c}));
    ASSERT_TRUE(Lists(Listing(Paths({c}))));
    EXPECT_EQ(Probe(frame).Files(), Paths({c}));
    // ...and so is one after a text has replaced the choice.
    Probe(frame).SetTextToHash("x");
    ChooseAlgorithm("MD5");
    wxTEST_DIALOG(frame->HashText(), ExpectBox(wxID_NO).Caption("Result..."));
    frame->TakeStartRequest(std::nullopt, Paths({b}));
    ASSERT_TRUE(Lists(Listing(Paths({b}))));
    EXPECT_EQ(Probe(frame).Files(), Paths({b}));
}

namespace
{

// The shell's command that starts the real program with the channel's folder
// of this test.
std::string Program(const std::filesystem::path& folder)
{
    const char* binary = std::getenv("TALLYHASH_BINARY");
    if (!binary)
    {
        ADD_FAILURE() << "TALLYHASH_BINARY is not set (ctest sets it)";
        return "false";
    }
    return "XDG_RUNTIME_DIR=" + Quoted(folder.string()) + " " + Quoted(binary);
}

// The real program started as a later start, in the folder from (the test's
// own by default): its exit status (0 once it handed over).
int StartTheProgram(const std::filesystem::path& folder, const std::string& arguments,
                    const std::filesystem::path& from = {})
{
    const std::string into = from.empty() ? std::string() : std::string("cd ") + Quoted(from.string()) + " && ";
    int code = -1;
    const std::string output = RunWhilePumping(into + Program(folder) + " " + arguments + " 2>&1", &code, 30000);
    EXPECT_EQ(output, "");
    return code;
}

// The working folder of the window for a while (a window started elsewhere).
class InFolder
{
public:
    explicit InFolder(const std::filesystem::path& folder) : m_kept(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_kept); }

private:
    std::filesystem::path m_kept;
};

} // namespace

TEST_F(Start, ALaterStartHandsItsFilesToTheOpenWindowAndEnds)
{
    TempDir channel;
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    // A name that is not UTF-8 reaches the very file through the channel too.
    const std::string odd = "odd-\xff\xfe.txt";
    const wxString oddPath = WxPath(dir.Write(odd, "abc"));

    EXPECT_EQ(StartTheProgram(channel.Path(),
                              "--verify " + Quoted(std::string(a.fn_str())) + " " + Quoted((dir / odd).string())),
              0);
    ASSERT_TRUE(Lists(Listing(Paths({a, oddPath}))));
    EXPECT_EQ(ShownMode(frame), RunMode::Verify);
    EXPECT_EQ(Probe(frame).Files(), Paths({a, oddPath}));
}

TEST_F(Start, FilesHandedOverDuringARunWaitForItsEnd)
{
    TempDir channel;
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    Probe(frame).SetFiles(Paths({a}));
    ChooseAlgorithm("MD5");
    // The run's result box is up: the later start hands b over meanwhile.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result...").Then([&](const BoxInfo&) {
        EXPECT_EQ(StartTheProgram(channel.Path(), Quoted(std::string(b.fn_str()))), 0);
        PumpEvents(3 * DigestMain::kHandOverGatherMs);
        // Not listed in the middle of the run, and the run's list is untouched.
        EXPECT_FALSE(StatusText().Contains("File: '" + b + "'"));
        EXPECT_EQ(Probe(frame).Files(), Paths({a}));
    }));
    ASSERT_TRUE(Lists(Listing(Paths({b}))));
    EXPECT_EQ(Probe(frame).Files(), Paths({b}));
}

TEST_F(Start, FilesHandedOverWhileTheFileDialogIsUpComeAfterItsChoice)
{
    Probe(frame).SetChooseFiles([&](wxArrayString& paths) {
        frame->TakeStartRequest(std::nullopt, Paths({b}));
        PumpEvents(3 * DigestMain::kHandOverGatherMs);
        EXPECT_FALSE(StatusText().Contains("File: '" + b + "'"));
        paths = Paths({a});
        return true;
    });
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(StatusText(), Listing(Paths({a})) + Listing(Paths({b})));
    EXPECT_EQ(Probe(frame).Files(), Paths({b}));
}

TEST_F(Start, ARelativeNameOfALaterStartIsTheFileInItsOwnFolder)
{
    // The window was started in one folder, the later start is made in
    // another, and both hold a data.txt.
    TempDir windowFolder, startFolder, channel;
    const auto windows = windowFolder.Write("data.txt", "the window's folder");
    const auto asked = startFolder.Write("data.txt", "the start's folder");
    const wxString askedPath = WxPath(asked);
    InFolder inWindowFolder(windowFolder.Path());
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    const struct
    {
        const char* option;
        RunMode mode;
    } cases[] = {{"--hash", RunMode::HashOnly}, {"--verify", RunMode::Verify}, {"--shred", RunMode::Shred}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.option);
        const size_t before = StatusText().length();
        EXPECT_EQ(StartTheProgram(channel.Path(), std::string(test.option) + " data.txt", startFolder.Path()), 0);
        EXPECT_TRUE(PumpUntil([&] { return StatusText().Mid(before).Contains("File: '"); }, 5000));
        EXPECT_EQ(StatusText().Mid(before), Listing(Paths({askedPath})));
        EXPECT_EQ(Probe(frame).Files(), Paths({askedPath}));
        EXPECT_EQ(ShownMode(frame), test.mode);
    }
    // The question names the file in full, and Yes shreds that one alone.
    BoxInfo question;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_YES).Caption("Proceed?").Record(&question));
    EXPECT_TRUE(question.message.Contains("\n" + askedPath + "\n")) << question.message.utf8_string();
    EXPECT_FALSE(std::filesystem::exists(asked));
    EXPECT_EQ(ReadAll(windows), "the window's folder");
}

TEST_F(Start, AStartWithAModeOrAfterTheGatheringTimeReplacesTheChoice)
{
    TempDir channel;
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    // The window shows Shred from an earlier use.
    Send(ID_MENU_SHRED);
    ASSERT_EQ(ShownMode(frame), RunMode::Shred);
    // A file manager's Open With on twenty files: twenty starts at once, each
    // with one file.
    wxArrayString twenty;
    std::string starts;
    for (int i = 0; i < 20; ++i)
    {
        const auto path = dir.Write(wxString::Format("f%d.txt", i).utf8_string(), "f");
        twenty.Add(WxPath(path));
        starts += Program(channel.Path()) + " " + Quoted(path.string()) + " & ";
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Twenty sanitized starts at once on a small machine reach the window
    // seconds apart, past the gathering time, as no file manager's starts
    // do: they arrive here as close together as real ones do elsewhere.
    for (const wxString& name : twenty)
        frame->TakeStartRequest(std::nullopt, wxArrayString(1, &name));
#else
    int code = -1;
    EXPECT_EQ(RunWhilePumping(starts + "wait", &code, 60000), "");
    EXPECT_EQ(code, 0);
#endif
    EXPECT_TRUE(PumpUntil([&] { return Probe(frame).Files().size() == 20; }, 10000));
    wxArrayString chosen = Probe(frame).Files();
    chosen.Sort();
    twenty.Sort();
    EXPECT_EQ(chosen, twenty);
    // Open With is the main action: Hash Only, whatever the window showed.
    EXPECT_EQ(ShownMode(frame), RunMode::HashOnly);
    EXPECT_EQ(MenuMode(frame), ID_MENU_HASH_ONLY);

    // Later, "Shred with" on one file: that file alone is asked about.
    PumpEvents(3 * DigestMain::kHandOverGatherMs);
    EXPECT_EQ(StartTheProgram(channel.Path(), "--shred " + Quoted(std::string(b.fn_str()))), 0);
    EXPECT_TRUE(PumpUntil([&] { return Probe(frame).Files() == Paths({b}); }, 5000));
    EXPECT_EQ(ShownMode(frame), RunMode::Shred);
    BoxInfo question;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Proceed?").Record(&question));
    EXPECT_TRUE(question.message.Contains("this file:\n\n" + b + "\n")) << question.message.utf8_string();
    EXPECT_FALSE(question.message.Contains("f0.txt")) << question.message.utf8_string();

    // Close together but with another mode: the mode asked for wins, with its
    // own files only.
    frame->TakeStartRequest(std::nullopt, Paths({a}));
    frame->TakeStartRequest(RunMode::Shred, Paths({b}));
    frame->TakeStartRequest(RunMode::Verify, Paths({a}));
    EXPECT_TRUE(PumpUntil([&] { return ShownMode(frame) == RunMode::Verify; }, 5000));
    PumpEvents(DigestMain::kHandOverGatherMs);
    EXPECT_EQ(Probe(frame).Files(), Paths({a}));
}

TEST_F(Start, ASumsFileHandedOverAloneInVerifyIsOfferedForACheck)
{
    TempDir channel;
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    const wxString sums = WxPath(
        dir.Write("SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a.txt\n"));
    bool offered = false;
    wxTEST_DIALOG(
        {
            EXPECT_EQ(StartTheProgram(channel.Path(), "--verify " + Quoted(std::string(sums.fn_str()))), 0);
            EXPECT_TRUE(PumpUntil([&] { return offered; }, 5000));
        },
        ExpectBox(wxID_NO)
            .Caption("Sums file...")
            .Text(sums + "\nlooks like a sums file. Check the files it lists instead of hashing it?")
            .Then([&](const BoxInfo&) { offered = true; }));
    EXPECT_EQ(Probe(frame).Files(), Paths({sums}));
}
