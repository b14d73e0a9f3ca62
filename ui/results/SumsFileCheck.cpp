#include "ui/results/SumsFileCheck.h"

#include "digest/AlgorithmNames.h"
#include "digest/SignedList.h"
#include "digest/SumsFile.h"
#include "digest/SuppliedDigest.h"
#include "digest/FolderListing.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace
{

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool ReadSumsFileItems(const std::filesystem::path& sumsFile, const DigestAlgorithm* chooser,
                       std::vector<RunItem>& items, wxString& problem, SignedList& signature)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(sumsFile, error))
    {
        problem = error ? wxString(error.message()) : _("it is not a regular file");
        return false;
    }
    // The keys trusted are the user's GnuPG keyring and the distribution's.
    // The window's own thread runs meanwhile: standard error is left as it is.
    signature = ReadSignedList(sumsFile, TrustedKeySources{}, LibraryDiagnostics::Left);
    std::string content;
    if (signature.signatureFound)
    {
        if (!signature.listProblem.empty())
        {
            problem = wxString::FromUTF8(signature.listProblem);
            return false;
        }
        content = std::move(signature.signedText);
    }
    else
    {
        std::ifstream in(sumsFile, std::ios::binary);
        content.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof())
        {
            problem = wxString(std::strerror(errno));
            return false;
        }
    }
    const std::string shownName = ListedNameOfPath(sumsFile.filename());
    // A .sfv list is read in its own form; every other name in the usual ones.
    const bool sfv = Lower(ListedNameOfPath(sumsFile.extension())) == ".sfv";
    for (SumsFileLine& read : sfv ? ReadSfvText(std::move(content)) : ReadSumsText(std::move(content)))
    {
        RunItem item;
        if (read.readable)
            item.rows = SumLineAlgorithms(read.line, {});
        if (item.rows.empty())
        {
            item.name = shownName + wxString::Format(_(", line %llu"), read.number).utf8_string();
            item.preset = RowResult::Malformed;
            items.push_back(std::move(item));
            continue;
        }
        // Untagged, with two algorithms of its length: the chooser's, if it is one.
        if (item.rows.size() > 1 && chooser &&
            std::find(item.rows.begin(), item.rows.end(), chooser) != item.rows.end())
            item.rows = {chooser};
        item.name = std::move(read.line.name);
        item.expected = NormalizedSuppliedDigest(wxString(read.line.digest)).ToStdString();
        items.push_back(std::move(item));
    }
    return true;
}

namespace
{

bool LooksLikeListName(const std::filesystem::path& path, bool signedInline)
{
    const std::string name = Lower(ListedNameOfPath(path.filename()));
    const std::string extension = Lower(ListedNameOfPath(path.extension()));
    // "SHA256SUMS", "MD5SUMS", "B3SUMS", "sha256sums.txt", "CHECKSUMS",
    // "SHASUMS256.txt", Fedora's "...-x86_64-CHECKSUM".
    const std::string stem = Lower(ListedNameOfPath(path.stem()));
    const auto endsWithSums = [](std::string text) {
        while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.back())))
            text.pop_back();
        return text.ends_with("sums");
    };
    if (endsWithSums(name) || endsWithSums(stem) || name.ends_with("checksum") || stem == "checksum")
        return true;
    // OpenBSD's "SHA256", its list under a signify signature in SHA256.sig.
    if (signedInline && FindAlgorithmSpelling(name) != nullptr)
        return true;
    if (extension.size() < 2)
        return false;
    const std::string spelling = extension.substr(1);
    return spelling == "sfv" || FindAlgorithmSpelling(spelling) != nullptr;
}

} // namespace

bool LooksLikeSumsFile(const std::filesystem::path& path)
{
    // A list that carries its signature keeps its own name before .asc (a
    // clearsigned list) or .sig (a signify list under its signature); a
    // detached signature of either name holds no lines, and gives nothing.
    const std::string extension = Lower(ListedNameOfPath(path.extension()));
    if (extension == ".gpg" || extension == ".sign" || extension == ".minisig")
        return false; // a detached signature: its list is the name before it
    if (extension == ".asc" || extension == ".sig")
        return LooksLikeListName(path.stem(), true);
    return LooksLikeListName(path, false);
}
