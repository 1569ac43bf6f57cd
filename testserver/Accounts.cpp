/*
 * Holds the accounts and open sessions in memory and passes new or changed accounts to a Store
 * once one is attached. Accounts are keyed by passport, and sign-in by device, by name or by
 * channel ends in one such entry, whose proof is what proven() compares. A session ties a random
 * id to a passport and is not stored, so it ends with the process. The methods that reach this
 * state lock mutex_, except keep() and makeAccount(), whose callers already hold it.
 */
#include "testserver/Accounts.h"

#include <random>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <asio/ip/address.hpp>

#include "engine/core/Log.h"
#include "testserver/Store.h"

namespace testserver {

using nlohmann::json;

namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kSecretChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Same length and bytes, read to the end whatever differs, so a guess learns nothing from the time taken.
bool sameSecret(const std::string& a, const std::string& b) {
    // An empty secret matches nothing, not even another empty one: an account that
    // ensurePassport() made has no proof and so cannot be proven.
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    // Collects every differing bit, so diff ends at 0 only if all bytes are equal.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Written into each record, so changing it affects new passwords only and old records still check
// with their own count.
constexpr int kPasswordRounds = 100'000;
constexpr std::size_t kSaltBytes = 16, kKeyBytes = 32;

std::string hexOf(const unsigned char* bytes, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

// Reverses hexOf() and accepts lower-case digits only. Empty text gives an empty vector, not
// nullopt, so a caller that needs bytes must check for that.
std::optional<std::vector<unsigned char>> bytesOf(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "7f" gives 7 * 16 + 15 = 127.
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

// PBKDF2 with HMAC-SHA256. The same password, salt, rounds and length give the same key, which is
// what lets passwordMatches() check a record.
std::vector<unsigned char> derivedKey(const std::string& password, const std::vector<unsigned char>& salt, int rounds,
                                      std::size_t length) {
    std::vector<unsigned char> key(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(), static_cast<int>(length),
                          key.data()) != 1)
        throw std::runtime_error("password key derivation failed");
    return key;
}

}  // namespace

// Gives "pbkdf2-sha256$100000$", 32 hex digits of salt, "$" and 64 hex digits of key. The salt is
// fresh each time, so equal passwords get different records.
std::string passwordRecord(const std::string& password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random salt");
    const auto key = derivedKey(password, salt, kPasswordRounds, kKeyBytes);
    return "pbkdf2-sha256$" + std::to_string(kPasswordRounds) + "$" + hexOf(salt.data(), salt.size()) + "$" +
           hexOf(key.data(), key.size());
}

// Derives the key again with the record's own salt and rounds and compares. A record that does not
// read gives false, and so does the empty one of a guest account.
bool passwordMatches(const std::string& record, const std::string& password) {
    if (password.empty()) return false;
    constexpr std::string_view kKind = "pbkdf2-sha256$";
    if (record.rfind(kKind, 0) != 0) return false;
    const std::string_view rest = std::string_view(record).substr(kKind.size());
    // If the first "$" is missing b is npos too, so one test covers both.
    const auto a = rest.find('$'), b = a == std::string_view::npos ? a : rest.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    int rounds = 0;
    for (const char c : rest.substr(0, a)) {
        // The bound is checked before the next digit is added, so rounds reaches at most 10000000
        // * 10 + 9, which fits an int. Without digits it stays 0 and is refused below.
        if (c < '0' || c > '9' || rounds > 10'000'000) return false;
        rounds = rounds * 10 + (c - '0');
    }
    const auto salt = bytesOf(rest.substr(a + 1, b - a - 1));
    const auto key = bytesOf(rest.substr(b + 1));
    // An empty key has to be refused, since comparing zero bytes would accept any password.
    if (rounds < 1 || !salt || !key || key->empty()) return false;
    const auto derived = derivedKey(password, *salt, rounds, key->size());
    // The derived key was made as long as the kept one, so both hold the bytes compared.
    // CRYPTO_memcmp takes the same time wherever they differ.
    return CRYPTO_memcmp(derived.data(), key->data(), key->size()) == 0;
}

std::string randomText(std::size_t length, std::string_view alphabet) {
    std::random_device rd;
    // Both bounds are inclusive, hence the - 1. The alphabet must not be empty, or the upper bound
    // would wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(rd)];
    return out;
}

json Account::toJson() const {
    json j = {{"passport", passport}, {"username", username}, {"passwordHash", passwordHash},
              {"deviceid", deviceid}, {"email", email},       {"proof", proof}};
    // The key is written only if there is a character, and fromJson() takes its absence as none.
    if (character) j["character"] = {{"cid", character->cid}, {"name", character->name}, {"job", character->job}};
    return j;
}

// Only a missing or empty passport rejects the entry. Other text fields that are missing or of
// another type become "".
std::optional<Account> Account::fromJson(const json& j) {
    if (!j.is_object() || !j.contains("passport") || !j["passport"].is_string() ||
        j["passport"].get<std::string>().empty())
        return std::nullopt;
    Account a;
    auto text = [&](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : ""; };
    a.passport = text("passport");
    a.username = text("username");
    a.passwordHash = text("passwordHash");
    a.deviceid = text("deviceid");
    a.email = text("email");
    a.proof = text("proof");
    if (j.contains("character") && j["character"].is_object()) {
        const json& c = j["character"];
        // Without a whole-number cid the character is left out but the account is kept; a bad name
        // or job falls back to "" or 0.
        if (c.value("cid", json()).is_number_integer())
            a.character = Character{
                c["cid"].get<int>(),
                c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : std::string(),
                c.value("job", json(0)).is_number_integer() ? c.value("job", 0) : 0};
    }
    return a;
}

// Keeps a pointer to the store, which must therefore outlive its use here. Loaded accounts go
// straight into the map and are not saved again.
void Accounts::keepIn(Store& store) {
    std::lock_guard lock(mutex_);
    store_ = &store;
    for (const json& j : store.accounts()) {
        std::optional<Account> a = Account::fromJson(j);
        if (!a) {
            engine::log().error("testserver: a kept account does not read; left out: {}", j.dump().substr(0, 200));
            continue;
        }
        // Puts the next id above every loaded one: with 7 and 12 kept, it is at least 13.
        if (a->character) nextCid_ = std::max(nextCid_, a->character->cid + 1);
        byPassport_[a->passport] = std::move(*a);
    }
}

// Without a store the accounts live in memory only.
void Accounts::keep(const Account& a) {
    if (store_) store_->saveAccount(a.passport, a.toJson());
}

// Enters the new account in the map at once with only passport and proof set; the caller fills in
// the rest and then calls keep().
Account& Accounts::makeAccount() {
    // Twelve random digits, so that a passport neither counts up nor tells of any other.
    std::string passport;
    // The first digit is never 0, and a passport already taken is drawn again. With digits only it
    // cannot equal a channel passport, which contains "_".
    do passport = randomText(1, "123456789") + randomText(11, kDigits);
    while (byPassport_.count(passport));
    Account& a = byPassport_[passport];
    a.passport = passport;
    a.proof = randomText(32, kSecretChars);
    return a;
}

// The first sign-in from a device makes a guest account, and later ones find it again by the
// device id.
Account Accounts::deviceLogin(const std::string& deviceid) {
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (a.deviceid == deviceid) return a;
    Account& a = makeAccount();
    a.deviceid = deviceid;
    a.username = "guest" + a.passport;
    keep(a);
    return a;
}

// The first account with the name decides. A guest has no password record, so its name cannot be
// used to sign in here.
std::optional<Account> Accounts::login(const std::string& username, const std::string& password) {
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (!a.username.empty() && a.username == username)
            return passwordMatches(a.passwordHash, password) ? std::optional<Account>(a) : std::nullopt;
    return std::nullopt;
}

std::optional<Account> Accounts::registerAccount(const std::string& username, const std::string& password,
                                                 const std::string& email) {
    // Held from the name check to the insertion, so two registrations at once cannot both get the
    // name.
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (a.username == username) return std::nullopt;
    Account& a = makeAccount();
    a.username = username;
    a.passwordHash = passwordRecord(password);
    a.email = email;
    keep(a);
    return a;
}

// Returns the account and makes it if needed; an existing one keeps its data and is not saved
// again.
Account Accounts::ensurePassport(const std::string& passport) {
    std::lock_guard lock(mutex_);
    auto [it, made] = byPassport_.try_emplace(passport);
    Account& a = it->second;
    a.passport = passport;
    if (made) keep(a);
    return a;
}

std::optional<Account> Accounts::find(const std::string& passport) const {
    std::lock_guard lock(mutex_);
    auto it = byPassport_.find(passport);
    if (it == byPassport_.end()) return std::nullopt;
    return it->second;
}

// For example, an unknown "ch_42" with token "t1" is entered with "t1" as its proof, and "t2" for
// it is refused afterwards. An unknown passport without "_" is refused at once.
std::optional<Account> Accounts::proven(const std::string& passport, const std::string& token) {
    if (passport.empty() || token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = byPassport_.find(passport);
    if (it == byPassport_.end()) {
        // A channel login brings its own passport (the channel, "_" and the platform's user id) and token; the
        // token proves that passport from now on. Any other passport is the service's own to hand out.
        if (passport.find('_') == std::string::npos) return std::nullopt;
        Account& a = byPassport_[passport];
        a.passport = passport;
        a.proof = token;
        keep(a);
        return a;
    }
    if (!sameSecret(it->second.proof, token)) return std::nullopt;
    return it->second;
}

// Does not check the passport; findBySession() finds no account if it is unknown. Earlier sessions
// of the same passport stay valid.
std::string Accounts::openSession(const std::string& passport) {
    const std::string id = randomText(32, kSecretChars);
    std::lock_guard lock(mutex_);
    sessions_[id] = passport;
    return id;
}

std::optional<Account> Accounts::findBySession(const std::string& sessionId) const {
    std::lock_guard lock(mutex_);
    auto s = sessions_.find(sessionId);
    if (s == sessions_.end()) return std::nullopt;
    auto it = byPassport_.find(s->second);
    if (it == byPassport_.end()) return std::nullopt;
    return it->second;
}

// An account has at most one character: if it exists it is returned unchanged, and the name and
// job given are ignored.
std::optional<Character> Accounts::createCharacter(const std::string& passport, const std::string& name, int job) {
    std::lock_guard lock(mutex_);
    auto it = byPassport_.find(passport);
    if (it == byPassport_.end()) return std::nullopt;
    if (!it->second.character) {
        it->second.character = Character{nextCid_++, name, job};
        keep(it->second);
    }
    return it->second.character;
}

void requireLoopback(const std::string& address) {
    asio::error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address, ec);
    if (ec || !ip.is_loopback())
        throw std::invalid_argument("the test server binds loopback addresses only, not '" + address + "'");
}

}  // namespace testserver
