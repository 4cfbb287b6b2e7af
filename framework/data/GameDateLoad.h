// GameDateLoad: turns text files into tables of rows keyed by their "id" column, and holds
// the tables of the current language.
//
// A table file's first line names the columns; each following line is one row with its
// values in column order. The last field of every line's split is discarded (lines end
// with whitespace), and a completely empty line ends the table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/MonoSingleton.h"
#include "framework/data/InsertionMap.h"
#include "framework/data/eLanguageType.h"

class GameDateLoad : public MonoSingleton<GameDateLoad> {
    BS_COMPONENT(GameDateLoad)
public:
    GameDateLoad() = default;
    /// A copy holds no tables.
    GameDateLoad(const GameDateLoad& o) : MonoSingleton<GameDateLoad>(o) {}

    /// Names the tables of every language: "Letter", "LatterTable", "ChallengeWord".
    void SetTextAssetName();
    /// A row: each header field but the last paired with the row's field at its place. A
    /// row with fewer fields gives the cells it has.
    DateRow GetInfoSingle(const std::string& str1, const std::string& str2) const;
    /// The table of the lines `str2` from the second on, keyed by their "id" cell; `str1` is
    /// the header. Rows that cannot be keyed are left out with a warning.
    DateTable GetInfoToltal(const std::string& str1, const std::vector<std::string>& str2) const;
    /// The tables of language `_Type`, read from "DateFile/<language>/<table>". A missing
    /// file gives an empty table (after its warning).
    DateTables LoadLanguage(eLanguageType _Type);
    /// The current language's table `name`, or an empty one.
    DateTable GetDicInfo(const std::string& name) const;
    /// Logs every cell of `dic`, row by row.
    void Bianli(const DateTable& dic) const;

    std::optional<std::vector<std::string>> textAssetName;
    /// The current language's tables in this one-table-per-file form (the language service
    /// reads its own per-language catalogues instead; see QLanguageSingleton).
    std::shared_ptr<const DateTables> _dicAllWords;
    std::vector<DateTable> listDic;  ///< unused
};
