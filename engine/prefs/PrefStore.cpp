// SQLite backend of the preference store: opening with damage checks and the storage
// trouble that is not damage, the in-memory copy every read is answered from, changes that
// go to the file first, nested transactions as savepoints, catching up after failed writes.
#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Keeps preferences in two SQLite databases: an in-memory copy that answers the reads, and the
// file, which gets each change first. Opening checks the file, copies its values into memory and
// keeps the connection only when the file can be written. If a file write fails for storage
// reasons, the change stays in the copy and its key is marked dirty; a later change, a flush or
// the destructor writes the copy's current values to the file. Open transactions form a stack of
// failure flags, and this catching up waits until the outermost one has ended.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','string')), value NOT NULL)";
/// A row that the table's rules refuse (written by a tool that turned the checks off).
constexpr const char* kBadRow =
    "kind IS NULL OR kind NOT IN ('int','float','string') OR value IS NULL";

std::string Str(std::string_view v) {
    return std::string(v);
}

/// Binds a string_view as text; an empty view binds "" (a null data pointer would bind NULL).
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the view need not outlive
    // this call.
    sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    // The text is fetched before its length: sqlite3_column_bytes then counts the UTF-8 form just
    // produced. Using that count keeps embedded zero bytes. A NULL column gives an empty string.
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
            // The reset comes first, because bindings belong to a statement that is not running.
            // Clearing them drops the last key and value, so a parameter left unbound next time is
            // NULL and not an old value.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

/// A write the database refuses for what it is (a constraint, a trigger, a value too
/// big); anything else is storage trouble that a later attempt may get past.
bool IsRefusal(int rc) {
    // The low byte is the primary result code. These connections report extended codes, so a
    // failed CHECK arrives as 275 and 275 & 0xff gives 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
        case SQLITE_RANGE:
            return true;
        default:
            return false;
    }
}

/// Damage, as opposed to a file that is fine but cannot be used right now.
bool IsDamage(int rc) {
    // A lock or an I/O error is neither of these two, so CheckFile calls such a file unusable and
    // OpenFile leaves it in its place.
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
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
    // A rename would replace an existing target, so a free name is searched for: a second file
    // moved within the same second gets "-2", a third "-3". symlink_status also counts a dangling
    // link as taken.
    for (int n = 2; fs::exists(fs::symlink_status(dest, ec)) ||
                    fs::exists(fs::symlink_status(dest + "-wal", ec));
         ++n)
        dest = base + "-" + std::to_string(n);
    // The main file goes first. If it cannot be renamed, nothing has moved and the companions
    // still lie beside it.
    fs::rename(file, dest, ec);
    if (ec) return {};
    // The companions keep their suffixes behind the new name, because SQLite finds a log or
    // journal by the database's name plus the suffix.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code e2;
        if (fs::exists(fs::symlink_status(file + suffix, e2)))
            fs::rename(file + suffix, dest + suffix, e2);
    }
    return dest;
}

/// Why `path` is not a plain file of its folder (a link, something else, a file with other
/// names), or "" when it is one or does not exist.
std::string NotAPlainFile(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself; stat would describe its target, and the link test below could
    // not succeed.
    if (::lstat(path.c_str(), &st) != 0) return {};
    const std::string name = fs::path(path).filename().string();
    if (S_ISLNK(st.st_mode)) return name + " is a symbolic link";
    if (!S_ISREG(st.st_mode)) return name + " is not a regular file";
    if (st.st_nlink > 1) return name + " has other names (a hard link)";
    return {};
}

int Open(const std::string& path, int flags, sqlite3** db) {
    // With NOFOLLOW SQLite refuses a path that contains a symbolic link, so the PrefStore
    // constructor has to resolve the data folder before the file name is added.
    int rc = sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed.
        // The caller gets the code and a null pointer, so it must take its message from
        // sqlite3_errstr.
        sqlite3_close_v2(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_extended_result_codes(*db, 1);
    // Waits up to two seconds for a lock held by another connection before a call gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(*db, 2000);
    // Until the file has passed its checks, closing must not checkpoint a write-ahead log
    // into it (nor delete the log): a damaged file is moved aside exactly as it was found.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return SQLITE_OK;
}

/// `path` as the path of a "file:" URI: the characters that end or escape one are escaped.
std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        // A bare '?' would start the URI's query and '#' its fragment, cutting the path short.
        // "a?b" becomes "a%3fb", and '%' itself becomes "%25" so that it is not taken for an
        // escape.
        if (c == '%' || c == '?' || c == '#')
            out += c == '%' ? "%25" : c == '?' ? "%3f" : "%23";
        else
            out += c;
    }
    return out;
}

void CloseDb(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    // The pointer is taken by reference and nulled, so closing the same variable again does
    // nothing.
    db = nullptr;
}

}  // namespace

// These names go into the kind column. They must stay in step with the CHECK list in kCreateTable,
// with kBadRow and with the comparisons in the getters, or writes are refused and stored values
// read as defaults.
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
    // A relative XDG_DATA_HOME is passed over, since it would make the folder depend on where the
    // game was started. With "data" there and HOME set, the folder under HOME is used.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        dir = fs::path(xdg) / "ballstream";
    } else if (home && *home) {
        dir = fs::path(home) / ".local" / "share" / "ballstream";
    } else {
        dir = fs::current_path() / "ballstream-data";
        Log::Warning("prefs: neither XDG_DATA_HOME nor HOME is set, using " + dir.string());
    }
    std::error_code ec;
    // The path is returned even when the folder cannot be made. A PrefStore given it then fails to
    // create its file and works in memory.
    fs::create_directories(dir, ec);
    if (ec) Log::Error("prefs: cannot create data directory " + dir.string() + ": " + ec.message());
    return dir.string();
}

// One set of prepared statements belongs to one connection: stmts_ to the in-memory copy,
// fileStmts_ to the file. The destructor finalizes them, so a set should go before its connection
// is closed.
struct PrefStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
    ~Statements() {
        // sqlite3_finalize accepts null, so a set that Prepare gave up halfway is released in the
        // same way.
        for (sqlite3_stmt* s : {get, upsert, has, del, delAll, all}) sqlite3_finalize(s);
    }

    /// Creates the table when missing and prepares the statements; null with `why` set.
    static std::unique_ptr<Statements> Prepare(sqlite3* db, std::string& why) {
        // An existing table is left as it is, whatever its columns, so a file must have passed
        // CheckFile before it comes here.
        if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = std::string("create table: ") + sqlite3_errmsg(db);
            return nullptr;
        }
        auto s = std::make_unique<Statements>();
        // Each entry pairs a slot of the set with its SQL. The upsert replaces kind together with
        // value, so a key written first as an int and then as a string holds just the string.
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
            if (sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.out,
                                   nullptr) != SQLITE_OK) {
                why = std::string("prepare: ") + sqlite3_errmsg(db);
                return nullptr;
            }
        }
        return s;
    }
};

/// What the checks of a file found.
struct PrefStore::FileCheck {
    // Ok and BadRows let the values be read, Damaged gets a writable file moved aside, and
    // Unusable makes OpenFile try a more limited connection.
    enum Result { Ok, BadRows, Damaged, Unusable } result = Ok;
    std::string reason;
};

// The in-memory copy comes first because OpenFile fills it. Whatever goes wrong with the file
// afterwards, the store can still answer reads and take changes.
PrefStore::PrefStore(const std::string& dataDir) {
    OpenMemory();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // The folder may itself be a link (the player's choice); the files in it never are.
    fs::path dir = fs::canonical(dataDir, ec);
    if (ec) dir = dataDir;
    OpenFile((dir / kFileName).string());
}

// A store without a file: file_ stays null, so changes go to memory alone, nothing is marked dirty
// and Flush reports success.
PrefStore::PrefStore() {
    OpenMemory();
}

PrefStore::~PrefStore() {
    // An open transaction at destruction is abandoned: neither half of it is kept.
    if (!levelFailed_.empty()) {
        // The copy is rolled back before CatchUp below reads it, so the file gets the values from
        // before the abandoned group, also for keys that the group had marked dirty.
        if (db_ && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        if (file_ && fileInGroup_ && !sqlite3_get_autocommit(file_)) Exec(file_, "ROLLBACK");
        // CatchUp refuses to run while a level is open; emptying the stack lets changes from
        // before the group still reach the file.
        levelFailed_.clear();
    }
    if (file_ && behind() && !CatchUp())
        Log::Error("prefs: changes that never reached " + path_ + " are lost: " + troubleReason_);
    Close();
}

void PrefStore::Close() {
    // Statements are finalized before their connections close; sqlite3_close_v2 would otherwise
    // keep a connection alive until its last statement is gone.
    stmts_.reset();
    fileStmts_.reset();
    CloseDb(db_);
    CloseDb(file_);
}

// When this fails, db_ and stmts_ stay null: the getters answer defaults, changes return false and
// CopyIntoMemory refuses to load a file.
bool PrefStore::OpenMemory() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
        Log::Error("prefs: cannot open even an in-memory store; values will not be kept");
        CloseDb(db_);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    std::string why;
    stmts_ = Statements::Prepare(db_, why);
    if (!stmts_) {
        Log::Error("prefs: in-memory store failed (" + why + "); values will not be kept");
        CloseDb(db_);
        return false;
    }
    return true;
}

void PrefStore::SetTrouble(StorageTrouble trouble, const std::string& reason) {
    trouble_ = trouble;
    troubleReason_ = reason;
}

// Tries the file read-write, then read-only, then as an immutable URI, and takes the first
// connection whose check does not end as Unusable. Just the writable outcome sets file_ and path_;
// the others record a StorageTrouble and leave the store in memory, with the file's values where
// they could be read. A damaged file is moved aside and the function calls itself for a fresh one.
void PrefStore::OpenFile(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    // The companions are tested as well, because SQLite opens and writes them by name along with
    // the main file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string why = NotAPlainFile(file + suffix);
        if (why.empty()) continue;
        SetTrouble(StorageTrouble::NotAFile, why);
        Log::Error("prefs: " + file + " is not used (" + why +
                   "): it is left as it is; using an in-memory store, nothing will be saved");
        return;
    }

    std::error_code ec;
    // Asked before opening, because SQLITE_OPEN_CREATE may make the file. The answer separates a
    // folder that takes no new file from an existing file that cannot be opened.
    const bool existed = fs::exists(file, ec);
    sqlite3* db = nullptr;
    bool readOnly = false;
    std::string readOnlyWhy;
    int rc = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
    if (rc != SQLITE_OK && !existed) {
        SetTrouble(StorageTrouble::ReadOnly,
                   "the folder " + folder + " takes no new file (" + sqlite3_errstr(rc) + ")");
        Log::Error("prefs: cannot create " + file + " (" + sqlite3_errstr(rc) +
                   "); using an in-memory store, nothing will be saved");
        return;
    }
    // SQLite may open a write-protected file read-only and still return SQLITE_OK, so success
    // alone does not prove that it can be written.
    if (rc != SQLITE_OK || sqlite3_db_readonly(db, "main") == 1) {
        CloseDb(db);
        readOnly = true;
        readOnlyWhy = "the file is read-only";
    } else if (::access(folder.c_str(), W_OK) != 0) {
        // The log and journal files beside it cannot be made: treat the file as read-only.
        CloseDb(db);
        readOnly = true;
        readOnlyWhy = "the folder " + folder + " is read-only";
    }

    FileCheck check;
    if (!readOnly) check = CheckFile(db);
    if (readOnly || (check.result == FileCheck::Unusable && existed)) {
        // Read what can be read: a plain read-only connection, else the main file alone
        // ("immutable": no lock, no log, for a folder where even those cannot be made).
        if (!readOnly) {
            // The reason is saved now because the checks below overwrite check; it is what the log
            // later gives for why changes are not kept.
            readOnlyWhy = check.reason;
            CloseDb(db);
        }
        readOnly = true;
        rc = Open(file, SQLITE_OPEN_READONLY, &db);
        if (rc == SQLITE_OK) check = CheckFile(db);
        if (rc != SQLITE_OK || check.result == FileCheck::Unusable) {
            CloseDb(db);
            const std::string uri = "file:" + UriPath(file) + "?immutable=1";
            // The "file:" form is understood because of SQLITE_OPEN_URI, and UriPath keeps special
            // characters in the folder's name from being read as part of the query.
            rc = Open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &db);
            if (rc == SQLITE_OK) check = CheckFile(db);
        }
        if (rc != SQLITE_OK || check.result == FileCheck::Unusable) {
            // If the connection did not open, just the result code is known; if it did, the last
            // check holds the message.
            const std::string why = rc != SQLITE_OK ? sqlite3_errstr(rc) : check.reason;
            CloseDb(db);
            SetTrouble(StorageTrouble::Unreadable, "cannot read " + file + " (" + why + ")");
            Log::Error("prefs: cannot read " + file + " (" + why +
                       "); it is left as it is, the game starts from defaults in an in-memory "
                       "store and nothing will be saved");
            return;
        }
    }

    if (check.result == FileCheck::Damaged) {
        CloseDb(db);
        SetTrouble(StorageTrouble::Damaged, check.reason);
        // A read-only file is not moved. The empty name stands for this case and for a failed
        // rename, and both end in the in-memory store.
        const std::string dest = readOnly ? std::string() : MoveAside(file);
        if (dest.empty()) {
            Log::Error("prefs: " + file + " is damaged (" + check.reason +
                       ") and cannot be moved aside; using an in-memory store");
            return;
        }
        movedAside_ = dest;
        Log::Error("prefs: " + file + " is damaged (" + check.reason + "); moved it to " + dest +
                   " and starting from defaults");
        const StorageTrouble damaged = trouble_;
        const std::string reason = troubleReason_;
        // The rename has freed the old name, so this second pass finds no file there and creates
        // one.
        OpenFile(file);
        // The fresh file's own trouble, if any, says more about what comes next.
        if (trouble_ == StorageTrouble::None) SetTrouble(damaged, reason);
        return;
    }
    // The result can be ignored: CopyIntoMemory skips the same rows by the same condition, whether
    // or not they could be moved.
    if (check.result == FileCheck::BadRows) SetAsideBadRows(db, !readOnly);

    std::string why;
    if (!readOnly) {
#ifdef __EMSCRIPTEN__
        // In the browser the file lives in memory and is copied into the browser's storage
        // after each commit. A rollback journal keeps everything in the one file, which is
        // whole between two statements; a write-ahead log would need two files copied.
        const bool modes = Exec(db, "PRAGMA journal_mode=DELETE", &why) &&
                           Exec(db, "PRAGMA synchronous=FULL", &why);
#else
        // WAL with synchronous=NORMAL: a committed write survives a kill of the process (the
        // WAL is synced at checkpoints, which Flush() forces).
        const bool modes = Exec(db, "PRAGMA journal_mode=WAL", &why) &&
                           Exec(db, "PRAGMA synchronous=NORMAL", &why);
#endif
        if (modes) fileStmts_ = Statements::Prepare(db, why);
        if (!fileStmts_) {
            readOnly = true;
            readOnlyWhy = why;
        }
    }
    // This also runs for a read-only file, before its connection is closed, so the player's saved
    // values are there even though later changes stay in memory.
    if (!CopyIntoMemory(db)) {
        // sqlite3_close_v2 accepts statements that are still open; the connection ends when the
        // next line finalizes them.
        CloseDb(db);
        fileStmts_.reset();
        SetTrouble(StorageTrouble::Unreadable, "cannot read the values of " + file);
        Log::Error("prefs: cannot read the values of " + file +
                   "; it is left as it is and the game starts from defaults");
        return;
    }
    if (readOnly) {
        fileStmts_.reset();
        CloseDb(db);
        if (trouble_ == StorageTrouble::None)
            SetTrouble(StorageTrouble::ReadOnly, file + ": " + readOnlyWhy);
        Log::Error("prefs: " + file + " cannot be written (" + readOnlyWhy +
                   "); its values are read, changes are kept in memory only");
        return;
    }
    // The file has passed its checks, so closing may again write the log back into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Set on this path alone: the rest of the class takes a non-null file_ to mean a checked file
    // that was open for writing and whose values are in the copy.
    file_ = db;
    path_ = file;
}

// Runs SQLite's own check first and then compares the prefs table with the expected columns. A
// file without that table passes, because Prepare creates it; a table of another shape counts as
// damage. Messages are collected in out.reason for the log.
PrefStore::FileCheck PrefStore::CheckFile(sqlite3* db) {
    FileCheck out;
    // Sorts a failed SQLite call by its code. Damage lets OpenFile move the file aside; anything
    // else, such as a lock held past the timeout, says only that the file cannot be judged now.
    auto unusable = [&](int rc, const char* what) {
        out.reason = std::string(what) + ": " + sqlite3_errmsg(db);
        out.result = IsDamage(rc) ? FileCheck::Damaged : FileCheck::Unusable;
        return out;
    };
    // Read-only checks first: nothing is written to a file until it is known to be ours.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return unusable(rc, "quick check");
    std::string check;
    // Stays true while each reported line is a broken row rule. One line of another sort turns it
    // false for good, so two CHECK failures plus one page error make the file Damaged, not
    // BadRows.
    bool onlyRowRules = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string line = ColumnText(st, 0);
        if (line == "ok") continue;
        // Rows that break the table's rules are not damage: the rest of the file is sound.
        onlyRowRules = onlyRowRules && (line == "CHECK constraint failed in prefs" ||
                                        line.rfind("NULL value in prefs.", 0) == 0);
        if (!check.empty()) check += "; ";
        check += line;
    }
    sqlite3_finalize(st);
    // The loop ends on any code other than SQLITE_ROW; only SQLITE_DONE means that the check ran
    // to its end.
    if (rc != SQLITE_DONE) return unusable(rc, "quick check");
    if (!check.empty() && !onlyRowRules) {
        out.result = FileCheck::Damaged;
        out.reason = "quick check: " + check.substr(0, 200);
        return out;
    }
    // This is provisional: a wrong table shape or a failing schema query below replaces it.
    if (!check.empty()) out.result = FileCheck::BadRows;

    std::string shape;
    // The query takes any object of this name, so a view or an index called prefs is reported as a
    // wrong shape and not as a missing table.
    rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &st,
                            nullptr);
    if (rc != SQLITE_OK) return unusable(rc, "schema");
    bool found = false;
    if ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        found = true;
        if (ColumnText(st, 0) != "table") shape = "prefs is a " + ColumnText(st, 0);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return unusable(rc, "schema");
    if (found && shape.empty()) {
        // Expected columns: (name, declared type, not null, primary key).
        struct Col {
            const char* name;
            const char* type;
            int notnull;
            int pk;
        };
        // A not-null of -1 is not compared, so key passes with or without NOT NULL. value must
        // have no declared type, which lets the column keep integers, floats and text as they were
        // bound.
        static const Col expected[] = {
            {"key", "TEXT", -1, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
        rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr);
        if (rc != SQLITE_OK) return unusable(rc, "schema");
        size_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW && shape.empty()) {
            // n counts the columns compared so far, so a fourth one ends the loop before expected
            // is read past its end.
            if (n >= 3) {
                shape = "extra column " + ColumnText(st, 1);
                break;
            }
            // n is already raised when the message is built, so columns are counted from 1: a
            // second column named "type" is reported as "column 2 is type TEXT".
            const Col& c = expected[n++];
            std::string name = ColumnText(st, 1), type = ColumnText(st, 2);
            // SQLite returns the type as it was written in the table's SQL; in upper case, "text"
            // and "TEXT" compare equal.
            for (char& ch : type)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (name != c.name || type != c.type ||
                (c.notnull >= 0 && sqlite3_column_int(st, 3) != c.notnull) ||
                sqlite3_column_int(st, 5) != c.pk)
                shape = "column " + std::to_string(n) + " is " + name + " " + type;
        }
        sqlite3_finalize(st);
        // With no mismatch so far, a count below three means that the table ended early.
        if (shape.empty() && n != 3) shape = "only " + std::to_string(n) + " columns";
    }
    if (!shape.empty()) {
        out.result = FileCheck::Damaged;
        out.reason = "wrong table shape: " + shape;
    }
    return out;
}

// Works in two passes: the first counts and logs the rows that match kBadRow, the second moves
// them into prefs_set_aside. It returns false when the list cannot be read or the move fails.
bool PrefStore::SetAsideBadRows(sqlite3* db, bool inFile) {
    sqlite3_stmt* st = nullptr;
    const std::string list =
        std::string("SELECT key, kind, typeof(value) FROM prefs WHERE ") + kBadRow;
    if (sqlite3_prepare_v2(db, list.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    setAsideRows_ = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++setAsideRows_;
        Log::Warning("prefs: the row \"" + ColumnText(st, 0) + "\" (kind \"" + ColumnText(st, 1) +
                     "\", a " + ColumnText(st, 2) + " value) breaks the table's rules");
    }
    sqlite3_finalize(st);
    if (!inFile) {
        // The file cannot be written: the rows stay in it and are left out of the values.
        Log::Error("prefs: " + std::to_string(setAsideRows_) +
                   " rows break the table's rules; they are left out");
        return true;
    }
    // Copying and deleting share one transaction and one condition, so a row is in exactly one of
    // the two tables afterwards. The key, kind and value columns of prefs_set_aside have no
    // constraints, so they accept the NULLs and unknown kinds that prefs refuses.
    const std::string sql = std::string(
                                "BEGIN IMMEDIATE;"
                                "CREATE TABLE IF NOT EXISTS prefs_set_aside(key, kind, value, "
                                "reason TEXT NOT NULL, at TEXT NOT NULL);"
                                "INSERT INTO prefs_set_aside SELECT key, kind, value, "
                                "'breaks the kind rules', datetime('now') FROM prefs WHERE ") +
                            kBadRow + "; DELETE FROM prefs WHERE " + kBadRow + "; COMMIT";
    std::string why;
    if (!Exec(db, sql, &why)) {
        // sqlite3_exec stops at the first failing statement and may leave the transaction open. If
        // BEGIN itself failed, none is open and there is nothing to roll back.
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        Log::Error("prefs: cannot set aside the rows that break the table's rules (" + why +
                   "); they are left out");
        return false;
    }
    Log::Error("prefs: " + std::to_string(setAsideRows_) +
               " rows broke the table's rules; moved them to prefs_set_aside, the rest is kept");
    return true;
}

// Loads the rows that keep the table's rules into the copy; it needs the copy's upsert statement,
// so OpenMemory must have succeeded.
bool PrefStore::CopyIntoMemory(sqlite3* from) {
    if (!db_ || !stmts_) return false;
    sqlite3_stmt* rows = nullptr;
    const std::string sql =
        std::string("SELECT key, kind, value FROM prefs WHERE NOT (") + kBadRow + ")";
    int rc = sqlite3_prepare_v2(from, sql.c_str(), -1, &rows, nullptr);
    if (rc != SQLITE_OK) {
        // A fresh file has no table yet; a read-only one without it holds nothing.
        const bool noTable = sqlite3_errmsg(from) == std::string("no such table: prefs");
        return noTable;
    }
    // One transaction around the loop spares a commit for each row.
    Exec(db_, "BEGIN");
    sqlite3_stmt* put = stmts_->upsert;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        sqlite3_reset(put);
        // sqlite3_bind_value carries the storage type along, so an "int" row that holds text
        // arrives unchanged and is caught by the getters. Columns 0 to 2 go to parameters 1 to 3.
        for (int i = 0; i < 3; ++i) sqlite3_bind_value(put, i + 1, sqlite3_column_value(rows, i));
        sqlite3_step(put);
    }
    sqlite3_reset(put);
    sqlite3_clear_bindings(put);
    sqlite3_finalize(rows);
    Exec(db_, "COMMIT");
    return rc == SQLITE_DONE;
}

// Runs one or more statements and stops at the first failure. With `why` the message goes to the
// caller and nothing is logged; without it the failure is logged here. Rollbacks that may fail
// harmlessly pass a string they then ignore.
bool PrefStore::Exec(sqlite3* db, const std::string& sql, std::string* why) {
    if (!db) return false;
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
    const std::string message = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    if (why)
        *why = message;
    else
        Log::Error("prefs: " + sql + " failed: " + message);
    return false;
}

// On a hit the shared get statement is returned standing on its row, with kind in column 0 and
// value in column 1. The caller must reset it when done, and a second FindRow ends the first one's
// row. On a miss it is reset here.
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
    // A key stored under another kind gives the default without a warning, so GetInt on a key
    // written by SetFloat acts as if the key were absent.
    if (ColumnText(st, 0) != "int") return defaultValue;
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        // SQLite integers have 64 bits. 2147483648 is one above the largest int32, so it falls
        // through to the warning and the default and does not wrap to a negative number.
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
    // Both numeric storage types are accepted: a float row whose value is the integer 3 reads as
    // 3.0f.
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
    // The string is built before ResetOnExit runs, as it must be: the reset ends the life of
    // SQLite's text.
    if (sqlite3_column_type(st, 1) == SQLITE_TEXT) return ColumnText(st, 1);
    Log::Warning("prefs: " + Str(key) + " holds a broken string value, reading the default");
    return Str(defaultValue);
}

// The kind is not looked at, so this can be true for a key whose GetInt still returns the default.
bool PrefStore::HasKey(std::string_view key) const {
    if (!stmts_) return false;
    sqlite3_stmt* st = stmts_->has;
    ResetOnExit reset{st};
    sqlite3_reset(st);
    BindText(st, 1, key);
    return sqlite3_step(st) == SQLITE_ROW;
}

void PrefStore::NoteWriteFailure(const char* what, std::string_view key, const std::string& why) {
    // Marks the innermost open level only; EndLevel then rolls that level back and returns false
    // even if its caller reported success. Storage trouble goes through FallBehind instead and
    // does not fail the group.
    if (!levelFailed_.empty()) levelFailed_.back() = true;
    Log::Error(std::string("prefs: ") + what + " " + Str(key) + " failed: " + why);
}

// Runs one change on either database; `s` must have been prepared on `db`. op.bind is used for an
// upsert alone and must fill all three parameters.
int PrefStore::Apply(sqlite3* db, const Statements& s, const Op& op) {
    sqlite3_stmt* st = op.kind == Op::Upsert ? s.upsert : op.kind == Op::Delete ? s.del : s.delAll;
    ResetOnExit reset{st};
    sqlite3_reset(st);
    if (op.kind == Op::Upsert)
        (*op.bind)(st);
    else if (op.kind == Op::Delete)
        BindText(st, 1, op.key);
    // None of these statements returns rows, so success is SQLITE_DONE. The error code is read
    // before ResetOnExit resets the statement.
    const int rc = sqlite3_step(st);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
}

// Only the key is kept, not the value: CatchUp reads the copy's current value, so ten missed
// writes of one key become one write to the file.
void PrefStore::MarkDirty(const Op& op) {
    if (op.kind == Op::DeleteAllKeys)
        dirtyAll_ = true;
    else
        dirty_.emplace(op.key);
}

// Makes one change in the file and then in the copy. A refusal by either returns false, and a
// refusal by the file leaves the copy untouched. Storage trouble in the file still returns true:
// the change is in memory and its key waits for CatchUp.
bool PrefStore::Change(const char* what, const Op& op) {
    if (!stmts_) {
        NoteWriteFailure(what, op.key, "no store");
        return false;
    }
    const bool inGroup = !levelFailed_.empty();
    // The file first: it may refuse the change for good, and then nothing changes. A file
    // that missed earlier changes gets this one with them when it catches up.
    const bool toFile = file_ && fileStmts_ && !behind() && (!inGroup || fileInGroup_);
    // Without a file nothing counts as missed. If the file is behind with key A and B is written,
    // B skips the direct write, is marked dirty below, and CatchUp then saves both in one
    // transaction.
    bool missed = file_ != nullptr && !toFile;
    if (toFile) {
        const int rc = Apply(file_, *fileStmts_, op);
        if (rc != SQLITE_OK && IsRefusal(rc)) {
            NoteWriteFailure(what, op.key, sqlite3_errmsg(file_));
            return false;
        }
        if (rc != SQLITE_OK) {
            missed = true;
            FallBehind(rc, std::string(what) + " " + Str(op.key) + ": " + sqlite3_errmsg(file_));
        }
    }
    const int rc = Apply(db_, *stmts_, op);
    if (rc != SQLITE_OK) {
        NoteWriteFailure(what, op.key, sqlite3_errmsg(db_));
        // The file may hold the change the copy refused: it gets the copy's value again.
        if (file_) MarkDirty(op);
        return false;
    }
    // Keys are noted even when the file took the change, because a later failure in the same group
    // rolls back everything the file has received from it.
    if (inGroup) {
        if (op.kind == Op::DeleteAllKeys)
            groupAll_ = true;
        else
            groupKeys_.emplace(op.key);
    }
    if (missed) MarkDirty(op);
    // Outside a group, a missed change is tried again at once. The listener is called only when
    // the file has this change and no older ones are waiting.
    if (!inGroup && file_ && (!missed || CatchUp())) Committed();
    return true;
}

void PrefStore::FallBehind(int rc, const std::string& why) {
    // Worked out before the state below changes. It limits the log line and the listener to the
    // first failure of a bout; a successful CatchUp sets the trouble to None, so a later failure
    // is reported again.
    const bool first = !behind() && trouble_ != StorageTrouble::DiskFull &&
                       trouble_ != StorageTrouble::WriteFailed;
    // SQLite may have rolled the file's transaction back already (a full disk does); what
    // is left of it goes too, and everything the group changed waits for the next attempt.
    std::string ignored;
    if (!sqlite3_get_autocommit(file_)) Exec(file_, "ROLLBACK", &ignored);
    // From here on the group's changes go to the copy alone, and EndLevel leaves the file out.
    fileInGroup_ = false;
    // If a group wrote A and B and the disk is full at C, the rollback took A and B out of the
    // file too, so they become dirty here; Change adds C. Should the group be rolled back later,
    // the marks only cause the restored values to be written.
    for (const std::string& key : groupKeys_) dirty_.insert(key);
    if (groupAll_) dirtyAll_ = true;
    const StorageTrouble kind =
        (rc & 0xff) == SQLITE_FULL ? StorageTrouble::DiskFull : StorageTrouble::WriteFailed;
    SetTrouble(kind, why);
    if (first) {
        Log::Error("prefs: cannot write " + path_ + " (" + why +
                   "); changes are kept in memory and saved with the next change");
        if (troubleListener_) troubleListener_(kind);
    }
}

bool PrefStore::CatchUp() {
    // Inside a group the copy holds values that may still be rolled back, so they must not reach
    // the file yet.
    if (!file_ || !fileStmts_ || !levelFailed_.empty()) return false;
    if (!behind()) return true;
    std::string why;
    // IMMEDIATE takes the write lock now, so a locked file fails here, before any row is touched.
    // The kind of trouble is kept and only its reason is renewed.
    if (!Exec(file_, "BEGIN IMMEDIATE", &why)) {
        SetTrouble(trouble_, why);
        return false;
    }
    int rc = SQLITE_OK;
    size_t count = dirty_.size();
    // The row belongs to the copy's connection and stays on its step while the file's upsert runs,
    // so its values can be bound straight across.
    auto copyRow = [&](sqlite3_stmt* row) {
        const std::string key = ColumnText(row, 0);
        const std::function<void(sqlite3_stmt*)> bind = [&](sqlite3_stmt* st) {
            for (int i = 0; i < 3; ++i) sqlite3_bind_value(st, i + 1, sqlite3_column_value(row, i));
        };
        return Apply(file_, *fileStmts_, Op{Op::Upsert, key, &bind});
    };
    if (dirtyAll_) {
        // Rewritten whole: every key of the copy, nothing else.
        rc = Apply(file_, *fileStmts_, Op{Op::DeleteAllKeys, {}, nullptr});
        sqlite3_stmt* all = stmts_->all;
        ResetOnExit reset{all};
        sqlite3_reset(all);
        count = 0;
        // The result is tested before the step, so the first failed write ends the loop. The
        // preceding delete is undone by the rollback below.
        while (rc == SQLITE_OK && sqlite3_step(all) == SQLITE_ROW) {
            rc = copyRow(all);
            ++count;
        }
    } else {
        // The copy decides what each dirty key becomes: present means an upsert, absent a delete.
        // A key set and then removed while the file was behind ends as one delete, which succeeds
        // even if the file never had it.
        for (const std::string& key : dirty_) {
            if (rc != SQLITE_OK) break;
            sqlite3_stmt* row = stmts_->get;
            ResetOnExit reset{row};
            sqlite3_reset(row);
            BindText(row, 1, key);
            if (sqlite3_step(row) == SQLITE_ROW) {
                // The get statement returns kind and value as columns 0 and 1, but the upsert
                // takes them as parameters 2 and 3, so copyRow does not fit here.
                const std::function<void(sqlite3_stmt*)> bind = [&](sqlite3_stmt* st) {
                    BindText(st, 1, key);
                    sqlite3_bind_value(st, 2, sqlite3_column_value(row, 0));
                    sqlite3_bind_value(st, 3, sqlite3_column_value(row, 1));
                };
                rc = Apply(file_, *fileStmts_, Op{Op::Upsert, key, &bind});
            } else {
                rc = Apply(file_, *fileStmts_, Op{Op::Delete, key, nullptr});
            }
        }
    }
    if (rc == SQLITE_OK && !Exec(file_, "COMMIT", &why)) rc = sqlite3_extended_errcode(file_);
    if (rc != SQLITE_OK) {
        // The message is read before the rollback, which would replace it on the same connection.
        if (why.empty()) why = sqlite3_errmsg(file_);
        std::string ignored;
        if (!sqlite3_get_autocommit(file_)) Exec(file_, "ROLLBACK", &ignored);
        SetTrouble(
            (rc & 0xff) == SQLITE_FULL ? StorageTrouble::DiskFull : StorageTrouble::WriteFailed,
            why);
        return false;
    }
    // The marks go only after the commit has succeeded; on the failure paths above they stay, and
    // the next attempt starts again from the copy.
    dirty_.clear();
    dirtyAll_ = false;
    SetTrouble(StorageTrouble::None, {});
    Log::Info("prefs: " + std::to_string(count) + " waiting changes saved to " + path_);
    return true;
}

bool PrefStore::Write(std::string_view key, PrefKind kind,
                      const std::function<void(sqlite3_stmt*)>& bindValue) {
    // Change may call this binder twice, once for the file and once for the copy, so bindValue
    // must not consume its value. It fills parameter 3; key and kind are bound here.
    const std::function<void(sqlite3_stmt*)> bind = [&](sqlite3_stmt* st) {
        BindText(st, 1, key);
        // SQLITE_STATIC is enough because PrefKindName returns string literals, which outlive the
        // statement.
        sqlite3_bind_text(st, 2, PrefKindName(kind), -1, SQLITE_STATIC);
        bindValue(st);
    };
    return Change("write of", Op{Op::Upsert, key, &bind});
}

bool PrefStore::SetInt(std::string_view key, std::int32_t value) {
    return Write(key, PrefKind::Int, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        // SQLite stores NaN as NULL; the value column refuses it. Say why here.
        NoteWriteFailure("write of NaN to", key, "NaN is no value");
        return false;
    }
    return Write(key, PrefKind::Float,
                 [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, PrefKind::String, [value](sqlite3_stmt* st) { BindText(st, 3, value); });
}

bool PrefStore::DeleteKey(std::string_view key) {
    // Deleting a key that does not exist also succeeds.
    return Change("delete of", Op{Op::Delete, key, nullptr});
}

bool PrefStore::DeleteAll() {
    // "all keys" is only text for the log: Apply binds nothing for this kind and MarkDirty sets
    // dirtyAll_ without using the key.
    return Change("delete of", Op{Op::DeleteAllKeys, "all keys", nullptr});
}

void PrefStore::Committed() {
    if (commitListener_) commitListener_();
}

bool PrefStore::Checkpoint() {
    if (!file_) return true;  // nothing to push for an in-memory store
    // A passive checkpoint copies what it can from the log without waiting for readers or writers.
    // With a rollback journal there is no log, and the call succeeds without doing anything.
    int rc = sqlite3_wal_checkpoint_v2(file_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Log::Error(std::string("prefs: flush failed: ") + sqlite3_errmsg(file_));
    return false;
}

bool PrefStore::Flush() {
    ++flushCount_;
    // Inside a group the flush is put off until the outermost EndLevel; true here means accepted,
    // not written.
    if (!levelFailed_.empty()) {
        flushPending_ = true;
        return true;
    }
    if (behind() && CatchUp()) Committed();
    // The checkpoint runs even if catching up failed, so what the file did receive is pushed on,
    // but the result is false while changes still wait.
    return Checkpoint() && !behind();
}

bool PrefStore::BeginLevel() {
    if (!db_) {
        Log::Error("prefs: no store, transaction not run");
        return false;
    }
    // The number of levels already open picks the statement: 0 gives a real transaction, 1 gives
    // savepoint bs_level_1, 2 gives bs_level_2. EndLevel works out the same name after its pop.
    const size_t depth = levelFailed_.size();
    const std::string sql =
        depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT bs_level_" + std::to_string(depth);
    // The copy has no other connection to compete with, so a plain BEGIN is enough; the file takes
    // its write lock at once.
    if (!Exec(db_, depth == 0 ? "BEGIN" : sql)) return false;
    if (depth == 0) {
        groupKeys_.clear();
        groupAll_ = false;
        fileInGroup_ = false;
        // A file that is behind stays out of the group. Its changes are marked dirty as they come,
        // and EndLevel tries to save them with the older ones.
        if (file_ && fileStmts_ && !behind()) {
            std::string why;
            fileInGroup_ = Exec(file_, sql, &why);
            // A file that cannot start the transaction does not stop the group, which goes on in
            // memory.
            if (!fileInGroup_) FallBehind(sqlite3_extended_errcode(file_), "transaction: " + why);
        }
    } else if (fileInGroup_) {
        std::string why;
        if (!Exec(file_, sql, &why))
            FallBehind(sqlite3_extended_errcode(file_), "transaction: " + why);
    }
    // Pushed last, so a false return leaves no level for the caller to end.
    levelFailed_.push_back(false);
    return true;
}

// Needs a level opened by a successful BeginLevel, since back() on an empty stack is undefined. A
// write refused within the level overrides the caller's ok.
bool PrefStore::EndLevel(bool ok) {
    const bool failed = levelFailed_.back();
    levelFailed_.pop_back();
    ok = ok && !failed;
    const size_t depth = levelFailed_.size();
    if (depth > 0) {
        const std::string name = "bs_level_" + std::to_string(depth);
        for (sqlite3* db : {db_, fileInGroup_ ? file_ : nullptr}) {
            if (!db) continue;
            // ROLLBACK TO undoes the level's changes but leaves the savepoint open, so RELEASE
            // follows in both cases. The outer level is not marked as failed and can still commit.
            if (!ok) Exec(db, "ROLLBACK TO " + name);
            Exec(db, "RELEASE " + name);
        }
        return ok;
    }
    // The outermost level: the file decides first, then the copy follows it.
    if (fileInGroup_) {
        fileInGroup_ = false;
        if (sqlite3_get_autocommit(file_)) {
            // SQLite already rolled the file's transaction back (an I/O error can): the
            // group waits in memory like any missed change.
            if (ok) FallBehind(SQLITE_IOERR, "the transaction was rolled back by SQLite");
        } else if (!ok) {
            Exec(file_, "ROLLBACK");
        } else {
            std::string why;
            // A failed commit does not fail the group: FallBehind marks its keys dirty, and the
            // copy commits below.
            if (!Exec(file_, "COMMIT", &why))
                FallBehind(sqlite3_extended_errcode(file_), "commit: " + why);
        }
    }
    const bool committed = ok ? Exec(db_, "COMMIT") : false;
    if (!committed && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    // Cleared only now, because FallBehind above needs the keys of the whole group.
    groupKeys_.clear();
    groupAll_ = false;
    if (flushPending_) {
        flushPending_ = false;
        Checkpoint();
    }
    // By now the stack is empty and the copy is committed, which CatchUp requires. The result
    // reports the copy's commit, even if the file is still behind.
    if (committed && file_ && (!behind() || CatchUp())) Committed();
    return committed;
}

// Lists the copy's values in key order and applies the getters' type and range rules, but a broken
// value is left out instead of being replaced by a default. If reading fails, the rows gathered so
// far are returned.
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
        // The type is read before any value, because a converting read leaves sqlite3_column_type
        // undefined. For text the integer read next is meaningless, but it is used only after the
        // type has been tested.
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
    // The visit gives each value its own JSON type. Floats are widened to double, so 0.1f is
    // printed as 0.10000000149011612.
    for (PrefEntry& e : AllValues()) std::visit([&](auto&& v) { out[e.key] = v; }, e.value);
    return out;
}

}  // namespace engine
