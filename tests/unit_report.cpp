// The report formats' escaping, case by case: a CSV field as RFC 4180 quotes
// it, a JSON string with control characters and stray bytes, a name kept as
// text or as its bytes, the summary, and the file type by extension. Whole
// reports are read back by Python in gui_results and script_cli_json.
#include "digest/Report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct FieldCase
{
    std::string text, csv, json, jsonName;
};

const std::vector<FieldCase> kFields = {
    {"plain.txt", "plain.txt", "\"plain.txt\"", "\"name\":\"plain.txt\""},
    {"", "", "\"\"", "\"name\":\"\""},
    {"co,mma", "\"co,mma\"", "\"co,mma\"", "\"name\":\"co,mma\""},
    {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\"", "\"name\":\"say \\\"hi\\\"\""},
    {"new\nline", "\"new\nline\"", "\"new\\nline\"", "\"name\":\"new\\nline\""},
    {"cr\rhere", "\"cr\rhere\"", "\"cr\\rhere\"", "\"name\":\"cr\\rhere\""},
    // A spreadsheet trims blanks at a field's ends unless they are quoted.
    {" lead", "\" lead\"", "\" lead\"", "\"name\":\" lead\""},
    {"trail ", "\"trail \"", "\"trail \"", "\"name\":\"trail \""},
    {"back\\slash", "back\\slash", "\"back\\\\slash\"", "\"name\":\"back\\\\slash\""},
    {"esc\x1b"
     "del\x7f",
     "esc\x1b"
     "del\x7f",
     "\"esc\\u001bdel\\u007f\"", "\"name\":\"esc\\u001bdel\\u007f\""},
    {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\"", "\"name\":\"\xc3\xa9t\xc3\xa9\""},
    // Not UTF-8: a text shows U+FFFD, a name keeps its bytes.
    {"b\xff", "b\xff", "\"b\\ufffd\"", "\"name_bytes\":[98,255]"},
    {"\xc3", "\xc3", "\"\\ufffd\"", "\"name_bytes\":[195]"},
    {"\xed\xa0\x80", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "\"name_bytes\":[237,160,128]"}, // a surrogate
};

TEST(Report, FieldsEscapedForCsvAndJson)
{
    for (const FieldCase& c : kFields)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text), c.csv);
        EXPECT_EQ(JsonString(c.text), c.json);
        EXPECT_EQ(JsonName("name", c.text), c.jsonName);
    }
}

TEST(Report, WholeReportsWithTheirSummary)
{
    const std::vector<ReportRow> rows = {
        {.name = "a,b", .algorithm = "SHA-256", .digest = "ab12", .result = report_result::kOk},
        {.name = "gone", .algorithm = "SHA-256", .result = report_result::kMissing, .reason = "no such file"},
        {.name = "c", .algorithm = "MD5", .digest = "cd34", .result = report_result::kOk},
        {.name = "new", .algorithm = "MD5", .digest = "ef56", .result = "MOVED", .from = "old\xff"},
    };
    ReportWriter csv(ReportFormat::Csv), json(ReportFormat::Json), none(ReportFormat::Json);
    for (const ReportRow& row : rows)
    {
        csv.Add(row);
        json.Add(row);
    }
    EXPECT_EQ(csv.Finish(), "name,algorithm,digest,result,reason\r\n"
                            "\"a,b\",SHA-256,ab12,OK,\r\n"
                            "gone,SHA-256,,MISSING,no such file\r\n"
                            "c,MD5,cd34,OK,\r\n"
                            "new,MD5,ef56,MOVED,from old\xff\r\n"
                            ",,,SUMMARY,\"2 OK, 1 MISSING, 1 MOVED\"\r\n");
    EXPECT_EQ(json.Finish(),
              "{\"rows\":[\n"
              "{\"name\":\"a,b\",\"algorithm\":\"SHA-256\",\"digest\":\"ab12\",\"result\":\"OK\",\"reason\":\"\"},\n"
              "{\"name\":\"gone\",\"algorithm\":\"SHA-256\",\"digest\":\"\",\"result\":\"MISSING\",\"reason\":\"no "
              "such file\"},\n"
              "{\"name\":\"c\",\"algorithm\":\"MD5\",\"digest\":\"cd34\",\"result\":\"OK\",\"reason\":\"\"},\n"
              "{\"name\":\"new\",\"algorithm\":\"MD5\",\"digest\":\"ef56\",\"result\":\"MOVED\",\"reason\":\"\","
              "\"from_bytes\":[111,108,100,255]}\n"
              "],\"summary\":{\"OK\":2,\"MISSING\":1,\"MOVED\":1}}\n");
    EXPECT_EQ(none.Finish(), "{\"rows\":[],\"summary\":{}}\n");
}

TEST(Report, FormatByExtension)
{
    const struct
    {
        const char* name;
        ReportFormat format;
    } cases[] = {{"r.json", ReportFormat::Json}, {"R.JSON", ReportFormat::Json}, {"r.csv", ReportFormat::Csv},
                 {"r.txt", ReportFormat::Csv},   {"json", ReportFormat::Csv},    {"r.json.csv", ReportFormat::Csv}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormatOf(c.name), c.format) << c.name;
}

} // namespace
