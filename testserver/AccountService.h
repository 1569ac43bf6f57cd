#pragma once
// The account service over HTTP on loopback: the server list, the session, the account pages and the
// error report. It records every request it receives.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Accounts.h"

namespace httplib {
class Server;
}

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
    std::string loginPath = "/account/";    // the login base URL's path; the pages lie under it
    std::string billingPath = "/billing/";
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
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    // Where "/session/get" sends the client.
    void setGameServer(std::string address, std::uint16_t port);
    void setServices(nlohmann::json services);

    std::vector<HttpRequestRecord> requests() const;
    std::vector<HttpRequestRecord> requests(const std::string& path) const;
    void clearRequests();

private:
    void routes();
    void record(HttpRequestRecord r);

    Accounts& accounts_;
    AccountSettings settings_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::vector<HttpRequestRecord> requests_;
    std::string gameAddress_ = "127.0.0.1";
    std::uint16_t gamePort_ = 0;
};

}  // namespace testserver
