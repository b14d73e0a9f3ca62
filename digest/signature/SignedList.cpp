// Finds a sums file's signatures (inline, or beside it under the names
// publishers use), reads the trusted keys, checks each signature, and gives
// the text that was signed for the lines to be checked.
#include "digest/Language.h"
#include "digest/private/Platform.h"
#include "digest/private/SignatureFormats.h"

#include <wx/filefn.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace signature_detail
{

// Reads the whole file into content, or returns false with the reason in problem. The type is
// tested before the file is opened, since opening a pipe could wait for a writer and a device has
// no end. Links are followed, so a link to a regular file is read.
bool ReadRegularFile(const std::filesystem::path& path, unsigned long long max, std::string& content,
                     std::string& problem)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error)
    {
        problem = error.message();
        return false;
    }
    if (std::filesystem::is_directory(status))
    {
        problem = TranslatedWords(wxTRANSLATE("it is a folder"), {});
        return false;
    }
    if (!std::filesystem::is_regular_file(status))
    {
        problem = TranslatedWords(wxTRANSLATE("it is not a regular file"), {});
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
    {
        problem = error.message();
        return false;
    }
    // A file of exactly max bytes is still read; one byte more is refused before any memory is
    // taken for it.
    if (size > max)
    {
        problem = TranslatedWords(wxTRANSLATE("it holds %llu bytes, more than the %llu read"),
                                  {std::to_string(size), std::to_string(max)});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        problem = TranslatedWords(wxTRANSLATE("it could not be opened"), {});
        return false;
    }
    // The buffer has the size asked for above and is then cut to what arrived. A file that shrank
    // meanwhile gives a shorter text, and one that grew is not read past that size, so max holds
    // either way.
    content.assign(static_cast<std::size_t>(size), '\0');
    in.read(content.data(), static_cast<std::streamsize>(size));
    content.resize(static_cast<std::size_t>(in.gcount()));
    // Reaching the end early sets the fail and end bits but not the bad bit, so a file that became
    // shorter is not reported as a read error.
    if (in.bad())
    {
        problem = TranslatedWords(wxTRANSLATE("read error"), {});
        return false;
    }
    return true;
}

} // namespace signature_detail

using namespace signature_detail;

namespace
{

// A detached signature is a few hundred bytes; a keyring of many keys some
// megabytes. What is larger is no signature, and is not read whole.
constexpr unsigned long long kMaxSignature = 1ull << 20;
constexpr unsigned long long kMaxKeyFile = 64ull << 20;

// How much of a list is read to find an inline signature.
constexpr std::size_t kHeadRead = 64 << 10;

constexpr std::string_view kClearsignBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureEnd = "-----END PGP SIGNATURE-----";

// Gives a path as UTF-8 for messages, each control byte shown as a question mark: a name "a", line
// end, "b" becomes "a?b". Bytes from 0x80 up pass unchanged, which keeps multi-byte characters
// whole.
std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    std::string shown;
    for (const char8_t c : text)
    {
        // A file name may hold a line end or an escape sequence too.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            shown += '?';
        else
            shown += static_cast<char>(c);
    }
    return shown;
}

// Empty text counts as blank, and so does a lone carriage return; the empty line after armor
// headers is therefore recognised with either kind of line end.
bool Blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Where a line starting with marker begins, from pos on; npos when none.
std::size_t LineStarting(std::string_view text, std::string_view marker, std::size_t pos = 0)
{
    // A match in the middle of a line is passed over and the search goes on one character later.
    // In "a#\n#" with marker "#", the match at 1 follows an "a" and is skipped, and 3 is returned.
    // The character before a match is looked at even when it lies before pos, so pos need not be a
    // line start.
    for (;;)
    {
        const std::size_t found = text.find(marker, pos);
        if (found == std::string_view::npos || found == 0 || text[found - 1] == '\n')
            return found;
        pos = found + 1;
    }
}

// The result is an offset to cut at, 3 or 0; text shorter than three bytes gives 0.
std::size_t SkipByteOrderMark(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The clearsigned text as written, for when the signature could not be read:
// the lines between the armor headers and the signature, dash-escapes undone,
// so that the armor is never taken for lines of the list.
std::string ClearsignedText(std::string_view block)
{
    // pos stays on a line end throughout: first that of the BEGIN line, then that of the header
    // line last looked at. The loop stops on the blank line, so the body starts at pos + 1. If no
    // line end remains, there is no body and the result is empty.
    std::size_t pos = block.find('\n');
    // Armor headers ("Hash: SHA256") up to the first empty line.
    while (pos != std::string_view::npos && pos + 1 < block.size())
    {
        const std::size_t end = block.find('\n', pos + 1);
        const std::string_view line = block.substr(pos + 1, end == std::string_view::npos ? end : end - pos - 1);
        pos = end;
        if (Blank(line))
            break;
    }
    if (pos == std::string_view::npos)
        return "";
    const std::size_t signature = LineStarting(block, "-----BEGIN PGP SIGNATURE-----", pos + 1);
    // Without a signature marker npos is passed on as the length, which takes everything to the
    // end of the block. This serves a block that was cut short.
    std::string_view body = block.substr(pos + 1,
                                         signature == std::string_view::npos ? signature : signature - pos - 1);
    std::string text;
    std::size_t at = 0;
    while (at < body.size())
    {
        std::size_t end = body.find('\n', at);
        end = end == std::string_view::npos ? body.size() : end + 1;
        std::string_view line = body.substr(at, end - at);
        // One escape is removed per line: "- -----BEGIN" becomes "-----BEGIN", and "- - x" becomes
        // "- x". Each line keeps its own line end.
        if (line.substr(0, 2) == "- ")
            line.remove_prefix(2);
        text += line;
        at = end;
    }
    return text;
}

// OpenPGP keys stay as file paths, which OpenPgpKeyrings is given later, while minisign and
// signify keys are already parsed, each with the file it came from.
struct TrustedKeys
{
    std::vector<std::filesystem::path> openPgp;
    std::vector<Ed25519Key> ed25519;
};

// GNUPGHOME comes before the platform's usual folder. An empty path means that no home is known,
// and the caller then adds no personal keyring.
std::filesystem::path UserGnupgHome()
{
    wxString home;
    if (wxGetEnv("GNUPGHOME", &home) && !home.empty())
        return std::filesystem::path(home.ToStdWstring());
#ifdef __WINDOWS__
    wxString appData;
    if (wxGetEnv("APPDATA", &appData) && !appData.empty())
        return std::filesystem::path(appData.ToStdWstring()) / "gnupg";
    return {};
#else
    home = wxGetHomeDir();
    return home.empty() ? std::filesystem::path() : std::filesystem::path(home.ToStdWstring()) / ".gnupg";
#endif
}

// Looks at the link itself, not at its target. A dangling link beside the list thus counts as a
// signature and is later reported as unreadable, where following it would pass it over in silence.
// A path that cannot be examined counts as absent.
bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Collects keys from the named files, the user's keyring and the system's keyrings, in that order.
// A named file that fails adds a note and is skipped, so the others still serve; a personal
// keyring that does not exist adds none.
TrustedKeys GatherKeys(const TrustedKeySources& sources, std::vector<std::string>& notes)
{
    TrustedKeys keys;
    for (const std::filesystem::path& file : sources.keyFiles)
    {
        std::string bytes, problem;
        if (!ReadRegularFile(file, kMaxKeyFile, bytes, problem))
        {
            notes.push_back(TranslatedWords(wxTRANSLATE("The key %s could not be read: %s"),
                                            {PathText(file), problem}));
            continue;
        }
        // The content decides the kind of key, not the file name. This test comes first, and what
        // fails to parse after it is noted as no key instead of being tried as OpenPGP.
        if (StartsWithUntrustedComment(bytes))
        {
            Ed25519Key key;
            if (ReadEd25519Key(bytes, key, problem))
            {
                key.source = file;
                keys.ed25519.push_back(std::move(key));
            }
            else
                notes.push_back(TranslatedWords(wxTRANSLATE("%s is not a key: %s"), {PathText(file), problem}));
        }
        else if (LooksLikeOpenPgpKeys(bytes))
            keys.openPgp.push_back(file);
        else
            notes.push_back(TranslatedWords(
                wxTRANSLATE("%s is not a key: it is neither an OpenPGP key nor a minisign or signify public key"),
                {PathText(file)}));
    }
    if (sources.userKeyring)
    {
        const std::filesystem::path home = UserGnupgHome();
        if (!home.empty())
            for (const char* name : {"pubring.kbx", "pubring.gpg"})
                if (Exists(home / name))
                    keys.openPgp.push_back(home / name);
    }
#ifndef __WINDOWS__
    if (sources.distributionKeyrings)
    {
        std::error_code error;
        std::vector<std::filesystem::path> found;
        // With an error code given, a missing or closed folder yields an empty range, so a system
        // without it just adds no keyrings.
        for (const auto& entry : std::filesystem::directory_iterator("/usr/share/keyrings", error))
        {
            const std::string extension = entry.path().extension().string();
            // Keys a distribution has withdrawn are kept there for the record
            // (debian-archive-removed-keys.gpg): never trusted.
            if ((extension == ".gpg" || extension == ".asc" || extension == ".pgp" || extension == ".kbx") &&
                entry.path().filename().string().find("removed") == std::string::npos)
                found.push_back(entry.path());
        }
        // A directory is listed in no fixed order; sorting gives the keyrings the same order on
        // each run.
        std::sort(found.begin(), found.end());
        keys.openPgp.insert(keys.openPgp.end(), found.begin(), found.end());
    }
#endif
    return keys;
}

SignatureCheck Unreadable(const std::filesystem::path& file, std::string reason)
{
    SignatureCheck check;
    check.verdict = SignatureVerdict::Unreadable;
    check.signatureFile = file;
    check.reason = std::move(reason);
    return check;
}

// Moves the results into the list and stamps each with the file its signature was in. A format
// given here replaces the one in the check; without it that one stays.
void Add(SignedList& list, std::vector<SignatureCheck> checks, const std::filesystem::path& file,
         std::optional<SignatureFormat> format = std::nullopt)
{
    for (SignatureCheck& check : checks)
    {
        check.signatureFile = file;
        if (format)
            check.format = *format;
        list.checks.push_back(std::move(check));
    }
}

} // namespace

// One good signature is enough, provided none counts against the list. Good with UnknownKey gives
// true, Good with Bad gives false, and no checks at all give false.
bool SignedList::Genuine() const
{
    return !Distrusted() && std::any_of(checks.begin(), checks.end(),
                                        [](const SignatureCheck& c) { return c.verdict == SignatureVerdict::Good; });
}

// A single one of these verdicts is enough. An unknown key, an unreadable file or something that
// is no signature proves nothing against the list and is not counted.
bool SignedList::Distrusted() const
{
    return std::any_of(checks.begin(), checks.end(), [](const SignatureCheck& c) {
        return c.verdict == SignatureVerdict::Bad || c.verdict == SignatureVerdict::KeyExpired ||
               c.verdict == SignatureVerdict::SignatureExpired || c.verdict == SignatureVerdict::KeyRevoked;
    });
}

// Works out the inline form from the head, looks for signature files beside the list, then reads
// the list whole, gathers keys and checks what was found. signedText is the text whose lines the
// caller should check; for the inline forms that is less than the file.
SignedList ReadSignedList(const std::filesystem::path& listPath, const TrustedKeySources& sources,
                          LibraryDiagnostics diagnostics)
{
    SignedList list;
    // The head tells the inline forms without reading a long list whole.
    std::string head;
    {
        std::error_code error;
        // Only a regular file is opened, as a pipe could block here. If the file cannot be opened,
        // nothing is read, head shrinks to empty and no inline form is seen.
        if (std::filesystem::is_regular_file(listPath, error))
        {
            std::ifstream in(listPath, std::ios::binary);
            head.assign(kHeadRead, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            head.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // A clearsigned block may follow other text: it is found wherever it
    // starts in the head, and only what it signs is checked.
    const bool clearsigned = LineStarting(head, kClearsignBegin) != std::string::npos;
    // A clearsigned block takes precedence. The signify form must stand at the very start of the
    // file, a byte order mark aside.
    const bool embedded = !clearsigned &&
                          StartsWithUntrustedComment(std::string_view(head).substr(SkipByteOrderMark(head)));

    std::vector<std::filesystem::path> beside;
    for (const char* extension : {".gpg", ".asc", ".sig", ".sign", ".minisig"})
    {
        std::filesystem::path candidate = listPath;
        // Appends to the whole name and does not replace its extension: "sums.txt" gives
        // "sums.txt.sig".
        candidate += extension;
        if (Exists(candidate))
            beside.push_back(candidate);
    }
    // An unsigned list ends here, before it is read whole and before any key is loaded.
    if (!clearsigned && !embedded && beside.empty())
        return list;
    // Set before the list is read, so that a list too large or unreadable still shows as one with
    // a signature, with the reason in listProblem.
    list.signatureFound = true;

    std::string content;
    if (!ReadRegularFile(listPath, kMaxSignedList, content, list.listProblem))
        return list;
    // The OpenPGP library prints its own diagnostics ("signer's key not
    // found") on standard error, with no way to turn them off; the verdicts
    // say what they mean. Silenced from before its first handle to after its
    // last: each handle keeps the stream it was made with and closes it when
    // that is no longer the standard one.
    std::optional<platform::StandardErrorSilenced> quiet;
    // quiet is declared before keyrings and so is destroyed after it. Swapping the two would
    // restore standard error while the keyrings still exist.
    if (diagnostics == LibraryDiagnostics::Silenced)
        quiet.emplace();
    const TrustedKeys keys = GatherKeys(sources, list.notes);
    OpenPgpKeyrings keyrings(keys.openPgp);

    // Found again in what was read whole: the file may have changed since its head was read.
    const std::size_t begin = clearsigned ? LineStarting(content, kClearsignBegin) : std::string::npos;
    if (begin != std::string::npos)
    {
        // Searched from begin on, so that an end marker earlier in the file cannot be taken for
        // this block's.
        const std::size_t endLine = LineStarting(content, kSignatureEnd, begin);
        if (endLine == std::string::npos)
        {
            // A block without an end is not passed to the library. The check gets its reason here,
            // and the lines of the list are still recovered.
            SignatureCheck check;
            check.format = SignatureFormat::OpenPgpClearsigned;
            check.reason = TranslatedWords(wxTRANSLATE("its signature block has no end"), {});
            Add(list, {check}, listPath);
            list.signedText = ClearsignedText(std::string_view(content).substr(begin));
        }
        else
        {
            // The block takes in the line end after its last marker, or runs to the end of the
            // file when there is none.
            std::size_t end = content.find('\n', endLine);
            end = end == std::string::npos ? content.size() : end + 1;
            const std::string_view block = std::string_view(content).substr(begin, end - begin);
            if (!Blank(std::string_view(content).substr(0, begin)))
                list.notes.push_back(TranslatedWords(
                    wxTRANSLATE("Text outside the signed part is ignored (before it): only the signed part is checked"),
                    {}));
            if (!Blank(std::string_view(content).substr(end)))
                list.notes.push_back(
                    TranslatedWords(wxTRANSLATE("Text outside the signed part is ignored (after it; another signed "
                                                "block is not read either): only the first signed part is checked"),
                                    {}));
            std::string signedText;
            Add(list, CheckOpenPgpClearsigned(block, keyrings, signedText), listPath);
            // An empty signedText means that the check yielded no text, so the lines are taken
            // from the block by hand. The verdict already in checks is not changed by this.
            list.signedText = signedText.empty() ? ClearsignedText(block) : std::move(signedText);
        }
    }
    else if (embedded)
    {
        // The list is what follows the signature lines in the same file, so content itself is
        // passed as the signature text. Without a list start the message is empty; it still goes
        // through the check, and signedText ends up empty.
        const std::size_t listStart = SignifyEmbeddedListStart(content);
        const std::string_view message = listStart == std::string::npos ? std::string_view()
                                                                        : std::string_view(content).substr(listStart);
        // CheckSignify also serves signatures in files of their own, so the embedded form is
        // stamped on here.
        Add(list, {CheckSignify(message, content, keys.ed25519)}, listPath, SignatureFormat::SignifyEmbedded);
        list.signedText = std::string(message);
    }
    else
        list.signedText = content;

    // Signatures beside the list sign the list file as it is.
    for (const std::filesystem::path& file : beside)
    {
        std::string signature, problem;
        if (!ReadRegularFile(file, kMaxSignature, signature, problem))
        {
            // ReadRegularFile tells its failures apart only in words, so the size is asked for
            // again. A file of exactly 1 MiB is read; a larger one is reported as no signature,
            // and other failures stay Unreadable. The size is asked for only once the file is
            // known to be regular.
            std::error_code error;
            const bool tooLarge = std::filesystem::is_regular_file(file, error) &&
                                  std::filesystem::file_size(file, error) > kMaxSignature;
            SignatureCheck check = Unreadable(file, problem);
            if (tooLarge)
            {
                check.verdict = SignatureVerdict::NotASignature;
                check.reason = problem + ": no signature is that large";
            }
            list.checks.push_back(std::move(check));
            continue;
        }
        // The extension .minisig settles the kind by itself, so such a file goes to the minisign
        // check even without the usual first line. Other names are sorted by content.
        const bool minisign = file.extension() == ".minisig";
        if (minisign || StartsWithUntrustedComment(signature))
        {
            // minisign's third line is its trusted comment; signify has two lines.
            const std::size_t second = signature.find('\n');
            // second and third are the ends of the first two lines, so the third line begins at
            // third + 1; 17 is the length of the prefix compared. With fewer line ends third is
            // npos, and the file counts as signify unless it is named .minisig.
            const std::size_t third = second == std::string::npos ? second : signature.find('\n', second + 1);
            const bool hasTrustedComment = third != std::string::npos &&
                                           signature.compare(third + 1, 17, "trusted comment: ") == 0;
            Add(list,
                {minisign || hasTrustedComment ? CheckMinisign(content, signature, keys.ed25519)
                                               : CheckSignify(content, signature, keys.ed25519)},
                file);
        }
        else if (LineStarting(signature, kClearsignBegin) != std::string::npos)
        {
            // Such a file signs the text inside it, so verifying it would say nothing about this
            // list. The test must come before the detached check, which takes whatever is left.
            SignatureCheck check;
            check.reason = TranslatedWords(
                wxTRANSLATE("it is a clearsigned copy of a text, not a signature of the list beside it"), {});
            Add(list, {check}, file);
        }
        else
            Add(list, CheckOpenPgpDetached(content, signature, keyrings), file);
    }
    // A keyring that could not be read may have held the signer's key.
    for (const auto& [path, problem] : keyrings.Problems())
        list.notes.push_back(TranslatedWords(wxTRANSLATE("The keyring %s could not be read: %s"),
                                             {PathText(path), problem}));
    return list;
}

// Puts a space before every fourth digit but the first: "ABCDEF0123" becomes "ABCD EF01 23".
std::string GroupedFingerprint(const std::string& hex)
{
    std::string grouped;
    for (std::size_t i = 0; i < hex.size(); ++i)
    {
        if (i && i % 4 == 0)
            grouped += ' ';
        grouped += hex[i];
    }
    return grouped;
}

namespace
{

// Words from a key or a signature file are outside input: a control character
// in a user id must not move a terminal's cursor or forge a line.
std::string Printable(std::string_view text)
{
    // Control bytes become a visible code from their two hex halves: 0x1B gives digits[1] and
    // digits[11], shown as \x1B. Bytes from 0x80 up pass, so names in UTF-8 stay readable.
    std::string shown;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            static const char digits[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
        else
            shown += c;
    }
    return shown;
}

} // namespace

std::string DescribeSignature(const SignatureCheck& given)
{
    // Words from outside are escaped in a copy before any sentence is built. The file paths get
    // the like from PathText.
    SignatureCheck check = given;
    check.signer = Printable(check.signer);
    check.trustedComment = Printable(check.trustedComment);
    check.reason = Printable(check.reason);
    const bool openPgp = check.format == SignatureFormat::OpenPgp ||
                         check.format == SignatureFormat::OpenPgpClearsigned;
    const bool minisign = check.format == SignatureFormat::Minisign;
    // Each verdict is one text to translate, its values (names, keys, files) put in.
    const std::string fingerprint = GroupedFingerprint(check.keyId);
    // OpenPGP signers appear with user id and grouped fingerprint, or with the fingerprint alone
    // when the key has no user id. The other formats carry no name, so the key id stands for the
    // signer; an embedded signify signature is worded as signify.
    const std::string signer = !openPgp ? TranslatedWords(minisign ? wxTRANSLATE("minisign key %s")
                                                                   : wxTRANSLATE("signify key %s"),
                                                          {check.keyId})
                               : check.signer.empty()
                                   ? TranslatedWords(wxTRANSLATE("a key without a user id, fingerprint %s"),
                                                     {fingerprint})
                                   : TranslatedWords(wxTRANSLATE("%s, fingerprint %s"), {check.signer, fingerprint});
    const std::string signatureFile = PathText(check.signatureFile);
    switch (check.verdict)
    {
    case SignatureVerdict::Good:
    {
        // Each addition takes the sentence so far as its first value, so a minisign signature with
        // a comment and a key since expired gets both endings in this order.
        std::string text = TranslatedWords(wxTRANSLATE("Signed by %s, key from %s"),
                                           {signer, PathText(check.keySource)});
        if (minisign && !check.trustedComment.empty())
            text = TranslatedWords(wxTRANSLATE("%s; trusted comment: %s"), {text, check.trustedComment});
        if (check.keyExpiredSince)
            text = TranslatedWords(wxTRANSLATE("%s; the key has expired since"), {text});
        return text;
    }
    case SignatureVerdict::Bad:
        // An empty keySource means that no key file was recorded for the check, so no signer is
        // named and the message gives just the signature file.
        return check.keySource.empty()
                   ? TranslatedWords(wxTRANSLATE("BAD signature: the list was changed after it was signed (%s)"),
                                     {signatureFile})
                   : TranslatedWords(wxTRANSLATE("BAD signature: the list was changed after it was signed (%s, by %s)"),
                                     {signatureFile, signer});
    case SignatureVerdict::UnknownKey:
        // The key is not at hand, so there is no signer to name; the user gets the number to look
        // for, grouped for OpenPGP and as stored for the others.
        return openPgp ? TranslatedWords(wxTRANSLATE("Signed by a key you do not have: fingerprint %s; the list is not "
                                                     "known to be genuine"),
                                         {fingerprint})
               : minisign
                   ? TranslatedWords(
                         wxTRANSLATE("Signed by a key you do not have: key id %s; the list is not known to be genuine"),
                         {check.keyId})
                   : TranslatedWords(wxTRANSLATE("Signed by a key you do not have: key number %s; the list is not "
                                                 "known to be genuine"),
                                     {check.keyId});
    case SignatureVerdict::KeyExpired:
        return TranslatedWords(wxTRANSLATE("Signed by %s, after the key expired: the list is not known to be genuine"),
                               {signer});
    case SignatureVerdict::SignatureExpired:
        return TranslatedWords(
            wxTRANSLATE("Signed by %s, but the signature has expired: the list is not known to be genuine"), {signer});
    case SignatureVerdict::KeyRevoked:
        return TranslatedWords(wxTRANSLATE("Signed by %s, whose key is revoked: the list is not known to be genuine"),
                               {signer});
    // This verdict and Unreadable are the two whose text shows check.reason; they name the file
    // and no signer.
    case SignatureVerdict::NotASignature:
        return TranslatedWords(wxTRANSLATE("%s is not a signature: %s"), {signatureFile, check.reason});
    case SignatureVerdict::Unreadable:
        return TranslatedWords(wxTRANSLATE("The signature %s could not be read: %s"), {signatureFile, check.reason});
    }
    // Reached only by a value that has no case above. With no default in the switch, a compiler
    // can warn when a new verdict lacks its text.
    return "";
}
