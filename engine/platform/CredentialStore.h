#pragma once
// Saved passwords, one per account name, apart from the key-value store. Where the desktop runs a secret
// service, the passwords live there and the private file of the writable folder (mode 0600) keeps only the
// account names; elsewhere (as on CI) the file keeps the passwords too. The log says which is used.
// Secret-service calls run on a worker thread, so no frame waits on the desktop; a password read from there
// shows once its lookup has come back. Passwords are never logged.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// Where passwords go when not into the file. Every call may block: the store calls it on its worker only.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual bool available() = 0;
    virtual bool store(const std::string& account, const std::string& password) = 0;
    virtual std::optional<std::string> lookup(const std::string& account) = 0;
    virtual bool clear(const std::string& account) = 0;
};

// The desktop's secret service through libsecret; null when the build has no libsecret or no session bus
// is named in the environment.
std::shared_ptr<SecretBackend> desktopSecretService();

class CredentialStore {
public:
    static CredentialStore& instance();
    ~CredentialStore();
    void reset();  // tests: forget what was read; the next use reads "credentials.json" of the writable folder
    // Uses this file (a plain name in the writable folder) from now on. Throws std::invalid_argument otherwise.
    void open(const std::string& fileName);
    // Tests: the backend tried at the next read (null: the file only).
    void useSecretBackend(std::shared_ptr<SecretBackend> backend);

    std::optional<std::string> get(const std::string& account);
    bool set(const std::string& account, const std::string& password);  // saved or handed over; false when not
    bool remove(const std::string& account);                            // true when an entry went and was saved
    std::vector<std::string> names();                                   // in the order first saved
    std::filesystem::path path();
    // Whether the passwords are in the secret service (false until it answered, and where none runs).
    bool inSecretService();
    // Tests: waits until the worker has nothing left to do and takes in what it sent back.
    void settle();

private:
    CredentialStore();
    struct Entry {
        std::string name;
        std::optional<std::string> password;  // nullopt: in the secret service, not looked up yet
        bool inService = false;
    };
    enum class Service { Unknown, Yes, No };

    void load();
    bool save();
    Entry* find(const std::string& account);
    // Worker jobs and what they send back to the main thread (taken in by `drain`, on the caller's thread).
    void post(std::function<void()> job);
    void reply(unsigned generation, std::function<void(CredentialStore&)> result);
    void drain();
    void answered(bool available);
    void storeInService(const std::string& account, const std::string& password);

    std::string file_ = "credentials.json";
    bool loaded_ = false;
    std::vector<Entry> entries_;
    std::shared_ptr<SecretBackend> backend_;
    Service service_ = Service::Unknown;
    unsigned generation_ = 0;  // replies of an earlier generation (before a reset) are dropped

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::pair<unsigned, std::function<void(CredentialStore&)>>> replies_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};

}  // namespace engine
