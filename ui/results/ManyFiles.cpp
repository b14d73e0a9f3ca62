#include "ui/results/ManyFiles.h"

#include "digest/FolderListing.h"
#include "digest/PathText.h"
#include "digest/SignedList.h"
#include "ui/window/DigestMain.h"
#include "ui/results/ProblemWords.h"
#include "ui/results/ResultsRun.h"
#include "ui/results/ResultsWindow.h"
#include "ui/results/SumsFileCheck.h"
#include "worker/OffTheWindowThread.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <cctype>
#include <map>

namespace
{

std::filesystem::path ChooseFile(wxWindow* parent, const wxString& title)
{
    wxFileDialog dialog(parent, title, wxEmptyString, wxEmptyString, wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return PathOfText(dialog.GetPath());
}

// The name of a file as its folder's listing gives it: "sub/x" for folder/sub/x.
std::string RelativeName(const std::string& listed, const std::string& folder)
{
    if (listed.size() > folder.size() && listed.compare(0, folder.size(), folder) == 0)
    {
        std::size_t at = folder.size();
        while (at < listed.size() && listed[at] == '/')
            ++at;
        return listed.substr(at);
    }
    return listed == folder ? std::string(".") : listed;
}

// A folder's file as a results row's item: read with algorithm (none: not
// read here), or a folder that could not be read, shown as such.
RunItem ItemOfListedFile(const ListedFile& listed, const std::string& folderName, const DigestAlgorithm* algorithm)
{
    RunItem item;
    item.name = RelativeName(listed.name, folderName);
    if (!listed.problem.empty())
    {
        item.preset = RowResult::Unreadable;
        item.note = _("folder could not be read: ").utf8_string() + ProblemWords(listed.problem);
    }
    else if (algorithm)
    {
        item.rows = {algorithm};
    }
    return item;
}

// A name as a sums line may write it ("./sub/x", "sub//x") in one form.
std::string SameName(const std::string& name)
{
    return ListedNameOfPath(PathOfListedName(name).lexically_normal());
}

// "MANIFEST.sha256": the name says what reads it, as "x.sha256" does.
wxString DefaultManifestName(const DigestAlgorithm& algorithm)
{
    wxString spelling;
    for (const char c : std::string(algorithm.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            spelling += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "MANIFEST." + spelling;
}

} // namespace

ManyFiles::ManyFiles(DigestMain& frame) : m_frame(frame)
{
    m_chooseSumsFile = [this] { return ChooseFile(&m_frame, _("Choose a sums file")); };
    m_chooseManifest = [this] { return ChooseFile(&m_frame, _("Choose the manifest of the folder to audit")); };
    m_chooseFolder = [this]() -> std::filesystem::path {
        wxDirDialog dialog(&m_frame, _("Choose a folder"), wxEmptyString, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return {};
        return PathOfText(dialog.GetPath());
    };
    m_chooseTwoFiles = [this]() -> std::vector<std::filesystem::path> {
        wxFileDialog dialog(&m_frame, _("Choose two files to compare"), wxEmptyString, wxEmptyString,
                            wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
        if (dialog.ShowModal() != wxID_OK)
            return {};
        wxArrayString paths;
        dialog.GetPaths(paths);
        std::vector<std::filesystem::path> chosen;
        for (const wxString& path : paths)
            chosen.push_back(PathOfText(path));
        return chosen;
    };

    // A sums file dropped alone in Verify mode: the offer comes once the
    // drop is over, not inside the drag's own callback.
    m_frame.WhenDropAccepted([this](const wxArrayString& files) {
        if (files.size() == 1)
            m_frame.CallAfter([this, path = files[0]] { OfferCheck(path); });
    });
}

void ManyFiles::ChooseAndCheckSumsFile()
{
    if (m_frame.State().RunInProgress())
        return;
    const std::filesystem::path path = m_chooseSumsFile();
    if (!path.empty())
        CheckSumsFile(path);
}

void ManyFiles::ChooseAndHashFolder()
{
    if (m_frame.State().RunInProgress())
        return;
    const std::filesystem::path folder = m_chooseFolder();
    if (!folder.empty())
        HashFolder(folder);
}

void ManyFiles::ChooseAndCompareFiles()
{
    if (m_frame.State().RunInProgress())
        return;
    const std::vector<std::filesystem::path> files = m_chooseTwoFiles();
    if (files.size() == 2)
        CompareFiles(files[0], files[1]);
    else if (!files.empty())
        wxMessageBox(_("Choose exactly two files to compare."), _("Selection required..."), wxOK | wxICON_EXCLAMATION,
                     &m_frame);
}

void ManyFiles::ChooseAndAuditFolder()
{
    if (m_frame.State().RunInProgress())
        return;
    const std::filesystem::path path = m_chooseManifest();
    if (!path.empty())
        AuditFolder(path);
}

ManyFiles::~ManyFiles() = default;

ResultsWindow* ManyFiles::LatestResults() const
{
    return m_latest.get();
}

ResultsWindow* ManyFiles::NewResults(const wxString& title, const std::filesystem::path& folder)
{
    ResultsWindow* window = new ResultsWindow(&m_frame, VisibleControls(title), folder, m_frame.Clipboard());
    window->Show();
    m_latest = window;
    return window;
}

bool ManyFiles::AlgorithmChosen()
{
    if (m_frame.State().AlgorithmChosen())
        return true;
    wxMessageBox(_("Choose a hashing algorithm first: this command uses the one the chooser shows."),
                 _("Selection required..."), wxOK | wxICON_EXCLAMATION, &m_frame);
    return false;
}

bool ManyFiles::ReadSumsFile(const std::filesystem::path& sumsFile, const DigestAlgorithm* chooser,
                             std::vector<RunItem>& items, SignedList& signature)
{
    // A sums file of 100,000 lines takes a while to read and parse: off the
    // window's thread, in the busy state; a close asked for meanwhile ends
    // the command there.
    wxString problem;
    bool read = false;
    m_frame.BeginRun();
    RunOffTheWindowThread([&] { read = ReadSumsFileItems(sumsFile, chooser, items, problem, signature); });
    m_frame.EndRun();
    if (m_frame.CloseRequested())
        return false;
    if (!read)
        wxMessageBox(_("The sums file could not be read:\n") + PathText(sumsFile) + "\n(" + problem + ")",
                     _("File error..."), wxOK | wxICON_ERROR, &m_frame);
    return read;
}

void ManyFiles::CheckSumsFile(const std::filesystem::path& sumsFile)
{
    std::vector<RunItem> items;
    SignedList signature;
    if (!ReadSumsFile(sumsFile, FindAlgorithm(m_frame.State().Algorithm()), items, signature))
        return;
    const std::filesystem::path absolute = std::filesystem::absolute(sumsFile);
    ResultsWindow* window = NewResults(_("Check: ") + PathText(absolute), absolute.parent_path());
    window->SetSignature(signature);
    RunResults(m_frame, *window, std::move(items));
}

void ManyFiles::HashFolderAsWalked(const std::filesystem::path& folder, const std::string& folderName)
{
    const DigestAlgorithm* algorithm = FindAlgorithm(m_frame.State().Algorithm());
    // The walk and the reading in one run: the window's thread makes the
    // results window meanwhile.
    RunListedResults(
        m_frame, folder,
        [&] {
            std::vector<RunItem> items;
            for (const ListedFile& listed : ListFiles({folderName}, false))
                items.push_back(ItemOfListedFile(listed, folderName, algorithm));
            return items;
        },
        [&]() -> ResultsWindow& {
            ResultsWindow* window = NewResults(_("Hash: ") + PathText(folder), folder);
            window->OfferManifest(
                [this, folder, algorithm](ResultsWindow& results, const std::filesystem::path& path) {
                    SaveFolderManifest(results, folder, *algorithm, path);
                },
                DefaultManifestName(*algorithm));
            return *window;
        });
}

void ManyFiles::HashFolder(const std::filesystem::path& chosen)
{
    const std::filesystem::path folder = std::filesystem::absolute(chosen).lexically_normal();
    const std::string folderName = ListedNameOfPath(folder);
    const RunMode mode = m_frame.CurrentMode();
    // A sums file names its own algorithms; only hashing needs the chooser's.
    if (mode == RunMode::HashOnly)
    {
        if (AlgorithmChosen())
            HashFolderAsWalked(folder, folderName);
        return;
    }

    // Walking 100,000 files takes a while: off the window's thread, in the
    // busy state; a close asked for meanwhile ends it there.
    std::vector<ListedFile> listing;
    // To shred, what each file is at the listing: the shredder overwrites
    // that file only, not a link or another file put in its place later.
    std::vector<FileIdentity> identities;
    m_frame.BeginRun();
    RunOffTheWindowThread([&] {
        listing = ListFiles({folderName}, false);
        if (mode == RunMode::Shred)
            for (const ListedFile& listed : listing)
                identities.push_back(listed.problem.empty() ? IdentityOfListedFile(ListedNameText(listed.name))
                                                            : FileIdentity{});
    });
    const bool stopped = m_frame.StopRequested();
    m_frame.EndRun();
    if (m_frame.CloseRequested() || stopped)
        return;

    std::vector<RunItem> items;
    items.reserve(listing.size());
    std::vector<std::string> files; // to shred
    for (ListedFile& listed : listing)
    {
        RunItem item = ItemOfListedFile(listed, folderName, nullptr);
        if (mode == RunMode::Shred && listed.problem.empty())
            files.push_back(listed.name);
        items.push_back(std::move(item));
    }

    if (mode == RunMode::Shred)
    {
        const int answer = wxMessageBox(
            wxString::Format(wxPLURAL("Shred all %zu files in this folder and the folders under it?\n\n",
                                      "Shred all %zu files in this folder and the folders under it?\n\n", files.size()),
                             files.size()) +
                PathText(folder) + _("\n\nThe folders themselves are kept."),
            _("Proceed?"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, &m_frame);
        if (answer != wxYES || files.empty())
            return;
        wxArrayString chosen;
        std::vector<FileIdentity> chosenIdentities;
        for (size_t i = 0; i < listing.size(); ++i)
            if (listing[i].problem.empty())
            {
                chosen.Add(ListedNameText(listing[i].name));
                chosenIdentities.push_back(identities[i]);
            }
        m_frame.State().ChooseFiles(chosen, chosenIdentities);
        m_frame.ShredFiles();
        return;
    }

    const DigestAlgorithm* algorithm = FindAlgorithm(m_frame.State().Algorithm());

    // Verify: the folder's files against a sums file; names in it are taken
    // from the folder, whatever folder the sums file lies in.
    const std::filesystem::path sumsFile = m_chooseSumsFile();
    if (sumsFile.empty())
        return;
    std::vector<RunItem> listed;
    SignedList signature;
    if (!ReadSumsFile(sumsFile, algorithm, listed, signature))
        return;
    std::map<std::string, bool> inSums;
    for (const RunItem& item : listed)
        if (item.preset == RowResult::Ok)
            inSums[SameName(item.name)] = true;
    const std::string sumsName = SameName(
        ListedNameOfPath(std::filesystem::absolute(sumsFile).lexically_relative(folder)));
    for (RunItem& item : items)
        if (item.preset == RowResult::Ok && !inSums.count(SameName(item.name)) && SameName(item.name) != sumsName)
        {
            item.preset = RowResult::NotListed;
            listed.push_back(std::move(item));
        }
        else if (item.preset != RowResult::Ok)
        {
            listed.push_back(std::move(item));
        }
    ResultsWindow* window = NewResults(_("Verify: ") + PathText(folder), folder);
    window->SetSignature(signature);
    RunResults(m_frame, *window, std::move(listed));
}

bool ManyFiles::OfferCheck(const wxString& path)
{
    if (m_frame.CurrentMode() != RunMode::Verify || m_frame.State().RunInProgress() ||
        !LooksLikeSumsFile(PathOfText(path)))
        return false;
    const int answer = wxMessageBox(path +
                                        _("\nlooks like a sums file. Check the files it lists instead of hashing it?"),
                                    _("Sums file..."), wxYES_NO | wxICON_QUESTION, &m_frame);
    if (answer != wxYES)
        return false;
    CheckSumsFile(PathOfText(path));
    return true;
}
