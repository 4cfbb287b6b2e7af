// Building tables from text lines.
#include "framework/data/GameDateLoad.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "framework/data/ImportDate.h"

// Turns text lines into rows and tables keyed by an integer id. LoadLanguage reads each table file
// through ImportDate and hands its lines to GetInfoToltal, which pairs each line with the header
// and parses its id; a row that fails either step is logged and left out. The tables go back to
// the caller, while GetDicInfo answers from _dicAllWords.
BS_REGISTER_COMPONENT(GameDateLoad);

/// Pairs the header's fields (all but the discarded last one) with the row's fields.
/// False when the row has fewer fields than that.
static bool PairCells(const std::vector<std::string>& header,
                      const std::vector<std::string>& fields, DateRow& row) {
    // The line "id name " splits into "id", "name" and "", so two columns remain. The empty test
    // keeps the unsigned subtraction from wrapping.
    const size_t columns = header.empty() ? 0 : header.size() - 1;
    bool complete = fields.size() >= columns;
    for (size_t k = 0; k < columns && k < fields.size(); ++k) row[header[k]] = fields[k];
    return complete;
}

/// The row key: the id text without spaces as a decimal int (an optional sign allowed).
static bool ParseId(std::string text, int& out) {
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // from_chars accepts a minus sign but no plus, so a plus is stepped over first.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [end, ec] = std::from_chars(first, last, out);
    // Both tests are needed: "12a" parses as 12 but stops before the end, and a number too large
    // for an int sets ec.
    return ec == std::errc() && end == last;
}

void GameDateLoad::SetTextAssetName() {
    textAssetName = std::vector<std::string>{"Letter", "LatterTable", "ChallengeWord"};
}

DateRow GameDateLoad::GetInfoSingle(const std::string& str1, const std::string& str2) const {
    DateRow row;
    PairCells(ImportDate::GetstrInString(str1), ImportDate::GetstrInString(str2), row);
    return row;
}

DateTable GameDateLoad::GetInfoToltal(const std::string& str1,
                                      const std::vector<std::string>& str2) const {
    DateTable table;
    const std::vector<std::string> header = ImportDate::GetstrInString(str1);
    bool hasId = false;
    // The last field is left out here as in PairCells, so an "id" standing last does not count as
    // a column.
    for (size_t k = 0; k + 1 < header.size(); ++k) hasId = hasId || header[k] == "id";
    if (!hasId) {
        engine::Log::Warning("DateFile: the header has no \"id\" column: " + str1);
        return table;
    }
    for (size_t i = 1; i < str2.size(); ++i) {
        const std::string& line = str2[i];
        if (line.empty()) break;  // an empty line ends the table
        DateRow row;
        int id = 0;
        if (!PairCells(header, ImportDate::GetstrInString(line), row)) {
            engine::Log::Warning("DateFile: line " + std::to_string(i + 1) +
                                 " has fewer fields than the header, skipped");
            continue;
        }
        // Find cannot give null here: "id" is among the paired columns and PairCells has just
        // filled them all.
        if (!ParseId(*row.Find("id"), id)) {
            engine::Log::Warning("DateFile: line " + std::to_string(i + 1) +
                                 " has no numeric id, skipped");
            continue;
        }
        if (!table.Insert(id, std::move(row)))
            engine::Log::Warning("DateFile: id " + std::to_string(id) +
                                 " appears twice, the first row is kept");
    }
    return table;
}

DateTables GameDateLoad::LoadLanguage(eLanguageType _Type) {
    DateTables result;
    if (!textAssetName) {
        SetTextAssetName();
        _dicAllWords = std::make_shared<const DateTables>();
    }
    for (const std::string& name : *textAssetName) {
        std::vector<std::string> lines =
            ImportDate::GetStrs(std::string(LanguageTypeName(_Type)) + "/" + name);
        // GetStrs returns no lines when the load fails, so lines[0] is read only when a header
        // line exists.
        result[name] = lines.empty() ? DateTable{} : GetInfoToltal(lines[0], lines);
    }
    return result;
}

DateTable GameDateLoad::GetDicInfo(const std::string& name) const {
    if (!_dicAllWords) return {};
    const DateTable* t = _dicAllWords->Find(name);
    return t ? *t : DateTable{};
}

void GameDateLoad::Bianli(const DateTable& dic) const {
    for (const auto& [id, row] : dic)
        for (const auto& [column, value] : row)
            engine::Log::Info(" id:  " + std::to_string(id) + "  " + column + "   :" + value);
}
