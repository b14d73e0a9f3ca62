#include "digest/Report.h"

#include "digest/Utf8.h"

#include <cstdio>

namespace
{

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace

ReportFormat ReportFormatOf(const std::filesystem::path& path)
{
    // Compared in the path's own characters (wide on Windows): a name no
    // narrow text can hold is still told apart, and nothing is converted.
    const std::filesystem::path::string_type extension = path.extension().native();
    constexpr std::string_view kJson = ".json";
    if (extension.size() != kJson.size())
        return ReportFormat::Csv;
    for (std::size_t i = 0; i < kJson.size(); ++i)
    {
        const auto c = extension[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kJson[i])
            return ReportFormat::Csv;
    }
    return ReportFormat::Json;
}

std::string CsvField(std::string_view text)
{
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() &&
                         (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
    if (!quoted)
        return std::string(text);
    std::string field = "\"";
    for (const char c : text)
    {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + "\"";
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0)
        {
            out += "\\ufffd";
            ++i;
            continue;
        }
        const char c = text[i];
        if (length > 1)
            out.append(text.substr(i, length));
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        }
        else
            out += c;
        i += length;
    }
    return out + "\"";
}

std::string JsonName(std::string_view key, std::string_view name)
{
    if (IsUtf8(name))
        return JsonString(key) + ":" + JsonString(name);
    std::string out = JsonString(std::string(key) + "_bytes") + ":[";
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (i)
            out += ',';
        out += std::to_string(static_cast<unsigned char>(name[i]));
    }
    return out + "]";
}

std::string ReportJsonObject(const ReportRow& row)
{
    std::string out = "{";
    out += JsonName("name", row.name);
    out += ",\"algorithm\":";
    out += JsonString(row.algorithm);
    out += ",\"digest\":";
    out += JsonString(row.digest);
    out += ",\"result\":";
    out += JsonString(row.result);
    out += ",\"reason\":";
    out += JsonString(row.reason);
    if (!row.from.empty())
    {
        out += ',';
        out += JsonName("from", row.from);
    }
    out += '}';
    return out;
}

void ReportCounts::Add(std::string_view result)
{
    for (auto& [word, count] : m_counts)
        if (word == result)
        {
            ++count;
            return;
        }
    m_counts.emplace_back(std::string(result), 1);
}

std::string ReportCounts::Text() const
{
    std::string text;
    for (const auto& [word, count] : m_counts)
    {
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + word;
    }
    return text;
}

std::string ReportCounts::JsonObject() const
{
    std::string out = "{\"summary\":{";
    for (std::size_t i = 0; i < m_counts.size(); ++i)
    {
        if (i)
            out += ',';
        out += JsonString(m_counts[i].first);
        out += ':';
        out += std::to_string(m_counts[i].second);
    }
    return out + "}}";
}

ReportWriter::ReportWriter(ReportFormat format) : m_format(format)
{
    m_text = m_format == ReportFormat::Csv ? "name,algorithm,digest,result,reason\r\n" : "{\"rows\":[";
}

void ReportWriter::Add(const ReportRow& row)
{
    m_counts.Add(row.result);
    if (m_format == ReportFormat::Json)
    {
        m_text += (m_first ? "\n" : ",\n") + ReportJsonObject(row);
        m_first = false;
        return;
    }
    // CSV has no field of its own for where a file came from: the reason says it.
    const std::string reason = row.from.empty() ? std::string(row.reason) : "from " + std::string(row.from);
    m_text += CsvField(row.name) + "," + CsvField(row.algorithm) + "," + CsvField(row.digest) + "," +
              CsvField(row.result) + "," + CsvField(reason) + "\r\n";
}

std::string ReportWriter::Finish()
{
    if (m_format == ReportFormat::Csv)
        return std::move(m_text) + ",,,SUMMARY," + CsvField(m_counts.Text()) + "\r\n";
    // The rows' list, then the counts object's inside as the summary's value.
    const std::string counts = m_counts.JsonObject();
    return std::move(m_text) + (m_first ? "]" : "\n]") + "," + counts.substr(1, counts.size() - 2) + "}\n";
}
