#include "ui/results/SidecarDigest.h"

#include "digest/FolderListing.h"
#include "digest/PathText.h"
#include "digest/SignedList.h"
#include "digest/SumsFile.h"
#include "digest/SuppliedDigest.h"
#include "ui/results/SignatureWords.h"
#include "ui/results/SumsFileCheck.h"
#include "worker/OffTheWindowThread.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace
{

// A sums file is small; anything larger beside the file is not one we read.
constexpr std::uintmax_t kLargestSumsFile = 16u << 20;
// Lists that together are no larger than this are read before a frame is missed.
constexpr std::uintmax_t kReadAtOnce = 256u << 10;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The line of path that lists name, fitting chooser; empty when none does.
// A signed list's lines are those its signature covers.
std::string ListedDigest(const std::filesystem::path& path, const std::string& name, const DigestAlgorithm* chooser,
                         SignedList& signature)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kLargestSumsFile)
        return {};
    std::string content;
    signature = ReadSignedList(path, TrustedKeySources{}, LibraryDiagnostics::Left);
    if (signature.signatureFound)
        content = signature.signedText;
    else
    {
        std::ifstream in(path, std::ios::binary);
        content.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (const SumsFileLine& read : ReadSumsText(content))
    {
        if (!read.readable)
            continue;
        const std::filesystem::path listed = PathOfListedName(read.line.name).lexically_normal();
        if (ListedNameOfPath(listed) != name)
            continue;
        const std::vector<const DigestAlgorithm*> rows = SumLineAlgorithms(read.line, {});
        if (rows.empty() || (chooser && std::find(rows.begin(), rows.end(), chooser) == rows.end()))
            continue;
        return read.line.digest;
    }
    return {};
}

} // namespace

namespace
{

// The sums files beside file, those that name it alone first.
std::vector<std::filesystem::path> Candidates(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const std::string name = ListedNameOfPath(file.filename());
    // x.iso.sha256 and the like first: they name this one file.
    std::vector<std::filesystem::path> candidates;
    std::vector<std::filesystem::path> lists;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::filesystem::path path = it->path();
        const std::string entry = ListedNameOfPath(path.filename());
        if (entry.size() > name.size() + 1 && entry.compare(0, name.size() + 1, name + ".") == 0 &&
            LooksLikeSumsFile(path))
            candidates.push_back(path);
        else if (entry != name && LooksLikeSumsFile(path))
            lists.push_back(path);
    }
    // A stable choice whatever order the folder gives.
    std::sort(candidates.begin(), candidates.end());
    std::sort(lists.begin(), lists.end());
    candidates.insert(candidates.end(), lists.begin(), lists.end());
    return candidates;
}

SidecarDigest Find(const std::vector<std::filesystem::path>& candidates, const std::filesystem::path& file,
                   const DigestAlgorithm* chooser)
{
    const std::string name = ListedNameOfPath(file.filename());
    for (const std::filesystem::path& candidate : candidates)
    {
        SignedList signature;
        const std::string digest = ListedDigest(candidate, name, chooser, signature);
        if (digest.empty())
            continue;
        SidecarDigest found;
        found.source = candidate;
        found.signatureHeadline = SignedListHeadline(signature);
        found.signatureVerdicts = SignedListVerdicts(signature);
        found.distrusted = signature.Distrusted();
        // CRC32 lists write the number most significant byte first; the
        // prompt compares against the window's order. A list its signature
        // speaks against gives no digest to trust.
        if (!found.distrusted)
            found.digest = chooser ? PeerOrderDigest(*chooser, wxString(digest)) : wxString(digest);
        return found;
    }
    return {};
}

} // namespace

SidecarDigest FindSidecarDigest(const std::filesystem::path& file, const DigestAlgorithm* chooser)
{
    const std::vector<std::filesystem::path> candidates = Candidates(file);
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const std::filesystem::path& candidate : candidates)
        bytes += std::min(std::filesystem::file_size(candidate, error), kLargestSumsFile + 1);
    // Twenty lists of 15 MB take seconds to read: the window answers
    // meanwhile. A few small ones are read at once, with nothing else let in
    // before the prompt.
    if (bytes <= kReadAtOnce)
        return Find(candidates, file, chooser);
    SidecarDigest found;
    RunOffTheWindowThread([&] { found = Find(candidates, file, chooser); });
    return found;
}

wxString SidecarNote(const SidecarDigest& found)
{
    if (found.distrusted)
        return _("\nThe sums file beside it lists it, but was not used:\n") + PathText(found.source) + "\n" +
               found.signatureHeadline + "\n" + found.signatureVerdicts;
    if (found.digest.empty())
        return wxString();
    wxString note = _("\nFilled in from the sums file beside it:\n") + PathText(found.source);
    if (!found.signatureHeadline.empty())
        note += "\n" + found.signatureHeadline + "\n" + found.signatureVerdicts;
    return note;
}
