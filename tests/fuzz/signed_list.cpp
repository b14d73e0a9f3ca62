// A sums file with its signature, as a download brings them: the list (a
// clearsigned text, a signify list under its signature, or a plain list), a
// signature beside it and a key file, all from the input. Whatever they hold,
// no list is ever called genuine (no input can forge a signature of a key),
// and the text to be checked is never longer than the list it came from.
#include "FuzzCheck.h"

#include "digest/SignedList.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

// The input's pieces, split at the first two "\n====\n": the list, the
// signature beside it, the key. The first byte picks the signature's name.
struct Pieces
{
    std::string list, signature, key;
    const char* extension = nullptr;
};

Pieces Split(std::string_view input)
{
    Pieces pieces;
    static const char* const extensions[] = {nullptr, ".gpg", ".asc", ".sig", ".sign", ".minisig"};
    if (!input.empty())
    {
        pieces.extension = extensions[static_cast<unsigned char>(input.front()) % std::size(extensions)];
        input.remove_prefix(1);
    }
    constexpr std::string_view kCut = "\n====\n";
    std::size_t cut = input.find(kCut);
    pieces.list = std::string(input.substr(0, cut));
    if (cut == std::string_view::npos)
        return pieces;
    input.remove_prefix(cut + kCut.size());
    cut = input.find(kCut);
    pieces.signature = std::string(input.substr(0, cut));
    if (cut != std::string_view::npos)
        pieces.key = std::string(input.substr(cut + kCut.size()));
    return pieces;
}

void Write(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("tallyhash-fuzz-signed-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    const Pieces pieces = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path list = folder / "LIST";
    Write(list, pieces.list);
    for (const char* extension : {".gpg", ".asc", ".sig", ".sign", ".minisig"})
        std::filesystem::remove(folder / (std::string("LIST") + extension));
    if (pieces.extension)
        Write(folder / (std::string("LIST") + pieces.extension), pieces.signature);
    Write(folder / "KEY", pieces.key);

    // Only the input's own key is trusted: no keyring of the machine.
    TrustedKeySources keys;
    keys.keyFiles = {folder / "KEY"};
    keys.userKeyring = false;
    keys.distributionKeyrings = false;
    const SignedList signedList = ReadSignedList(list, keys);
    FUZZ_CHECK(!signedList.Genuine());
    if (!signedList.signatureFound)
        return 0;
    FUZZ_CHECK(signedList.listProblem.empty());
    FUZZ_CHECK(!signedList.checks.empty());
    FUZZ_CHECK(signedList.signedText.size() <= pieces.list.size());
    for (const SignatureCheck& check : signedList.checks)
    {
        FUZZ_CHECK(check.verdict != SignatureVerdict::Good);
        const std::string said = DescribeSignature(check);
        FUZZ_CHECK(!said.empty());
        // Words from the input never carry a line end or an escape sequence.
        for (const char c : said)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) != 0x7F);
    }
    return 0;
}
