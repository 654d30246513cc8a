// Save data on SQLite: one table of keys, each with an integer or a text value.
#include "store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine.h"

namespace gp {

namespace fs = std::filesystem;

// Keeps the whole `kv` table in memory: opening reads each row into `values_`, the getters answer
// from that map, and the setters change it while queuing the same write in `pending_`. Flush turns
// the queue into one SQLite transaction and empties it once the commit succeeds. When a file
// cannot be opened or read, it is renamed away and a fresh one is tried, with an in-memory
// database as the fallback. `db_` is the one connection they share.
static sqlite3* DB(void* p) { return static_cast<sqlite3*>(p); }

Store::Store(const std::string& path, Log& log) : path_(path), log_(log) {
    // Changing `path_` before the second call matters: `open` compares it with ":memory:" to skip
    // the folder, the journal settings and the renaming.
    if (!open()) {
        // Last resort: a store in memory, so the game still runs (nothing is saved).
        log_.error("save: could not open " + path_ + "; this session will not be saved");
        path_ = ":memory:";
        open();
    }
}

Store::~Store() {
    if (db_) sqlite3_close(DB(db_));
}

// Runs SQL that returns no rows of interest. SQLite allocates the message, so it is copied into
// `err` before being freed; freeing null does nothing.
static bool exec(sqlite3* db, const char* sql, std::string* err = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (err) *err = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

void Store::setAside(const std::string& why) {
    // The connection must let go of the file before the rename, and the null handle keeps the
    // destructor from closing it twice.
    if (db_) { sqlite3_close(DB(db_)); db_ = nullptr; }
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path_ + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    // SQLite finds these side files by name, so left behind they would be paired with the new
    // database. For example `s.db-wal` becomes `s.db.damaged-1700000000-wal`.
    for (const char* suffix : {"-wal", "-shm"}) fs::rename(path_ + suffix, aside + suffix, ec);
    setAsidePath = aside;
    log_.error("save: the save file " + path_ + " is damaged (" + why + "); it was moved to " + aside +
               " and the game starts from defaults");
}

bool Store::open() {
    bool memory = path_ == ":memory:";
    if (!memory) {
        std::error_code ec;
        fs::create_directories(fs::path(path_).parent_path(), ec);
    }
    // The first pass tries the existing file; if that fails it is set aside, and the second pass
    // can create an empty one under the same name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Stored before `rc` is checked, because SQLite usually hands back a handle even when
        // opening fails, and it still has to be closed.
        db_ = db;
        std::string err;
        bool ok = rc == SQLITE_OK;
        if (!ok) err = sqlite3_errstr(rc);
        // In WAL mode, FULL syncs the log at each commit, so a finished Flush survives a power
        // cut.
        if (ok && !memory) ok = exec(db, "PRAGMA journal_mode=WAL;", &err) && exec(db, "PRAGMA synchronous=FULL;", &err);
        if (ok) ok = exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);", &err);
        if (ok) {
            // Read everything: a damaged file fails here (or in the integrity check).
            sqlite3_stmt* st = nullptr;
            ok = sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM kv;", -1, &st, nullptr) == SQLITE_OK;
            values_.clear();
            int r = SQLITE_ROW;
            while (ok && (r = sqlite3_step(st)) == SQLITE_ROW) {
                std::string k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                // A non-null `sval` marks a text value; otherwise the row is an integer. Flush
                // keeps exactly one of the two columns non-null.
                if (sqlite3_column_type(st, 2) != SQLITE_NULL)
                    values_[k] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                else
                    values_[k] = (int)sqlite3_column_int64(st, 1);
            }
            // The loop also ends on an error, so anything but SQLITE_DONE means the rows were read
            // only in part.
            if (ok && r != SQLITE_DONE) { ok = false; err = sqlite3_errmsg(db); }
            sqlite3_finalize(st);
            if (!ok && err.empty()) err = sqlite3_errmsg(db);
        }
        if (ok && !memory) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                std::string res = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (res != "ok") { ok = false; err = "integrity check: " + res; }
            }
            sqlite3_finalize(st);
        }
        if (ok) return true;
        if (memory) return false;
        // Drops rows read before the failure, so they do not mix with the fresh store.
        values_.clear();
        setAside(err);
    }
    return false;
}

int Store::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<int>(&it->second)) return *p;
    return def;
}

std::string Store::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return def;
}

bool Store::HasKey(const std::string& key) const { return values_.count(key) != 0; }

// A key set twice before a Flush is written once: 1 and then 2 leaves a single pending 2.
void Store::SetInt(const std::string& key, int v) {
    values_[key] = v;
    pending_[key] = v;
}

void Store::SetString(const std::string& key, const std::string& v) {
    values_[key] = v;
    pending_[key] = v;
}

bool Store::Flush() {
    if (pending_.empty()) return true;
    sqlite3* db = DB(db_);
    std::string err;
    // IMMEDIATE takes the write lock at once, so a busy database shows up here, before any row is
    // written.
    if (!exec(db, "BEGIN IMMEDIATE;", &err)) {
        log_.error("save: cannot start a save: " + err);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    // Both columns are overwritten, so a key may change type: text "x" set to 7 becomes `ival` 7
    // with `sval` null. A leftover `sval` would win when read back.
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO kv (key, ival, sval) VALUES (?1, ?2, ?3) "
                                     "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval;",
                                 -1, &st, nullptr) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        // A stepped statement must be reset before new values can be bound.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
        if (auto p = std::get_if<int>(&it->second)) {
            sqlite3_bind_int64(st, 2, *p);
            sqlite3_bind_null(st, 3);
        } else {
            sqlite3_bind_null(st, 2);
            const std::string& s = std::get<std::string>(it->second);
            sqlite3_bind_text(st, 3, s.c_str(), (int)s.size(), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Read before finalize and rollback, since later calls can replace the connection's message.
    if (!ok) err = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (ok && exec(db, "COMMIT;", &err)) {
        pending_.clear();
        return true;
    }
    // Ends the open transaction; otherwise the next BEGIN would be refused. `pending_` is
    // untouched, so the next Flush repeats the full set.
    exec(db, "ROLLBACK;");
    log_.error("save: the save failed and was rolled back (" + err + "); it will be tried again");
    return false;
}

// Queries the table rather than `values_`, which already includes writes still waiting for a
// Flush.
std::map<std::string, Store::Value> Store::committed() const {
    std::map<std::string, Value> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(DB(db_), "SELECT key, ival, sval FROM kv ORDER BY key;", -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            out[k] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        else
            out[k] = (int)sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace gp
