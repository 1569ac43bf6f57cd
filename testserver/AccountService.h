#pragma once
// The account service over HTTP on loopback: the server list, the session, the account pages and the
// error report, and the announcement page. It records the requests it receives.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Accounts.h"

namespace testserver {

struct HttpRequestRecord {
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;  // form fields in the order sent
    std::string body;

    std::string field(const std::string& name) const;  // "" when absent
    bool has(const std::string& name) const;
};

struct AccountSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    // The account request key the pages check; the client's setting must hold the same value.
    std::string accountKey = "0123456789ab";
    nlohmann::json services = nlohmann::json::array({{{"id", 1}, {"name", "Local 1"}}});
    std::string loginPath = "/account/";  // the login base URL's path; the pages lie under it
    std::string billingPath = "/billing/";
    // Hostile or stuck clients: a request must arrive whole within requestTimeout; at most maxConnections
    // are open at once (more are closed at once, with a log line).
    std::chrono::milliseconds requestTimeout{5000};
    std::size_t maxConnections = 256;
};

// One HTTP request as the service read it, and its answer.
struct HttpExchange {
    std::string method;  // "GET", "POST"
    std::string path;    // without the query
    std::string body;
    int status = 200;
    std::string contentType = "application/json";
    std::string reply;
};

class AccountService {
public:
    AccountService(Accounts& accounts, AccountSettings settings = {});
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    void start();
    void stop();
    std::uint16_t port() const { return port_; }
    int openConnections() const;
    // Lowers the connection bound (the descriptors left for this port). Before start().
    void capConnections(std::size_t count) {
        settings_.maxConnections = std::min(settings_.maxConnections, std::max<std::size_t>(count, 1));
    }
    std::size_t maxConnections() const { return settings_.maxConnections; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    // Where "/session/get" sends the client.
    void setGameServer(std::string address, std::uint16_t port);
    void setServices(nlohmann::json services);

    // The newest requests (at most kKeptRequests), oldest first.
    static constexpr std::size_t kKeptRequests = 4096;
    std::vector<HttpRequestRecord> requests() const;
    std::vector<HttpRequestRecord> requests(const std::string& path) const;
    void clearRequests();

    // The page the client's announcement address names ("/announcement.html" of the service).
    static const std::string& announcementPage();

private:
    struct Http;
    using Handler = std::function<void(const HttpRequestRecord&, HttpExchange&)>;
    void routes();
    void on(const std::string& method, const std::string& path, Handler handler);
    void answer(HttpExchange& exchange);
    void record(HttpRequestRecord r);

    Accounts& accounts_;
    AccountSettings settings_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::unique_ptr<Http> http_;
    std::thread thread_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::vector<HttpRequestRecord> requests_;
    std::string gameAddress_ = "127.0.0.1";
    std::uint16_t gamePort_ = 0;
};

}  // namespace testserver
