#include "testserver/AccountService.h"

#include <chrono>
#include <stdexcept>

#include <httplib.h>

#include "engine/core/Log.h"

namespace testserver {
namespace {

using nlohmann::json;

std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t pos = 0;
    while (pos <= body.size() && !body.empty()) {
        std::size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        const std::string part = body.substr(pos, amp - pos);
        const std::size_t eq = part.find('=');
        const std::string name = part.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
        if (!name.empty()) fields.emplace_back(httplib::detail::decode_url(name, true),
                                               httplib::detail::decode_url(value, true));
        pos = amp + 1;
    }
    return fields;
}

void replyJson(httplib::Response& res, const json& body) { res.set_content(body.dump(), "application/json"); }

json userJson(const Account& a) { return {{"userid", a.passport}, {"username", a.username}}; }

// Names of the game's own accounts: ASCII letters, digits, "_", "(" and ")".
bool validAccountName(const std::string& name) {
    if (name.empty()) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '(' || ch == ')';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string HttpRequestRecord::field(const std::string& name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return {};
}

bool HttpRequestRecord::has(const std::string& name) const {
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

AccountService::AccountService(Accounts& accounts, AccountSettings settings)
    : accounts_(accounts), settings_(std::move(settings)), http_(std::make_unique<httplib::Server>()) {
    requireLoopback(settings_.bindAddress);
    routes();
}

AccountService::~AccountService() { stop(); }

void AccountService::start() {
    if (thread_.joinable()) return;
    int bound = settings_.port == 0 ? http_->bind_to_any_port(settings_.bindAddress)
                                    : (http_->bind_to_port(settings_.bindAddress, settings_.port) ? settings_.port : -1);
    if (bound <= 0) throw std::runtime_error("account service: cannot bind " + settings_.bindAddress);
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() only reaches a server that already runs its accept loop.
    while (!http_->is_running()) std::this_thread::yield();
}

void AccountService::stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

std::string AccountService::baseUrl() const {
    return "http://" + settings_.bindAddress + ":" + std::to_string(port_);
}

void AccountService::setGameServer(std::string address, std::uint16_t port) {
    std::lock_guard lock(mutex_);
    gameAddress_ = std::move(address);
    gamePort_ = port;
}

void AccountService::setServices(json services) {
    std::lock_guard lock(mutex_);
    settings_.services = std::move(services);
}

std::vector<HttpRequestRecord> AccountService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<HttpRequestRecord> AccountService::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<HttpRequestRecord> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

void AccountService::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void AccountService::record(HttpRequestRecord r) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
}

void AccountService::routes() {
    // Every handler records first, so a test sees the request even when the reply is a refusal.
    auto handle = [this](const std::string& path, auto body) {
        http_->Post(path, [this, path, body](const httplib::Request& req, httplib::Response& res) {
            HttpRequestRecord r{path, parseForm(req.body), req.body};
            record(r);
            body(r, res);
        });
    };

    handle("/services", [this](const HttpRequestRecord&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        replyJson(res, {{"result", 0},
                        {"loginBaseUrl", baseUrl() + settings_.loginPath},
                        {"billingBaseUrl", baseUrl() + settings_.billingPath},
                        {"services", settings_.services}});
    });

    handle("/session/get", [this](const HttpRequestRecord& r, httplib::Response& res) {
        const std::string passport = r.field("passport");
        std::optional<Account> account = accounts_.find(passport);
        // A channel login arrives with its SDK token and a passport the service has not seen yet.
        if (!account && !passport.empty() && !r.field("sessiontoken").empty())
            account = accounts_.ensurePassport(passport);
        if (!account) {
            replyJson(res, {{"result", -1}});
            return;
        }
        const std::string session = accounts_.openSession(passport);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        std::lock_guard lock(mutex_);
        replyJson(res, {{"result", 0},
                        {"serverip", gameAddress_},
                        {"serverport", gamePort_},
                        {"sessionid", session},
                        {"expiretime", now + 24 * 3600 * 1000}});
    });

    handle(settings_.loginPath + "fastlogin.php", [this](const HttpRequestRecord& r, httplib::Response& res) {
        if (r.field("key") != settings_.accountKey || r.field("deviceid").empty()) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(accounts_.deviceLogin(r.field("deviceid")))}});
    });

    handle(settings_.loginPath + "login.php", [this](const HttpRequestRecord& r, httplib::Response& res) {
        if (r.field("key") != settings_.accountKey) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        std::optional<Account> a = accounts_.login(r.field("username"), r.field("password"));
        if (!a) {
            replyJson(res, {{"status", "-2"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(*a)}});
    });

    handle(settings_.loginPath + "register.php", [this](const HttpRequestRecord& r, httplib::Response& res) {
        if (r.field("key") != settings_.accountKey) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        std::optional<Account> a;
        if (validAccountName(r.field("username")) && !r.field("password").empty())
            a = accounts_.registerAccount(r.field("username"), r.field("password"), r.field("email"));
        if (!a) {
            replyJson(res, {{"status", "-2"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(*a)}});
    });

    handle("/crashreport/report.php", [](const HttpRequestRecord&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
}

}  // namespace testserver
