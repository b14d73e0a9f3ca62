// The window in the user's language: the main window and the results window
// started under a German, a French and an English locale (ctest runs this
// program once per language: gui_language, gui_language_fr, gui_language_en),
// with the build folder's catalogs, read as the user sees them. Shortcuts stay
// the English ones in every language.
#include "digest/Algorithms.h"
#include "digest/Language.h"
#include "digest/Manifest.h"
#include "support/CatalogueRows.h"
#include "support/GuiTest.h"
#include "ui/window/CommandRow.h"
#include "ui/window/Ids.h"

#include <wx/statbox.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;

// What each language shows. A text left null is not known here yet: it is
// checked to be shown translated (not the English text, not empty); fill it
// in from po/<lang>.po. The menu titles are the ones the translators were
// given. Menu items are named by their text before the tab: the shortcut
// after it is always the English one.
// msgids used: "&File" "&Edit" "O&ptions" "&Help" "&Open File\tAlt-O"
// "&Quit\tAlt-F4" "&Delete\tAlt-D" "File Status Information" "Process file..."
// "%zu of %zu files" (plural) "&View" "&Save Digests..." "changed while it was read".
struct LanguageTexts
{
    const char* language;
    const char* menuTitles[4];
    const char* openFile;
    const char* quit;
    const char* deleteItem;
    const char* statusBox;
    const char* processButton;
    const char* oneOfOneFile;  // "%zu of %zu files" with 1 and 1
    const char* oneOfTwoFiles; // with 1 and 2
    const char* resultsMenuTitles[3];
    const char* saveDigests;
    const char* changedWhileRead; // an audit row's reason: the engine's words
};

const LanguageTexts kEnglish = {
    .language = "en",
    .menuTitles = {"&File", "&Edit", "O&ptions", "&Help"},
    .openFile = "&Open File",
    .quit = "&Quit",
    .deleteItem = "&Delete",
    .statusBox = "File Status Information",
    .processButton = "Process file...",
    .oneOfOneFile = "1 of 1 files",
    .oneOfTwoFiles = "1 of 2 files",
    .resultsMenuTitles = {"&File", "&Edit", "&View"},
    .saveDigests = "&Save Digests...",
    .changedWhileRead = "changed while it was read",
};

const LanguageTexts kLanguages[] = {
    kEnglish,
    {
        .language = "de",
        .menuTitles = {"&Datei", "&Bearbeiten", "O&ptionen", "&Hilfe"},
        .openFile = "Datei ö&ffnen",
        .quit = "&Beenden",
        .deleteItem = "&Löschen",
        .statusBox = "Informationen zum Dateistatus",
        .processButton = "Datei verarbeiten...",
        .oneOfOneFile = "1 von 1 Datei",
        .oneOfTwoFiles = "1 von 2 Dateien",
        .resultsMenuTitles = {"&Datei", "&Bearbeiten", "&Ansicht"},
        .saveDigests = "Hash&werte speichern...",
        .changedWhileRead = "hat sich beim Lesen geändert",
    },
    {
        .language = "fr",
        .menuTitles = {"&Fichier", "&Édition", "O&ptions", "&Aide"},
        .openFile = "&Ouvrir un fichier",
        .quit = "&Quitter",
        .deleteItem = "&Supprimer",
        .statusBox = "Informations sur l'état des fichiers",
        .processButton = "Traiter le fichier...",
        .oneOfOneFile = "1 sur 1 fichier",
        .oneOfTwoFiles = "1 sur 2 fichiers",
        .resultsMenuTitles = {"&Fichier", "&Édition", "&Affichage"},
        .saveDigests = "&Exporter les empreintes...",
        .changedWhileRead = "modifié pendant la lecture",
    },
};

// The language ctest asked for (TALLYHASH_TEST_LANGUAGE), with the locale
// its environment names.
const char* WantedLanguage()
{
    const char* wanted = std::getenv("TALLYHASH_TEST_LANGUAGE");
    return wanted ? wanted : "en";
}

const LanguageTexts* TextsOf(const std::string& language)
{
    for (const LanguageTexts& texts : kLanguages)
        if (language == texts.language)
            return &texts;
    return nullptr;
}

// The start-up both programs make, with the build folder's catalogs first.
class UserLanguage : public ::testing::Environment
{
public:
    void SetUp() override { UseUserLanguage("tallyhash", true, {TALLYHASH_BUILD_LOCALE}); }
};
const ::testing::Environment* const g_userLanguage = ::testing::AddGlobalTestEnvironment(new UserLanguage);

// Checks a shown text against the table: exactly when it is known, else as
// translated (the English text and an empty one are not).
void ExpectShown(const wxString& shown, const char* expected, const char* english, const char* what)
{
    SCOPED_TRACE(what);
    if (expected)
        EXPECT_EQ(shown.utf8_string(), expected);
    else
    {
        EXPECT_NE(shown.utf8_string(), english) << "shown in English";
        EXPECT_FALSE(shown.empty());
    }
}

wxStaticBox* FindStaticBox(wxWindow* window)
{
    if (auto* box = dynamic_cast<wxStaticBox*>(window))
        return box;
    for (wxWindow* child : window->GetChildren())
        if (wxStaticBox* box = FindStaticBox(child))
            return box;
    return nullptr;
}

class Language : public FrameTest
{
protected:
    void SetUp() override
    {
        const std::string language = WantedLanguage();
        texts = TextsOf(language);
        ASSERT_NE(texts, nullptr) << "no table row for " << language;
        if (language != "en")
        {
            const char* messages = std::setlocale(LC_MESSAGES, nullptr);
            if (std::string(messages ? messages : "C").rfind(language, 0) != 0)
                GTEST_SKIP() << "the locale for " << language << " is not on this machine ("
                             << (std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "LC_ALL unset")
                             << "): generate it with locale-gen";
            const fs::path catalog = fs::path(TALLYHASH_BUILD_LOCALE) / language / "LC_MESSAGES" / "tallyhash.mo";
            if (!fs::exists(catalog))
                GTEST_SKIP() << "no " << language << " catalog in this build (po/" << language << ".po is not there)";
        }
        FrameTest::SetUp();
        started = true;
    }
    // A skipped test built nothing, and has no folder to go back to.
    void TearDown() override
    {
        if (started)
            FrameTest::TearDown();
    }

    // The item's label as shown: its text, then the English shortcut.
    void ExpectItem(int id, const char* text, const char* englishLabel)
    {
        wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
        ASSERT_NE(item, nullptr);
        const wxString english(englishLabel);
        const wxString shortcut = english.Mid(english.Find('\t'));
        const wxString label = item->GetItemLabel();
        SCOPED_TRACE(englishLabel);
        EXPECT_TRUE(label.EndsWith(shortcut)) << label.utf8_string();
        ExpectShown(label.BeforeFirst('\t'), text, english.BeforeFirst('\t').utf8_string().c_str(), "menu item");
        const wxAcceleratorEntry* accel = item->GetAccel();
        ASSERT_NE(accel, nullptr);
        const std::unique_ptr<wxAcceleratorEntry> wanted(wxAcceleratorEntry::Create(shortcut));
        ASSERT_NE(wanted, nullptr);
        EXPECT_EQ(accel->ToString().utf8_string(), wanted->ToString().utf8_string());
    }

    const LanguageTexts* texts = nullptr;
    bool started = false;
};

} // namespace

TEST_F(Language, MainWindowMenusStatusBoxProcessButtonAndACount)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        ExpectShown(bar->GetMenuLabel(i), texts->menuTitles[i], kEnglish.menuTitles[i], "menu title");
    ExpectItem(ID_MENU_OPEN_FILE, texts->openFile, "&Open File\tAlt-O");
    ExpectItem(ID_MENU_QUIT, texts->quit, "&Quit\tAlt-F4");
    ExpectItem(ID_MENU_DELETE, texts->deleteItem, "&Delete\tAlt-D");

    wxStaticBox* box = FindStaticBox(frame);
    ASSERT_NE(box, nullptr);
    ExpectShown(box->GetLabel(), texts->statusBox, kEnglish.statusBox, "status box");
    ExpectShown(ProcessButton(frame)->GetLabel(), texts->processButton, kEnglish.processButton, "Process button");

    RunProgress& progress = Probe(frame).Progress();
    progress.ShowCount(1, 1);
    const wxString one = progress.Label()->GetLabel();
    ExpectShown(one, texts->oneOfOneFile, kEnglish.oneOfOneFile, "one file");
    progress.ShowCount(1, 2);
    const wxString two = progress.Label()->GetLabel();
    ExpectShown(two, texts->oneOfTwoFiles, kEnglish.oneOfTwoFiles, "two files");
    // Both figures are shown in each form, whatever the language's words.
    EXPECT_TRUE(one.Contains("1")) << one.utf8_string();
    EXPECT_TRUE(two.Contains("2")) << two.utf8_string();
}

// Every command's shortcut is the English one, also where a translated menu
// title takes the same Alt letter (German "&Datei" and Delete's Alt-D).
TEST_F(Language, EveryShortcutStaysAndReachesItsCommand)
{
    for (const CommandRow& row : CommandRows())
    {
        const wxString english(row.menuLabel);
        if (english.Find('\t') == wxNOT_FOUND)
            continue;
        wxMenuItem* item = frame->GetMenuBar()->FindItem(row.menuId);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabel().AfterFirst('\t').utf8_string(), english.AfterFirst('\t').utf8_string())
            << row.menuLabel;
    }

    frame->Raise();
    ProcessButton(frame)->SetFocus();
    PumpEvents(200);
    wxUIActionSimulator sim;
    const auto press = [&](int key) {
        sim.Char(key, wxMOD_ALT);
        PumpEvents(300);
    };
    bool deleted = false;
    wxTEST_DIALOG(press('d'), ExpectBox(wxID_OK).Then([&](const BoxInfo&) { deleted = true; }));
    EXPECT_TRUE(deleted) << "Alt-D did not reach Delete";
    // Had a menu opened instead, it goes before the next test.
    sim.Char(WXK_ESCAPE);
    PumpEvents(100);

    StatusArea(frame)->AppendText("x");
    press('l');
    EXPECT_TRUE(StatusArea(frame)->IsEmpty()) << "Alt-L did not reach Clear";
}

TEST_F(Language, ResultsWindowMenus)
{
    TempDir dir;
    dir.Write("a.txt", "a");
    dir.Write("b.txt", "b");
    ChooseAlgorithm("SHA-256");
    Probe(frame).SetChooseFolder([&] { return dir.Path(); });
    Send(ID_MENU_ADD_FOLDER);
    ResultsWindow* window = Probe(frame).Many().LatestResults();
    ASSERT_NE(window, nullptr);
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectShown(bar->GetMenuLabel(i), texts->resultsMenuTitles[i], kEnglish.resultsMenuTitles[i], "menu title");
    wxMenuItem* save = bar->GetMenu(0)->FindItemByPosition(0);
    ASSERT_NE(save, nullptr);
    ExpectShown(save->GetItemLabel().BeforeFirst('\t'), texts->saveDigests, kEnglish.saveDigests, "Save Digests");
    EXPECT_EQ(save->GetItemLabel().AfterFirst('\t').utf8_string(), "Ctrl+S");
    window->Close();
    PumpEvents(50);
}

namespace
{

// The engine keeps its words for a file it could not read in English (the
// command line's audit lines print them so); the window shows them in the
// user's language, and reports keep them in English. Here a large file
// grows while the audit reads it.
TEST_F(Language, AnAuditSaysWhyAFileWasNotReadInTheWindowsLanguage)
{
    TempDir dir;
    dir.Write("a.txt", "a");
    const fs::path growing = dir.Path() / "growing.bin";
    WriteAll(growing, "");
    fs::resize_file(growing, 1ull << 30);
    const DigestAlgorithm& sha256 = RowNamed("SHA-256");
    const FileReading reading = ReadFileForManifest(sha256, dir.Path() / "a.txt");
    ASSERT_TRUE(reading.problem.empty()) << reading.problem;
    const fs::path manifest = dir.Path() / "MANIFEST.sha256";
    WriteAll(manifest, ManifestText(sha256, {{"a.txt", reading.digest, reading.facts, 0}}));
    std::atomic<bool> auditing{true};
    std::thread writer([&] {
        std::ofstream out(growing, std::ios::binary | std::ios::app);
        while (auditing)
        {
            out << 'x' << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    Probe(frame).SetChooseManifest([manifest] { return manifest; });
    Send(ID_MENU_AUDIT_FOLDER);
    auditing = false;
    writer.join();
    ResultsWindow* window = Probe(frame).Many().LatestResults();
    ASSERT_NE(window, nullptr);
    long row = -1;
    std::string rows;
    for (long i = 0; i < ListedRows(window); ++i)
    {
        if (window->CellText(i, ResultsWindow::kName) == "growing.bin")
            row = i;
        rows += window->CellText(i, ResultsWindow::kName).utf8_string() + " | " +
                window->CellText(i, ResultsWindow::kDigest).utf8_string() + "\n";
    }
    ASSERT_GE(row, 0) << rows;
    ExpectShown(window->CellText(row, ResultsWindow::kDigest), texts->changedWhileRead, kEnglish.changedWhileRead,
                "an audit row's reason");
    // Kept in English, as a saved report writes it.
    const ResultRows& kept = window->Rows();
    for (std::size_t i = 0; i < kept.Size(); ++i)
    {
        if (kept.Name(i) == "growing.bin")
        {
            EXPECT_EQ(kept.Text(i), kEnglish.changedWhileRead);
        }
    }
    window->Close();
    PumpEvents(50);
}

} // namespace
