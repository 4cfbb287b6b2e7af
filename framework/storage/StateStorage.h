// StateStorage: one typed object per preference key, stored as XML text in the layout of
// the classic .NET XML object serializer. The one stored type is a list of strings:
//
//   <?xml version="1.0" encoding="utf-16"?>
//   <ArrayOfString xmlns:xsd="..." xmlns:xsi="...">
//     <string>skin1</string>
//     <string>ball2</string>
//   </ArrayOfString>
//
// Lines end in LF (what that serializer writes on the phone platforms), with no line end
// after the root; readers accept CRLF as well. An empty list is the root written as an
// empty element (<ArrayOfString ... />) and an empty entry is <string />. The declaration
// names utf-16 because the original text was made in a UTF-16 string writer; the text in
// the store is UTF-8 and is read as UTF-8 whatever the declaration says. The two namespace
// declarations on the root are those of XML Schema and XML Schema-instance.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

/// The XML form of a stored type. Only the types the game stores are specialised.
template <class T>
struct StateXml;

/// Entries keep every character but NUL, which XML cannot carry: a list with one is not
/// written, and a text that holds one (raw or as "&#0;") is not read, each with an error,
/// rather than cut at it. Other control characters travel as character references.
template <>
struct StateXml<std::vector<std::string>> {
    /// The text of `list`, or empty with `error` set when an entry holds a NUL.
    static std::optional<std::string> Write(const std::vector<std::string>& list,
                                            std::string& error);
    /// The list in `text`, or empty with `error` set when the text is not an ArrayOfString.
    static std::optional<std::vector<std::string>> Read(std::string_view text, std::string& error);
};

class StateStorage {
public:
    /// Writes `source` as XML text under `key`. Does not flush: the value reaches the file
    /// with the store's next flush (every write of the store survives a process kill anyway).
    /// A value that has no XML text is not written (error line; the stored one stays): false.
    template <class T>
    static bool SaveData(const std::string& key, const T& source) {
        std::string error;
        std::optional<std::string> text = StateXml<T>::Write(source, error);
        if (!text) {
            engine::Log::Error("StateStorage: " + key + " 的数据无法保存: " + error);
            return false;
        }
        engine::PlayerPrefs::SetString(key, *text);
        return true;
    }

    /// The object stored under `key`; empty when the key is absent. A stored text that does
    /// not read as T also gives empty, with an error line; the stored text is left as it is.
    template <class T>
    static std::optional<T> LoadData(const std::string& key) {
        if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
        std::string error;
        std::optional<T> value = StateXml<T>::Read(engine::PlayerPrefs::GetString(key), error);
        if (!value) engine::Log::Error("StateStorage: " + key + " 的数据无法读取: " + error);
        return value;
    }

    /// Deletes the key (no flush).
    static void ClearData(const std::string& key) { engine::PlayerPrefs::DeleteKey(key); }
};
