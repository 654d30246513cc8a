// The key-value store of save data: integers and strings with defaults, on SQLite in the save
// directory. Writes collect in memory; Flush commits them in one transaction, so a save of many
// keys is all there or not at all.
//
// One copy of the game holds a save file at a time: an advisory lock (flock) on `<file>.lock`
// beside it, taken when the store opens and kept until it closes. A second copy on the same
// folder reads the save and plays on it, but never writes it (trouble() is OtherCopy).
//
// Only a file SQLite finds damaged (not a database, or corrupt, and `PRAGMA quick_check`
// agrees), or one whose `kv` is not the table this store writes, is moved aside as
// `<file>.damaged-<time>[-n]` (never over an earlier one), and only by the copy that holds the
// lock; the game then starts from defaults. Any other failure (read-only folder, full disk, I/O
// error, a file locked by another program) leaves the file as it is: the store plays on what it
// could read, keeps the writes pending and tries again at each Flush.
//
// Tables other than `kv` in the file are left alone.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace gp {

class Log;

class Store {
public:
    using Value = std::variant<int, std::string>;
    // Why saves do not reach the disk at the moment.
    enum class Trouble { None, ReadOnly, DiskFull, DiskError, OtherCopy };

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

private:
    enum class Outcome { Ok, Damaged, WrongSchema, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Ok;
        int rc = 0;        // SQLite's extended result code of the failure
        int sysErrno = 0;  // the system's error number behind it, when there is one
        std::string why;
    };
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
};

}  // namespace gp
