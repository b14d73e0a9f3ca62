// What the text and clipboard window tests share: the real system clipboard
// read and offered by a second X client (xclip) while the window keeps
// answering selection requests, the boxes of these commands, and a fixture.
#pragma once

#include "support/GuiTest.h"

#include <wx/dataobj.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

const std::string kSeparator(80, '_');

// Digests of "abc" from the algorithms' own documents (RFC 1321, FIPS 180, RFC
// 1950 for Adler-32, the ISO 3309 CRC as Crypto++ writes it out).
const char* const kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char* const kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";

inline wxString U(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

inline std::string Shell(const std::string& command, int* exitCode = nullptr)
{
    return RunWhilePumping(command, exitCode);
}

// What another program reads from the CLIPBOARD selection; ok is false when
// nobody offers anything.
inline std::string ReadClipboard(bool* ok = nullptr, const std::string& target = "UTF8_STRING")
{
    int code = -1;
    std::string text = Shell("xclip -o -selection clipboard -t " + target + " 2>/dev/null", &code);
    if (ok)
        *ok = code == 0;
    return text;
}

inline std::string ClipboardTargets()
{
    return ReadClipboard(nullptr, "TARGETS");
}

// Makes another program (xclip) the clipboard's owner, offering bytes under
// target, and waits until it serves them.
inline void OfferFromOtherProgram(const TempDir& dir, const std::string& bytes,
                                  const std::string& target = "UTF8_STRING")
{
    const auto file = dir.Write("offer.bin", bytes);
    Shell("xclip -i -selection clipboard -t " + target + " '" + file.string() + "' >/dev/null 2>&1");
    const bool owned = PumpUntil(
        [&] { return ClipboardTargets().find(target) != std::string::npos && ReadClipboard(nullptr, target) == bytes; },
        5000);
    ASSERT_TRUE(owned) << "xclip did not take the clipboard";
    // Let the window see that it lost the selection.
    PumpEvents(30);
}

// The digest that a coreutils tool gives for bytes.
inline std::string CoreutilsDigest(const TempDir& dir, const std::string& tool, const std::string& bytes)
{
    const auto file = dir.Write("digest-input.bin", bytes);
    const std::string line = Shell(tool + " '" + file.string() + "'");
    return line.substr(0, line.find(' '));
}

inline wxString ResultMessage(const wxString& algorithm, const wxString& text, const wxString& digest)
{
    return algorithm + " digest of \"" + text + "\" is:\n\n" + digest +
           "\n\nWould you like to copy this Digest to the clipboard?\n(current clipboard contents will be "
           "overwritten.)\n";
}

inline wxString StatusRecord(const wxString& text)
{
    return U(kSeparator) + "\n\n" + "\nText entered to hash: \"" + text + "\"\n";
}

// The boxes of this window, as the user sees them.
inline ExpectBox ResultBox(int answer, const wxString& algorithm, const wxString& text, const wxString& digest)
{
    return ExpectBox(answer)
        .Text(ResultMessage(algorithm, text, digest))
        .Caption("Result...")
        .Style(wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION);
}

inline ExpectBox WarningBox(const wxString& text)
{
    return ExpectBox(wxID_OK).Text(text).Caption("Warning...").Style(wxOK | wxICON_EXCLAMATION);
}

inline ExpectBox ErrorBox(const wxString& text)
{
    return ExpectBox(wxID_OK).Text(text).Caption("Error...").Style(wxOK | wxICON_ERROR);
}

inline ExpectBox PasteConfirmBox(int answer)
{
    return ExpectBox(answer)
        .Text("Text was copied from the clipboard, click \"OK\" to\nhash, otherwise click \"Cancel\"")
        .Caption("Message...")
        .Style(wxOK | wxCANCEL | wxICON_INFORMATION);
}

// The two success boxes name no parent and take the toolkit's default caption;
// the toolkit then picks the application's top window as their owner.
inline ExpectBox CopiedBox(BoxInfo* info)
{
    return ExpectBox(wxID_OK)
        .Text("The hash was copied to the clipboard.")
        .Caption("Message")
        .Style(wxOK | wxICON_INFORMATION)
        .Record(info);
}

inline ExpectBox DeletedBox(BoxInfo* info)
{
    return ExpectBox(wxID_OK)
        .Text("The clipboard's content has been deleted.")
        .Caption("Message")
        .Style(wxOK | wxICON_INFORMATION)
        .Record(info);
}

const wxString kNoTextEntered = "No text was entered.";
const wxString kNoHash = "There's no hash to be copied.";
const wxString kEmptyClipboard = "The clipboard is empty.";
const wxString kOnlyText = "Tallyhash only accepts text from the clipboard.";
const wxString kPasteProblem = "There was a problem pasting to the clipboard";

class TextClipboard : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Every test starts from a clipboard that another program owns.
        OfferFromOtherProgram(dir, "sentinel");
    }

    // A state that commands must either keep or change on purpose.
    void SeedState()
    {
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).AddFile("/some/chosen/file");
        Probe(frame).AddDigest("earlier");
        Probe(frame).SetTextToHash("earlier text");
    }

    void ExpectSeedStateKept(const char* where)
    {
        SCOPED_TRACE(where);
        ASSERT_EQ(Probe(frame).Files().size(), 1u);
        EXPECT_EQ(Probe(frame).Files()[0], "/some/chosen/file");
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).Digests()[0], "earlier");
        EXPECT_EQ(Probe(frame).TextToHash(), "earlier text");
        EXPECT_EQ(StatusText(), "");
    }

    // Enter Text answered with text, then the result box answered with answer.
    void HashTyped(const wxString& text, const wxString& algorithm, const wxString& digest, int answer = wxID_NO)
    {
        wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT), ExpectText(text), ResultBox(answer, algorithm, text, digest));
    }

    // Destroys the window as exit does, so that its clipboard object goes.
    void CloseWindow()
    {
        frame->Destroy();
        frame = nullptr;
        PumpEvents(50);
    }

    TempDir dir;
};
