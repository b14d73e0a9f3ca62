// The commands over many files at once, each with its results in a window of
// its own: check a sums file, hash (verify, shred) a folder, compare two
// files. The main window's File menu commands call them; they run with its
// busy state, progress and Stop.
#pragma once

#include <wx/string.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <vector>

struct DigestAlgorithm;
class DigestMain;
struct RunItem;
class ResultsWindow;
struct SignedList;

class ManyFiles
{
public:
    explicit ManyFiles(DigestMain& frame);

    // The File menu's commands: a choice in a dialog, then the run.
    void ChooseAndCheckSumsFile();
    void ChooseAndHashFolder();
    void ChooseAndCompareFiles();
    void ChooseAndAuditFolder();

    void CheckSumsFile(const std::filesystem::path& sumsFile);
    void HashFolder(const std::filesystem::path& folder);
    void CompareFiles(const std::filesystem::path& first, const std::filesystem::path& second);
    // Every file under the manifest's folder against it (ui/results/ManifestRuns.cpp);
    // a run stopped before is continued where it ended.
    void AuditFolder(const std::filesystem::path& manifest);
    // A manifest at path of the folder of a results window (whose every row
    // is OK): the folder read again for the facts, with progress and Stop.
    void SaveFolderManifest(ResultsWindow& window, const std::filesystem::path& folder,
                            const DigestAlgorithm& algorithm, const std::filesystem::path& path);
    // A chosen file whose name marks it as a sums file, in Verify mode:
    // offers to check it instead; true when it was checked.
    bool OfferCheck(const wxString& path);

    // The results window of the latest run (null once closed).
    ResultsWindow* LatestResults() const;
    ~ManyFiles();

private:
    // Seams for the choices the user makes in a dialog; tests replace them
    // through their probe. Empty: cancelled.
    friend class WindowProbe;
    std::function<std::filesystem::path()> m_chooseSumsFile;
    std::function<std::filesystem::path()> m_chooseManifest;
    std::function<std::filesystem::path()> m_chooseFolder;
    std::function<std::vector<std::filesystem::path>()> m_chooseTwoFiles;

    ResultsWindow* NewResults(const wxString& title, const std::filesystem::path& folder);
    // Hash mode's HashFolder: the walk and the reading in one run.
    void HashFolderAsWalked(const std::filesystem::path& folder, const std::string& folderName);
    bool AlgorithmChosen();
    // Reads a sums file's lines as a run's items, off the window's thread;
    // says why when it cannot be read. False then, or when the window closes.
    // A signed list's lines are those its signature covers; signature tells.
    bool ReadSumsFile(const std::filesystem::path& sumsFile, const DigestAlgorithm* chooser,
                      std::vector<RunItem>& items, SignedList& signature);

    DigestMain& m_frame;
    wxWeakRef<ResultsWindow> m_latest;
};
