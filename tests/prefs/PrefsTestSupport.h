// Test support for the preference store: a temporary data directory removed afterwards,
// and direct SQL on a store file, the way outside tools read and seed it.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace prefs_test {

/// A fresh directory under the system's temporary directory, removed on destruction.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballstream-prefs-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path_ = made ? made : pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string storeFile() const { return file("prefs.sqlite"); }

private:
    std::string path_;
};

/// Runs `sql` on the database file `path` with its own connection; returns SQLite's code.
inline int ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.c_str(), &db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

/// Breaks the page of the database file `path` that holds the bytes `needle`: its b-tree
/// header gets a page type that does not exist, as one flipped byte on a disk would do. False
/// when no page other than the first holds them.
inline bool BreakPageHolding(const std::string& path, const std::string& needle) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (bytes.size() < 100) return false;
    const size_t pageSize = (static_cast<size_t>(static_cast<unsigned char>(bytes[16])) << 8) |
                            static_cast<unsigned char>(bytes[17]);
    const size_t at = bytes.find(needle);
    if (pageSize == 0 || at == std::string::npos || at < pageSize) return false;
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at / pageSize * pageSize));
    f.put('\x77');
    return static_cast<bool>(f.flush());
}

}  // namespace prefs_test
