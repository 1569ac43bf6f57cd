#pragma once
// The key-value store: strings, booleans and integers on SQLite in the writable folder.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault& instance();
    // Opens (or reopens) the store at this file; a corrupt file is moved aside and a fresh store started.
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
    void flush();  // what was set before a flush survives a crash

    ~UserDefault();

private:
    UserDefault() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Impl& db();
};

}  // namespace engine
