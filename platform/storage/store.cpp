// Save data on SQLite: one table `kv` of keys, each with an integer (`ival`) or a text (`sval`),
// and the record tables, each row `id`, `grp`, `label` (the record's text) and `num`.
#include "platform/storage/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>

#include "platform/core/engine.h"
#include "platform/storage/files.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/save_web.h"
#endif

namespace gp {

namespace fs = std::filesystem;

namespace {

// How long a save waits for another program (a reader of the file) to let go of it.
constexpr int kBusyWaitMs = 200;
// Set-aside names tried per time stamp before giving up: "-2", "-3", ...
constexpr int kMaxSetAsideNames = 1000;
// Characters of a stored text quoted in a log line.
constexpr size_t kLoggedTextChars = 40;

sqlite3* DB(void* p) { return static_cast<sqlite3*>(p); }

// The table of keys as the store makes it, as SQLite keeps its statement in sqlite_master.
constexpr const char* kKvTable = "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT)";
// Bytes of a key the game could have written (its keys are a few letters and digits).
constexpr int kMaxKeyBytes = 256;

// The file's name of each record table, in the order of Store::RecordTable.
constexpr const char* kRecordTableNames[] = {"score_board", "score_queue"};

bool isDamage(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

Store::Trouble troubleOf(int rc, int sysErrno) {
    switch (rc & 0xff) {
        case SQLITE_FULL: return Store::Trouble::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return Store::Trouble::ReadOnly;
        // What the file holds stops the write, not the disk.
        case SQLITE_ERROR:
        case SQLITE_SCHEMA:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG: return Store::Trouble::WrongFile;
        default: break;
    }
    switch (sysErrno) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return Store::Trouble::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM: return Store::Trouble::ReadOnly;
        default: return Store::Trouble::DiskError;
    }
}

std::string quoted(const std::string& s) {
    std::string q = s.size() > kLoggedTextChars ? s.substr(0, kLoggedTextChars) + "..." : s;
    return "\"" + q + "\"";
}

int clampToInt(int64_t v) { return (int)std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)); }

// A whole integer in `s` (spaces around it allowed), or nothing.
std::optional<int64_t> parseInteger(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    const char* first = s.data() + b;
    const char* last = s.data() + e + 1;
    if (*first == '+') ++first;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Digits beyond 64 bits: the nearest end of the range, which the caller clamps further.
        bool neg = *first == '-';
        return neg ? INT64_MIN : INT64_MAX;
    }
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

// A file: URI for `path`, for the open parameters only URIs carry.
std::string fileUri(const std::string& path, const char* params) {
    std::string uri = "file:";
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    for (unsigned char c : (ec ? fs::path(path) : full).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        } else {
            uri += (char)c;
        }
    }
    return uri + "?" + params;
}

struct Result {
    int rc = SQLITE_OK;
    int sysErrno = 0;
    std::string msg;
};

Result lastError(sqlite3* db, int rc) {
    Result r;
    r.rc = db ? sqlite3_extended_errcode(db) : rc;
    if (r.rc == SQLITE_OK) r.rc = rc;
    r.sysErrno = db ? sqlite3_system_errno(db) : 0;
    r.msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (r.sysErrno) r.msg += std::string(" (") + std::strerror(r.sysErrno) + ")";
    return r;
}

Result exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Result{} : lastError(db, rc);
}

// Makes `kv` afresh as the store makes it, keeping its rows, in one transaction: the rows go to
// a temporary table and back. A key held by several rows keeps its last, as a read takes it.
Result remakeKvTable(sqlite3* db) {
    std::string sql = std::string("BEGIN IMMEDIATE;"
                                  "CREATE TEMP TABLE kv_rows AS SELECT key, ival, sval FROM kv WHERE key IS NOT NULL;"
                                  "DROP TABLE kv;") +
                      kKvTable +
                      ";INSERT OR REPLACE INTO kv (key, ival, sval) SELECT key, ival, sval FROM temp.kv_rows;"
                      "DROP TABLE temp.kv_rows;"
                      "COMMIT;";
    Result r = exec(db, sql.c_str());
    if (r.rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK;");
    return r;
}

Result openDb(const std::string& name, int flags, sqlite3** out) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Result r = lastError(db, rc);
        sqlite3_close(db);
        *out = nullptr;
        return r;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    *out = db;
    return {};
}

// Moves `from` to `to` unless `to` exists; errno is EEXIST when it does.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no no-replace rename
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without no-replace renames: this copy holds the folder's lock, so no other
    // copy of the game moves files here between the check and the rename.
    std::error_code ec;
    if (fs::exists(to, ec) || ec) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

Store::Store(const std::string& path, Log& log) : path_(path), log_(log) {
    if (path_ == ":memory:") {
        sqlite3* db = nullptr;
        openDb(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
        db_ = db;
        if (db) exec(db, kKvTable);
        return;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    takeLock();
    if (otherCopy_) {
        trouble_ = Trouble::OtherCopy;
        log_.error("save: another copy of the game is already running on " + path_ +
                   "; this copy plays on what is saved there and saves nothing");
        readOnlyLoad();
        return;
    }
    Attempt a = openWritable();
    if (a.outcome == Outcome::Ok) return;
    if (a.outcome == Outcome::Damaged || a.outcome == Outcome::WrongSchema) {
        // A table of the wrong shape is not a matter of the disk: nothing to confirm.
        if (a.outcome == Outcome::WrongSchema || confirmDamaged()) {
            if (setAside(a.why)) {
                a = openWritable();
                if (a.outcome == Outcome::Ok) return;
            } else {
                values_.clear();
                committed_.clear();
                trouble_ = troubleFor(a);
                if ((trouble_ == Trouble::DiskError || trouble_ == Trouble::WrongFile) && lockFd_ < 0)
                    trouble_ = Trouble::ReadOnly;
                return;
            }
        } else {
            log_.error("save: " + path_ + " reported \"" + a.why +
                       "\" but its integrity check finds it sound; it is left in place");
        }
    }
    noteFailure(a, "opening");
    readOnlyLoad();
}

Store::~Store() {
    if (flushWanted_ && (!pending_.empty() || recordsPending()) && !otherCopy_) Flush();
    closeDb();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void Store::closeDb() {
    if (db_) sqlite3_close(DB(db_));
    db_ = nullptr;
}

void Store::takeLock() {
#ifdef __EMSCRIPTEN__  // in a browser the page holds the save's lock (platform/web/save_web.h)
    if (!webSaveLockHeld()) otherCopy_ = true;
    return;
#endif
    std::string lockPath = path_ + ".lock";
    // Non-blocking: a named pipe under the lock's name must not hold the game up.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    // A read-only folder that holds a lock file can still be locked through it.
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;  // no lock file can be made here, so no copy of the game writes here
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) otherCopy_ = true;
        ::close(fd);
        return;
    }
    lockFd_ = fd;
}

void Store::noteFailure(const Attempt& a, const std::string& doing) {
    if (isBusy(a.rc)) {
        log_.error("save: " + doing + " " + path_ + " waited in vain for another program using it (" + a.why +
                   "); the changes are kept and tried again at the next save");
        return;
    }
    trouble_ = troubleFor(a);
    log_.error("save: " + doing + " " + path_ + " for writing failed (" + a.why +
               "); the game plays on what it read, keeps the changes and tries again at each save");
}

Store::Trouble Store::troubleFor(const Attempt& a) const {
    // SQLite says what failed, not always why (a read-only folder reads as a missing file): the
    // folder and the file are looked at for the cause the player can mend.
    fs::path dir = fs::path(path_).parent_path();
    if (dir.empty()) dir = ".";
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return errno == EACCES ? Trouble::ReadOnly : Trouble::NoFolder;
    if (!S_ISDIR(st.st_mode)) return Trouble::NoFolder;
    if (!notARegularFile(path_).empty()) return Trouble::NotAFile;
    Trouble t = troubleOf(a.rc, a.sysErrno);
    if (t != Trouble::DiskError) return t;
    bool fileExists = stat(path_.c_str(), &st) == 0;
    if (access(dir.c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return Trouble::ReadOnly;
    if (fileExists && access(path_.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return Trouble::ReadOnly;
    return t;
}

Store::Attempt Store::readTable(void* handle, std::map<std::string, Value>& out) const {
    sqlite3* db = DB(handle);
    auto failed = [&](Outcome o, Result r) { return Attempt{o == Outcome::Failed && isDamage(r.rc) ? Outcome::Damaged : o, r.rc, r.sysErrno, r.msg}; };
    // What `kv` is: nothing yet, our table, or something else under that name.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'kv';", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(Outcome::Failed, lastError(db, rc));
    std::string type;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    Result r = rc == SQLITE_ROW || rc == SQLITE_DONE ? Result{} : lastError(db, rc);
    sqlite3_finalize(st);
    if (r.rc != SQLITE_OK) return failed(Outcome::Failed, r);
    if (type.empty()) {
        out.clear();
        return {};
    }
    if (type != "table") return {Outcome::WrongSchema, SQLITE_OK, 0, "kv is a " + type + ", not a table"};
    std::set<std::string> columns;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv);", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(Outcome::Failed, lastError(db, rc));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (auto* name = sqlite3_column_text(st, 1)) columns.insert(reinterpret_cast<const char*>(name));
    r = rc == SQLITE_DONE ? Result{} : lastError(db, rc);
    sqlite3_finalize(st);
    if (r.rc != SQLITE_OK) return failed(Outcome::Failed, r);
    for (const char* c : {"key", "ival", "sval"})
        if (!columns.count(c)) return {Outcome::WrongSchema, SQLITE_OK, 0, std::string("the kv table has no ") + c + " column"};
    // The table as the store makes it, with nothing more on it (no other index, no trigger):
    // else a write may be refused for good (a key that is not unique, a column that must be
    // filled), so the table is made afresh before the first write (openWritable).
    bool sound = true;
    rc = sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_master WHERE tbl_name = 'kv';", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(Outcome::Failed, lastError(db, rc));
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string rowType = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const unsigned char* sql = sqlite3_column_text(st, 1);
        if (rowType == "table") sound = sound && sql && std::string(reinterpret_cast<const char*>(sql)) == kKvTable;
        else sound = sound && rowType == "index" && !sql;  // only the key's own index
    }
    r = rc == SQLITE_DONE ? Result{} : lastError(db, rc);
    sqlite3_finalize(st);
    if (r.rc != SQLITE_OK) return failed(Outcome::Failed, r);

    // Every row; a row that holds nothing usable is skipped with a log line, never guessed at.
    // A value longer than any the game writes is measured (length() of a blob reads no byte of
    // it; of a text, SQLite's own pass over it) and left in the file, never copied out.
    rc = sqlite3_prepare_v2(db,
                            "SELECT CASE WHEN length(key) <= ?1 THEN key END, "
                            "CASE WHEN length(ival) <= ?2 THEN ival END, CASE WHEN length(sval) <= ?2 THEN sval END, "
                            "typeof(key), typeof(ival), typeof(sval), substr(key, 1, 40) FROM kv;",
                            -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(Outcome::Failed, lastError(db, rc));
    sqlite3_bind_int(st, 1, kMaxKeyBytes);
    sqlite3_bind_int64(st, 2, (sqlite3_int64)kMaxValueBytes);
    auto typeName = [&](int col) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, col))); };
    std::map<std::string, Value> vals;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (typeName(3) == "null") {
            log_.error("save: a row without a key in " + path_ + " was skipped");
            continue;
        }
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            log_.error("save: a key in " + path_ + " (" + quoted(reinterpret_cast<const char*>(sqlite3_column_text(st, 6))) +
                       ") is longer than any the game writes and was skipped");
            continue;
        }
        std::string k(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        bool oversized = false;
        for (int col : {1, 2})
            if (!oversized && sqlite3_column_type(st, col) == SQLITE_NULL && typeName(col + 3) != "null") {
                log_.error("save: " + k + " in " + path_ + " holds more than the game ever saves (" +
                           std::to_string(kMaxValueBytes) + (typeName(col + 3) == "blob" ? " bytes" : " characters") +
                           ") and was skipped");
                oversized = true;
            }
        if (oversized) continue;
        int stype = sqlite3_column_type(st, 2), itype = sqlite3_column_type(st, 1);
        if (stype == SQLITE_TEXT || stype == SQLITE_INTEGER || stype == SQLITE_FLOAT) {
            vals[k] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
        } else if (itype == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(st, 1);
            if (v != clampToInt(v))
                log_.error("save: " + k + " holds " + std::to_string(v) + ", beyond the range of a saved number; read as " +
                           std::to_string(clampToInt(v)));
            vals[k] = clampToInt(v);
        } else if (itype == SQLITE_FLOAT) {
            double d = sqlite3_column_double(st, 1);
            int64_t v = d >= (double)INT64_MAX ? INT64_MAX : d <= (double)INT64_MIN ? INT64_MIN : (int64_t)d;
            if ((double)clampToInt(v) != d)
                log_.error("save: " + k + " holds " + std::to_string(d) + ", not a whole saved number; read as " +
                           std::to_string(clampToInt(v)));
            vals[k] = clampToInt(v);
        } else if (itype == SQLITE_TEXT) {
            // Text in the number column (a table made without column types): GetInt reads it.
            vals[k] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
        } else {
            bool binary = itype == SQLITE_BLOB || stype == SQLITE_BLOB;
            log_.error("save: " + k + " in " + path_ + " holds " + (binary ? "binary data" : "no value") +
                       " and was skipped");
        }
    }
    r = rc == SQLITE_DONE ? Result{} : lastError(db, rc);
    sqlite3_finalize(st);
    if (r.rc != SQLITE_OK) return failed(Outcome::Failed, r);
    out = std::move(vals);
    Attempt ok;
    ok.remakeKv = !sound;
    return ok;
}

Store::Attempt Store::openWritable() {
    closeDb();
    // SQLite would wait forever on a named pipe; anything but a file is refused before it looks.
    if (std::string kind = notARegularFile(path_); !kind.empty())
        return {Outcome::Failed, SQLITE_CANTOPEN, 0, "it is " + kind + ", not a regular file"};
    sqlite3* db = nullptr;
    Result r = openDb(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
    auto fail = [&](Result res) {
        closeDb();
        return Attempt{isDamage(res.rc) ? Outcome::Damaged : Outcome::Failed, res.rc, res.sysErrno, res.msg};
    };
    if (r.rc != SQLITE_OK) return fail(r);
    db_ = db;
    if (sqlite3_db_readonly(db, "main") == 1) return fail({SQLITE_READONLY, EACCES, "the file is read-only"});
    // Read and check before anything is written, so that a damaged file is set aside as it was.
    std::map<std::string, Value> vals;
    Attempt a = readTable(db, vals);
    if (a.outcome != Outcome::Ok) {
        closeDb();
        return a;
    }
    // The integrity check looks at every page, which catches damage the read of `kv` did not touch.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    r = rc == SQLITE_ROW ? Result{} : lastError(db, rc);
    sqlite3_finalize(st);
    if (r.rc != SQLITE_OK) return fail(r);
    if (verdict != "ok") {
        closeDb();
        return {Outcome::Damaged, SQLITE_CORRUPT, 0, "integrity check: " + verdict};
    }
    if ((r = exec(db, "PRAGMA journal_mode=WAL;")).rc != SQLITE_OK) return fail(r);
    if ((r = exec(db, "PRAGMA synchronous=FULL;")).rc != SQLITE_OK) return fail(r);
    // The read above found `kv` missing, of the right shape, or with the columns the store reads
    // but not made as the store makes it (remade now, its rows kept).
    if (a.remakeKv) {
        if ((r = remakeKvTable(db)).rc != SQLITE_OK) return fail(r);
        log_.error("save: the kv table in " + path_ +
                   " was not as the game makes it (a key that is not unique, or other columns, indexes or triggers); "
                   "its rows were copied into a table made afresh");
    }
    if ((r = exec(db, ("CREATE TABLE IF NOT EXISTS" + std::string(kKvTable).substr(std::strlen("CREATE TABLE")) + ";").c_str()))
            .rc != SQLITE_OK)
        return fail(r);
    committed_ = vals;
    values_ = std::move(vals);
    for (auto& [k, v] : pending_) values_[k] = v;
    RecordRows read[kRecordTables];
    readRecords(db, read);
    adoptRecords(read);
    return {};
}

bool Store::readOnlyLoad() {
    // Plain read-only first; then as an unchanging file, which needs neither the write-ahead
    // log's index nor a writable folder (a read-only folder leaves no other way in).
    std::string why;
    if (std::string kind = notARegularFile(path_); !kind.empty()) {
        log_.error("save: " + path_ + " is " + kind + ", not a save file; the game starts from defaults");
        return false;
    }
    for (bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        Result r = immutable ? openDb(fileUri(path_, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &db)
                             : openDb(path_, SQLITE_OPEN_READONLY, &db);
        if (r.rc != SQLITE_OK) {
            why = r.msg;
            continue;
        }
        std::map<std::string, Value> vals;
        Attempt a = readTable(db, vals);
        RecordRows read[kRecordTables];
        if (a.outcome == Outcome::Ok) readRecords(db, read);
        sqlite3_close(db);
        if (a.outcome == Outcome::Ok) {
            committed_ = vals;
            values_ = std::move(vals);
            for (auto& [k, v] : pending_) values_[k] = v;
            adoptRecords(read);
            return true;
        }
        why = a.why;
    }
    std::error_code ec;
    if (!fs::exists(path_, ec)) return false;  // nothing saved yet: the defaults are what there is
    log_.error("save: " + path_ + " cannot be read either (" + why + "); the game starts from defaults");
    return false;
}

bool Store::confirmDamaged() const {
    // A fresh read-only connection, so nothing of the failed one (a lock, a cache) colours it.
    sqlite3* db = nullptr;
    Result r = openDb(path_, SQLITE_OPEN_READONLY, &db);
    if (r.rc != SQLITE_OK) return isDamage(r.rc);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr);
    bool damaged;
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) damaged = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok";
    else damaged = isDamage(sqlite3_extended_errcode(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return damaged;
}

bool Store::setAside(const std::string& why) {
    closeDb();
    if (lockFd_ < 0) {
        log_.error("save: " + path_ + " is damaged (" + why +
                   "), but this copy of the game cannot lock its folder, so it is left in place; nothing is saved");
        return false;
    }
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::string base = path_ + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    bool hasWal = fs::exists(path_ + "-wal", ec);
    std::string failure;
    for (int n = 1; n <= kMaxSetAsideNames && failure.empty(); ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        // The log first: left behind, it would be replayed into the fresh file.
        if (hasWal && !renameNoReplace(path_ + "-wal", aside + "-wal")) {
            if (errno == EEXIST) continue;
            failure = std::strerror(errno);
            break;
        }
        if (!renameNoReplace(path_, aside)) {
            int err = errno;
            if (hasWal) std::rename((aside + "-wal").c_str(), (path_ + "-wal").c_str());
            if (err == EEXIST) continue;
            failure = std::strerror(err);
            break;
        }
        fs::remove(path_ + "-shm", ec);  // only an index of the log, rebuilt from it
        setAsidePath = aside;
        values_.clear();
        committed_.clear();
        log_.error("save: the save file " + path_ + " is damaged (" + why + "); it was moved to " + aside +
                   " and the game starts from defaults");
        return true;
    }
    if (failure.empty()) failure = "every name for it is taken";
    log_.error("save: the save file " + path_ + " is damaged (" + why + ") but could not be moved aside (" + failure +
               "); it is left in place, the game starts from defaults and saves nothing");
    return false;
}

bool Store::reopen() {
    Attempt a = openWritable();
    if (a.outcome == Outcome::Ok) return true;
    if (a.outcome == Outcome::Failed) noteFailure(a, "opening");
    else {
        // Damage found in the middle of a session is left for the next start to judge.
        trouble_ = Trouble::DiskError;
        log_.error("save: " + path_ + " cannot be written (" + a.why + "); the changes are kept");
    }
    return false;
}

int Store::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<int>(&it->second)) return *p;
    const std::string& s = std::get<std::string>(it->second);
    if (auto v = parseInteger(s)) {
        if (*v != clampToInt(*v))
            log_.error("save: " + key + " holds " + quoted(s) + ", beyond the range of a saved number; read as " +
                       std::to_string(clampToInt(*v)));
        return clampToInt(*v);
    }
    log_.error("save: " + key + " holds the text " + quoted(s) + " where a number belongs; using " + std::to_string(def));
    return def;
}

std::string Store::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return std::to_string(std::get<int>(it->second));
}

bool Store::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Store::SetInt(const std::string& key, int v) {
    GP_ASSERT(!key.empty() && "Store::SetInt with an empty key");
    values_[key] = v;
    pending_[key] = v;
}

void Store::SetString(const std::string& key, const std::string& v) {
    GP_ASSERT(!key.empty() && "Store::SetString with an empty key");
    GP_ASSERT(v.size() <= kMaxValueBytes && "Store::SetString of a value longer than the store reads back (kMaxValueBytes)");
    values_[key] = v;
    pending_[key] = v;
}

bool Store::Flush() {
    if (pending_.empty() && !recordsPending()) return true;
    flushWanted_ = true;
    if (otherCopy_) return false;
    if (!db_ && !reopen()) return false;
    sqlite3* db = DB(db_);
    Result r = exec(db, "BEGIN IMMEDIATE;");
    if (r.rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "INSERT INTO kv (key, ival, sval) VALUES (?1, ?2, ?3) "
                                        "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval;",
                                    -1, &st, nullptr);
        for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, it->first.c_str(), (int)it->first.size(), SQLITE_TRANSIENT);
            if (auto p = std::get_if<int>(&it->second)) {
                sqlite3_bind_int64(st, 2, *p);
                sqlite3_bind_null(st, 3);
            } else {
                sqlite3_bind_null(st, 2);
                const std::string& s = std::get<std::string>(it->second);
                sqlite3_bind_text(st, 3, s.c_str(), (int)s.size(), SQLITE_TRANSIENT);
            }
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) r = lastError(db, rc);
        sqlite3_finalize(st);
        if (r.rc == SQLITE_OK && (rc = writeRecords(db)) != SQLITE_OK) r = lastError(db, rc);
        if (r.rc == SQLITE_OK) r = exec(db, "COMMIT;");
        if (r.rc == SQLITE_OK) {
            for (auto& [k, v] : pending_) committed_[k] = v;
            pending_.clear();
            recordsCommitted();
            flushWanted_ = false;
#ifdef __EMSCRIPTEN__
            webSaveCommitted();
#endif
            if (trouble_ != Trouble::None) log_.info("save: saving works again");
            trouble_ = Trouble::None;
            return true;
        }
        if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK;");
    }
    Attempt a{Outcome::Failed, r.rc, r.sysErrno, r.msg};
    noteFailure(a, "saving to");
    // A failure of the disk leaves the connection in doubt: the next save opens afresh.
    if (!isBusy(r.rc)) closeDb();
    return false;
}

// ---------------- record tables ----------------

int64_t Store::AddRecord(RecordTable table, const std::string& group, const std::string& text, int64_t number,
                         const std::string& payload) {
    RecordRows& t = records_[(int)table];
    int64_t id = t.nextId++;
    t.added[id] = Record{id, group, text, number, payload};
    return id;
}

void Store::RemoveRecord(RecordTable table, int64_t id) {
    RecordRows& t = records_[(int)table];
    if (t.added.erase(id)) return;
    if (t.committed.count(id)) t.removed.insert(id);
}

std::vector<Store::Record> Store::Records(RecordTable table) const {
    const RecordRows& t = records_[(int)table];
    std::map<int64_t, const Record*> rows;
    for (auto& [id, r] : t.committed)
        if (!t.removed.count(id)) rows[id] = &r;
    for (auto& [id, r] : t.added) rows[id] = &r;
    std::vector<Record> out;
    out.reserve(rows.size());
    for (auto& [id, r] : rows) out.push_back(*r);
    return out;
}

bool Store::recordsPending() const {
    for (const RecordRows& t : records_)
        if (t.usable && (!t.added.empty() || !t.removed.empty())) return true;
    return false;
}

void Store::readRecords(void* handle, RecordRows (&out)[kRecordTables]) const {
    sqlite3* db = DB(handle);
    for (int i = 0; i < kRecordTables; ++i) {
        const std::string name = kRecordTableNames[i];
        RecordRows& t = out[i];
        auto unusable = [&](const std::string& why) {
            t = RecordRows{};
            t.usable = false;
            logRecordTrouble("save: " + why + " in " + path_ +
                             "; it is left alone, and records of its kind are kept for this session only");
        };
        // What the name is in the file: nothing yet, our table, or something else.
        sqlite3_stmt* st = nullptr;
        std::string type;
        int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1;", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            unusable("the table " + name + " cannot be read (" + lastError(db, rc).msg + ")");
            continue;
        }
        if (type.empty()) continue;  // not made yet: the first record makes it
        if (type != "table") {
            unusable(name + " is a " + type + ", not a table of records");
            continue;
        }
        // The name is one of ours, never outside input, so it can stand in the statement.
        std::set<std::string> columns;
        rc = sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + name + "\");").c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                if (auto* c = sqlite3_column_text(st, 1)) columns.insert(reinterpret_cast<const char*>(c));
        sqlite3_finalize(st);
        std::string missing;
        for (const char* c : {"id", "grp", "label", "num"})
            if (!columns.count(c)) {
                missing = c;
                break;
            }
        if (rc != SQLITE_DONE || !missing.empty()) {
            unusable("the table " + name + (missing.empty() ? " cannot be read" : " has no " + missing + " column"));
            continue;
        }
        // The highest id, read apart from the rows, so a new record never takes an unread row's id.
        rc = sqlite3_prepare_v2(db, ("SELECT max(id) FROM \"" + name + "\";").c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) t.nextId = sqlite3_column_int64(st, 0) + 1;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) {
            unusable("the table " + name + " cannot be read (" + lastError(db, rc).msg + ")");
            continue;
        }
        // A group, text or payload longer than any the game writes reads as NULL: an odd row,
        // never copied out. A table made before the payload column reads with empty payloads.
        const bool hasPayload = columns.count("payload") != 0;
        rc = sqlite3_prepare_v2(db,
                                ("SELECT id, CASE WHEN length(grp) <= ?2 THEN grp END, CASE WHEN length(label) <= ?2 THEN label END, "
                                 "num" + std::string(hasPayload ? ", CASE WHEN length(payload) <= ?2 THEN payload END, coalesce(length(payload) > ?2, 0)" : "") +
                                 " FROM \"" + name + "\" ORDER BY id LIMIT ?1;").c_str(),
                                -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, (sqlite3_int64)kMaxRecordsRead + 1);
            sqlite3_bind_int64(st, 2, (sqlite3_int64)kMaxValueBytes);
        }
        size_t odd = 0, over = 0;
        for (rc = rc == SQLITE_OK ? sqlite3_step(st) : rc; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            // A row is read only when each column holds what the store writes there.
            if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_TEXT ||
                (sqlite3_column_type(st, 2) != SQLITE_TEXT && sqlite3_column_type(st, 2) != SQLITE_BLOB) ||
                sqlite3_column_type(st, 3) != SQLITE_INTEGER || (hasPayload && sqlite3_column_int(st, 5) != 0)) {
                ++odd;
                continue;
            }
            if (t.committed.size() >= kMaxRecordsRead) {
                ++over;
                continue;
            }
            Record r;
            r.id = sqlite3_column_int64(st, 0);
            r.group.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
            const void* label = sqlite3_column_blob(st, 2);
            r.text.assign(label ? static_cast<const char*>(label) : "", sqlite3_column_bytes(st, 2));
            r.number = sqlite3_column_int64(st, 3);
            if (hasPayload)
                if (const void* p = sqlite3_column_blob(st, 4))
                    r.payload.assign(static_cast<const char*>(p), sqlite3_column_bytes(st, 4));
            t.committed[r.id] = std::move(r);
        }
        Result err = rc == SQLITE_DONE ? Result{} : lastError(db, rc);
        sqlite3_finalize(st);
        if (err.rc != SQLITE_OK) {
            unusable("the table " + name + " cannot be read (" + err.msg + ")");
            continue;
        }
        if (odd) logRecordTrouble("save: " + std::to_string(odd) + " odd rows of " + name + " in " + path_ + " were skipped");
        if (over)
            logRecordTrouble("save: " + name + " in " + path_ + " holds more than " + std::to_string(kMaxRecordsRead) +
                             " records; only the oldest of them are read");
    }
}

void Store::logRecordTrouble(const std::string& line) const {
    if (recordTroubleLogged_.insert(line).second) log_.error(line);
}

void Store::adoptRecords(RecordRows (&read)[kRecordTables]) {
    for (int i = 0; i < kRecordTables; ++i) {
        RecordRows& t = records_[i];
        t.committed = std::move(read[i].committed);
        t.usable = read[i].usable;
        t.nextId = std::max(t.nextId, read[i].nextId);
        for (auto it = t.removed.begin(); it != t.removed.end();)
            it = t.committed.count(*it) ? std::next(it) : t.removed.erase(it);
    }
}

int Store::writeRecords(void* handle) const {
    sqlite3* db = DB(handle);
    for (int i = 0; i < kRecordTables; ++i) {
        const RecordRows& t = records_[i];
        if (!t.usable || (t.added.empty() && t.removed.empty())) continue;
        const std::string name = kRecordTableNames[i];
        Result r = exec(db, ("CREATE TABLE IF NOT EXISTS \"" + name +
                             "\" (id INTEGER PRIMARY KEY, grp TEXT NOT NULL, label TEXT NOT NULL, num INTEGER NOT NULL, payload BLOB);")
                                .c_str());
        if (r.rc != SQLITE_OK) return r.rc;
        // A table an earlier version made gains the payload column; its rows read with none.
        sqlite3_stmt* st = nullptr;
        bool hasPayload = false;
        int rc = sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + name + "\");").c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                if (auto* c = sqlite3_column_text(st, 1)) hasPayload |= std::string(reinterpret_cast<const char*>(c)) == "payload";
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return rc;
        if (!hasPayload && (r = exec(db, ("ALTER TABLE \"" + name + "\" ADD COLUMN payload BLOB;").c_str())).rc != SQLITE_OK)
            return r.rc;
        rc = sqlite3_prepare_v2(db, ("DELETE FROM \"" + name + "\" WHERE id = ?1;").c_str(), -1, &st, nullptr);
        for (auto it = t.removed.begin(); rc == SQLITE_OK && it != t.removed.end(); ++it) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, *it);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_prepare_v2(db, ("INSERT INTO \"" + name + "\" (id, grp, label, num, payload) VALUES (?1, ?2, ?3, ?4, ?5);").c_str(),
                                -1, &st, nullptr);
        for (auto it = t.added.begin(); rc == SQLITE_OK && it != t.added.end(); ++it) {
            const Record& rec = it->second;
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, rec.id);
            sqlite3_bind_text(st, 2, rec.group.data(), (int)rec.group.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, rec.text.data(), (int)rec.text.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 4, rec.number);
            sqlite3_bind_blob(st, 5, rec.payload.data(), (int)rec.payload.size(), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

void Store::recordsCommitted() {
    for (RecordRows& t : records_) {
        if (!t.usable) continue;
        for (int64_t id : t.removed) t.committed.erase(id);
        for (auto& [id, r] : t.added) t.committed[id] = std::move(r);
        t.added.clear();
        t.removed.clear();
    }
}

}  // namespace gp
