// The key-value store of save data: integers and strings with defaults, on SQLite in the save
// directory. Writes collect in memory; Flush commits them in one transaction, so a save of many
// keys is all there or not at all. A damaged or unreadable file is moved aside with a log line
// and the game starts from defaults.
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
    // Opens (or creates) the store at `path`; ":memory:" keeps it in memory.
    Store(const std::string& path, Log& log);
    ~Store();
    Store(const Store&) = delete;

    int GetInt(const std::string& key, int def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int v);
    void SetString(const std::string& key, const std::string& v);
    // Commits every pending write in one transaction. Returns false (and keeps the writes
    // pending) when the commit fails.
    bool Flush();
    // Every saved key with its value, as committed (pending writes are not included).
    std::map<std::string, Value> committed() const;
    const std::string& path() const { return path_; }
    std::string setAsidePath;  // where a damaged file was moved, if it was

private:
    bool open();
    void setAside(const std::string& why);
    std::string path_;
    Log& log_;
    void* db_ = nullptr;
    std::map<std::string, Value> values_;   // committed and pending
    std::map<std::string, Value> pending_;
};

}  // namespace gp
