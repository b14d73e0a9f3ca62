// Enter Text and the text hashing it shares with Paste, on the real window.
#include "support/TextClipboardTest.h"

namespace
{

// ---- Enter Text ----

using EnterText = TextClipboard;

// Both command ids, menu and toolbar, must meet the same refusal. Only one box is listed for each
// command, so this also proves that the algorithm check comes before the text prompt.
TEST_F(EnterText, WithoutAlgorithmWarnsAndOpensNoDialog)
{
    for (int id : {ID_MENU_ENTER_TEXT, ID_TOOL_ENTER_TEXT})
    {
        SCOPED_TRACE(id);
        SeedState();
        BoxInfo info;
        // An entry dialog would be unexpected and fail the test.
        wxTEST_DIALOG(Send(id), ExpectBox(wxID_OK)
                                    .Text("You need to select a hashing algorithm\nbefore entering text.")
                                    .Caption("Selection required...")
                                    .Style(wxOK | wxICON_EXCLAMATION)
                                    .Record(&info));
        EXPECT_EQ(info.parent, frame);
        ExpectSeedStateKept("no algorithm");
        // The next pass seeds again, and SeedState appends its digest instead of replacing the
        // list. Without this clearing the second id would find two digests where
        // ExpectSeedStateKept demands exactly one.
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).SetDigests(wxArrayString());
    }
}

// Cancel counts as an empty answer even when text had been typed, so both rows expect the same
// warning.
TEST_F(EnterText, EmptyAnswerWarnsAndEmptiesSelection)
{
    struct Case
    {
        const char* what;
        ExpectText answer;
    };
    const Case cases[] = {
        {"cancel after typing", ExpectText("typed then cancelled", wxID_CANCEL)},
        {"OK on an empty field", ExpectText("", wxID_OK)},
    };
    // Without a chosen algorithm the selection warning would come up first and the empty answer
    // would never be reached.
    ChooseAlgorithm("SHA-256");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeedState();
        // A marker that no hash can produce: if the empty text were hashed after all, the last
        // digest would no longer read "kept".
        Probe(frame).SetLastDigest("kept");
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_ENTER_TEXT), c.answer, WarningBox(kNoTextEntered).Record(&info));
        EXPECT_EQ(info.parent, frame);
        // A refused entry still drops the chosen file and the earlier text, but leaves the results
        // of former runs, meaning the digest list and the last digest, untouched.
        EXPECT_TRUE(Probe(frame).Files().empty());
        EXPECT_EQ(Probe(frame).TextToHash(), "");
        ASSERT_EQ(Probe(frame).Digests().size(), 1u);
        EXPECT_EQ(Probe(frame).LastDigest(), "kept");
        EXPECT_EQ(StatusText(), "");
        Probe(frame).SetDigests(wxArrayString());
    }
    // The fixture starts each test with another program offering "sentinel", so reading it back
    // shows that the window never took the clipboard over.
    EXPECT_EQ(ReadClipboard(), "sentinel");
}

TEST_F(EnterText, PromptIsTheTextEntryDialog)
{
    ChooseAlgorithm("MD5");
    wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT),
                  ExpectText("abc")
                      .Caption("Text entry...")
                      .Message("Enter the text you'd like to hash...")
                      .Then([this](wxTextEntryDialog* dlg) {
                          // The callback runs before the answer is filled in, which is why the
                          // value is still empty here although "abc" is what gets entered.
                          EXPECT_EQ(dlg->GetParent(), frame);
                          EXPECT_EQ(dlg->GetValue(), "");
                          // One line: the entry dialog takes no line breaks.
                          EXPECT_FALSE(dlg->HasFlag(wxTE_MULTILINE));
                      }),
                  ResultBox(wxID_NO, "MD5", "abc", kMd5Abc));
}

TEST_F(EnterText, HashesTextAndRecordsIt)
{
    struct Case
    {
        const char* algorithm;
        std::string text;
        std::string digest; // empty: ask coreutils
        const char* tool;
    };
    const Case cases[] = {
        {"SHA-256", "abc", kSha256Abc, nullptr},
        {"MD5", "abc", kMd5Abc, nullptr},
        {"SHA-1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d", nullptr},
        {"CRC32", "abc", "c2412435", nullptr},
        {"ADLER32", "abc", "024d0127", nullptr},
        // Later rows: BLAKE3 as b3sum prints it, XXH128 as xxhsum -H2 does.
        {"BLAKE3", "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85", nullptr},
        {"XXH128", "abc", "06b05ab6733a618578af5f94892f3950", nullptr},
        // FIPS 202's example.
        {"SHA3-512", "abc",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e39340"
         "57340b4cf408d5a56592f8274eec53f0",
         nullptr},
        {"BLAKE2b-512", "abc", "", "b2sum"},
        {"SHA-512", "abc", "", "sha512sum"},
        // Blanks are text like any other; only an empty answer is refused.
        {"SHA-256", "   ", "", "sha256sum"},
        // Quotes go verbatim between the quotes; non-ASCII is hashed as UTF-8.
        {"SHA-256", "say \"hi\" 'there'", "", "sha256sum"},
        {"MD5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x91", "", "md5sum"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.algorithm) + " of [" + c.text + "]");
        // One window serves all the rows, so each starts from a cleared status area, one chosen
        // file and one old digest. The file must vanish and the old digest must move to second
        // place.
        StatusArea(frame)->Clear();
        Probe(frame).SetFiles(wxArrayString());
        Probe(frame).AddFile("/chosen/before");
        Probe(frame).SetDigests(wxArrayString());
        Probe(frame).AddDigest("earlier");
        ChooseAlgorithm(c.algorithm);
        // The tool pointer makes the choice: when it is set, the digest column is ignored. The
        // value is needed before the command is sent, because the expected box text contains it.
        const std::string digest = c.tool ? CoreutilsDigest(dir, c.tool, c.text) : c.digest;
        // The tool hashes the raw bytes while the dialog gets the decoded text. The "caf..." row
        // has 8 characters but 14 bytes in UTF-8, so the digests agree only if the window encodes
        // the text back to those same bytes.
        const wxString text = U(c.text);
        BoxInfo info;
        wxTEST_DIALOG(Send(ID_TOOL_ENTER_TEXT), ExpectText(text),
                      // The box names the algorithm in upper case (BLAKE2B-512).
                      ResultBox(wxID_NO, wxString(c.algorithm).Upper(), text, digest).Record(&info));
        EXPECT_EQ(info.parent, frame);
        EXPECT_EQ(StatusText().utf8_string(), StatusRecord(text).utf8_string());
        // ASSERT leaves the test here on a wrong count, so the indexing below cannot run past the
        // end of the list.
        ASSERT_EQ(Probe(frame).Digests().size(), 2u);
        EXPECT_EQ(Probe(frame).Digests()[0], digest);
        EXPECT_EQ(Probe(frame).Digests()[1], "earlier");
        EXPECT_EQ(Probe(frame).LastDigest(), digest);
        EXPECT_EQ(Probe(frame).TextToHash(), text);
        EXPECT_TRUE(Probe(frame).Files().empty());
    }
    // No never copies.
    EXPECT_EQ(ReadClipboard(), "sentinel");
}

TEST_F(EnterText, NewestDigestComesFirst)
{
    ChooseAlgorithm("MD5");
    Probe(frame).AddDigest("earlier");
    HashTyped("abc", "MD5", kMd5Abc);
    // Hashing the same text again must add a second entry, as duplicates are not merged. The list
    // grows from "earlier" to abc, earlier, then abc, abc, earlier, and finally xyz, abc, abc,
    // earlier.
    HashTyped("abc", "MD5", kMd5Abc);
    const wxString other = CoreutilsDigest(dir, "md5sum", "xyz");
    HashTyped("xyz", "MD5", other);
    const wxArrayString& d = Probe(frame).Digests();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], other);
    EXPECT_EQ(d[1], kMd5Abc);
    EXPECT_EQ(d[2], kMd5Abc);
    EXPECT_EQ(d[3], "earlier");
    EXPECT_EQ(Probe(frame).LastDigest(), other);
    // Each run adds its own record, none is rewritten.
    EXPECT_EQ(StatusText(), StatusRecord("abc") + StatusRecord("abc") + StatusRecord("xyz"));
}

TEST_F(EnterText, YesCopiesTheDigestForOtherPrograms)
{
    ChooseAlgorithm("SHA-256");
    BoxInfo copied;
    // One command brings up three boxes in this order: the entry, the result answered with Yes,
    // and the notice that the copy was made.
    wxTEST_DIALOG(Send(ID_MENU_ENTER_TEXT), ExpectText("abc"), ResultBox(wxID_YES, "SHA-256", "abc", kSha256Abc),
                  CopiedBox(&copied));
    EXPECT_EQ(copied.parent, frame);
    EXPECT_FALSE(Probe(frame).Clipboard().IsOpened());
    // Exactly the digest, no line end.
    EXPECT_EQ(ReadClipboard(), kSha256Abc);
}

TEST_F(EnterText, NoThenCopyCopiesTheNewDigest)
{
    ChooseAlgorithm("MD5");
    HashTyped("abc", "MD5", kMd5Abc, wxID_NO);
    // Checked between the two commands, since a copy wrongly made on No would otherwise be hidden
    // by the Copy command that follows.
    EXPECT_EQ(ReadClipboard(), "sentinel");
    BoxInfo copied;
    wxTEST_DIALOG(Send(ID_MENU_COPY), CopiedBox(&copied));
    EXPECT_EQ(ReadClipboard(), kMd5Abc);
}

} // namespace
