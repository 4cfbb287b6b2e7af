// ImportDate: reads text files under "DateFile/" and splits them into lines and fields.
//
// Formats: lines are split at line feeds (a carriage return stays on its line) and blank
// lines at the end are dropped. Fields are separated by any run of whitespace or by a
// comma; the split always ends with the text after the last separator, which table readers
// discard, so every table line ends with whitespace.
//
// Text tables (the game's texts, one file per table and language) hold sentences, so their
// lines are read differently: a key, a run of spaces or tabs, then the text to the end of the
// line (see GetTexts).
#pragma once

#include <string>
#include <vector>

#include "framework/data/InsertionMap.h"

class ImportDate {
public:
    /// The resource folder of every text file.
    inline static const std::string path = "DateFile/";

    /// The lines of "DateFile/" + `name`; warns and returns none when the file is missing.
    static std::vector<std::string> GetStrs(const std::string& name);
    /// The fields of one line, the final one (after the last separator) included.
    static std::vector<std::string> GetstrInString(const std::string& str);
    /// Key-value pairs: for each line, the first two whitespace-separated words when both
    /// exist (an ampersand also separates). Other lines are skipped. Null: a warning, none.
    static DatePairs GetDate(const std::vector<std::string>* strs);
    static DatePairs GetDate(const std::vector<std::string>& strs) { return GetDate(&strs); }
    /// GetDate of the lines of file `name` (warns first when `name` is empty).
    static DatePairs GetDate(const std::string& name);

    /// The texts of a text table: one per line, a key (letters, digits, '.', '_', '-'), a
    /// run of spaces or tabs, then the text up to the end of the line, trailing whitespace
    /// dropped. "\n" in a text is a line break and "\\" a backslash; a text written between
    /// double quotes keeps its outer spaces (or is empty: ""). Blank lines and lines whose
    /// first character is '#' are skipped. A line with a bad key or no text, and a key met
    /// again, is left out with a warning that names `source` and the line number.
    static DatePairs GetTexts(const std::vector<std::string>& lines, const std::string& source);

    /// Byte length of the whitespace character at `s[i]` (ASCII and the Unicode spaces,
    /// in UTF-8), or 0 when it is none.
    static size_t WhitespaceAt(const std::string& s, size_t i);
    /// `s` with every run of whitespace replaced by `separator`.
    static std::string CollapseWhitespace(const std::string& s, char separator);
};
