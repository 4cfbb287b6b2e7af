// The preference store: typed key -> value pairs in one SQLite file, every write atomic
// and durable across a process kill, damaged files moved aside instead of overwritten.
//
// The file is `prefs.sqlite` in the data directory, with exactly one table that tools and
// tests outside the game read and seed:
//
//   prefs(key TEXT PRIMARY KEY,
//         kind TEXT NOT NULL CHECK (kind IN ('int','float','string')),
//         value NOT NULL)
//
// An "int" row holds an integer (32-bit range), a "float" row a real (or an integer), a
// "string" row text. Anything else found in a row reads as the caller's default.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefKind { Int, Float, String };

/// "int", "float" or "string": the text stored in the `kind` column.
const char* PrefKindName(PrefKind kind);

/// One stored value, as AllValues() lists it.
struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    std::variant<std::int32_t, float, std::string> value;
};

/// The per-user data directory: $XDG_DATA_HOME/ballstream, or ~/.local/share/ballstream
/// when XDG_DATA_HOME is unset or relative. Created if missing (a failure is logged and
/// the path is returned anyway; the store then falls back as it does for any bad path).
std::string DefaultDataDir();

class PrefStore {
  public:
    /// The store file's name inside the data directory.
    static constexpr const char* kFileName = "prefs.sqlite";

    /// Opens `dataDir`/prefs.sqlite, creating the directory and the file when missing.
    /// Never throws. A file that is not a database, fails its quick check or holds a
    /// `prefs` table of another shape is renamed to "prefs.sqlite.damaged-YYYYMMDD-HHMMSS"
    /// (its -wal and -shm files with it), one error line names both paths, and a fresh file
    /// is started. If no file can be used at all, the store lives in memory (error line).
    explicit PrefStore(const std::string& dataDir);
    /// A store that lives in memory only: nothing survives the process.
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// The value under `key`, or `defaultValue` when the key is absent or holds another kind.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Stores `value` under `key`, replacing whatever the key held (of any kind). The write
    /// is one atomic statement; once it returns true it survives a kill of the process.
    /// Returns false (and logs an error) if the write failed: nothing was changed then.
    /// Inside Transaction() the write becomes durable when the outermost level commits.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    /// Removes one key; removing an absent key is not an error.
    bool DeleteKey(std::string_view key);
    /// Removes every key.
    bool DeleteAll();

    /// Pushes what was written into the main database file (a WAL checkpoint with sync), so
    /// that it also survives a power loss. Inside a transaction it waits for the commit.
    bool Flush();
    /// How many times Flush() was called; lets tests see which operations flush.
    int flushCount() const { return flushCount_; }

    /// Runs `fn` as one atomic group of writes: all of them are stored or none is. The
    /// group is rolled back when a write inside it fails, when `fn` returns false (if it
    /// returns bool) or when it throws (the exception is passed on after the rollback).
    /// Returns true when the group was committed. Levels nest: an inner group is a
    /// savepoint, rolled back alone when it fails; the outer group decides on its own.
    template <class Fn>
    bool Transaction(Fn&& fn) {
        if (!BeginLevel()) return false;
        bool ok = true;
        try {
            if constexpr (std::is_same_v<std::invoke_result_t<Fn&>, bool>) {
                ok = fn();
            } else {
                fn();
            }
        } catch (...) {
            EndLevel(false);
            throw;
        }
        return EndLevel(ok);
    }
    /// How deep the transactions currently open are nested (0 outside any).
    int transactionDepth() const { return static_cast<int>(levelFailed_.size()); }

    /// Every stored key with its kind and value, sorted by key. Rows that break the kind
    /// rules are left out (and logged).
    std::vector<PrefEntry> AllValues() const;
    /// AllValues() as one JSON object key -> value (numbers and strings), for state dumps.
    nlohmann::json AllValuesJson() const;

    /// Called after every change that became durable: a write or delete outside a
    /// transaction, and the commit of an outermost transaction (not after a rollback). The
    /// browser build copies the file into the browser's storage from here.
    void SetCommitListener(std::function<void()> listener) { commitListener_ = std::move(listener); }

    /// The file in use, or an empty string when the store lives in memory.
    const std::string& path() const { return path_; }
    bool persistent() const { return !path_.empty(); }
    /// Where a damaged file was moved at opening, or an empty string if none was.
    const std::string& movedAsidePath() const { return movedAside_; }

  private:
    enum class OpenResult { Ok, Damaged, Unavailable };
    struct Statements;

    OpenResult OpenFile(const std::string& file, std::string& reason);
    bool OpenMemory();
    bool Prepare(std::string& reason);
    void Close();
    bool Exec(const char* sql);
    bool Write(std::string_view key, PrefKind kind, const std::function<void(sqlite3_stmt*)>&);
    /// Runs one changing statement, picked from the prepared ones and filled by `bind`: a
    /// failure is logged as `what` `key`, a success outside a transaction is committed.
    bool Change(const char* what, std::string_view key, sqlite3_stmt* (*pick)(const Statements&),
                const std::function<void(sqlite3_stmt*)>& bind);
    sqlite3_stmt* FindRow(std::string_view key) const;
    void NoteWriteFailure(const char* what, std::string_view key);
    bool BeginLevel();
    bool EndLevel(bool ok);
    bool Checkpoint();
    /// A change outside any transaction, or an outermost commit, is now durable.
    void Committed();

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;
    std::string path_;
    std::string movedAside_;
    std::vector<bool> levelFailed_;  ///< one entry per open transaction level
    bool flushPending_ = false;
    int flushCount_ = 0;
    std::function<void()> commitListener_;
};

}  // namespace engine
