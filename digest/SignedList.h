// A sums file and its publisher's signature, checked in this process: OpenPGP
// (detached, binary or armored, and clearsigned lists), minisign and signify
// (detached, and signify's embedded form where the list follows the
// signature). The command line and the window share the verdicts and their
// words; the text they then check line by line is the text that was signed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum class SignatureVerdict
{
    Good,             // made by a trusted key over exactly this list
    Bad,              // the list (or what the signature covers) was changed after signing
    UnknownKey,       // made by a key none of the trusted sources holds
    KeyExpired,       // made after the signer's key had expired
    SignatureExpired, // the signature's own lifetime is over
    KeyRevoked,       // the signer's key is revoked
    NotASignature,    // the file holds no signature we can read
    Unreadable        // the file could not be read
};

enum class SignatureFormat
{
    OpenPgp,            // detached, binary or armored
    OpenPgpClearsigned, // the list is the signed text
    Minisign,
    Signify,        // detached
    SignifyEmbedded // the list follows the signature in one file
};

struct SignatureCheck
{
    SignatureVerdict verdict = SignatureVerdict::NotASignature;
    SignatureFormat format = SignatureFormat::OpenPgp;
    std::filesystem::path signatureFile; // the list itself when the signature is inline
    // Who signed: OpenPGP: the primary user id of the key, when it is held;
    // minisign and signify: the comment of the public key file.
    std::string signer;
    // OpenPGP: the full fingerprint (40 hexadecimal digits, or 64 for v5
    // keys), or the 16-digit key id when the signature names no fingerprint;
    // minisign: the key id; signify: the key number. Upper case.
    std::string keyId;
    std::filesystem::path keySource; // the keyring or key file the key came from
    std::string trustedComment;      // minisign
    std::string reason;              // NotASignature and Unreadable: why
    bool keyExpiredSince = false;    // Good: the key expired after the signature was made
};

// Where trusted keys come from, in the order they are asked.
struct TrustedKeySources
{
    std::vector<std::filesystem::path>
        keyFiles;                     // given by the user: OpenPGP keys or keyrings, minisign and signify keys
    bool userKeyring = true;          // $GNUPGHOME, else the user's GnuPG home
    bool distributionKeyrings = true; // /usr/share/keyrings
};

struct SignedList
{
    // Nothing read when no signature is found: the caller reads the list as
    // it would without one.
    bool signatureFound = false;
    // When found: the problem reading the list itself, in the system's words;
    // nothing is checked then.
    std::string listProblem;
    std::vector<SignatureCheck> checks; // one per signature, in the order found
    // The text whose lines are to be checked: the list, or what a clearsigned
    // or signify embedded list signed.
    std::string signedText;
    // Said beside the verdict: text outside the signed part, key files that
    // hold no key.
    std::vector<std::string> notes;

    // A good signature from a trusted key, and none that speaks against the list.
    bool Genuine() const;
    // A signature speaks against the list: bad, expired or revoked.
    bool Distrusted() const;
};

// The list's signatures, inline or beside it (LIST.gpg, .asc, .sig, .sign,
// .minisig), checked against the trusted keys. Reads at most kMaxSignedList
// bytes of the list; only regular files are opened.
// The OpenPGP library prints diagnostics of its own on standard error.
// Silenced swaps the C library's stream for as long as the check lasts: only
// for a program that has no other thread writing there meanwhile.
enum class LibraryDiagnostics
{
    Silenced,
    Left
};
SignedList ReadSignedList(const std::filesystem::path& list, const TrustedKeySources& keys,
                          LibraryDiagnostics diagnostics = LibraryDiagnostics::Silenced);

constexpr unsigned long long kMaxSignedList = 256ull << 20;

// The verdict as a sentence that names who signed ("Signed by ..., fingerprint
// ..., key from ..."; "BAD signature: the list was changed after it was
// signed ...").
std::string DescribeSignature(const SignatureCheck& check);
// A fingerprint in groups of four digits.
std::string GroupedFingerprint(const std::string& hex);
