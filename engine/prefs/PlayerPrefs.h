// PlayerPrefs: the static face of the preference store that the game calls. The app owns
// the store and hands it over with SetStore; every call works on that store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/prefs/PrefStore.h"

namespace engine {

class PlayerPrefs {
public:
    /// Makes `store` the one the calls below use (nullptr: none). The caller keeps
    /// ownership and must clear it (SetStore(nullptr)) before destroying the store.
    static void SetStore(PrefStore* store);
    static PrefStore* store();

    /// Reads with a default. Without a store: logs an error and returns the default.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    /// Writes; see PrefStore for durability. Without a store: logs an error, writes nothing.
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Flushes the store to its file.
    static void Save();

    /// Groups writes into one atomic transaction (PrefStore::Transaction). Without a store
    /// `fn` is not run and the result is false.
    template <class Fn>
    static bool Transaction(Fn&& fn) {
        PrefStore* s = Require("Transaction");
        return s ? s->Transaction(std::forward<Fn>(fn)) : false;
    }
    /// A group that counts only once it is in the file (PrefStore::TransactionSaved): for the
    /// uses of stored value. Without a store `fn` is not run and the result is false.
    template <class Fn>
    static bool TransactionSaved(Fn&& fn) {
        PrefStore* s = Require("TransactionSaved");
        return s ? s->TransactionSaved(std::forward<Fn>(fn)) : false;
    }

private:
    /// The current store, or nullptr after logging one error naming `operation`.
    static PrefStore* Require(const char* operation);
};

}  // namespace engine
