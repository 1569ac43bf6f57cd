#pragma once
// The test server's accounts, sessions and characters, kept in memory and shared by its two services.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace testserver {

struct Character {
    int cid = 0;
    std::string name;
    int job = 0;
};

struct Account {
    std::string passport;
    std::string username;
    std::string password;
    std::string deviceid;
    std::string email;
    std::optional<Character> character;
};

class Accounts {
public:
    // The account of this device, made on its first login.
    Account deviceLogin(const std::string& deviceid);
    // nullopt when the name is unknown or the password does not match.
    std::optional<Account> login(const std::string& username, const std::string& password);
    // nullopt when the name is taken.
    std::optional<Account> registerAccount(const std::string& username, const std::string& password,
                                           const std::string& email);
    // A channel login brings its own passport; it is taken as it comes.
    Account ensurePassport(const std::string& passport);

    std::optional<Account> find(const std::string& passport) const;
    std::string openSession(const std::string& passport);
    std::optional<Account> findBySession(const std::string& sessionId) const;
    std::optional<Character> createCharacter(const std::string& passport, const std::string& name, int job);

private:
    Account& makeAccount();

    mutable std::mutex mutex_;
    std::map<std::string, Account> byPassport_;
    std::map<std::string, std::string> sessions_;  // session id -> passport
    int nextUser_ = 10001;
    int nextCid_ = 500001;
};

// Throws std::invalid_argument unless the address is a loopback address: the test server serves this
// machine only.
void requireLoopback(const std::string& address);

}  // namespace testserver
