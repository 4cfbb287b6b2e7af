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
//
// The values live in memory, in a copy of the table that every read is answered from; every
// change goes to the file first (which may refuse it, and then nothing changes) and then to
// the copy. Storage trouble never loses what the file holds and never stops the game:
//  - only real damage (not a database, a failed quick check, a table of another shape) moves
//    the file aside; rows that merely break the kind rules are moved to the table
//    `prefs_set_aside(key, kind, value, reason, at)` of the same file and the rest is kept;
//  - a file that cannot be opened, or is read-only, or sits in a read-only folder, or is a
//    link or no regular file (as are its -wal, -shm and -journal companions) stays as it
//    is: what can be read is read, changes stay in memory;
//  - a write that fails while playing (a full disk, an I/O error) is kept in memory and
//    retried with the next change, as one transaction with it.
// trouble() says which of these happened; the app tells the player once.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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

/// Why saved progress does not (or does not yet) reach the file.
enum class StorageTrouble {
    None,
    Damaged,      ///< the file was damaged: moved aside (or left, when that failed), defaults used
    Unreadable,   ///< the file cannot be opened (no permission): defaults, changes kept in memory
    ReadOnly,     ///< the file or its folder is read-only: its values read, changes in memory
    NotAFile,     ///< a link or no regular file under its name: left alone, changes in memory
    DiskFull,     ///< a write failed for want of space: kept in memory, retried at each change
    WriteFailed,  ///< a write failed otherwise (an I/O error): the same
};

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
    /// is started. Any other trouble keeps the file where it is (see the top of this file);
    /// trouble() tells what happened, with an error line.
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
    /// is one atomic statement; once it returns true it survives a kill of the process,
    /// unless the file is in trouble (saved() is false then: it is kept in memory and retried
    /// with the next change). Returns false (and logs an error) if the write was refused:
    /// nothing was changed then. Inside Transaction() the write becomes durable when the
    /// outermost level commits.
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
    /// Returns true when the group was committed (to the file, or when the file is in
    /// trouble to memory, to be saved with the next change). Levels nest: an inner group is a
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
    void SetCommitListener(std::function<void()> listener) {
        commitListener_ = std::move(listener);
    }

    /// The file that takes the changes, or an empty string when none does (the store lives
    /// in memory, perhaps with values read from a file it cannot write).
    const std::string& path() const { return path_; }
    bool persistent() const { return !path_.empty(); }
    /// Where a damaged file was moved at opening, or an empty string if none was.
    const std::string& movedAsidePath() const { return movedAside_; }

    /// The storage trouble found at opening or met since (None once a failed write has been
    /// saved after all), and its reason as logged.
    StorageTrouble trouble() const { return trouble_; }
    const std::string& troubleReason() const { return troubleReason_; }
    /// Called when a write fails during play (not for trouble found at opening).
    void SetTroubleListener(std::function<void(StorageTrouble)> listener) {
        troubleListener_ = std::move(listener);
    }
    /// True when every change has reached the file.
    bool saved() const { return persistent() && !behind(); }
    /// Rows moved to prefs_set_aside (or, with a read-only file, left out) at opening.
    int setAsideRows() const { return setAsideRows_; }

private:
    struct Statements;
    struct FileCheck;
    /// One change: an upsert (`bind` fills key, kind and value), a delete of `key`, or a
    /// delete of every key.
    struct Op {
        enum Kind { Upsert, Delete, DeleteAllKeys } kind;
        std::string_view key;
        const std::function<void(sqlite3_stmt*)>* bind = nullptr;
    };

    void OpenFile(const std::string& file);
    FileCheck CheckFile(sqlite3* db);
    bool SetAsideBadRows(sqlite3* db, bool inFile);
    bool CopyIntoMemory(sqlite3* from);
    bool OpenMemory();
    void Close();
    void SetTrouble(StorageTrouble trouble, const std::string& reason);

    bool Write(std::string_view key, PrefKind kind, const std::function<void(sqlite3_stmt*)>&);
    bool Change(const char* what, const Op& op);
    /// Runs `op` on `db` with its statements: SQLite's result code.
    int Apply(sqlite3* db, const Statements& st, const Op& op);
    sqlite3_stmt* FindRow(std::string_view key) const;
    void NoteWriteFailure(const char* what, std::string_view key, const std::string& why);

    bool behind() const { return dirtyAll_ || !dirty_.empty(); }
    void MarkDirty(const Op& op);
    /// The file missed a change: everything the open group changed waits with it.
    void FallBehind(int rc, const std::string& why);
    /// Writes every waiting change to the file in one transaction; true when it took them.
    bool CatchUp();

    bool Exec(sqlite3* db, const std::string& sql, std::string* why = nullptr);
    bool BeginLevel();
    bool EndLevel(bool ok);
    bool Checkpoint();
    /// A change outside any transaction, or an outermost commit, is now durable.
    void Committed();

    sqlite3* db_ = nullptr;    ///< the values, in memory
    sqlite3* file_ = nullptr;  ///< the file that takes the changes, or null
    std::unique_ptr<Statements> stmts_, fileStmts_;
    std::string path_;
    std::string movedAside_;
    StorageTrouble trouble_ = StorageTrouble::None;
    std::string troubleReason_;
    std::function<void(StorageTrouble)> troubleListener_;
    int setAsideRows_ = 0;
    std::vector<bool> levelFailed_;                 ///< one entry per open transaction level
    bool fileInGroup_ = false;                      ///< the file holds the open group's levels too
    std::set<std::string, std::less<>> dirty_;      ///< keys whose change the file has not taken
    bool dirtyAll_ = false;                         ///< the file is to be rewritten whole
    std::set<std::string, std::less<>> groupKeys_;  ///< keys the open group changed
    bool groupAll_ = false;                         ///< the open group deleted every key
    bool flushPending_ = false;
    int flushCount_ = 0;
    std::function<void()> commitListener_;
};

}  // namespace engine
