// The key-value store of save data: integers and strings with defaults, on SQLite in the save
// directory. Writes collect in memory; Flush commits them in one transaction, so a save of many
// keys is all there or not at all.
//
// One copy of the game holds a save file at a time: an advisory lock (flock) on `<file>.lock`
// beside it, taken when the store opens and kept until it closes. A second copy on the same
// folder reads the save and plays on it, but never writes it (trouble() is OtherCopy).
//
// Only a file SQLite finds damaged (not a database, or corrupt, and `PRAGMA quick_check`
// agrees), or one whose `kv` cannot be read as keys and values (not a table, or without the
// store's columns), is moved aside as `<file>.damaged-<time>[-n]` (never over an earlier one),
// and only by the copy that holds the lock; the game then starts from defaults. A `kv` that has
// the columns but is not made as the store makes it (its key not unique, further columns,
// indexes or triggers) is read, and made afresh with its rows before the first write. Any
// other failure (read-only or missing folder, a save name that is not a file, full disk, I/O
// error, a file locked by another program) leaves the file as it is: the store plays on what it
// could read, keeps the writes pending and tries again at each Flush. No value longer than
// kMaxValueBytes is read.
//
// Tables other than `kv` and the record tables below are left alone.
//
// Record tables: beside `kv` the save keeps tables of records, each row an id (given by the
// store, increasing), a group, a text, a number and a payload (a column later saves gained: a
// table made without it reads with empty payloads and gains it at the next write). They follow the discipline of `kv`:
// additions and removals collect in memory and the next Flush commits them in its one
// transaction together with the pending key writes, so a save and the records filed with it are
// all there or not at all. A record table in the file that is not of this shape is left alone
// (logged once); its records then live for the session only, and saves of everything else go on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace gp {

class Log;

class Store {
public:
    using Value = std::variant<int, std::string>;
    // Why saves do not reach the disk at the moment.
    enum class Trouble {
        None,
        ReadOnly,   // the folder or the file may not be written
        DiskFull,
        DiskError,  // the disk failed a read or a write
        OtherCopy,
        NoFolder,   // the save folder does not exist and cannot be made
        NotAFile,   // the save's name is a folder, a named pipe, a device...
        WrongFile,  // what the file holds refuses the write (not a table this store can write)
    };
    // The longest value read from the file: longer than any the game writes (the longest, a best
    // run's replay text, is at most 256 KiB). A longer one is skipped with its key, never read.
    static constexpr size_t kMaxValueBytes = size_t{1} << 20;

    // Opens (or creates) the store at `path`; ":memory:" keeps it in memory.
    Store(const std::string& path, Log& log);
    // Writes that a Flush could not commit get one more try.
    ~Store();
    Store(const Store&) = delete;

    // A number stored as text that reads whole as an integer is that number; a value beyond the
    // int range reads as the nearest int (with a log line); other text gives `def` (logged).
    int GetInt(const std::string& key, int def = 0) const;
    // An integer value reads as its decimal text.
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool HasKey(const std::string& key) const;
    // Keys are the game's own, never empty; a value is at most kMaxValueBytes (a longer one
    // would be skipped when the save is read back).
    void SetInt(const std::string& key, int v);
    void SetString(const std::string& key, const std::string& v);
    // Commits every pending write in one transaction. Returns false (and keeps the writes
    // pending) when the commit fails; trouble() then says why.
    bool Flush();
    // Every saved key with its value, as last read from or committed to the file (pending
    // writes are not included).
    std::map<std::string, Value> committed() const { return committed_; }
    const std::string& path() const { return path_; }
    // Why saving fails, None while saves go through (or nothing failed yet).
    Trouble trouble() const { return trouble_; }
    std::string setAsidePath;    // where a damaged file was moved, if it was
    bool troubleShown = false;   // the player has been told that saving fails (once a session)

    // ---- record tables ----
    enum class RecordTable {
        ScoreBoard,  // `score_board`: the local score board, used when no server is configured
        ScoreQueue,  // `score_queue`: new bests waiting until the score board server has them
    };
    struct Record {
        int64_t id = 0;
        std::string group;  // e.g. the score board's class name
        std::string text;   // any bytes (a player's name as typed)
        int64_t number = 0;
        std::string payload;  // any bytes kept with the record (the score queue: the best's own run)
    };
    // Rows of a record table read when the store opens, lowest ids first; rows past this stay in
    // the file unread (their owners keep far fewer).
    static constexpr size_t kMaxRecordsRead = 10000;
    // Files a record (committed by the next Flush) and returns its id, never one a row of this
    // table holds or held earlier in this session.
    int64_t AddRecord(RecordTable table, const std::string& group, const std::string& text, int64_t number,
                      const std::string& payload = {});
    // Removes the record `id` (committed by the next Flush); an unknown id is ignored.
    void RemoveRecord(RecordTable table, int64_t id);
    // The table's records as read from the file with the pending additions and removals applied,
    // by id (oldest first).
    std::vector<Record> Records(RecordTable table) const;

private:
    enum class Outcome { Ok, Damaged, WrongSchema, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Ok;
        int rc = 0;        // SQLite's extended result code of the failure
        int sysErrno = 0;  // the system's error number behind it, when there is one
        std::string why;
        bool remakeKv = false;  // Ok, but `kv` is not as the store makes it: remade before a write
    };
    Trouble troubleFor(const Attempt& a) const;
    void takeLock();
    Attempt openWritable();
    // Reads every row of `kv` into `out` (nothing when there is no `kv` yet); writes nothing.
    Attempt readTable(void* db, std::map<std::string, Value>& out) const;
    bool readOnlyLoad();
    bool confirmDamaged() const;
    bool setAside(const std::string& why);
    bool reopen();
    void closeDb();
    void noteFailure(const Attempt& a, const std::string& doing);
    std::string path_;
    Log& log_;
    void* db_ = nullptr;
    int lockFd_ = -1;          // holds the folder's lock while >= 0
    bool otherCopy_ = false;   // another copy of the game holds the lock: never write
    bool flushWanted_ = false; // a Flush was asked for and the writes are still pending
    Trouble trouble_ = Trouble::None;
    std::map<std::string, Value> values_;     // committed and pending
    std::map<std::string, Value> pending_;
    std::map<std::string, Value> committed_;  // as read from or committed to the file

    struct RecordRows {
        std::map<int64_t, Record> committed;  // as read from or committed to the file
        std::map<int64_t, Record> added;      // pending additions
        std::set<int64_t> removed;            // pending removals of committed rows
        int64_t nextId = 1;
        bool usable = true;  // false: the file's table is not of our shape; nothing is written to it
    };
    static constexpr int kRecordTables = 2;
    RecordRows records_[kRecordTables];
    bool recordsPending() const;
    // Reads every record table of `db` into `out` (a table not yet made reads empty).
    void readRecords(void* db, RecordRows (&out)[kRecordTables]) const;
    // Takes the rows just read as the committed ones, keeping the pending changes.
    void adoptRecords(RecordRows (&read)[kRecordTables]);
    // Writes the pending record changes inside the open transaction; SQLite's result code.
    int writeRecords(void* db) const;
    void recordsCommitted();
    // Says a trouble with a record table once a session (the tables are read again at each reopen).
    void logRecordTrouble(const std::string& line) const;
    mutable std::set<std::string> recordTroubleLogged_;
};

}  // namespace gp
