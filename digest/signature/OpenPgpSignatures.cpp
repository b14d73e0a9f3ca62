// OpenPGP signatures, detached and clearsigned, through librnp: its parser,
// its keyrings (GnuPG's pubring.kbx and pubring.gpg among them) and its
// judgement of keys, expiry and revocation.
#include "digest/private/SignatureFormats.h"

#include "digest/private/RnpLibrary.h"

#include <rnp/rnp_err.h>

#include <cryptopp/sha.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace signature_detail
{

namespace
{

// The library's handles, each released once.
template <typename T, auto Release> struct Releaser
{
    // Release points to a member of RnpLibrary, so the release function is looked up in the loaded
    // table when the handle dies. The unique_ptr skips null handles, and a handle that is not null
    // can only have come from a loaded library, so Rnp() needs no check here.
    void operator()(T* handle) const { (Rnp()->*Release)(handle); }
};
using Ffi = std::unique_ptr<rnp_ffi_st, Releaser<rnp_ffi_st, &RnpLibrary::rnp_ffi_destroy>>;
using Input = std::unique_ptr<rnp_input_st, Releaser<rnp_input_st, &RnpLibrary::rnp_input_destroy>>;
using Output = std::unique_ptr<rnp_output_st, Releaser<rnp_output_st, &RnpLibrary::rnp_output_destroy>>;
using Verify = std::unique_ptr<rnp_op_verify_st, Releaser<rnp_op_verify_st, &RnpLibrary::rnp_op_verify_destroy>>;
using Key = std::unique_ptr<rnp_key_handle_st, Releaser<rnp_key_handle_st, &RnpLibrary::rnp_key_handle_destroy>>;
using SignatureHandle = std::unique_ptr<rnp_signature_handle_st,
                                        Releaser<rnp_signature_handle_st, &RnpLibrary::rnp_signature_handle_destroy>>;

// A string the library allocated, taken over and freed.
std::string Taken(char* text)
{
    std::string copy = text ? text : "";
    Rnp()->rnp_buffer_destroy(text);
    return copy;
}

// Gives null both when the library is not loaded and when it refuses to make a store. A caller
// that must tell the two apart asks Rnp for its problem text.
Ffi NewFfi()
{
    rnp_ffi_t ffi = nullptr;
    if (!Rnp() || Rnp()->rnp_ffi_create(&ffi, "GPG", "GPG") != RNP_SUCCESS)
        return nullptr;
    return Ffi(ffi);
}

Input MemoryInput(std::string_view bytes)
{
    rnp_input_t input = nullptr;
    // The last argument tells the library not to copy, so the input reads straight from the
    // caller's bytes. They must stay alive and unchanged for as long as the input is read.
    if (Rnp()->rnp_input_from_memory(&input, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                     false) != RNP_SUCCESS)
        return nullptr;
    return Input(input);
}

// Key ids and fingerprints are compared as plain strings with the upper-case ones V4Fingerprints
// builds, so "3fa9" has to become "3FA9" before it serves as an issuer.
std::string Upper(std::string hex)
{
    for (char& c : hex)
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    return hex;
}

// The key whose user ids name the signer: the primary key of a subkey.
Key PrimaryOf(rnp_ffi_t ffi, rnp_key_handle_t key)
{
    // Null covers a key that is itself a primary, and a subkey whose primary is not in this
    // keyring. The caller then names the signer by the key it already has.
    bool sub = false;
    char* primaryFingerprint = nullptr;
    if (Rnp()->rnp_key_is_sub(key, &sub) != RNP_SUCCESS || !sub ||
        Rnp()->rnp_key_get_primary_fprint(key, &primaryFingerprint) != RNP_SUCCESS)
        return nullptr;
    const std::string fingerprint = Taken(primaryFingerprint);
    rnp_key_handle_t primary = nullptr;
    if (Rnp()->rnp_locate_key(ffi, "fingerprint", fingerprint.c_str(), &primary) != RNP_SUCCESS || !primary)
        return nullptr;
    return Key(primary);
}

std::string UserIdOf(rnp_key_handle_t key)
{
    char* uid = nullptr;
    if (Rnp()->rnp_key_get_primary_uid(key, &uid) == RNP_SUCCESS && uid)
        return Taken(uid);
    // When the library names no primary user id, the first one listed stands in. A key without any
    // gives an empty signer.
    size_t count = 0;
    if (Rnp()->rnp_key_get_uid_count(key, &count) == RNP_SUCCESS && count > 0 &&
        Rnp()->rnp_key_get_uid_at(key, 0, &uid) == RNP_SUCCESS)
        return Taken(uid);
    return "";
}

bool Revoked(rnp_key_handle_t key)
{
    bool revoked = false;
    return key && Rnp()->rnp_key_is_revoked(key, &revoked) == RNP_SUCCESS && revoked;
}

// When the key stops being valid: 0 when it never was, UINT32_MAX never.
std::optional<std::uint32_t> ValidTill(rnp_key_handle_t key)
{
    std::uint32_t till = 0;
    if (!key || Rnp()->rnp_key_valid_till(key, &till) != RNP_SUCCESS)
        return std::nullopt;
    return till;
}

// The two vectors run in parallel: entry i of each is about signature i, and each path through the
// loop in RunVerify must push to both. When checks is empty, executed is what tells the caller
// why.
struct SignatureRun
{
    rnp_result_t executed = RNP_SUCCESS;
    std::vector<SignatureCheck> checks; // one per signature
    std::vector<bool> keyFound;
};

// Runs one verification with one keyring (or none) and reads what each
// signature says.
SignatureRun RunVerify(rnp_ffi_t ffi, std::string_view data, std::string_view signature, bool clearsigned,
                       const std::filesystem::path& source, std::string* signedText)
{
    SignatureRun run;
    Input sigInput = MemoryInput(signature);
    // A clearsigned text carries its own data, so it needs no data input but an output for the
    // text to be unpacked into. A detached signature is the reverse.
    Input dataInput = clearsigned ? nullptr : MemoryInput(data);
    rnp_output_t rawOutput = nullptr;
    if (clearsigned)
        Rnp()->rnp_output_to_memory(&rawOutput, 0);
    Output output(rawOutput);
    rnp_op_verify_t rawOp = nullptr;
    // The handles are tested before any is passed on. One that could not be made is reported as
    // out of memory, which CheckWithKeyrings turns into the reason when there are no checks.
    const rnp_result_t created = !sigInput || (!clearsigned && !dataInput) || (clearsigned && !output)
                                     ? rnp_result_t(RNP_ERROR_OUT_OF_MEMORY)
                                     : (clearsigned
                                            ? Rnp()->rnp_op_verify_create(&rawOp, ffi, sigInput.get(), output.get())
                                            : Rnp()->rnp_op_verify_detached_create(&rawOp, ffi, dataInput.get(),
                                                                                   sigInput.get()));
    Verify op(rawOp);
    if (created != RNP_SUCCESS)
    {
        run.executed = created;
        return run;
    }
    // A failed result does not end the run: each signature has a status of its own below, and one
    // may be good where another has no key.
    run.executed = Rnp()->rnp_op_verify_execute(op.get());
    if (clearsigned && signedText)
    {
        std::uint8_t* buffer = nullptr;
        size_t length = 0;
        // The buffer still belongs to the output, as no copy was asked for, so it is copied here
        // by length and not freed.
        if (Rnp()->rnp_output_memory_get_buf(output.get(), &buffer, &length, false) == RNP_SUCCESS && buffer)
            signedText->assign(reinterpret_cast<const char*>(buffer), length);
    }
    size_t count = 0;
    if (Rnp()->rnp_op_verify_get_signature_count(op.get(), &count) != RNP_SUCCESS)
        count = 0;
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    for (size_t i = 0; i < count; ++i)
    {
        SignatureCheck check;
        check.format = clearsigned ? SignatureFormat::OpenPgpClearsigned : SignatureFormat::OpenPgp;
        rnp_op_verify_signature_t sig = nullptr;
        if (Rnp()->rnp_op_verify_get_signature_at(op.get(), i, &sig) != RNP_SUCCESS)
        {
            // The key counts as found although none was looked for. That settles the signature,
            // since another keyring would not make it readable.
            check.verdict = SignatureVerdict::NotASignature;
            check.reason = "a signature in it could not be read";
            run.checks.push_back(check);
            run.keyFound.push_back(true);
            continue;
        }
        const rnp_result_t status = Rnp()->rnp_op_verify_signature_get_status(sig);
        // Stays 0 when the creation time cannot be had, which rules out the KeyExpired verdict
        // below.
        std::uint32_t created = 0;
        rnp_signature_handle_t rawHandle = nullptr;
        if (Rnp()->rnp_op_verify_signature_get_handle(sig, &rawHandle) == RNP_SUCCESS)
        {
            SignatureHandle handle(rawHandle);
            char* text = nullptr;
            // The full fingerprint is preferred, and the shorter key id is used only where the
            // signature has none. This is the name the keyrings are searched by, so it is set
            // before the key is known to be here.
            if (Rnp()->rnp_signature_get_key_fprint(handle.get(), &text) == RNP_SUCCESS && text)
                check.keyId = Upper(Taken(text));
            else if (Rnp()->rnp_signature_get_keyid(handle.get(), &text) == RNP_SUCCESS && text)
                check.keyId = Upper(Taken(text));
            Rnp()->rnp_signature_get_creation(handle.get(), &created);
        }
        rnp_key_handle_t rawKey = nullptr;
        const bool found = Rnp()->rnp_op_verify_signature_get_key(sig, &rawKey) == RNP_SUCCESS && rawKey;
        Key key(rawKey);
        // Both answers must agree that the key is here. Otherwise the signature stays open, and a
        // later keyring can still settle it.
        run.keyFound.push_back(found && status != RNP_ERROR_KEY_NOT_FOUND);
        if (!run.keyFound.back())
        {
            check.verdict = SignatureVerdict::UnknownKey;
            run.checks.push_back(check);
            continue;
        }
        Key primary = PrimaryOf(ffi, key.get());
        rnp_key_handle_t named = primary ? primary.get() : key.get();
        char* fingerprint = nullptr;
        // Replaces the name the signature gave with the fingerprint of the primary key, so a
        // signature by a subkey is reported under the key its owner is known by. If this fails,
        // the earlier name stays.
        if (Rnp()->rnp_key_get_fprint(named, &fingerprint) == RNP_SUCCESS && fingerprint)
            check.keyId = Upper(Taken(fingerprint));
        check.signer = UserIdOf(named);
        check.keySource = source;
        // The validity asked for is that of the key that signed, not of its primary.
        const std::optional<std::uint32_t> till = ValidTill(key.get());
        // Revocation is tested first and on both keys, so it outweighs even a signature that
        // verifies.
        if (Revoked(named) || Revoked(key.get()))
            check.verdict = SignatureVerdict::KeyRevoked;
        else if (status == RNP_SUCCESS)
        {
            check.verdict = SignatureVerdict::Good;
            // The signature stays Good and the expiry is only noted beside it. With till 1000 and
            // now 2000 the flag is set; a till of UINT32_MAX can never be below now.
            check.keyExpiredSince = till && *till < now;
        }
        else if (status == RNP_ERROR_SIGNATURE_EXPIRED)
            check.verdict = SignatureVerdict::SignatureExpired;
        else if (status == RNP_ERROR_SIGNATURE_INVALID && till && created && *till > 0 && *till < created)
            check.verdict = SignatureVerdict::KeyExpired;
        else if (status == RNP_ERROR_SIGNATURE_INVALID)
            check.verdict = SignatureVerdict::Bad;
        else
        {
            check.verdict = SignatureVerdict::NotASignature;
            check.reason = Rnp()->rnp_result_to_string(status);
        }
        run.checks.push_back(check);
    }
    return run;
}

} // namespace

// Moves one way: read is set when the file has been tried, loaded when its keys have been. ffi is
// set only if at least one key came out of it. A keyring without keys sets empty rather than
// problem, which keeps it out of Problems.
struct OpenPgpKeyrings::Source
{
    std::filesystem::path path;
    Ffi ffi;
    bool read = false, loaded = false, empty = false;
    std::string bytes;
    std::string problem;
};

namespace
{

// Verifies the same signature once per keyring and merges the runs. The first run fixes how many
// checks there are and their order; later ones only fill in those whose key was still missing.
std::vector<SignatureCheck> CheckWithKeyrings(std::string_view data, std::string_view signature, bool clearsigned,
                                              OpenPgpKeyrings& keyrings, std::string* signedText)
{
    std::vector<SignatureCheck> checks;
    std::vector<bool> settled;
    bool first = true;
    const auto take = [&](SignatureRun run) {
        // With two signatures whose keys lie in the first and second keyring, settled goes from
        // false, false to true, false and then true, true. A settled check is not overwritten, so
        // the earliest keyring holding the key gives the verdict.
        if (first)
        {
            first = false;
            if (run.checks.empty())
            {
                SignatureCheck check;
                check.format = clearsigned ? SignatureFormat::OpenPgpClearsigned : SignatureFormat::OpenPgp;
                check.verdict = SignatureVerdict::NotASignature;
                check.reason = run.executed == RNP_SUCCESS ? "it holds no signature"
                                                           : Rnp()->rnp_result_to_string(run.executed);
                checks.push_back(check);
                settled.push_back(true);
                return;
            }
            checks = run.checks;
            settled = run.keyFound;
            return;
        }
        for (std::size_t i = 0; i < checks.size() && i < run.checks.size(); ++i)
            if (!settled[i] && run.keyFound[i])
            {
                checks[i] = run.checks[i];
                settled[i] = true;
            }
    };
    // First with no key at all: what the signatures are and which keys they
    // name (and a clearsigned list's text). Then each keyring that may hold
    // one of those keys, until every signature has found its key.
    Ffi empty = NewFfi();
    if (!empty)
    {
        std::string problem;
        // NewFfi does not say why it failed, so the library is asked for its own words. The
        // function must return here, because the code below uses Rnp() without testing it.
        if (!Rnp(&problem))
        {
            SignatureCheck check;
            check.format = clearsigned ? SignatureFormat::OpenPgpClearsigned : SignatureFormat::OpenPgp;
            check.verdict = SignatureVerdict::NotASignature;
            check.reason = "the OpenPGP library cannot be loaded: " + problem;
            checks.push_back(check);
        }
        return checks;
    }
    take(RunVerify(empty.get(), data, signature, clearsigned, {}, signedText));
    // Collected once, from the run without keys, while the checks still hold the names the
    // signatures gave. Later runs replace keyId with the fingerprint of the primary key.
    std::vector<std::string> issuers;
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (!settled[i] && !checks[i].keyId.empty())
            issuers.push_back(checks[i].keyId);
    const auto allSettled = [&] { return std::find(settled.begin(), settled.end(), false) == settled.end(); };
    for (std::size_t i = 0; i < keyrings.Count() && !allSettled(); ++i)
    {
        std::string problem;
        OpenPgpKeyrings::Source* source = keyrings.At(i, issuers, problem);
        if (!source)
            continue;
        // The text of a clearsigned list was taken in the first run, so no place for it is passed
        // again.
        take(RunVerify(source->ffi.get(), data, signature, clearsigned, source->path, nullptr));
    }
    return checks;
}

} // namespace

OpenPgpKeyrings::OpenPgpKeyrings(std::vector<std::filesystem::path> sources)
{
    // Only the paths are noted here; no file is opened until At asks for it. Each Source has its
    // own allocation, so the pointers At returns last as long as this object.
    for (std::filesystem::path& path : sources)
    {
        auto source = std::make_unique<Source>();
        source->path = std::move(path);
        m_sources.push_back(std::move(source));
    }
}

// Defined here because Source is complete only in this file, and destroying the unique_ptrs needs
// its full definition.
OpenPgpKeyrings::~OpenPgpKeyrings() = default;

bool LooksLikeOpenPgpKeys(std::string_view bytes)
{
    char* format = nullptr;
    if (!Rnp() ||
        Rnp()->rnp_detect_key_format(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &format) !=
            RNP_SUCCESS ||
        !format)
        return false;
    Rnp()->rnp_buffer_destroy(format);
    return true;
}

namespace
{

// The v4 fingerprints of the keys in a binary keyring, found by walking its
// packets: enough to tell that a keyring cannot hold a key, so that it is
// not loaded (loading checks every certification in it, a third of a second
// for the distribution's keyrings). complete is false when the walk met
// anything it does not know (armor, a keybox, a v3 or v5 key, a length it
// cannot follow): such a keyring is always loaded.
std::vector<std::string> V4Fingerprints(std::string_view bytes, bool& complete)
{
    std::vector<std::string> fingerprints;
    // Set at once, so that each early return below reports an unfinished walk. Only reaching the
    // exact end of the bytes makes it true, which an empty file does with no fingerprints.
    complete = false;
    std::size_t pos = 0;
    while (pos < bytes.size())
    {
        // char may be signed, so each byte is made unsigned before it is compared or shifted.
        const auto octet = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
        const std::uint8_t head = octet(pos);
        // Each packet header has its top bit set. Armor begins with a dash, 0x2D, and stops the
        // walk here.
        if (!(head & 0x80))
            return fingerprints;
        unsigned tag;
        std::size_t length, at = pos + 1;
        // This bit tells the newer header from the older. The newer has the tag in its low six
        // bits, and the first length octet says how many follow: 193 then 44 gives (1 << 8) + 44 +
        // 192 = 492.
        if (head & 0x40)
        {
            tag = head & 0x3F;
            if (at >= bytes.size())
                return fingerprints;
            const std::uint8_t first = octet(at);
            if (first < 192)
                length = first, at += 1;
            else if (first < 224 && at + 1 < bytes.size())
                length = ((first - 192u) << 8) + octet(at + 1) + 192u, at += 2;
            else if (first == 255 && at + 4 < bytes.size())
                length = (std::size_t(octet(at + 1)) << 24) | (std::size_t(octet(at + 2)) << 16) |
                         (std::size_t(octet(at + 3)) << 8) | octet(at + 4),
                at += 5;
            else
                return fingerprints; // partial lengths: no key packet has them
        }
        else
        {
            // The older header packs both into one byte: 0x99 gives tag 6 and length type 1, so
            // two length octets follow. Type 3 gives no length, and the next packet could not be
            // found.
            tag = (head >> 2) & 0x0F;
            const unsigned lengthType = head & 3;
            if (lengthType == 3)
                return fingerprints;
            const std::size_t octets = lengthType == 0 ? 1 : lengthType == 1 ? 2 : 4;
            if (at + octets > bytes.size())
                return fingerprints;
            length = 0;
            for (std::size_t i = 0; i < octets; ++i)
                length = (length << 8) | octet(at + i);
            at += octets;
        }
        // The checks above keep at no greater than bytes.size(), so the subtraction cannot wrap.
        // Comparing this way round also avoids adding a large length to at.
        if (length > bytes.size() - at)
            return fingerprints;
        if (tag == 6 || tag == 14) // a public key or subkey
        {
            if (length == 0 || octet(at) != 4 || length > 0xFFFF)
                return fingerprints;
            // A v4 fingerprint is the SHA-1 of 0x99, the body length in two octets and the body,
            // whichever header the file used. A body of 269 bytes gives 99 01 0D. This is why
            // longer bodies than 0xFFFF are refused above.
            const std::uint8_t prefix[3] = {0x99, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)};
            CryptoPP::SHA1 sha1;
            sha1.Update(prefix, sizeof prefix);
            sha1.Update(reinterpret_cast<const CryptoPP::byte*>(bytes.data() + at), length);
            CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
            sha1.Final(digest);
            static const char hex[] = "0123456789ABCDEF";
            std::string fingerprint;
            for (const CryptoPP::byte b : digest)
            {
                fingerprint += hex[b >> 4];
                fingerprint += hex[b & 15];
            }
            fingerprints.push_back(std::move(fingerprint));
        }
        pos = at + length;
    }
    complete = true;
    return fingerprints;
}

// Whether a keyring's keys may include one the signatures name (a full
// fingerprint, or the 16-digit key id that ends one).
bool MayHold(std::string_view bytes, const std::vector<std::string>& issuers)
{
    bool complete = false;
    const std::vector<std::string> held = V4Fingerprints(bytes, complete);
    // Doubt means yes: a keyring is ruled out only when the walk saw all of it and there are names
    // to compare. An empty file with an issuer given is therefore ruled out.
    if (!complete || issuers.empty())
        return true;
    for (const std::string& issuer : issuers)
        for (const std::string& fingerprint : held)
            if (fingerprint == issuer || (issuer.size() == 16 && fingerprint.ends_with(issuer)))
                return true;
    return false;
}

} // namespace

OpenPgpKeyrings::Source* OpenPgpKeyrings::At(std::size_t index, const std::vector<std::string>& issuers,
                                             std::string& problem)
{
    Source& source = *m_sources.at(index);
    if (!source.read)
    {
        // Set before the attempt, so a file that cannot be read is not tried again and its problem
        // stays for Problems.
        source.read = true;
        // A keyring is small; one the size of a disk is not one.
        constexpr unsigned long long kMaxKeyring = 512ull << 20;
        ReadRegularFile(source.path, kMaxKeyring, source.bytes, source.problem);
    }
    if (!source.loaded && source.problem.empty())
    {
        // Not marked as loaded, and the bytes are kept, so a later call with other issuers can
        // still load this keyring. No problem is given, since nothing is wrong with it.
        if (!MayHold(source.bytes, issuers))
            return nullptr;
        // Loading is tried once, whatever comes of it. Later calls go straight to the stored
        // result below.
        source.loaded = true;
        if (Ffi ffi = NewFfi(); !ffi)
            source.problem = "the OpenPGP library could not start";
        else
        {
            const std::string_view bytes = source.bytes;
            char* format = nullptr;
            const bool detected = Rnp()->rnp_detect_key_format(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                               bytes.size(), &format) == RNP_SUCCESS &&
                                  format;
            // Taken also frees the format name. Anything detected other than "KBX" is loaded as
            // "GPG".
            const std::string kind = detected ? Taken(format) : "";
            Input input = MemoryInput(bytes);
            rnp_result_t loaded = RNP_ERROR_BAD_FORMAT;
            // Loaded as a keyring, not imported: an import checks every
            // certification of every key at once; a load leaves that to the
            // key a signature names.
            if (input && detected)
                loaded = Rnp()->rnp_load_keys(ffi.get(), kind == "KBX" ? "KBX" : "GPG", input.get(),
                                              RNP_LOAD_SAVE_PUBLIC_KEYS);
            size_t count = 0;
            // The store is kept only when it holds a public key. Otherwise it is released at the
            // end of this block, and the null ffi makes At return nullptr from then on.
            if (loaded == RNP_SUCCESS && Rnp()->rnp_get_public_key_count(ffi.get(), &count) == RNP_SUCCESS && count > 0)
                source.ffi = std::move(ffi);
            else if (loaded == RNP_SUCCESS)
                source.empty = true; // a new GnuPG home's keybox: nothing to say
            else
                source.problem = "it is not a keyring the OpenPGP library can read";
            // The input reads from these bytes without a copy, so they can be dropped only after
            // the keys are loaded.
            source.bytes = std::string();
        }
    }
    if (!source.ffi)
    {
        problem = source.empty ? "it holds no key" : source.problem;
        return nullptr;
    }
    return &source;
}

std::vector<std::pair<std::filesystem::path, std::string>> OpenPgpKeyrings::Problems() const
{
    std::vector<std::pair<std::filesystem::path, std::string>> problems;
    // Keyrings that were not needed, that were ruled out or that simply hold no key are left out.
    for (const std::unique_ptr<Source>& source : m_sources)
        if (source->read && !source->problem.empty())
            problems.emplace_back(source->path, source->problem);
    return problems;
}

std::vector<SignatureCheck> CheckOpenPgpDetached(std::string_view data, std::string_view signature,
                                                 OpenPgpKeyrings& keyrings)
{
    return CheckWithKeyrings(data, signature, false, keyrings, nullptr);
}

std::vector<SignatureCheck> CheckOpenPgpClearsigned(std::string_view armored, OpenPgpKeyrings& keyrings,
                                                    std::string& signedText)
{
    // The data is empty because the signed text lies inside the armored block, and the
    // verification writes it to signedText.
    return CheckWithKeyrings({}, armored, true, keyrings, &signedText);
}

} // namespace signature_detail
