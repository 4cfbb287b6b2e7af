// SQLite backend of the preference store: opening with damage checks, typed reads and
// writes through prepared statements, nested transactions as savepoints, flushing.
#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','string')), value NOT NULL)";

std::string Str(std::string_view v) {
    return std::string(v);
}

/// Binds a string_view as text; an empty view binds "" (a null data pointer would bind NULL).
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

/// Resets a statement on scope exit so that it holds no read lock between calls.
struct ResetOnExit {
    sqlite3_stmt* st;
    ~ResetOnExit() {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

bool IsDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
            return false;  // the file may be fine; it is only unusable right now
        default:
            return true;
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

/// Renames `file` (with its -wal, -shm and -journal companions) to a fresh
/// "<file>.damaged-<timestamp>" name. Returns the new name, or "" when the rename failed.
std::string MoveAside(const std::string& file) {
    std::string base = file + ".damaged-" + Timestamp();
    std::string dest = base;
    std::error_code ec;
    for (int n = 2; fs::exists(dest, ec) || fs::exists(dest + "-wal", ec); ++n)
        dest = base + "-" + std::to_string(n);
    fs::rename(file, dest, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code e2;
        if (fs::exists(file + suffix, e2)) fs::rename(file + suffix, dest + suffix, e2);
    }
    return dest;
}

}  // namespace

const char* PrefKindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "int";
        case PrefKind::Float:
            return "float";
        case PrefKind::String:
            return "string";
    }
    return "int";
}

std::string DefaultDataDir() {
    fs::path dir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        dir = fs::path(xdg) / "ballstream";
    } else if (home && *home) {
        dir = fs::path(home) / ".local" / "share" / "ballstream";
    } else {
        dir = fs::current_path() / "ballstream-data";
        Log::Warning("prefs: neither XDG_DATA_HOME nor HOME is set, using " + dir.string());
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Error("prefs: cannot create data directory " + dir.string() + ": " + ec.message());
    return dir.string();
}

struct PrefStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
    ~Statements() {
        for (sqlite3_stmt* s : {get, upsert, has, del, delAll, all}) sqlite3_finalize(s);
    }
};

PrefStore::PrefStore(const std::string& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const std::string file = (fs::path(dataDir) / kFileName).string();

    std::string reason;
    OpenResult result = OpenFile(file, reason);
    if (result == OpenResult::Ok) {
        path_ = file;
        return;
    }
    if (result == OpenResult::Damaged) {
        std::string dest = MoveAside(file);
        if (dest.empty()) {
            Log::Error("prefs: " + file + " is damaged (" + reason +
                       ") and cannot be moved aside; using an in-memory store");
        } else {
            movedAside_ = dest;
            Log::Error("prefs: " + file + " is damaged (" + reason + "); moved it to " + dest +
                       " and starting from defaults");
            std::string again;
            if (OpenFile(file, again) == OpenResult::Ok) {
                path_ = file;
                return;
            }
            Log::Error("prefs: cannot create " + file + " (" + again +
                       "); using an in-memory store");
        }
    } else {
        Log::Error("prefs: cannot use " + file + " (" + reason +
                   "); using an in-memory store, nothing will be saved");
    }
    OpenMemory();
}

PrefStore::PrefStore() {
    OpenMemory();
}

PrefStore::~PrefStore() {
    // An open transaction at destruction is abandoned: neither half of it is kept.
    if (db_ && !levelFailed_.empty() && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    Close();
}

void PrefStore::Close() {
    stmts_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

PrefStore::OpenResult PrefStore::OpenFile(const std::string& file, std::string& reason) {
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, const std::string& what) {
        reason = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        bool damaged = existed && IsDamageCode(code);
        Close();
        return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // Until the file has passed its checks, closing must not checkpoint a write-ahead log
    // into it (nor delete the log): a damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file is read-only";
        Close();
        return OpenResult::Unavailable;
    }

    // Read-only checks first: nothing is written to a file until it is known to be ours.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "quick check");
    std::string check;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!check.empty()) check += "; ";
        check += ColumnText(st, 0);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, "quick check");
    if (check != "ok") {
        reason = "quick check: " + check.substr(0, 200);
        Close();
        return OpenResult::Damaged;
    }

    std::string shape;
    rc = sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &st,
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    bool found = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        found = true;
        if (ColumnText(st, 0) != "table") shape = "prefs is a " + ColumnText(st, 0);
    }
    sqlite3_finalize(st);
    if (found && shape.empty()) {
        // Expected columns: (name, declared type, not null, primary key).
        struct Col {
            const char* name;
            const char* type;
            int notnull;
            int pk;
        };
        static const Col expected[] = {
            {"key", "TEXT", -1, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
        rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "schema");
        size_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW && shape.empty()) {
            if (n >= 3) {
                shape = "extra column " + ColumnText(st, 1);
                break;
            }
            const Col& c = expected[n++];
            std::string name = ColumnText(st, 1), type = ColumnText(st, 2);
            for (char& ch : type)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (name != c.name || type != c.type ||
                (c.notnull >= 0 && sqlite3_column_int(st, 3) != c.notnull) ||
                sqlite3_column_int(st, 5) != c.pk)
                shape = "column " + std::to_string(n) + " is " + name + " " + type;
        }
        sqlite3_finalize(st);
        if (shape.empty() && n != 3) shape = "only " + std::to_string(n) + " columns";
    }
    if (!shape.empty()) {
        reason = "wrong table shape: " + shape;
        Close();
        return OpenResult::Damaged;
    }

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
#ifdef __EMSCRIPTEN__
    // In the browser the file lives in memory and is copied into the browser's storage after
    // each commit. A rollback journal keeps everything in the one file, which is whole
    // between two statements; a write-ahead log would need the two files copied together.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "journal mode");
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
#else
    // WAL with synchronous=NORMAL: a committed write survives a kill of the process (the
    // WAL is synced at checkpoints, which Flush() forces).
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "journal mode");
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
#endif
    if (rc != SQLITE_OK) return fail(rc, "synchronous");
    if (!Prepare(reason)) {
        Close();
        return existed ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    return OpenResult::Ok;
}

bool PrefStore::OpenMemory() {
    Close();
    path_.clear();
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
        Log::Error("prefs: cannot open even an in-memory store; values will not be kept");
        Close();
        return false;
    }
    std::string reason;
    if (!Prepare(reason)) {
        Log::Error("prefs: in-memory store failed (" + reason + "); values will not be kept");
        Close();
        return false;
    }
    return true;
}

bool PrefStore::Prepare(std::string& reason) {
    if (sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = std::string("create table: ") + sqlite3_errmsg(db_);
        return false;
    }
    auto s = std::make_unique<Statements>();
    struct {
        sqlite3_stmt** out;
        const char* sql;
    } list[] = {
        {&s->get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&s->upsert,
         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&s->has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&s->del, "DELETE FROM prefs WHERE key = ?1"},
        {&s->delAll, "DELETE FROM prefs"},
        {&s->all, "SELECT key, kind, value FROM prefs ORDER BY key"},
    };
    for (auto& item : list) {
        if (sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.out, nullptr) !=
            SQLITE_OK) {
            reason = std::string("prepare: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    stmts_ = std::move(s);
    return true;
}

bool PrefStore::Exec(const char* sql) {
    if (!db_) return false;
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    Log::Error(std::string("prefs: ") + sql + " failed: " + (err ? err : "?"));
    sqlite3_free(err);
    return false;
}

sqlite3_stmt* PrefStore::FindRow(std::string_view key) const {
    if (!stmts_) return nullptr;
    sqlite3_stmt* st = stmts_->get;
    sqlite3_reset(st);
    BindText(st, 1, key);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return st;
    if (rc != SQLITE_DONE)
        Log::Error("prefs: read of " + Str(key) + " failed: " + sqlite3_errmsg(db_));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return nullptr;
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    sqlite3_stmt* st = FindRow(key);
    if (!st) return defaultValue;
    ResetOnExit reset{st};
    if (ColumnText(st, 0) != "int") return defaultValue;
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(v);
    }
    Log::Warning("prefs: " + Str(key) + " holds a broken int value, reading the default");
    return defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* st = FindRow(key);
    if (!st) return defaultValue;
    ResetOnExit reset{st};
    if (ColumnText(st, 0) != "float") return defaultValue;
    int type = sqlite3_column_type(st, 1);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        return static_cast<float>(sqlite3_column_double(st, 1));
    Log::Warning("prefs: " + Str(key) + " holds a broken float value, reading the default");
    return defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* st = FindRow(key);
    if (!st) return Str(defaultValue);
    ResetOnExit reset{st};
    if (ColumnText(st, 0) != "string") return Str(defaultValue);
    if (sqlite3_column_type(st, 1) == SQLITE_TEXT) return ColumnText(st, 1);
    Log::Warning("prefs: " + Str(key) + " holds a broken string value, reading the default");
    return Str(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    if (!stmts_) return false;
    sqlite3_stmt* st = stmts_->has;
    ResetOnExit reset{st};
    sqlite3_reset(st);
    BindText(st, 1, key);
    return sqlite3_step(st) == SQLITE_ROW;
}

void PrefStore::NoteWriteFailure(const char* what, std::string_view key) {
    if (!levelFailed_.empty()) levelFailed_.back() = true;
    Log::Error(std::string("prefs: ") + what + " " + Str(key) +
               " failed: " + (db_ ? sqlite3_errmsg(db_) : "no store"));
}

bool PrefStore::Change(const char* what, std::string_view key,
                       sqlite3_stmt* (*pick)(const Statements&),
                       const std::function<void(sqlite3_stmt*)>& bind) {
    if (!stmts_) {
        NoteWriteFailure(what, key);
        return false;
    }
    sqlite3_stmt* st = pick(*stmts_);
    ResetOnExit reset{st};
    sqlite3_reset(st);
    bind(st);
    if (sqlite3_step(st) != SQLITE_DONE) {
        NoteWriteFailure(what, key);
        return false;
    }
    if (levelFailed_.empty()) Committed();
    return true;
}

bool PrefStore::Write(std::string_view key, PrefKind kind,
                      const std::function<void(sqlite3_stmt*)>& bindValue) {
    return Change(
        "write of", key, [](const Statements& s) { return s.upsert; },
        [&](sqlite3_stmt* st) {
            BindText(st, 1, key);
            sqlite3_bind_text(st, 2, PrefKindName(kind), -1, SQLITE_STATIC);
            bindValue(st);
        });
}

bool PrefStore::SetInt(std::string_view key, std::int32_t value) {
    return Write(key, PrefKind::Int, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        // SQLite stores NaN as NULL; the value column refuses it. Say why here.
        NoteWriteFailure("write of NaN to", key);
        return false;
    }
    return Write(key, PrefKind::Float,
                 [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, PrefKind::String, [value](sqlite3_stmt* st) { BindText(st, 3, value); });
}

bool PrefStore::DeleteKey(std::string_view key) {
    return Change(
        "delete of", key, [](const Statements& s) { return s.del; },
        [&](sqlite3_stmt* st) { BindText(st, 1, key); });
}

bool PrefStore::DeleteAll() {
    return Change(
        "delete of", "all keys", [](const Statements& s) { return s.delAll; },
        [](sqlite3_stmt*) {});
}

void PrefStore::Committed() {
    if (commitListener_) commitListener_();
}

bool PrefStore::Checkpoint() {
    if (!db_ || path_.empty()) return true;  // nothing to push for an in-memory store
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Log::Error(std::string("prefs: flush failed: ") + sqlite3_errmsg(db_));
    return false;
}

bool PrefStore::Flush() {
    ++flushCount_;
    if (!levelFailed_.empty()) {
        flushPending_ = true;
        return true;
    }
    return Checkpoint();
}

bool PrefStore::BeginLevel() {
    if (!db_) {
        Log::Error("prefs: no store, transaction not run");
        return false;
    }
    const size_t depth = levelFailed_.size();
    bool ok = depth == 0 ? Exec("BEGIN IMMEDIATE")
                         : Exec(("SAVEPOINT bs_level_" + std::to_string(depth)).c_str());
    if (!ok) return false;
    levelFailed_.push_back(false);
    return true;
}

bool PrefStore::EndLevel(bool ok) {
    const bool failed = levelFailed_.back();
    levelFailed_.pop_back();
    ok = ok && !failed;
    const size_t depth = levelFailed_.size();
    if (sqlite3_get_autocommit(db_)) {
        // SQLite already rolled the whole transaction back (a disk-full or I/O error does):
        // every open level has lost its writes.
        for (size_t i = 0; i < levelFailed_.size(); ++i) levelFailed_[i] = true;
        if (depth == 0) flushPending_ = false;
        return false;
    }
    if (depth == 0) {
        if (ok && !Exec("COMMIT")) {
            Exec("ROLLBACK");
            ok = false;
        } else if (!ok) {
            Exec("ROLLBACK");
        }
        if (flushPending_) {
            flushPending_ = false;
            Checkpoint();
        }
        if (ok) Committed();
        return ok;
    }
    const std::string name = "bs_level_" + std::to_string(depth);
    if (!ok) Exec(("ROLLBACK TO " + name).c_str());
    Exec(("RELEASE " + name).c_str());
    return ok;
}

std::vector<PrefEntry> PrefStore::AllValues() const {
    std::vector<PrefEntry> out;
    if (!stmts_) return out;
    sqlite3_stmt* st = stmts_->all;
    ResetOnExit reset{st};
    sqlite3_reset(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        PrefEntry e;
        e.key = ColumnText(st, 0);
        const std::string kind = ColumnText(st, 1);
        const int type = sqlite3_column_type(st, 2);
        const sqlite3_int64 i = sqlite3_column_int64(st, 2);
        if (kind == "int" && type == SQLITE_INTEGER &&
            i >= std::numeric_limits<std::int32_t>::min() &&
            i <= std::numeric_limits<std::int32_t>::max()) {
            e.kind = PrefKind::Int;
            e.value = static_cast<std::int32_t>(i);
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            e.kind = PrefKind::Float;
            e.value = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (kind == "string" && type == SQLITE_TEXT) {
            e.kind = PrefKind::String;
            e.value = ColumnText(st, 2);
        } else {
            Log::Warning("prefs: " + e.key + " holds a broken " + kind + " value, left out");
            continue;
        }
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) Log::Error(std::string("prefs: listing failed: ") + sqlite3_errmsg(db_));
    return out;
}

nlohmann::json PrefStore::AllValuesJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (PrefEntry& e : AllValues()) std::visit([&](auto&& v) { out[e.key] = v; }, e.value);
    return out;
}

}  // namespace engine
