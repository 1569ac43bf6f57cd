#pragma once
// The test server's accounts, sessions and characters, shared by its two services. Kept in memory, and in a
// Store when one is given (sessions are not kept: a restart ends them). Passports, sign-in proofs and session
// ids are random: none can be guessed from another.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace testserver {

class Store;

struct Character {
    int cid = 0;
    std::string name;
    int job = 0;
};

struct Account {
    std::string passport;
    std::string username;
    std::string passwordHash;  // passwordRecord's form: the password itself is never kept
    std::string deviceid;
    std::string email;
    std::optional<Character> character;
    // The secret the sign-in replies hand out (a channel login's own token for its passport): a session is
    // given only with it.
    std::string proof;

    nlohmann::json toJson() const;
    static std::optional<Account> fromJson(const nlohmann::json& j);
};

// A password as it is kept: "pbkdf2-sha256$<rounds>$<salt>$<key>" (hex) with a salt of its own.
std::string passwordRecord(const std::string& password);
// Whether the password is the one a record was made of (compared in constant time); false for an empty one.
bool passwordMatches(const std::string& record, const std::string& password);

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

    // Reads the accounts the store holds, then writes every change to it. Before any service runs.
    void keepIn(Store& store);

    std::optional<Account> find(const std::string& passport) const;
    // The account whose session the token proves: its own proof, or for a channel passport ("channel_uid") not
    // seen yet the channel login's token, which makes the account with that token as its proof. nullopt
    // otherwise.
    std::optional<Account> proven(const std::string& passport, const std::string& token);
    std::string openSession(const std::string& passport);
    std::optional<Account> findBySession(const std::string& sessionId) const;
    std::optional<Character> createCharacter(const std::string& passport, const std::string& name, int job);

private:
    Account& makeAccount();
    void keep(const Account& a);  // to the store, if any; under mutex_

    mutable std::mutex mutex_;
    std::map<std::string, Account> byPassport_;
    std::map<std::string, std::string> sessions_;  // session id -> passport
    int nextCid_ = 500001;
    Store* store_ = nullptr;
};

// A random text of `length` characters drawn from `alphabet`, from the system's random source.
std::string randomText(std::size_t length, std::string_view alphabet);

// Throws std::invalid_argument unless the address is a loopback address: the test server serves this
// machine only.
void requireLoopback(const std::string& address);

}  // namespace testserver
