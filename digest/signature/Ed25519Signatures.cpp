// minisign and signify: Ed25519 signatures under an untrusted comment, the
// keys of both in the same 42 bytes. libsodium does the cryptography.
#include "digest/private/SignatureFormats.h"

#include <sodium.h>

#include <cstdio>
#include <algorithm>

namespace signature_detail
{

namespace
{

// The trailing space belongs to the prefix, so cutting off kUntrusted.size() characters leaves the
// bare comment.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Runs sodium_init once for the process and keeps its answer, so a failure is not tried again. The
// checks below ask it before they decode or verify anything.
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The line at pos without its line end (LF or CRLF); pos moves past it.
// False at the end of the text.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line)
{
    // A line end at the very end of the text opens no further line, while an empty line in the
    // middle is given as an empty one. "a\r\nb" gives "a" with pos 3, then "b" with pos 4, then
    // false.
    if (pos >= text.size())
        return false;
    std::size_t end = text.find('\n', pos);
    const bool lineEnd = end != std::string_view::npos;
    if (!lineEnd)
        end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    pos = lineEnd ? end + 1 : end;
    return true;
}

// Strict base64 with padding, and nothing else on the line: no characters are set to be ignored,
// so a blank or a second word makes it fail. After false, bytes may hold anything.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    if (text.empty())
        return false;
    // Four characters give at most three bytes, so the text's own length is room enough.
    bytes.assign(text.size(), 0);
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, the decoder may succeed although it stopped early: "AAAA BBBB"
    // gives three bytes and stops at the blank. Only the comparison of end with the text's end
    // catches that.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return false;
    bytes.resize(length);
    return true;
}

// minisign shows a key id as the little-endian number the 8 bytes hold.
std::string MinisignKeyId(const std::array<std::uint8_t, 8>& id)
{
    std::string hex;
    char digits[3];
    // Counts down from the last byte to the first, the test coming before the decrement takes
    // effect. The bytes 01 02 up to 08 give "0807060504030201".
    for (std::size_t i = id.size(); i-- > 0;)
    {
        std::snprintf(digits, sizeof digits, "%02X", id[i]);
        hex += digits;
    }
    return hex;
}

// The id's bytes in the order they are stored: 01 02 up to 08 give "0102030405060708", the reverse
// of MinisignKeyId.
std::string SignifyKeyNumber(const std::array<std::uint8_t, 8>& id)
{
    std::string hex;
    char digits[3];
    for (std::uint8_t byte : id)
    {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

// For text that does not have the format's shape, as opposed to Bad, which means that a known key
// did not verify it.
SignatureCheck NotASignature(SignatureFormat format, std::string reason)
{
    SignatureCheck check;
    check.format = format;
    check.verdict = SignatureVerdict::NotASignature;
    check.reason = std::move(reason);
    return check;
}

// Reads 8 bytes at id. The first key with the id wins, and the pointer leads into keys, so it
// holds only while that vector is unchanged.
const Ed25519Key* KeyWithId(const std::vector<Ed25519Key>& keys, const std::uint8_t* id)
{
    for (const Ed25519Key& key : keys)
        if (std::equal(key.id.begin(), key.id.end(), id))
            return &key;
    return nullptr;
}

// The trusted key whose id the signature's bytes 2 to 9 name, with check told
// who signed; nullptr, and the verdict UnknownKey, when none has that id.
const Ed25519Key* FindSigner(SignatureCheck& check, const std::vector<std::uint8_t>& signature,
                             const std::vector<Ed25519Key>& keys,
                             std::string (*shownId)(const std::array<std::uint8_t, 8>&))
{
    // The signature must hold at least 10 bytes here; both callers have already insisted on 74.
    std::array<std::uint8_t, 8> id;
    std::copy(signature.begin() + 2, signature.begin() + 10, id.begin());
    // Set before the search, so that a check with the verdict UnknownKey still says which key is
    // wanted.
    check.keyId = shownId(id);
    const Ed25519Key* key = KeyWithId(keys, id.data());
    if (!key)
    {
        check.verdict = SignatureVerdict::UnknownKey;
        return nullptr;
    }
    check.signer = key->comment;
    check.keySource = key->source;
    return key;
}

// The signature must point to 64 bytes, and SodiumReady must have been asked before.
bool Verifies(const std::uint8_t* signature, std::string_view message, const Ed25519Key& key)
{
    return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.key.data()) == 0;
}

} // namespace

bool StartsWithUntrustedComment(std::string_view text)
{
    // substr stops at the end of a shorter text, which then compares unequal.
    return text.substr(0, kUntrusted.size()) == kUntrusted;
}

// Fills id, key and comment only after every test has passed, so a failure leaves key as it was.
// The source is left for the caller to set, and lines after the second are ignored.
bool ReadEd25519Key(std::string_view text, Ed25519Key& key, std::string& problem)
{
    std::size_t pos = 0;
    std::string_view comment, encoded;
    if (!StartsWithUntrustedComment(text) || !NextLine(text, pos, comment) || !NextLine(text, pos, encoded))
    {
        problem = "it starts with no \"untrusted comment:\" line and a key";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // 42 bytes are 2 of algorithm, 8 of id and 32 of key. The size is tested before the first
    // bytes are looked at.
    if (!SodiumReady() || !DecodeBase64(encoded, bytes) || bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd')
    {
        problem = "its second line is not an Ed25519 public key";
        return false;
    }
    std::copy(bytes.begin() + 2, bytes.begin() + 10, key.id.begin());
    std::copy(bytes.begin() + 10, bytes.end(), key.key.begin());
    key.comment = std::string(comment.substr(kUntrusted.size()));
    return true;
}

// Goes from shape to signer to cryptography: the four lines and their sizes, then the key the id
// names, then two signatures, one over the data and one over the trusted comment. Good needs both.
SignatureCheck CheckMinisign(std::string_view data, std::string_view signature, const std::vector<Ed25519Key>& keys)
{
    const SignatureFormat format = SignatureFormat::Minisign;
    std::size_t pos = 0;
    std::string_view untrusted, encoded, trusted, encodedGlobal;
    // The order of the calls matters, since each NextLine moves pos on to the next line.
    if (!StartsWithUntrustedComment(signature) || !NextLine(signature, pos, untrusted) ||
        !NextLine(signature, pos, encoded) || !NextLine(signature, pos, trusted) ||
        trusted.substr(0, kTrusted.size()) != kTrusted || !NextLine(signature, pos, encodedGlobal))
        return NotASignature(format, "it does not hold the four lines of a minisign signature");
    std::vector<std::uint8_t> bytes, global;
    // The first signature is 2 bytes of algorithm, 8 of key id and 64 of Ed25519 signature; the
    // global one is the bare 64 bytes.
    if (!SodiumReady() || !DecodeBase64(encoded, bytes) || bytes.size() != 74 || !DecodeBase64(encodedGlobal, global) ||
        global.size() != 64)
        return NotASignature(format, "its signature lines are not base64 of a minisign signature");
    // "ED" signs a BLAKE2b hash of the data, "Ed" the data itself; the letter's case is the only
    // difference.
    const bool prehashed = bytes[0] == 'E' && bytes[1] == 'D';
    if (!prehashed && !(bytes[0] == 'E' && bytes[1] == 'd'))
        return NotASignature(format, "it names a signature algorithm minisign does not have");

    SignatureCheck check;
    check.format = format;
    // Copied before anything is verified, so it is also present with UnknownKey and Bad. Only the
    // verdict Good vouches for it.
    check.trustedComment = std::string(trusted.substr(kTrusted.size()));
    const Ed25519Key* key = FindSigner(check, bytes, keys, MinisignKeyId);
    if (!key)
        return check;
    const std::uint8_t* sig = bytes.data() + 10;
    bool good;
    if (prehashed)
    {
        // The hash has to be the full 64 bytes and without a key, as that is the message the
        // signer signed.
        std::uint8_t hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                           0);
        good = Verifies(sig, std::string_view(reinterpret_cast<const char*>(hash), sizeof hash), *key);
    }
    else
        good = Verifies(sig, data, *key);
    // The trusted comment is signed together with the signature: a comment
    // changed after signing makes the whole signature bad.
    std::string signedComment(reinterpret_cast<const char*>(sig), 64);
    // The message is the 64 raw signature bytes and then the comment without its prefix and line
    // end: a comment of 20 characters makes 84 bytes.
    signedComment += check.trustedComment;
    if (!Verifies(global.data(), signedComment, *key))
        good = false;
    check.verdict = good ? SignatureVerdict::Good : SignatureVerdict::Bad;
    return check;
}

// Tests only that the two lines are there, not what the second holds; CheckSignify judges that.
// With nothing after them the result is the text's size, an empty list.
std::size_t SignifyEmbeddedListStart(std::string_view text)
{
    std::size_t pos = 0;
    std::string_view comment, encoded;
    if (!StartsWithUntrustedComment(text) || !NextLine(text, pos, comment) || !NextLine(text, pos, encoded))
        return std::string_view::npos;
    return pos;
}

// Reads only the first two lines of signature, so text that follows them does no harm. The data is
// verified byte for byte as given, with no hash and no second signature as minisign has.
SignatureCheck CheckSignify(std::string_view data, std::string_view signature, const std::vector<Ed25519Key>& keys)
{
    const SignatureFormat format = SignatureFormat::Signify;
    std::size_t pos = 0;
    std::string_view comment, encoded;
    if (!StartsWithUntrustedComment(signature) || !NextLine(signature, pos, comment) ||
        !NextLine(signature, pos, encoded))
        return NotASignature(format, "it does not hold the two lines of a signify signature");
    std::vector<std::uint8_t> bytes;
    if (!SodiumReady() || !DecodeBase64(encoded, bytes) || bytes.size() != 74 || bytes[0] != 'E' || bytes[1] != 'd')
        return NotASignature(format, "its second line is not base64 of an Ed25519 signature");
    SignatureCheck check;
    check.format = format;
    const Ed25519Key* key = FindSigner(check, bytes, keys, SignifyKeyNumber);
    if (!key)
        return check;
    check.verdict = Verifies(bytes.data() + 10, data, *key) ? SignatureVerdict::Good : SignatureVerdict::Bad;
    return check;
}

} // namespace signature_detail
