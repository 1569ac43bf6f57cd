#include "testserver/Accounts.h"

#include <random>
#include <stdexcept>

#include <asio/ip/address.hpp>

namespace testserver {

Account& Accounts::makeAccount() {
    const std::string passport = std::to_string(nextUser_++);
    Account& a = byPassport_[passport];
    a.passport = passport;
    return a;
}

Account Accounts::deviceLogin(const std::string& deviceid) {
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (a.deviceid == deviceid) return a;
    Account& a = makeAccount();
    a.deviceid = deviceid;
    a.username = "guest" + a.passport;
    return a;
}

std::optional<Account> Accounts::login(const std::string& username, const std::string& password) {
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (!a.username.empty() && a.username == username && a.password == password && !a.password.empty())
            return a;
    return std::nullopt;
}

std::optional<Account> Accounts::registerAccount(const std::string& username, const std::string& password,
                                                 const std::string& email) {
    std::lock_guard lock(mutex_);
    for (const auto& [_, a] : byPassport_)
        if (a.username == username) return std::nullopt;
    Account& a = makeAccount();
    a.username = username;
    a.password = password;
    a.email = email;
    return a;
}

Account Accounts::ensurePassport(const std::string& passport) {
    std::lock_guard lock(mutex_);
    Account& a = byPassport_[passport];
    a.passport = passport;
    return a;
}

std::optional<Account> Accounts::find(const std::string& passport) const {
    std::lock_guard lock(mutex_);
    auto it = byPassport_.find(passport);
    if (it == byPassport_.end()) return std::nullopt;
    return it->second;
}

std::string Accounts::openSession(const std::string& passport) {
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string id;
    for (int i = 0; i < 32; ++i) id += kChars[pick(rd)];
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

std::optional<Character> Accounts::createCharacter(const std::string& passport, const std::string& name, int job) {
    std::lock_guard lock(mutex_);
    auto it = byPassport_.find(passport);
    if (it == byPassport_.end()) return std::nullopt;
    if (!it->second.character) it->second.character = Character{nextCid_++, name, job};
    return it->second.character;
}

void requireLoopback(const std::string& address) {
    asio::error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address, ec);
    if (ec || !ip.is_loopback())
        throw std::invalid_argument("the test server binds loopback addresses only, not '" + address + "'");
}

}  // namespace testserver
