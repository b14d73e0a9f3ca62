// Files given to the window program on its command line, and a later start
// handing its files to the window already open: the real window, real files,
// and the real program as the later start.
#include "support/GuiTest.h"

#include "app/OneWindow.h"
#include "app/StartArguments.h"
#include "app/StartRequest.h"
#include "digest/Hasher.h"
#include "ui/DropFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const wxString kRule = wxString('_', 80) + "\n\n";

wxString Listing(const wxArrayString& paths)
{
    wxString text = kRule + wxString::Format("%d file(s) selected...\n", static_cast<int>(paths.size()));
    for (const wxString& path : paths)
        text += "File: '" + path + "'\n";
    return text;
}

wxArrayString Names(std::initializer_list<wxString> names)
{
    wxArrayString list;
    for (const wxString& name : names)
        list.Add(name);
    return list;
}

ExpectBox InUseBox(const wxString& path)
{
    return ExpectBox(wxID_OK)
        .Text(path + "\nis currently in use, you'll need to close the file before it will be hashed.\n")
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
    for (std::optional<RunMode> mode :
         {std::optional<RunMode>(), std::optional(RunMode::HashOnly), std::optional(RunMode::Verify),
          std::optional(RunMode::Shred)})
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
            frame->TakeStartRequest(RunMode::Verify, Names({a, folder, missing, b, folder + "/"}));
            EXPECT_TRUE(Lists(Listing(Names({a, b}))));
        },
        InUseBox(missing));
    // In the order given, as the file dialog gives them; folders passed over
    // without a word; the missing name warned about and left out.
    EXPECT_EQ(StatusText(), Listing(Names({a, b})));
    EXPECT_EQ(Probe(frame).Files(), Names({a, b}));
    EXPECT_TRUE(Probe(frame).Digests().empty());
    EXPECT_EQ(ShownMode(frame), RunMode::Verify);
    EXPECT_EQ(MenuMode(frame), ID_MENU_VERIFY);
    // Nothing ran: no line beyond the listing, no box.
    PumpEvents(200);
    EXPECT_EQ(StatusText(), Listing(Names({a, b})));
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
    frame->TakeStartRequest(RunMode::Shred, Names({a}));
    ASSERT_TRUE(Lists(Listing(Names({a}))));
    EXPECT_EQ(ShownMode(frame), RunMode::Shred);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Proceed?"));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.txt"));
}

TEST_F(Start, HandOversInQuickSuccessionAddUpToOneChoice)
{
    frame->TakeStartRequest(std::nullopt, Names({a}));
    frame->TakeStartRequest(std::nullopt, Names({b, a}));
    ASSERT_TRUE(Lists(Listing(Names({a, b}))));
    // One listing for both.
    EXPECT_EQ(StatusText(), Listing(Names({a, b})));
    // A later one still adds while the choice is made of hand-overs alone...
    const wxString c = WxPath(dir.Write("c.txt", "c"));
    frame->TakeStartRequest(std::nullopt, Names({c}));
    ASSERT_TRUE(Lists(Listing(Names({a, b, c}))));
    EXPECT_EQ(Probe(frame).Files(), Names({a, b, c}));
    // ...but after a text has replaced the choice, a hand-over starts afresh.
    Probe(frame).SetTextToHash("x");
    ChooseAlgorithm("MD5");
    wxTEST_DIALOG(frame->HashText(), ExpectBox(wxID_NO).Caption("Result..."));
    frame->TakeStartRequest(std::nullopt, Names({b}));
    ASSERT_TRUE(Lists(Listing(Names({b}))));
    EXPECT_EQ(Probe(frame).Files(), Names({b}));
}

namespace {

// The real program started as a later start, with the channel's folder of
// this test: its exit status (0 once it handed over).
int StartTheProgram(const std::filesystem::path& folder, const std::string& arguments)
{
    const char* binary = std::getenv("TALLYHASH_BINARY");
    if (!binary)
    {
        ADD_FAILURE() << "TALLYHASH_BINARY is not set (ctest sets it)";
        return -1;
    }
    int code = -1;
    const std::string output =
        RunWhilePumping("XDG_RUNTIME_DIR=" + Quoted(folder.string()) + " " + Quoted(binary) + " " + arguments + " 2>&1",
                        &code, 30000);
    EXPECT_EQ(output, "");
    return code;
}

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

    EXPECT_EQ(StartTheProgram(channel.Path(), "--verify " + Quoted(std::string(a.fn_str())) + " " +
                                                  Quoted((dir / odd).string())),
              0);
    ASSERT_TRUE(Lists(Listing(Names({a, oddPath}))));
    EXPECT_EQ(ShownMode(frame), RunMode::Verify);
    EXPECT_EQ(Probe(frame).Files(), Names({a, oddPath}));
}

TEST_F(Start, FilesHandedOverDuringARunWaitForItsEnd)
{
    TempDir channel;
    OneWindow oneWindow(WxPath(channel.Path()));
    ASSERT_TRUE(oneWindow.Serve([this](const StartRequest& request) {
        frame->TakeStartRequest(request.mode, request.files);
    }));
    Probe(frame).SetFiles(Names({a}));
    ChooseAlgorithm("MD5");
    // The run's result box is up: the later start hands b over meanwhile.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result...").Then([&](const BoxInfo&) {
        EXPECT_EQ(StartTheProgram(channel.Path(), Quoted(std::string(b.fn_str()))), 0);
        PumpEvents(3 * DigestMain::kHandOverGatherMs);
        // Not listed in the middle of the run, and the run's list is untouched.
        EXPECT_FALSE(StatusText().Contains("File: '" + b + "'"));
        EXPECT_EQ(Probe(frame).Files(), Names({a}));
    }));
    ASSERT_TRUE(Lists(Listing(Names({b}))));
    EXPECT_EQ(Probe(frame).Files(), Names({b}));
}

TEST_F(Start, FilesHandedOverWhileTheFileDialogIsUpComeAfterItsChoice)
{
    Probe(frame).SetChooseFiles([&](wxArrayString& paths) {
        frame->TakeStartRequest(std::nullopt, Names({b}));
        PumpEvents(3 * DigestMain::kHandOverGatherMs);
        EXPECT_FALSE(StatusText().Contains("File: '" + b + "'"));
        paths = Names({a});
        return true;
    });
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(StatusText(), Listing(Names({a})) + Listing(Names({b})));
    EXPECT_EQ(Probe(frame).Files(), Names({b}));
}
