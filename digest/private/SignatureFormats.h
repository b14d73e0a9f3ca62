// The engine's checkers of each signature format, behind ReadSignedList.
#pragma once

#include "digest/private/Internal.h"

#include "digest/SignedList.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace signature_detail
{

// The whole of a regular file, at most max bytes; false with the system's
// words (or "more than N bytes") otherwise. Never opens a FIFO or a device.
bool ReadRegularFile(const std::filesystem::path& path, unsigned long long max, std::string& content,
                     std::string& problem);

// The text after "untrusted comment: " on a first line, and the line after
// it: the common head of minisign and signify keys and signatures.
bool StartsWithUntrustedComment(std::string_view text);

// A minisign or signify public key: the same 42 bytes ("Ed", an 8-byte id,
// the 32-byte Ed25519 key), in base64 under an untrusted comment.
struct Ed25519Key
{
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};
    std::string comment;
    std::filesystem::path source;
};
bool ReadEd25519Key(std::string_view text, Ed25519Key& key, std::string& problem);

// A minisign signature (legacy or prehashed, with its trusted comment) over data.
SignatureCheck CheckMinisign(std::string_view data, std::string_view signature, const std::vector<Ed25519Key>& keys);
// A signify signature: its two lines, over data.
SignatureCheck CheckSignify(std::string_view data, std::string_view signature, const std::vector<Ed25519Key>& keys);
// Where the list starts in a signify embedded file: after the signature's two
// lines; npos when the text does not start so.
std::size_t SignifyEmbeddedListStart(std::string_view text);

// The OpenPGP keyrings, each loaded when a signature first needs it, and
// asked in order until one holds the signer's key.
class OpenPgpKeyrings
{
public:
    explicit OpenPgpKeyrings(std::vector<std::filesystem::path> sources);
    ~OpenPgpKeyrings();
    OpenPgpKeyrings(const OpenPgpKeyrings&) = delete;
    OpenPgpKeyrings& operator=(const OpenPgpKeyrings&) = delete;

    struct Source;
    std::size_t Count() const { return m_sources.size(); }
    // The source's key store, loaded at the first call that may need it;
    // nullptr when the file holds no key it can read (problem says why) or
    // plainly none of the keys the signatures name (issuers: fingerprints or
    // 16-digit key ids).
    Source* At(std::size_t index, const std::vector<std::string>& issuers, std::string& problem);
    // Each keyring that was to be read and could not be, with why.
    std::vector<std::pair<std::filesystem::path, std::string>> Problems() const;

private:
    std::vector<std::unique_ptr<Source>> m_sources;
};

// Whether a file's bytes are an OpenPGP key or keyring rnp can read.
bool LooksLikeOpenPgpKeys(std::string_view bytes);

// Each signature of a detached OpenPGP signature over data.
std::vector<SignatureCheck> CheckOpenPgpDetached(std::string_view data, std::string_view signature,
                                                 OpenPgpKeyrings& keyrings);
// Each signature of a clearsigned text (its BEGIN line to its END line), and
// the text it signs.
std::vector<SignatureCheck> CheckOpenPgpClearsigned(std::string_view armored, OpenPgpKeyrings& keyrings,
                                                    std::string& signedText);

} // namespace signature_detail
