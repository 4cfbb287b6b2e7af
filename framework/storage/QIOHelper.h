// QIOHelper: typed get and set of single preference values, and whole objects stored as
// URL form-escaped JSON text. Every setter flushes the store at once; deletions do not.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

class QIOHelper {
public:
    /// Stores SerializeObject(pObject) as a string under `_Key`, then flushes. `T` is any
    /// type nlohmann-json can serialise (to_json or NLOHMANN_DEFINE_TYPE_*).
    template <class T>
    static void SetData(const std::string& _Key, const T& pObject) {
        SaveStrDataByKey(_Key, SerializeObject(pObject));
    }

    /// The object stored under `_Key`; empty when the key is missing or holds an empty
    /// string (not parsed), and empty with an error line when the text does not read as T.
    template <class T>
    static std::optional<T> GetData(const std::string& _Key) {
        const std::string text = GetStrDateByKey(_Key, "");
        if (text.empty()) return std::nullopt;
        return Deserialize<T>(text, _Key);
    }

    static std::string GetStrDateByKey(const std::string& _Key, const std::string& _DefaultValues);
    static void SaveStrDataByKey(const std::string& _Key, const std::string& _Value);
    static int GetIntDateByKey(const std::string& _Key, int _DefaultValue);
    static void SaveIntDataByKey(const std::string& _Key, int _Value);
    static float GetFloatDateByKey(const std::string& _Key, float _DefaultValue);
    static void SaveFloatDataByKey(const std::string& _Key, float _Value);
    /// Deletes one key (no flush).
    static void DeleteData(const std::string& _Key);
    /// Deletes every key of the store (no flush).
    static void DeleteAllData();

    /// The JSON text of `pObject`, URL form-escaped. Text that is not valid UTF-8 is
    /// written with replacement characters rather than failing.
    template <class T>
    static std::string SerializeObject(const T& pObject) {
        const nlohmann::json j = pObject;
        return UrlEncode(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    /// `pString` URL-unescaped, then read as JSON into a new T; empty (with an error line)
    /// when it does not parse or does not fit T.
    template <class T>
    static std::optional<T> DeserializeObject(const std::string& pString) {
        return Deserialize<T>(pString, "DeserializeObject");
    }

    /// Form-URL-encoding of UTF-8 bytes: ASCII letters, digits and "*-._" stay, a space
    /// becomes '+', every other byte becomes %XX (upper-case hex).
    static std::string UrlEncode(std::string_view text);
    /// The inverse: '+' is a space, %XX a byte; a '%' not followed by two hex digits stays.
    static std::string UrlDecode(std::string_view text);

private:
    template <class T>
    static std::optional<T> Deserialize(const std::string& escaped, const std::string& context) {
        try {
            return nlohmann::json::parse(UrlDecode(escaped)).get<T>();
        } catch (const nlohmann::json::exception& e) {
            engine::Log::Error("QIOHelper: 数据无法解析: " + context + " (" + e.what() + ")");
            return std::nullopt;
        }
    }
};
