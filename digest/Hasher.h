// Computes one digest at a time and holds its text; also carries the shred pass.
// No window code: the window, the worker and any other front end share it.
#pragma once

#include <wx/string.h>

struct DigestAlgorithm;

class Hasher
{
public:
    Hasher() = default;

    // Picks the method whose display name equals algorithm exactly (case-sensitive,
    // no trimming). An unknown name computes nothing and leaves the digest as it was.
    // With isFile the input is a path whose whole content is hashed; otherwise the
    // input is a text, hashed as its UTF-8 bytes up to its first NUL.
    // File errors propagate as CryptoPP::Exception with the digest left empty.
    const wxString& HashByName(const wxString& algorithm, const wxString& input, bool isFile);
    // The same for a catalogue row, on which HashByName and the methods below rest.
    const wxString& Hash(const DigestAlgorithm& row, const wxString& input, bool isFile);

    // One method for each of the first ten rows, by their display names.

    const wxString& HashAdler32(const wxString& input, bool isFile);
    const wxString& HashCRC32(const wxString& input, bool isFile);
    const wxString& HashMD5(const wxString& input, bool isFile);
    const wxString& HashRIPEMD160(const wxString& input, bool isFile);
    const wxString& HashRIPEMD256(const wxString& input, bool isFile);
    const wxString& HashSHA1(const wxString& input, bool isFile);
    const wxString& HashSHA256(const wxString& input, bool isFile);
    const wxString& HashSHA512(const wxString& input, bool isFile);
    const wxString& HashTiger(const wxString& input, bool isFile);
    const wxString& HashWhirlpool(const wxString& input, bool isFile);

    // One overwrite pass of the shredder over the file at path; false on any failure.
    // Opens the file for this pass alone; the shredder's own passes go through
    // the one open file of a Shredder (digest/Shredder.h).
    bool ShredPass(const wxString& path);

    const wxString& Digest() const { return m_digest; }

private:
    wxString m_digest;
};
