// The shredder and the passes setting in the real window: confirmation texts,
// passes run on workers over real files, renaming without replacing, removal,
// the reports for files that cannot be shredded, and closing during a run.
#include "support/GuiTest.h"
#include "ui/window/Ids.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <wx/spinctrl.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <chrono>
#include <csignal>
#include <string>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const wxString kStartLine = "\nThe file(s) are being processed...\nIf there are large filesizes please be patient.\n";
constexpr long kConfirmStyle = wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION;

wxString ShreddedLine(const wxString& path)
{
    return "\nSuccessfully Shredded: \"" + path + "\"\n";
}

wxString NotShreddedLine(const wxString& path)
{
    return "\nAn error occurred while attempting to Shred: \n\"" + path + "\"\n";
}

wxString NotWritableLine(const wxString& path)
{
    return "\nError - don't have write access to overwrite (Shred) file: \n\"" + path + "\"\n";
}

wxString NotWritableText(const wxString& path)
{
    return "Don't have 'write' access to Shred \"" + path +
           "\". Verify the file is available and you have 'write' permissions.";
}

wxString InUseLine(const wxString& path)
{
    return "\nError - another program has the file open: \n\"" + path + "\"\n";
}

wxString FolderRefusesLine(const wxString& folder)
{
    return "\nError - the folder does not allow the file to be renamed and removed: \n\"" + folder + "\"\n";
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file of size bytes of real data: a pass skips the holes of a sparse file
// and would be over at once.
fs::path DataFile(const fs::path& path, std::uint64_t size)
{
    std::ofstream out(path, std::ios::binary);
    const std::string chunk(1 << 20, 'd');
    for (std::uint64_t written = 0; written < size; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(chunk.size(), size - written)));
    return path;
}

ExpectBox Confirm(int answer = wxID_YES)
{
    return ExpectBox(answer).Caption("Proceed?").Style(kConfirmStyle);
}

// Only the writer's lines: nothing of it was overwritten.
bool OnlyWritersLines(const std::string& content)
{
    return !content.empty() && content.find_first_not_of("x\n") == std::string::npos;
}

class Shredder : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Send(ID_MENU_SHRED);
        ASSERT_TRUE(frame->GetToolBar()->GetToolState(ID_TOOL_SHRED));
    }

    // Chooses paths and presses "Process file..." (no algorithm is chosen:
    // Shred mode needs none).
    void Choose(const std::vector<fs::path>& paths)
    {
        Probe(frame).SetFiles(wxArrayString());
        for (const auto& p : paths)
            Probe(frame).AddFile(WxPath(p));
    }

    bool ControlsEnabled() const
    {
        return ProcessButton(frame)->IsEnabled() && Probe(frame).FileMenu()->IsEnabled(ID_MENU_OPEN_FILE) &&
               frame->GetToolBar()->GetToolEnabled(ID_TOOL_SHRED) && !Probe(frame).RunInProgress();
    }

    // Names handed out in turn, the last one again and again; draws counts them.
    void DrawNames(std::vector<wxString> names)
    {
        Probe(frame).SetDrawShredName([this, names]() {
            const size_t i = draws.size();
            draws.push_back(0);
            return names[std::min(i, names.size() - 1)];
        });
    }

    TempDir dir;
    // One entry per name drawn (some tests record the file size at the draw).
    std::vector<std::uintmax_t> draws;
};

// ---- Before any pass ----

TEST_F(Shredder, EmptyListGivesOnlyTheSelectionBox)
{
    BoxInfo box;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), ExpectBox()
                                               .Text("No file(s) were selected")
                                               .Caption("Selection required...")
                                               .Style(wxOK | wxICON_EXCLAMATION)
                                               .Then([this](const BoxInfo&) {
                                                   // No busy state for an empty list.
                                                   EXPECT_TRUE(ControlsEnabled());
                                               })
                                               .Record(&box));
    EXPECT_EQ(box.parent, frame);
    EXPECT_TRUE(StatusText().empty());
    EXPECT_TRUE(ControlsEnabled());
}

struct ConfirmCase
{
    const char* name;
    int files;
    int passesBefore;
    int passesShown;
};

class ShredConfirmation : public Shredder, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(ShredConfirmation, TextAndNoChangesNothing)
{
    const ConfirmCase& c = GetParam();
    std::vector<fs::path> paths;
    wxString listed;
    for (int i = 0; i < c.files; ++i)
    {
        paths.push_back(dir.Write("file" + std::to_string(i) + ".txt", "content " + std::to_string(i)));
        listed += WxPath(paths.back()) + "\n";
    }
    Choose(paths);
    Probe(frame).SetWipePasses(c.passesBefore);
    const wxString expected = (c.files == 1
                                   ? wxString("Are  you sure you want to proceed with shredding this file:\n\n")
                                   : wxString("Are  you sure you want to proceed with shredding these files:\n\n")) +
                              listed + "\nOnce shredded ( with " + wxString::Format("%i", c.passesShown) +
                              (c.files == 1 ? " Passes ) it will not be recoverable!"
                                            : " Passes )  they will not be recoverable!");

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(wxID_NO).Text(expected).Then([this](const BoxInfo&) {
        // Busy while the question is open.
        EXPECT_FALSE(ProcessButton(frame)->IsEnabled());
        EXPECT_FALSE(Probe(frame).FileMenu()->IsEnabled(ID_MENU_OPEN_FILE));
        EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_TOOL_HASH_ONLY));
        EXPECT_TRUE(Probe(frame).OptionsMenu()->IsEnabled(ID_MENU_SET_PASSES));
    }));

    EXPECT_EQ(Probe(frame).WipePasses(), c.passesShown);
    ASSERT_EQ(Probe(frame).Files().size(), size_t(c.files)) << "No keeps the list";
    for (int i = 0; i < c.files; ++i)
        EXPECT_EQ(ReadAll(paths[i]), "content " + std::to_string(i));
    EXPECT_TRUE(StatusText().empty());
    EXPECT_TRUE(ControlsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShredConfirmation,
                         ::testing::Values(ConfirmCase{"OneFile", 1, 3, 3}, ConfirmCase{"TwoFiles", 2, 15, 15},
                                           ConfirmCase{"ThreeFilesTwoPasses", 3, 2, 2},
                                           ConfirmCase{"ZeroPassesBecomeThree", 1, 0, 3},
                                           ConfirmCase{"SixteenPassesBecomeThree", 2, 16, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Confirmed runs ----

TEST_F(Shredder, ShredsEveryFileWithTheSetPassesAndEmptiesTheList)
{
    struct FileCase
    {
        std::string name;
        std::string content;
        std::uintmax_t sizeAfterPasses; // a pass keeps the length
    } files[] = {{"empty", "", 0}, {"report.txt", std::string(100, 'r'), 100}, {"block", std::string(16, 'b'), 16}};

    std::vector<fs::path> paths;
    for (const auto& f : files)
        paths.push_back(dir.Write(f.name, f.content));
    Choose(paths);
    Probe(frame).SetWipePasses(2);

    // The draw happens after the file's last pass: record the size of the
    // first listed file still there, which is the one being shredded.
    Probe(frame).SetDrawShredName([&]() {
        for (const auto& p : paths)
            if (fs::exists(p))
            {
                draws.push_back(fs::file_size(p));
                break;
            }
        return wxString::Format("%08zu", 10000000 + draws.size());
    });

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(draws[i], files[i].sizeAfterPasses) << files[i].name;
    EXPECT_TRUE(Names(dir.Path()).empty()) << "renamed files must be removed";
    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(paths[0])) + ShreddedLine(WxPath(paths[1])) +
                                ShreddedLine(WxPath(paths[2])));
    EXPECT_TRUE(Probe(frame).Files().empty());
    EXPECT_TRUE(ControlsEnabled());
}

// ---- The record of a run ----

std::vector<std::string> RecordLines(const fs::path& record)
{
    std::vector<std::string> lines;
    std::ifstream in(record, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Types the name into the real save dialog, in its own loop, and answers it
// with the chooser's own response, as a user's click on Save does.
ExpectDialog SaveAs(const fs::path& path)
{
    return ExpectDialog(wxID_OK, [path](wxDialog* dlg) {
        auto* chooser = GTK_FILE_CHOOSER(dlg->GetHandle());
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        bool answered = false;
        RunRealDialogLoop(
            dlg,
            [&] {
                if (answered)
                    return !dlg->IsShown();
                gchar* chosen = gtk_file_chooser_get_filename(chooser);
                if (chosen && path == chosen)
                {
                    answered = true;
                    gtk_dialog_response(GTK_DIALOG(dlg->GetHandle()), GTK_RESPONSE_ACCEPT);
                }
                g_free(chosen);
                return false;
            },
            300);
    });
}

bool Has(const std::string& line, const std::string& field)
{
    return line.find(field) != std::string::npos;
}

TEST_F(Shredder, SavedRecordTellsWhatTheLastRunDidAndWhatEachFileHeld)
{
    const fs::path kept = dir.Path() / "kept";
    fs::create_directories(kept);
    const fs::path record = kept / "record.jsonl";
    // Before any Shred run there is nothing to save, and no file is made.
    wxTEST_DIALOG(Send(ID_MENU_SAVE_SHRED_RECORD), ExpectBox().Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION));
    EXPECT_FALSE(fs::exists(record));

    const std::string content = "the whole plan, line one\n";
    const std::string digest = RunWhilePumping("printf '%s\\n' 'the whole plan, line one' | sha256sum").substr(0, 64);
    const fs::path plan = dir.Write("plan.txt", content);
    const fs::path gone = dir.Path() / "gone.txt";
    Choose({plan, gone});
    Probe(frame).SetWipePasses(2);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(), ExpectBox().Caption("File error..."));
    ASSERT_FALSE(fs::exists(plan));

    wxTEST_DIALOG(Send(ID_MENU_SAVE_SHRED_RECORD), SaveAs(record));
    std::vector<std::string> lines = RecordLines(record);
    ASSERT_EQ(lines.size(), 2u);
    // One line per file, in the run's order: what it held (its digest, never
    // its data), the passes and what came of it.
    EXPECT_TRUE(Has(lines[0], "{\"path\":\"" + plan.string() + "\"")) << lines[0];
    EXPECT_TRUE(Has(lines[0], "\"size\":" + std::to_string(content.size()) + ",")) << lines[0];
    EXPECT_TRUE(Has(lines[0], "\"sha256Before\":\"" + digest + "\"")) << lines[0];
    EXPECT_TRUE(Has(lines[0], "\"passes\":2,\"passesDone\":2,")) << lines[0];
    EXPECT_TRUE(Has(lines[0], "\"outcome\":\"shredded\"}")) << lines[0];
    EXPECT_FALSE(Has(lines[0], "whole plan")) << lines[0];
    EXPECT_TRUE(Has(lines[1], "{\"path\":\"" + gone.string() + "\"")) << lines[1];
    EXPECT_TRUE(Has(lines[1], "\"sha256Before\":null")) << lines[1];
    EXPECT_TRUE(Has(lines[1], "\"outcome\":\"refused\"}")) << lines[1];
    EXPECT_TRUE(StatusText().EndsWith("\nShred record saved to: \"" + WxPath(record) + "\"\n")) << StatusText();

    // A record is a log: a second save adds the lines at its end.
    wxTEST_DIALOG(Send(ID_MENU_SAVE_SHRED_RECORD), SaveAs(record));
    const std::vector<std::string> twice = RecordLines(record);
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice[2], lines[0]);
    EXPECT_EQ(twice[3], lines[1]);

    // A record that cannot be written says so, and where: nothing can be
    // made in /proc, not even by root.
    const fs::path nowhere = "/proc/tallyhash-record.jsonl";
    BoxInfo box;
    wxTEST_DIALOG(Send(ID_MENU_SAVE_SHRED_RECORD), SaveAs(nowhere),
                  ExpectBox().Caption("File error...").Style(wxOK | wxICON_ERROR).Record(&box));
    EXPECT_TRUE(box.message.StartsWith("The shred record could not be written to \"" + WxPath(nowhere) + "\""))
        << box.message;
    EXPECT_FALSE(fs::exists(nowhere));

    // The next run's record replaces the last one's.
    const fs::path other = dir.Write("other.txt", "x");
    Choose({other});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());
    const fs::path second = kept / "second.jsonl";
    wxTEST_DIALOG(Send(ID_MENU_SAVE_SHRED_RECORD), SaveAs(second));
    lines = RecordLines(second);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], "{\"path\":\"" + other.string() + "\"")) << lines[0];
}

TEST_F(Shredder, PassesSetDuringARunApplyFromTheNextPass)
{
    const auto first = dir.Write("first", "1");
    const auto second = dir.Write("second", "2");
    Choose({first, second});
    Probe(frame).SetWipePasses(2);
    // While the first file is renamed, the user sets 4 passes through the
    // command, which stays enabled during the run. The progress line names
    // the last pass each file had.
    // The name is drawn off the window's thread: what the user does then is
    // posted to the window, which handles it while it waits.
    std::vector<wxString> lastPass;
    Probe(frame).SetDrawShredName([&]() {
        draws.push_back(0);
        const bool first = draws.size() == 1;
        wxTheApp->CallAfter([&, first] {
            lastPass.push_back(Probe(frame).Progress().Label()->GetLabel());
            if (first)
            {
                EXPECT_TRUE(Probe(frame).OptionsMenu()->IsEnabled(ID_MENU_SET_PASSES));
                Send(ID_MENU_SET_PASSES);
            }
        });
        return wxString::Format("%08zu", 20000000 + draws.size());
    });

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(), ExpectNumber(4));

    ASSERT_EQ(lastPass.size(), 2u);
    EXPECT_TRUE(lastPass[0].StartsWith("File 1/2, pass 2/2")) << lastPass[0];
    EXPECT_TRUE(lastPass[1].StartsWith("File 2/2, pass 4/4")) << lastPass[1];
    EXPECT_EQ(Probe(frame).WipePasses(), 4);
}

TEST_F(Shredder, TakenNameIsNeverReplaced)
{
    const auto other = dir.Write("12345678", "another file that must survive");
    const auto victim = dir.Write("report.txt", std::string(100, 'v'));
    Choose({victim});
    // The first draw is the taken name; the file's extension is dropped, so
    // only a second draw can succeed.
    DrawNames({"12345678", "87654321"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    EXPECT_EQ(draws.size(), 2u);
    EXPECT_EQ(ReadAll(other), "another file that must survive");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"12345678"});
    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(victim)));
}

TEST_F(Shredder, NoFreeNameMeansNotShredded)
{
    const auto other = dir.Write("12345678", "another file that must survive");
    const auto victim = dir.Write("report.txt", std::string(100, 'v'));
    Choose({victim});
    DrawNames({"12345678"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    EXPECT_EQ(ReadAll(other), "another file that must survive");
    // Overwritten three times, but it keeps its name and is reported.
    EXPECT_EQ(fs::file_size(victim), 100u);
    EXPECT_NE(ReadAll(victim), std::string(100, 'v'));
    EXPECT_EQ(StatusText(), kStartLine + NotShreddedLine(WxPath(victim)));
    EXPECT_TRUE(Probe(frame).Files().empty());
}

// ---- Foreseen before any byte is overwritten ----

struct FolderCase
{
    const char* name;
    const char* attribute; // chattr flag, or nullptr for the folder's mode
    mode_t mode;
};

class ShredFolderRefusal : public Shredder, public ::testing::WithParamInterface<FolderCase>
{
};

// A folder in which the file could be overwritten but neither renamed nor
// removed: the data would be destroyed and the file of ciphertext left
// behind. Refused before the first pass, with the not-writable box and lines.
TEST_P(ShredFolderRefusal, IsRefusedBeforeAnyPass)
{
    const FolderCase& c = GetParam();
    if (!c.attribute && !FileModesApplyOrRerun())
        return;
    const auto folder = dir.Path() / "folder";
    fs::create_directory(folder);
    const auto victim = folder / "report.txt";
    const std::string original(100, 'v');
    std::ofstream(victim) << original;
    ProtectedFolder protection(folder, c.attribute, c.mode);
    if (c.attribute && !protection.Applied())
        GTEST_SKIP() << "chattr +" << c.attribute << " is not available here";
    ASSERT_TRUE(protection.Applied());
    Choose({victim});
    DrawNames({"11111111"});

    wxTEST_DIALOG(
        Send(ID_PROCESS_BUTTON), Confirm(),
        ExpectBox().Text(NotWritableText(WxPath(victim))).Caption("File error...").Style(wxOK | wxICON_ERROR));

    const std::string after = ReadAll(victim);
    protection.Release();
    EXPECT_EQ(after, original) << "not a byte may be overwritten";
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(StatusText(), kStartLine + NotWritableLine(WxPath(victim)) + FolderRefusesLine(WxPath(folder)) +
                                NotShreddedLine(WxPath(victim)));
    EXPECT_TRUE(Probe(frame).Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShredFolderRefusal,
                         ::testing::Values(FolderCase{"ImmutableFolder", "i", 0},
                                           FolderCase{"AppendOnlyFolder", "a", 0},
                                           FolderCase{"ReadOnlyFolder", nullptr, 0555}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files that cannot be shredded ----

struct AttributeCase
{
    const char* name;
    const char* attribute;
};

class ShredFileAttribute : public Shredder, public ::testing::WithParamInterface<AttributeCase>
{
};

// Immutable and append-only files cannot be overwritten in place (not even by
// root): both are refused with their real cause, and the next file goes on.
TEST_P(ShredFileAttribute, IsRefusedWithItsCauseAndUntouched)
{
    const auto victim = dir.Write("protected.txt", "keep me");
    const auto next = dir.Write("next.txt", "");
    Attribute lock(victim, GetParam().attribute);
    if (!lock.set)
        GTEST_SKIP() << "chattr +" << GetParam().attribute << " is not available here";
    Choose({victim, next});
    DrawNames({"33333333"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(),
                  ExpectBox()
                      .Text("Can't Shred \"" + WxPath(victim) +
                            "\" is immutable or append-only: the system lets no one overwrite it, not even its "
                            "owner. Remove that attribute first (chattr -i or -a).")
                      .Caption("File error...")
                      .Style(wxOK | wxICON_ERROR));

    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_EQ(draws.size(), 1u) << "a name is drawn for the next file only";
    EXPECT_EQ(StatusText(), kStartLine + "\nError - the file is immutable or append-only, not shredded: \n\"" +
                                WxPath(victim) + "\"\n" + NotShreddedLine(WxPath(victim)) + ShreddedLine(WxPath(next)));
    EXPECT_TRUE(Probe(frame).Files().empty()) << "the list is emptied all the same";
}

TEST_F(Shredder, FifoIsRefusedAsNoFile)
{
    const auto fifo = dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Choose({fifo});
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(),
                  ExpectBox()
                      .Text("Can't Shred \"" + WxPath(fifo) +
                            "\" is not a regular file (it is a folder, a pipe, a device or a socket): there is "
                            "nothing to Shred.")
                      .Caption("File error..."));
    EXPECT_EQ(StatusText(), kStartLine + "\nError - not a regular file, not shredded: \n\"" + WxPath(fifo) + "\"\n" +
                                NotShreddedLine(WxPath(fifo)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShredFileAttribute,
                         ::testing::Values(AttributeCase{"Immutable", "i"}, AttributeCase{"AppendOnly", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shredder, ReadOnlyFileIsReportedAndUntouched)
{
    if (!FileModesApplyOrRerun())
        return;
    const auto victim = dir.Write("readonly.txt", "keep me");
    ASSERT_EQ(::chmod(victim.c_str(), 0444), 0);
    Choose({victim});

    wxTEST_DIALOG(
        Send(ID_PROCESS_BUTTON), Confirm(),
        ExpectBox().Text(NotWritableText(WxPath(victim))).Caption("File error...").Style(wxOK | wxICON_ERROR));

    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_EQ(StatusText(), kStartLine + NotWritableLine(WxPath(victim)) + NotShreddedLine(WxPath(victim)));
}

TEST_F(Shredder, FileThatVanishesDuringThePasses)
{
    // The file is removed as soon as the first pass writes to it; that pass
    // ends on the open file, the two later ones find no file.
    const auto victim = dir.Write("vanishing.bin", std::string(8 << 20, 'x'));
    Choose({victim});
    Probe(frame).SetWipePasses(3);
    DrawNames({"44444444"});

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, victim.c_str(), IN_MODIFY), 0);
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60000) == 1)
        {
            ::unlink(victim.c_str());
            removed = true;
        }
    });

    const wxString missing = "File: \"" + WxPath(victim) + "\" doesn't exist!";
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(),
                  ExpectBox().Text(missing).Caption("Error...").Style(wxOK | wxICON_ERROR),
                  ExpectBox().Text(missing).Caption("Error...").Style(wxOK | wxICON_ERROR));
    remover.join();
    ::close(watch);

    ASSERT_TRUE(removed);
    EXPECT_TRUE(draws.empty()) << "no name is drawn for a file that is gone";
    const wxString missingLine = "\nFile: \"" + WxPath(victim) + "\" doesn't exist.\n";
    EXPECT_EQ(StatusText(), kStartLine + missingLine + missingLine + NotShreddedLine(WxPath(victim)));
}

// ---- Files in use, links, and what happens after the passes ----

TEST_F(Shredder, FileAnotherProgramHasOpenIsNotShredded)
{
    // A log writer keeps the file open: shredding it would leave the writer's
    // descriptor on the removed file, its lines readable through it.
    const auto victim = dir.Path() / "log.txt";
    OtherProgram writer(victim, kAppender);
    ASSERT_TRUE(writer.Ready());
    const auto next = dir.Write("next.txt", "");
    Choose({victim, next});
    DrawNames({"12121212"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    EXPECT_TRUE(OnlyWritersLines(ReadAll(victim))) << "nothing of it may be overwritten";
    EXPECT_EQ(draws.size(), 1u) << "a name is drawn for the next file only";
    EXPECT_EQ(StatusText(),
              kStartLine + InUseLine(WxPath(victim)) + NotShreddedLine(WxPath(victim)) + ShreddedLine(WxPath(next)));
}

TEST_F(Shredder, FileOpenedByAnotherProgramDuringThePassesIsNotShredded)
{
    // The file is big enough that its passes take a while; another program
    // opens it as soon as the first pass writes. That program must not wait
    // for the system's lease-break timeout (45 s by default), and the file
    // keeps its name.
    const auto victim = dir.Write("big.bin", std::string(64 << 20, 'b'));
    Choose({victim});
    DrawNames({"13131313"});

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, victim.c_str(), IN_MODIFY), 0);
    std::atomic<bool> opened{false};
    std::atomic<double> openSeconds{-1};
    std::thread reader([&] {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60000) != 1)
            return;
        const auto start = std::chrono::steady_clock::now();
        opened = std::system(("cat '" + victim.string() + "' >/dev/null").c_str()) == 0;
        openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());
    PumpUntil([&] { return openSeconds >= 0; }, 60000);
    reader.join();
    ::close(watch);

    ASSERT_TRUE(opened);
    EXPECT_LT(openSeconds, 10.0) << "the other program waited for the lease to time out";
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(fs::exists(victim));
    // Unlike a refusal before any pass, the file is already damaged: it says so.
    EXPECT_EQ(StatusText(), kStartLine + InUseLine(WxPath(victim)) + NotShreddedLine(WxPath(victim)) +
                                "\nThe other program opened it during the passes: it keeps its name, but is "
                                "already partly overwritten.\n");
}

TEST_F(Shredder, FilesPickedInTheFileDialogAmongNeighboursAreShredded)
{
    // The dialog's folder stays watched by the toolkit after it closes, and a
    // change there makes it open the changed file from a thread of our own
    // process: that must neither break the shredder's hold on the file nor be
    // taken for another program.
    const std::string content(5000, 'k');
    std::vector<fs::path> picks, neighbours;
    for (const char* name : {"id_rsa", "secret.gpg", "wallet.dat"})
        picks.push_back(dir.Write(name, content));
    for (int i = 0; i < 7; ++i)
        neighbours.push_back(dir.Write("neighbour" + std::to_string(i) + ".txt", content));

    PickInTheRealFileDialog(frame, dir.Path(), picks);
    ASSERT_EQ(Probe(frame).Files().size(), picks.size());
    DrawNames({"31313131", "32323232", "33333333"});
    // Long enough for the toolkit to notice each write and look at the file.
    Probe(frame).SetWipePasses(4);

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    for (const auto& pick : picks)
    {
        EXPECT_FALSE(fs::exists(pick)) << pick;
        EXPECT_TRUE(StatusText().Contains(ShreddedLine(WxPath(pick)))) << StatusText();
    }
    EXPECT_FALSE(StatusText().Contains("another program")) << StatusText();
    for (const auto& neighbour : neighbours)
        EXPECT_EQ(ReadAll(neighbour), content) << neighbour;
}

TEST_F(Shredder, SymlinkShredsTheFileItPointsToAndRemovesTheLink)
{
    // The link and its target in different folders: the target is renamed in
    // its own folder and removed, then the link goes; the report names both.
    const auto targets = dir.Path() / "targets";
    fs::create_directory(targets);
    const auto target = targets / "target.bin";
    std::ofstream(target) << std::string(100, 't');
    const auto link = dir.Path() / "link.txt";
    fs::create_symlink(target, link);
    Choose({link});
    Probe(frame).SetDrawShredName([&]() {
        draws.push_back(fs::file_size(target));
        return wxString("55555555");
    });

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], 100u) << "the target keeps its length";
    EXPECT_EQ(StatusText(),
              kStartLine + ShreddedLine(WxPath(target)) + "\nRemoved the link to it: \"" + WxPath(link) + "\"\n");
    EXPECT_TRUE(Names(targets).empty()) << "the target must be gone";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"targets"}) << "the link must be gone";
}

// ---- The file chosen is the file overwritten ----

// What is put in a listed file's place while the "Shred all..." question is open.
enum class Swap
{
    LinkToOutside,   // a symbolic link to a file outside the folder
    OutsideMovedIn,  // the outside file itself, moved over the listed name
    LinkedFolderPart // the listed file's subfolder becomes a link to the outside folder
};

struct SwapCase
{
    const char* name;
    Swap swap;
};

class ShredFolderSwap : public Shredder, public ::testing::WithParamInterface<SwapCase>
{
};

TEST_P(ShredFolderSwap, FileSwappedAfterTheListingIsLeftAloneAndNamed)
{
    // Anyone who may write in a shared folder must not be able to aim the
    // shredder at a file of the user's elsewhere between the listing and Yes.
    const auto shared = dir.Path() / "shared";
    const auto sub = shared / "sub";
    const auto outside = dir.Path() / "outside";
    fs::create_directories(sub);
    fs::create_directories(outside);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(shared / name) << std::string(200, 'f');
    std::ofstream(sub / "b.txt") << std::string(200, 'f');
    const std::string precious(300, 'P');
    const auto secret = outside / "b.txt";
    std::ofstream(secret) << precious;
    // The name swapped: in the folder itself, or under the subfolder swapped.
    const auto swapped = GetParam().swap == Swap::LinkedFolderPart ? sub / "b.txt" : shared / "b.txt";
    DrawNames({"40404040", "41414141", "42424242", "43434343"});

    const auto swap = [&](const BoxInfo&) {
        switch (GetParam().swap)
        {
        case Swap::LinkToOutside:
            fs::remove(swapped);
            fs::create_symlink(secret, swapped);
            break;
        case Swap::OutsideMovedIn:
            fs::rename(secret, swapped);
            break;
        case Swap::LinkedFolderPart:
            fs::rename(sub, dir.Path() / "sub.away");
            fs::create_symlink(outside, sub);
            break;
        }
    };
    Probe(frame).SetChooseFolder([shared] { return shared; });
    wxTEST_DIALOG(Send(ID_MENU_ADD_FOLDER), ExpectBox(wxID_YES).Caption("Proceed?").Then(swap), Confirm(),
                  ExpectBox()
                      .Text("Can't Shred \"" + WxPath(swapped) +
                            "\" is no longer the file that was chosen: a link or another file was put in its place "
                            "since. It was left alone.")
                      .Caption("File error...")
                      .Style(wxOK | wxICON_ERROR));

    const auto victim = GetParam().swap == Swap::OutsideMovedIn ? swapped : secret;
    EXPECT_EQ(ReadAll(victim), precious) << "the file put in the listed one's place was overwritten";
    EXPECT_TRUE(StatusText().Contains(
        "\nError - replaced since it was chosen (a link or another file is in its place), not shredded: \n\"" +
        WxPath(swapped) + "\"\n"))
        << StatusText();
    EXPECT_TRUE(StatusText().Contains(ShreddedLine(WxPath(shared / "a.txt")))) << StatusText();
    EXPECT_TRUE(StatusText().Contains(ShreddedLine(WxPath(shared / "c.txt")))) << StatusText();
    EXPECT_FALSE(fs::exists(shared / "a.txt"));
    EXPECT_FALSE(fs::exists(shared / "c.txt"));
    EXPECT_TRUE(Probe(frame).Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShredFolderSwap,
                         ::testing::Values(SwapCase{"LinkToOutside", Swap::LinkToOutside},
                                           SwapCase{"OutsideMovedIn", Swap::OutsideMovedIn},
                                           SwapCase{"LinkedFolderPart", Swap::LinkedFolderPart}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shredder, FileChosenInTheDialogAndSwappedForALinkIsLeftAlone)
{
    // The same for a file picked in the file dialog and replaced before
    // Process: the name now leads elsewhere, and nothing there is touched.
    const auto victim = dir.Write("notes.txt", std::string(100, 'n'));
    const auto other = dir.Path() / "other";
    fs::create_directory(other);
    const auto secret = other / "keep.txt";
    std::ofstream(secret) << "precious";
    PickInTheRealFileDialog(frame, dir.Path(), {victim});
    ASSERT_EQ(Probe(frame).Files().size(), 1u);
    fs::remove(victim);
    fs::create_symlink(secret, victim);

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(), ExpectBox().Caption("File error...").Style(wxOK | wxICON_ERROR));

    EXPECT_EQ(ReadAll(secret), "precious");
    EXPECT_TRUE(fs::is_symlink(victim));
    EXPECT_TRUE(StatusText().Contains("\nError - replaced since it was chosen")) << StatusText();
}

TEST_F(Shredder, FileOnAJournaledMountIsNeverCalledShredded)
{
    // ext4 mounted with data=journal: every pass lands on the file's own
    // blocks, and the journal's blocks keep copies of the old data all the same.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount an ext4 image";
    const auto image = dir.Path() / "ext4.img";
    const auto mounted = dir.Path() / "mnt";
    {
        std::ofstream create(image);
    }
    fs::resize_file(image, 64u << 20);
    fs::create_directory(mounted);
    if (std::system(("mkfs.ext4 -q -F '" + image.string() + "' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "cannot make an ext4 image (mkfs.ext4)";
    if (std::system(("mount -o loop,data=journal '" + image.string() + "' '" + mounted.string() + "' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "the kernel refused an ext4 data=journal loop mount";
    struct Unmount
    {
        fs::path at;
        ~Unmount() { (void)std::system(("umount -l '" + at.string() + "'").c_str()); }
    } unmount{mounted};
    const auto victim = mounted / "secret.txt";
    std::ofstream(victim) << std::string(64 * 1024, 's');
    Choose({victim});
    DrawNames({"60606060"});

    BoxInfo question, warning;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm().Record(&question),
                  ExpectBox().Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION).Record(&warning));

    EXPECT_TRUE(question.message.Contains("- data journaling: file data also goes through the journal, which keeps "
                                          "copies of the old data until it reuses its blocks\n"))
        << question.message;
    EXPECT_EQ(warning.message, "This file was removed, but the journal keeps copies of its old data, which may remain "
                               "on the disk until reused:\n\n" +
                                   WxPath(victim) + "\n");
    EXPECT_EQ(StatusText(), kStartLine +
                                "\nRemoved, but not destroyed: the journal keeps copies of the old data, "
                                "which may remain on the disk until reused: \n\"" +
                                WxPath(victim) + "\"\n");
    EXPECT_FALSE(fs::exists(victim)) << "removed as asked all the same";
}

TEST_F(Shredder, FileWhoseDataTheJournalKeepsIsNeverCalledShredded)
{
    // ext3 and ext4 journal the data of a file flagged so (chattr +j) as a
    // mount with data=journal does for every file: the journal's blocks keep
    // copies of the old data whatever the passes overwrite in place.
    const auto victim = dir.Write("journaled.txt", std::string(64 * 1024, 'j'));
    const auto plain = dir.Write("plain.txt", std::string(100, 'p'));
    Attribute journaled(victim, "j");
    if (!journaled.set)
        GTEST_SKIP() << "chattr +j is not available here (ext3 or ext4, and root, are needed)";
    Choose({victim, plain});
    DrawNames({"50505050", "51515151"});

    BoxInfo warning;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm(),
                  ExpectBox().Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION).Record(&warning));
    journaled.set = false; // gone with the file

    EXPECT_EQ(warning.message, "This file was removed, but the journal keeps copies of its old data, which may remain "
                               "on the disk until reused:\n\n" +
                                   WxPath(victim) + "\n");
    EXPECT_FALSE(StatusText().Contains(ShreddedLine(WxPath(victim)))) << StatusText();
    EXPECT_TRUE(StatusText().Contains("\nRemoved, but not destroyed: the journal keeps copies of the old data, which "
                                      "may remain on the disk until reused: \n\"" +
                                      WxPath(victim) + "\"\n"))
        << StatusText();
    EXPECT_TRUE(StatusText().Contains(ShreddedLine(WxPath(plain)))) << "only the flagged file is journaled";
    EXPECT_FALSE(fs::exists(victim)) << "removed as asked all the same";
}

TEST_F(Shredder, HardLinkedFileSaysItsOtherNamesRemain)
{
    const auto victim = dir.Write("report.txt", std::string(100, 'h'));
    const auto other = dir.Path() / "other-name.txt";
    fs::create_hard_link(victim, other);
    Choose({victim});
    DrawNames({"66666666"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(victim)) +
                                "\nOther names of this file remain (hard links: 1); they hold only its overwritten "
                                "content.\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"other-name.txt"});
    EXPECT_EQ(fs::file_size(other), 100u);
    EXPECT_EQ(ReadAll(other).find(std::string(16, 'h')), std::string::npos);
}

TEST_F(Shredder, FolderThatCannotBeReadIsNoFailure)
{
    // Mode -wx: the file may be renamed and removed, but the folder cannot be
    // opened to sync it. The file is gone, and that is what is reported.
    if (!FileModesApplyOrRerun())
        return;
    const auto folder = dir.Path() / "dropbox";
    fs::create_directory(folder);
    const auto victim = folder / "report.txt";
    std::ofstream(victim) << std::string(100, 'w');
    ProtectedFolder unreadable(folder, nullptr, 0300);
    ASSERT_TRUE(unreadable.Applied());
    Choose({victim});
    DrawNames({"77777777"});

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    unreadable.Release();
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(victim)));
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(Shredder, RemovalThatFailsAfterTheRenameNamesTheLeftover)
{
    // The folder becomes immutable between the rename and the removal, so the
    // real removal fails: the overwritten file stays under its drawn name.
    const auto folder = dir.Path() / "folder";
    fs::create_directory(folder);
    const auto victim = folder / "report.txt";
    std::ofstream(victim) << std::string(100, 'r');
    Choose({victim});
    DrawNames({"88888888"});
    std::optional<Attribute> lock;
    Probe(frame).SetRemoveShredded([&](const wxString& path) {
        lock.emplace(folder, "i");
        return ::unlink(path.fn_str()) == 0;
    });

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());

    if (!lock || !lock->set)
        GTEST_SKIP() << "chattr +i is not available here";
    const auto leftover = folder / "88888888";
    EXPECT_EQ(StatusText(), kStartLine + NotShreddedLine(WxPath(victim)) +
                                "\nError - the overwritten file was renamed but not removed; it is left as: \n\"" +
                                WxPath(leftover) + "\"\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"88888888"});
    EXPECT_EQ(fs::file_size(leftover), 100u);
}

TEST_F(Shredder, RenameAndRemovalRunOffTheWindowsThreadAndTheWindowAnswers)
{
    // A slow disk makes the removal take seconds: the window keeps answering
    // (its timer ticks) meanwhile.
    const auto victim = dir.Write("slow.txt", "content");
    Choose({victim});
    DrawNames({"90909090"});
    const auto windowThread = std::this_thread::get_id();
    std::atomic<bool> removing{false};
    std::thread::id removedOn;
    Probe(frame).SetRemoveShredded([&](const wxString& path) {
        removedOn = std::this_thread::get_id();
        removing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        removing = false;
        return ::unlink(path.fn_str()) == 0;
    });
    int ticksWhileRemoving = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (removing)
            ++ticksWhileRemoving;
    });
    ticker.Start(50);
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());
    ticker.Stop();
    EXPECT_NE(removedOn, windowThread);
    EXPECT_GE(ticksWhileRemoving, 10) << "the window froze while the file was removed";
    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(victim)));
}

TEST_F(Shredder, CloseDuringARunStopsAfterThePassAndCloses)
{
    const auto first = dir.Write("first", "");
    const auto second = dir.Write("second", "untouched");
    Choose({first, second});
    Probe(frame).SetDrawShredName([&]() {
        draws.push_back(0);
        // The close box during the run (the name is drawn off the window's thread).
        wxTheApp->CallAfter([this] { frame->Close(); });
        return wxString("66666666");
    });
    wxWeakRef<wxFrame> window(frame);

    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());
    frame = nullptr; // the window closes itself at the end of the run
    PumpUntil([&] { return !window; }, 5000);

    EXPECT_FALSE(window) << "the window must close once the run stopped";
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_EQ(ReadAll(second), "untouched") << "no pass after the close";
}

// ---- Set passes ----

struct PassesCase
{
    const char* name;
    int before;
    long answerValue;
    int answer;
    int stored;
};

class SetPasses : public FrameTest, public ::testing::WithParamInterface<PassesCase>
{
};

TEST_P(SetPasses, StoresTheChosenCountOrThree)
{
    const PassesCase& c = GetParam();
    Probe(frame).SetWipePasses(c.before);
    wxTEST_DIALOG(Send(ID_MENU_SET_PASSES), ExpectNumber(c.answerValue, c.answer).Then([&](wxNumberEntryDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), "Select number of passes...");
        EXPECT_EQ(dlg->GetValue(), c.before) << "the dialog opens on the current count";
        wxString texts;
        wxSpinCtrl* spin = nullptr;
        for (wxWindow* child : dlg->GetChildren())
        {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts += text->GetLabel() + "|";
            if (auto* s = dynamic_cast<wxSpinCtrl*>(child))
                spin = s;
        }
        // One static text per line of the message, then the prompt.
        EXPECT_EQ(texts.utf8_string(), "Set the number of times a files is to be overwritten|"
                                       "with ramdom data (between 2 and 15)|Passes:|");
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->GetMin(), 2);
        EXPECT_EQ(spin->GetMax(), 15);
        EXPECT_EQ(spin->GetValue(), c.before);
    }));
    EXPECT_EQ(Probe(frame).WipePasses(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPasses,
                         ::testing::Values(PassesCase{"Two", 3, 2, wxID_OK, 2},
                                           PassesCase{"Fifteen", 3, 15, wxID_OK, 15},
                                           PassesCase{"OpensOnSeven", 7, 9, wxID_OK, 9},
                                           PassesCase{"CancelGivesThreeNotSeven", 7, 7, wxID_CANCEL, 3},
                                           PassesCase{"OutOfRangeGivesThree", 7, 16, wxID_OK, 3},
                                           PassesCase{"NoNumberGivesThree", 7, -1, wxID_OK, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

using PassesDialog = FrameTest;

TEST_F(PassesDialog, TypedTextThatIsNotACountInTheRangeGivesThree)
{
    // What the user types is read as a whole number from 2 to 15 or not at
    // all: the spin control alone would clamp 16 to 15 and read "2.5" as 15.
    struct Case
    {
        const char* typed;
        int stored;
    } cases[] = {{"16", 3},  {"2.5", 3}, {"1e1", 3}, {"abc", 3}, {"", 3},  {"1", 3},   {"-5", 3},
                 {"0x7", 3}, {"7", 7},   {"9", 9},   {"15", 15}, {"2", 2}, {"012", 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Probe(frame).SetWipePasses(5);
        wxTEST_DIALOG(Send(ID_MENU_SET_PASSES), ExpectNumber(0).Typed(c.typed));
        EXPECT_EQ(Probe(frame).WipePasses(), c.stored);
    }
}

// ---- Stop ----

TEST_F(Shredder, StopDuringAPassLeavesTheFileUnderItsNameAndSkipsTheRest)
{
    struct Case
    {
        const char* how;
        bool escape;
    };
    for (const Case& c : {Case{"Stop clicked", false}, Case{"Escape pressed", true}})
    {
        SCOPED_TRACE(c.how);
        // Large enough that a pass lasts well past the stop.
        const fs::path big = DataFile(dir.Path() / "big.bin", 1ull << 30);
        const fs::path next = dir.Write("next.txt", "not to be touched");
        Choose({big, next});
        StatusArea(frame)->Clear();
        frame->Raise();
        PumpEvents(100);
        wxString labelAtStop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            labelAtStop = Probe(frame).Progress().Label()->GetLabel();
            wxUIActionSimulator sim;
            if (c.escape)
            {
                sim.Char(WXK_ESCAPE);
                return;
            }
            wxButton* stop = Probe(frame).Progress().StopButton();
            sim.MouseMove(stop->GetScreenRect().GetPosition() + stop->GetSize() / 2);
            PumpEvents(50);
            sim.MouseClick();
        });
        timer.StartOnce(300);
        wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm());
        EXPECT_TRUE(labelAtStop.StartsWith("File 1/2, pass 1/3")) << labelAtStop;
        EXPECT_TRUE(fs::exists(big)) << "a stopped shred must keep the file's name";
        EXPECT_EQ(ReadAll(next), "not to be touched");
        EXPECT_TRUE(draws.empty()) << "no name was to be drawn";
        EXPECT_EQ(StatusText(), kStartLine + NotShreddedLine(WxPath(big)) +
                                    "\nIt was stopped during a pass and may already be partly overwritten.\n" +
                                    "\nStopped by the user during file 1 of 2: \"" + WxPath(big) +
                                    "\". It and the files after it were not processed.\n");
        EXPECT_TRUE(ControlsEnabled());
        EXPECT_FALSE(Probe(frame).Progress().Shown());
        fs::remove(big);
    }
}

// Set passes keeps a loop of its own while it is open; a pass that ends under
// it must not leave the run waiting for good once it is closed, and the new
// count applies from the next pass.
TEST_F(Shredder, SetPassesOpenAcrossAPassesEndLetsTheRunGoOn)
{
    const fs::path big = DataFile(dir.Path() / "big.bin", 256ull << 20);
    Choose({big});
    DrawNames({"24242424"});
    HangGuard guard(60000);
    // Asked for once the run is under way: the confirmation is answered.
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON),
                  Confirm().Then([this](const BoxInfo&) { wxTheApp->CallAfter([this] { Send(ID_MENU_SET_PASSES); }); }),
                  ExpectNumber(2).Then([this](wxNumberEntryDialog* dlg) {
                      // Open until the first pass has ended under it; the run
                      // goes on with the next pass once it is closed.
                      RunRealDialogLoop(
                          dlg,
                          [this] {
                              const wxString label = Probe(frame).Progress().Label()->GetLabel();
                              return label.Contains("pass 1/") && label.Contains("100%");
                          },
                          300, 30000);
                  }));
    EXPECT_FALSE(guard.Fired()) << "the run never ended";
    EXPECT_EQ(Probe(frame).WipePasses(), 2);
    EXPECT_FALSE(fs::exists(big));
    EXPECT_EQ(StatusText(), kStartLine + ShreddedLine(WxPath(big)));
    EXPECT_TRUE(ControlsEnabled());
}

// ---- Storage that keeps the old data ----

// A btrfs file system on a loop device, mounted for the test's length.
class CopyOnWriteMount
{
public:
    explicit CopyOnWriteMount(const fs::path& folder) : m_point(folder / "mnt")
    {
        if (::geteuid() != 0 || std::system("command -v mkfs.btrfs >/dev/null") != 0)
        {
            m_refused = "needs root and mkfs.btrfs (btrfs-progs)";
            return;
        }
        const fs::path image = folder / "btrfs.img";
        fs::create_directories(m_point);
        {
            std::ofstream create(image);
        }
        fs::resize_file(image, 320u << 20);
        if (std::system(("mkfs.btrfs -q -f '" + image.string() + "' >/dev/null 2>&1").c_str()) != 0)
            m_refused = "mkfs.btrfs failed";
        else if (
            std::system(("mount -o loop '" + image.string() + "' '" + m_point.string() + "' 2>/dev/null").c_str()) != 0)
            m_refused = "the kernel refused a btrfs loop mount";
    }
    ~CopyOnWriteMount()
    {
        if (m_refused.empty())
            std::system(("umount '" + m_point.string() + "'").c_str());
    }
    const std::string& Refused() const { return m_refused; }
    const fs::path& Point() const { return m_point; }

private:
    fs::path m_point;
    std::string m_refused;
};

TEST_F(Shredder, CopyOnWriteStorageIsNamedFirstAndTheFileIsNotCalledShredded)
{
    CopyOnWriteMount cow(dir.Path());
    if (!cow.Refused().empty())
        GTEST_SKIP() << cow.Refused();
    const fs::path file = cow.Point() / "secret.bin";
    DataFile(file, 2u << 20);
    ::sync();
    Choose({file});
    DrawNames({"13131313"});

    BoxInfo confirmation, warning;
    wxTEST_DIALOG(Send(ID_PROCESS_BUTTON), Confirm().Record(&confirmation),
                  ExpectBox(wxID_OK).Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION).Record(&warning));

    // The question as it always was, then the storage, named before any pass.
    const wxString question = "Are  you sure you want to proceed with shredding this file:\n\n" + WxPath(file) +
                              "\n\nOnce shredded ( with 3 Passes ) it will not be recoverable!";
    EXPECT_TRUE(confirmation.message.StartsWith(question +
                                                "\n\nBut the storage may keep the old data:\n\nOn /dev/loop"))
        << confirmation.message;
    EXPECT_TRUE(confirmation.message.Contains("(btrfs at " + WxPath(cow.Point()) + "):\n- a copy-on-write file system"))
        << confirmation.message;
    EXPECT_EQ(warning.message, "This file was removed, not overwritten in place: its old data may remain on the disk "
                               "until reused:\n\n" +
                                   WxPath(file) + "\n");
    EXPECT_FALSE(fs::exists(file)) << "removed as asked";
    EXPECT_EQ(StatusText(), kStartLine +
                                "\nRemoved, not overwritten in place: its old data may remain on the disk until "
                                "reused: \n\"" +
                                WxPath(file) + "\"\n" +
                                "\nThe passes were written to other blocks than the old data.\n");
    EXPECT_FALSE(StatusText().Contains("Successfully Shredded"));
    EXPECT_TRUE(ControlsEnabled());
}

} // namespace
