// Choosing files: the Open File command (through its dialog seam) and the drop
// target on the status area, with real files, folders, links and FIFOs on disk.
#include "support/GuiTest.h"
#include "support/ListingText.h"

#include "ui/widgets/DropFile.h"
#include "ui/widgets/FileDialogPaths.h"

#include <gtk/gtk.h>

#include <wx/filename.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const wxString kInUse = "\nis currently in use, you'll need to close the file before it will be hashed.\n";
const wxString kMissing = "\ndoesn't exist, so it can't be hashed.\n";

wxArrayString Reversed(wxArrayString paths)
{
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// The warning a drop gives for a name it leaves out.
ExpectBox Warning(const wxString& text)
{
    return ExpectBox(wxID_OK)
        .Text(text)
        .Caption("Warning...")
        .Style(wxOK | wxICON_EXCLAMATION)
        .Then([](const BoxInfo& box) { EXPECT_EQ(box.parent, wxTheApp->GetTopWindow()) << "owned by the top window"; });
}
ExpectBox InUseWarning(const wxString& path)
{
    return Warning(path + kInUse);
}
// A name that names nothing is not "in use".
ExpectBox MissingWarning(const wxString& path)
{
    return Warning(path + kMissing);
}

// Runs code with exactly these boxes expected in this order (any number of them).
void WithBoxes(const std::function<void()>& code, const std::vector<ExpectBox>& boxes)
{
    TestModalHook hook(__FILE__, __LINE__, "WithBoxes");
    for (const ExpectBox& box : boxes)
        hook.AddExpectation(box);
    code();
    hook.CheckUnmetExpectations();
}

// MD5 known answers (RFC 1321, appendix A.5): distinct contents tell files apart.
struct KnownContent
{
    std::string content;
    wxString md5;
};
const KnownContent kKnown[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
};

// Watches a FIFO from another thread. A non-blocking writer gets in only while
// someone has the FIFO open for reading, and its open frees a blocked reader,
// so a drop that opened the FIFO is caught instead of hanging the test.
class FifoWatch
{
public:
    explicit FifoWatch(const fs::path& fifo)
        : m_thread([this, fifo] {
              while (!m_stop)
              {
                  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                  {
                      m_opened = true;
                      close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Opened() const { return m_opened; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

class FileIntake : public FrameTest
{
protected:
    // A file with the content given, returned under the name the toolkit uses for it.
    wxString File(const std::string& name, const std::string& content = "x")
    {
        return WxPath(dir.Write(name, content));
    }
    wxString Folder(const std::string& name)
    {
        fs::create_directories(dir.Path() / name);
        return WxPath(dir.Path() / name);
    }
    wxString Link(const std::string& name, const fs::path& target)
    {
        fs::create_symlink(target, dir.Path() / name);
        return WxPath(dir.Path() / name);
    }
    wxString Fifo(const std::string& name)
    {
        const fs::path path = dir.Path() / name;
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
        return WxPath(path);
    }
    wxString Missing(const std::string& name) { return WxPath(dir.Path() / name); }

    // The file dialog's answer, in place of the real dialog.
    void DialogAnswers(bool ok, const wxArrayString& paths)
    {
        Probe(frame).SetChooseFiles([this, ok, paths](wxArrayString& out) {
            ++dialogShown;
            out = paths;
            return ok;
        });
    }

    bool Drop(const wxArrayString& names) { return Probe(frame).DropTarget()->OnDropFiles(10, 10, names); }

    // Status text written since the last call.
    wxString NewText()
    {
        const wxString all = StatusText();
        const wxString added = all.Mid(m_seen);
        m_seen = all.length();
        return added;
    }

    // Hash Only with MD5 over the current selection: the path each result box names.
    wxArrayString ProcessAndCollectDigests(size_t boxes, std::vector<wxString>* digests = nullptr)
    {
        ChooseAlgorithm("MD5");
        wxArrayString named;
        std::vector<ExpectBox> expected;
        for (size_t i = 0; i < boxes; ++i)
            expected.push_back(ExpectBox(wxID_NO).Caption("Result...").Then([&named, digests](const BoxInfo& box) {
                // "MD5 digest of \"<path>\" is:\n\n<digest>\n\n..."
                const wxString head = "MD5 digest of \"";
                const int end = box.message.Find("\" is:\n\n");
                ASSERT_TRUE(box.message.StartsWith(head)) << box.message.utf8_string();
                ASSERT_NE(end, wxNOT_FOUND);
                named.Add(box.message.Mid(head.length(), end - head.length()));
                if (digests)
                    digests->push_back(box.message.Mid(end + 7, 32));
            }));
        WithBoxes([this] { Send(ID_PROCESS_BUTTON); }, expected);
        return named;
    }

    TempDir dir;
    int dialogShown = 0;

private:
    size_t m_seen = 0;
};

} // namespace

// ---- Open File ----

TEST_F(FileIntake, OpenFileFromMenuAndToolSelectsAndListsInDialogOrder)
{
    const wxArrayString chosen = Paths({File("b.txt"), File("a.txt"), File("c d.txt")});
    for (int id : {ID_MENU_OPEN_FILE, ID_TOOL_OPEN_FILE})
    {
        SCOPED_TRACE(id);
        Probe(frame).SetFiles(Paths({"/earlier/choice"}));
        Probe(frame).SetDigests(Paths({"0123abcd"}));
        DialogAnswers(true, chosen);
        dialogShown = 0;
        Send(id);
        EXPECT_EQ(dialogShown, 1);
        EXPECT_EQ(Probe(frame).Files(), chosen);
        EXPECT_TRUE(Probe(frame).Digests().empty());
        EXPECT_EQ(NewText(), Listing(chosen));
    }
}

TEST_F(FileIntake, AltOOpensTheFileDialog)
{
    // The real key: Alt-O is no menu title's mnemonic ("O&ptions"), so it reaches the command.
    const wxArrayString chosen = Paths({File("keyed.txt")});
    DialogAnswers(true, chosen);
    frame->Raise();
    ProcessButton(frame)->SetFocus();
    PumpEvents(200);
    wxUIActionSimulator().Char('o', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([this] { return dialogShown == 1; }, 3000));
    PumpEvents(100);
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(Probe(frame).Files(), chosen);
    EXPECT_EQ(StatusText(), Listing(chosen));
}

TEST_F(FileIntake, OpenFileCancelBeforeAnyChoiceSelectsNothing)
{
    Probe(frame).SetFiles(Paths({"/earlier/choice"}));
    Probe(frame).SetDigests(Paths({"0123abcd"}));
    // GTK reports whatever its widget shows after Cancel; that must not count.
    DialogAnswers(false, Paths({File("first-in-folder.txt")}));
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(dialogShown, 1);
    EXPECT_TRUE(Probe(frame).Files().empty());
    EXPECT_TRUE(Probe(frame).Digests().empty());
    EXPECT_EQ(StatusText(), "");
}

TEST_F(FileIntake, OpenFileCancelSelectsTheLastConfirmedChoiceAgain)
{
    const wxArrayString first = Paths({File("one.txt"), File("two.txt")});
    const wxArrayString second = Paths({File("three.txt")});

    DialogAnswers(true, first);
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(NewText(), Listing(first));

    DialogAnswers(false, Paths({File("stray.txt")}));
    Probe(frame).SetDigests(Paths({"0123abcd"}));
    Send(ID_TOOL_OPEN_FILE);
    EXPECT_EQ(Probe(frame).Files(), first);
    EXPECT_TRUE(Probe(frame).Digests().empty());
    EXPECT_EQ(NewText(), Listing(first));

    // A later OK replaces the remembered choice; Cancel then brings back that one.
    DialogAnswers(true, second);
    Send(ID_MENU_OPEN_FILE);
    DialogAnswers(false, wxArrayString());
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(Probe(frame).Files(), second);
    EXPECT_EQ(NewText(), Listing(second) + Listing(second));
}

TEST_F(FileIntake, OpenFileShowsAMultipleChoiceDialogThatIsGoneOnceClosed)
{
    // The default seam shows the frame's dialog; cancelled here, it selects
    // nothing. No dialog outlives its Open File: one that stayed would keep
    // watching its folder.
    for (int round = 0; round < 2; ++round)
    {
        wxTEST_DIALOG(Send(ID_MENU_OPEN_FILE), ExpectDialog(wxID_CANCEL, [&](wxDialog* dlg) {
                          auto* files = dynamic_cast<wxFileDialog*>(dlg);
                          ASSERT_NE(files, nullptr);
                          EXPECT_EQ(files, Probe(frame).FileDialog());
                          EXPECT_EQ(files->GetMessage(), "Select a file to digest");
                          EXPECT_EQ(files->GetWildcard(), EveryFileWildcard());
                          EXPECT_TRUE(files->HasFlag(wxFD_MULTIPLE));
                          EXPECT_TRUE(files->HasFlag(wxFD_CHANGE_DIR));
                          EXPECT_FALSE(files->HasFlag(wxFD_SAVE));
                      }));
        EXPECT_EQ(Probe(frame).FileDialog(), nullptr);
        EXPECT_TRUE(Probe(frame).Files().empty());
    }
    EXPECT_EQ(StatusText(), "");
}

TEST_F(FileIntake, NextFileDialogOpensInTheFolderOfTheLastChoice)
{
    const wxString first = File("first.txt", "abc");
    Folder("elsewhere");
    PickInTheRealFileDialog(frame, dir.Path(), {dir.Path() / "first.txt"});
    ASSERT_EQ(Probe(frame).Files(), Paths({first}));
    wxString shown;
    wxTEST_DIALOG(Send(ID_MENU_OPEN_FILE), ExpectDialog(wxID_CANCEL, [&](wxDialog* dlg) {
                      shown = static_cast<wxFileDialog*>(dlg)->GetDirectory();
                  }));
    EXPECT_EQ(shown, WxPath(dir.Path()));
}

TEST_F(FileIntake, ChosenFilesStayOutOfTheRecentFilesList)
{
    // The desktop's list of recent files would keep the names of files
    // chosen here, shredded ones included, and show them under "Recent".
    const std::string recent = std::string(g_get_user_data_dir()) + "/recently-used.xbel";
    const auto chosen = dir.Write("secret-plans.txt", "abc");
    PickInTheRealFileDialog(frame, dir.Path(), {chosen});
    ASSERT_EQ(Probe(frame).Files().size(), 1u);
    // The list is written a moment after the dialog closes.
    PumpEvents(1500);
    EXPECT_EQ(ReadAll(recent).find(dir.Path().filename().string()), std::string::npos)
        << "the chosen file was recorded in " << recent;
}

TEST_F(FileIntake, FileDialogOffersNamesWithoutADot)
{
    std::unique_ptr<wxFileDialog> dialog(MakeFileDialog(frame, wxString()));
    auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    ASSERT_NE(filter, nullptr);
    for (const char* name : {"README", "Makefile", "photo", "archive.tar.gz", ".hidden"})
    {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        EXPECT_TRUE(gtk_file_filter_filter(filter, &info)) << name;
    }
}

TEST_F(FileIntake, FileDialogHandsOverNamesThatAreNotUtf8)
{
    const std::string name = "\xff\xfe.bin";
    const wxString path = File(name, "abc");
    const std::string bytes = Bytes(path);
    std::unique_ptr<wxFileDialog> dialog(MakeFileDialog(frame, wxString()));
    auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
    // The chooser loads a folder in the background before it can select in it.
    gtk_file_chooser_set_current_folder(chooser, dir.Path().c_str());
    wxArrayString chosen;
    const bool selected = PumpUntil([&] {
        gtk_file_chooser_select_filename(chooser, bytes.c_str());
        chosen = ChosenPaths(dialog.get());
        return !chosen.empty();
    });
    ASSERT_TRUE(selected) << "the chooser never selected the file";
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(Bytes(chosen[0]), bytes);

    // Listed readably, and hashed as the very file.
    Probe(frame).SetChooseFiles([&](wxArrayString& paths) {
        paths = ChosenPaths(dialog.get());
        return true;
    });
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(Probe(frame).Files(), chosen);
    EXPECT_FALSE(StatusText().Contains("File: ''"));
    ChooseAlgorithm("MD5");
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Result...").Then([](const BoxInfo& box) {
        EXPECT_TRUE(box.message.Contains("900150983cd24fb0d6963f7d28e17f72")) << box.message;
    }));
}

// ---- Drop ----

TEST_F(FileIntake, DropSortsEveryKindOfName)
{
    // What a drop does with each kind of name: kept, skipped silently, or warned about.
    enum Outcome
    {
        Kept,
        Skipped,
        Absent,
        InUse,
        NotAFile
    };
    const wxString readable = File("plain.txt");
    const wxString folder = Folder("folder");
    struct Case
    {
        const char* what;
        wxString name;
        Outcome outcome;
    };
    const Case cases[] = {
        {"regular file", readable, Kept},
        {"link to a file", Link("link-to-file", dir.Path() / "plain.txt"), Kept},
        {"empty file", File("empty.txt", ""), Kept},
        {"folder", folder, Skipped},
        {"folder, trailing separator", folder + "/", Skipped},
        {"folder, trailing separators", folder + "///", Skipped},
        {"link to a folder", Link("link-to-folder", dir.Path() / "folder"), Skipped},
        {"root folder", "/", Skipped},
        {"missing file", Missing("gone.txt"), Absent},
        {"dangling link", Link("dangling", dir.Path() / "nowhere"), Absent},
        {"FIFO", Fifo("pipe"), NotAFile},
        {"link to a FIFO", Link("link-to-pipe", dir.Path() / "pipe"), NotAFile},
        {"character device", "/dev/null", NotAFile},
        {"file with trailing separator", readable + "/", InUse},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FifoWatch watch(dir.Path() / "pipe");
        std::vector<ExpectBox> boxes;
        if (c.outcome == Absent)
            boxes.push_back(MissingWarning(c.name));
        if (c.outcome == InUse)
            boxes.push_back(InUseWarning(c.name));
        if (c.outcome == NotAFile)
            boxes.push_back(ExpectBox(wxID_OK)
                                .Text(c.name + "\nis not a regular file (it is a pipe, a device or a socket), so it "
                                               "can't be hashed.\n")
                                .Caption("Warning...")
                                .Style(wxOK | wxICON_EXCLAMATION));
        bool accepted = false;
        WithBoxes([&] { accepted = Drop(Paths({c.name})); }, boxes);
        EXPECT_FALSE(watch.Opened()) << "a drop must not open a FIFO";
        EXPECT_EQ(accepted, c.outcome == Kept);
        EXPECT_EQ(Probe(frame).HasDrop(), c.outcome == Kept);
        EXPECT_EQ(Probe(frame).DroppedFiles(), c.outcome == Kept ? Paths({c.name}) : wxArrayString());
        EXPECT_EQ(NewText(), c.outcome == Kept ? Listing(Paths({c.name})) : wxString());
    }
}

TEST_F(FileIntake, DropKeepsFilesInReverseOrderAndWarnsBeforeTheListing)
{
    const wxString a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
    const wxString missing = Missing("held.txt");
    const wxString gone = Link("gone", dir.Path() / "nothing");
    const wxString folder = Folder("sub");

    auto noListingYet = [this](const BoxInfo&) { EXPECT_EQ(NewText(), "") << "the warnings come before the listing"; };
    bool accepted = false;
    WithBoxes(
        [&] {
            accepted = Drop(Paths({a, missing, folder, b, gone, c}));
        },
        {MissingWarning(missing).Then(noListingYet), MissingWarning(gone).Then(noListingYet)});
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Probe(frame).HasDrop());
    EXPECT_EQ(Probe(frame).DroppedFiles(), Paths({c, b, a}));
    EXPECT_EQ(NewText(), Listing(Paths({c, b, a})));
    EXPECT_NE(StatusText().Find("3 file(s) selected...\n"), wxNOT_FOUND);
}

TEST_F(FileIntake, DropStateMachine)
{
    const wxString a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
    const wxString folder = Folder("only-a-folder");

    // Idle at construction.
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());

    // Nothing delivered: refused, nothing written.
    EXPECT_FALSE(Drop(wxArrayString()));
    EXPECT_EQ(NewText(), "");

    // Pending; a second drop replaces the first completely.
    EXPECT_TRUE(Drop(Paths({a, b})));
    EXPECT_TRUE(Drop(Paths({c})));
    EXPECT_TRUE(Probe(frame).HasDrop());
    EXPECT_EQ(Probe(frame).DroppedFiles(), Paths({c}));
    EXPECT_EQ(NewText(), Listing(Paths({b, a})) + Listing(Paths({c})));

    // A drop of only a folder discards the pending one and lists nothing.
    EXPECT_FALSE(Drop(Paths({folder})));
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());
    EXPECT_EQ(NewText(), "");

    // Process takes a pending drop over: Taken keeps the list, clears the flag.
    EXPECT_TRUE(Drop(Paths({a, b})));
    Probe(frame).SetFiles(Paths({c}));
    wxTEST_DIALOG(
        Send(ID_PROCESS_BUTTON),
        ExpectBox(wxID_OK).Text("You forgot to select a hashing algorithm.").Caption("Selection required..."));
    EXPECT_EQ(Probe(frame).Files(), Paths({b, a}));
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_EQ(Probe(frame).DroppedFiles(), Paths({b, a}));

    // A Taken drop is not taken again: the selection stays the caller's.
    Probe(frame).SetFiles(Paths({c}));
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_OK).Caption("Selection required..."));
    EXPECT_EQ(Probe(frame).Files(), Paths({c}));

    // From Taken, a drop that accepts nothing returns to Idle.
    NewText();
    WithBoxes([&] { EXPECT_FALSE(Drop(Paths({Missing("x")}))); }, {MissingWarning(Missing("x"))});
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());
    EXPECT_EQ(NewText(), "");
}

TEST_F(FileIntake, DroppedOddNamesAreTheVeryFilesProcessedLater)
{
    // Names that are easy to mangle on the way from the drop to the worker.
    const std::string names[] = {
        "with  two spaces.txt",
        "quotes 'single' \"double\".txt",
        "line\nbreak.txt",
        "\xc3\xbcnic\xc3\xb8"
        "de \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt", // "ünicøde ファイル"
        "not utf-8 \xff\xfe.bin",
    };
    static_assert(std::size(names) == std::size(kKnown));

    wxArrayString delivered;
    std::map<std::string, wxString> md5ByName;
    for (size_t i = 0; i < std::size(names); ++i)
    {
        delivered.Add(File(names[i], kKnown[i].content));
        md5ByName[Bytes(delivered.Last())] = kKnown[i].md5;
    }
    for (const wxString& path : delivered)
        EXPECT_TRUE(wxFileName::FileExists(path)) << Bytes(path);

    EXPECT_TRUE(Drop(delivered));
    EXPECT_EQ(Probe(frame).DroppedFiles(), Reversed(delivered));
    EXPECT_EQ(NewText(), Listing(Reversed(delivered)));

    std::vector<wxString> digests;
    const wxArrayString processed = ProcessAndCollectDigests(std::size(names), &digests);
    ASSERT_EQ(processed, Reversed(delivered));
    for (size_t i = 0; i < processed.size(); ++i)
    {
        SCOPED_TRACE(Bytes(processed[i]));
        EXPECT_EQ(digests[i], md5ByName[Bytes(processed[i])]);
    }
}

TEST_F(FileIntake, HundredsOfFilesDroppedGiveOneListingAndNoBox)
{
    wxArrayString delivered;
    for (int i = 0; i < 600; ++i)
        delivered.Add(File("file " + std::to_string(i) + ".dat"));

    // Any box would fail the test through the last-resort hook.
    EXPECT_TRUE(Drop(delivered));
    EXPECT_EQ(Probe(frame).DroppedFiles(), Reversed(delivered));
    const wxString text = NewText();
    EXPECT_EQ(text, Listing(Reversed(delivered)));
    EXPECT_EQ(text.Freq('_'), 80);
}

TEST_F(FileIntake, UnreadableFileIsWarnedOnDropButAcceptedByOpenFile)
{
    if (!FileModesApplyOrRerun())
        return;
    const wxString locked = File("locked.txt", "secret");
    const wxString open = File("open.txt");
    ASSERT_EQ(chmod(Bytes(locked).c_str(), 0), 0);

    bool accepted = false;
    WithBoxes([&] { accepted = Drop(Paths({locked, open})); }, {InUseWarning(locked)});
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Probe(frame).DroppedFiles(), Paths({open}));
    EXPECT_EQ(NewText(), Listing(Paths({open})));

    // The dialog takes it as chosen; the worker reports it when it gets to it.
    DialogAnswers(true, Paths({locked}));
    Send(ID_MENU_OPEN_FILE);
    EXPECT_EQ(Probe(frame).Files(), Paths({locked}));
    EXPECT_EQ(NewText(), Listing(Paths({locked})));
}

// ---- The two ways side by side ----

TEST_F(FileIntake, OpenFileAndDropDifferAsDesigned)
{
    const wxString a = File("a.txt"), b = File("b.txt"), pending = File("pending.txt");
    const wxString missing = Missing("missing.txt");
    const wxArrayString given = Paths({a, missing, b});

    struct Way
    {
        const char* name;
        std::function<void()> choose;
        std::vector<ExpectBox> boxes;
        wxArrayString files;   // the selection afterwards
        bool digestsKept;      // the digest list survives
        wxArrayString dropped; // the drop target's list afterwards
        bool hasDrop;
        wxArrayString listed;
    };
    const Way ways[] = {
        {"Open File",
         [&] {
             DialogAnswers(true, given);
             Send(ID_MENU_OPEN_FILE);
         },
         {},
         given,
         false,
         Paths({pending}),
         false, // the last choice wins over the pending drop
         given},
        {"Drop",
         [&] { Drop(given); },
         {MissingWarning(missing)},
         Paths({pending}),
         true,
         Paths({b, a}),
         true,
         Paths({b, a})},
    };

    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(Drop(Paths({pending})));
        Probe(frame).SetFiles(Paths({pending}));
        Probe(frame).SetDigests(Paths({"0123abcd"}));
        NewText();

        WithBoxes(way.choose, way.boxes);
        EXPECT_EQ(Probe(frame).Files(), way.files);
        EXPECT_EQ(Probe(frame).Digests().size(), way.digestsKept ? 1u : 0u);
        EXPECT_EQ(Probe(frame).DroppedFiles(), way.dropped);
        EXPECT_EQ(Probe(frame).HasDrop(), way.hasDrop);
        EXPECT_EQ(NewText(), Listing(way.listed));
    }
}

TEST_F(FileIntake, TheLastChoiceWinsHoweverItWasMade)
{
    // Whatever came last, Open File, a drop or a text, is what Process uses.
    const wxString dropped1 = File("d1.txt", kKnown[2].content), dropped2 = File("d2.txt", kKnown[3].content);
    const wxString chosen = File("chosen.txt", kKnown[1].content);
    const auto drop = [&] { ASSERT_TRUE(Drop(Paths({dropped1, dropped2}))); };
    const auto open = [&] {
        DialogAnswers(true, Paths({chosen}));
        Send(ID_MENU_OPEN_FILE);
    };
    const auto text = [&] {
        Probe(frame).SetTextToHash("abc");
        wxTEST_DIALOG(frame->HashText(), ExpectBox(wxID_NO).Caption("Result..."));
    };
    struct Case
    {
        const char* name;
        std::vector<std::function<void()>> steps;
        wxArrayString processed; // empty: no file is chosen
    };
    const Case cases[] = {
        {"a drop, then Open File", {drop, open}, Paths({chosen})},
        {"a drop, then Open File twice", {drop, open, open}, Paths({chosen})},
        {"Open File, then a drop", {open, drop}, Paths({dropped2, dropped1})},
        {"a drop, then a text", {drop, text}, {}},
        {"a drop, a text, then Open File", {drop, text, open}, Paths({chosen})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).SetDropAside();
        ChooseAlgorithm("MD5");
        for (const auto& step : c.steps)
            step();
        if (c.processed.empty())
        {
            wxTEST_DIALOG(
                Send(ID_PROCESS_BUTTON),
                ExpectBox(wxID_OK).Text("You forgot to select a file to hash.").Caption("Selection required..."));
            continue;
        }
        EXPECT_EQ(ProcessAndCollectDigests(c.processed.size()), c.processed);
    }
}

TEST_F(FileIntake, ShredAsksAboutTheLastChoiceNotAnEarlierDrop)
{
    const wxString dropped = File("dropped.txt", "keep me");
    const wxString chosen = File("chosen.txt", "shred me");
    ASSERT_TRUE(Drop(Paths({dropped})));
    DialogAnswers(true, Paths({chosen}));
    Send(ID_MENU_OPEN_FILE);
    Send(ID_MENU_SHRED);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox(wxID_NO).Caption("Proceed?").Then([&](const BoxInfo& box) {
        EXPECT_TRUE(box.message.Contains(chosen)) << box.message;
        EXPECT_FALSE(box.message.Contains(dropped)) << box.message;
    }));
}

TEST_F(FileIntake, DropDuringARunIsRefusedAndChangesNothing)
{
    // Open File and the other commands that change the choice are greyed out
    // during a run; a drop is turned away as well.
    const wxString running = File("running.txt", kKnown[2].content);
    const wxString late = File("late.txt", kKnown[4].content);
    DialogAnswers(true, Paths({running}));
    Send(ID_MENU_OPEN_FILE);
    ChooseAlgorithm("MD5");
    const wxString before = NewText();

    // The drop arrives while the run's result box is up, inside the worker wait.
    WithBoxes([this] { Send(ID_PROCESS_BUTTON); }, {ExpectBox(wxID_NO).Then([&](const BoxInfo& box) {
                  EXPECT_NE(box.message.Find(running), wxNOT_FOUND);
                  EXPECT_EQ(Probe(frame).DropTarget()->OnDragOver(10, 10, wxDragCopy), wxDragNone);
                  EXPECT_FALSE(Drop(Paths({late})));
              })});
    EXPECT_FALSE(NewText().Contains("late.txt")) << "a refused drop lists nothing";
    EXPECT_EQ(Probe(frame).Files(), Paths({running}));
    EXPECT_FALSE(Probe(frame).HasDrop());
    EXPECT_TRUE(Probe(frame).DroppedFiles().empty());

    // After the run drops are welcome again.
    EXPECT_EQ(Probe(frame).DropTarget()->OnDragOver(10, 10, wxDragCopy), wxDragCopy);
    std::vector<wxString> digests;
    EXPECT_EQ(ProcessAndCollectDigests(1, &digests), Paths({running}));
    EXPECT_EQ(digests, std::vector<wxString>{kKnown[2].md5});
}
