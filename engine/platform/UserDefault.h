#pragma once
// The key-value store: strings, booleans and integers on SQLite in the writable folder (mode 0600).
// Writes collect in memory and `flush` applies them in one short transaction, so no transaction stays
// open between frames; a crash loses only what was set after the last flush. Damage SQLite would pass
// over silently (a file cut to zero, a lost journal, a damaged journal header) gets a log line, and so
// does a second client on the same folder. When no file can be opened the store lives in memory for the
// run, with a log line.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault& instance();
    // Opens (or reopens) the store at this file; a corrupt file is moved aside and a fresh store started.
    // A relative name is taken inside the writable folder (it must stay inside it).
    void open(const std::string& file);
    void reset();  // tests: close; the next use opens "UserDefault.sqlite" in the writable folder

    std::string getStringForKey(const std::string& key, const std::string& fallback = "");
    bool getBoolForKey(const std::string& key, bool fallback = false);
    std::int64_t getIntegerForKey(const std::string& key, std::int64_t fallback = 0);
    bool hasKey(const std::string& key);
    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, std::int64_t value);
    void deleteValueForKey(const std::string& key);
    void flush();  // what was set before a flush survives a crash; kept for the next flush while busy

    std::string path();  // the store's file ("" for the in-memory fallback)

    ~UserDefault();

private:
    UserDefault() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Impl& db();
};

}  // namespace engine
