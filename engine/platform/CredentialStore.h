#pragma once
// Saved passwords, one per account name, kept apart from the key-value store in a file of the
// writable folder that only the user can read (mode 0600). Passwords are never logged.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class CredentialStore {
public:
    static CredentialStore& instance();
    void reset();  // tests: forget what was read; the next use reads "credentials.json" of the writable folder
    // Uses this file (a plain name in the writable folder) from now on. Throws std::invalid_argument otherwise.
    void open(const std::string& fileName);

    std::optional<std::string> get(const std::string& account);
    bool set(const std::string& account, const std::string& password);  // saved at once; false when not saved
    bool remove(const std::string& account);                            // true when an entry went and was saved
    std::vector<std::string> names();                                   // in the order first saved
    std::filesystem::path path();

private:
    void load();
    bool save();

    std::string file_ = "credentials.json";
    bool loaded_ = false;
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace engine
