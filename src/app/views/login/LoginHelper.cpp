/*
 * Keeps a process-wide count of reconnects and a list of passport logins, which callers can read
 * back and clear with reset.
 */
#include "src/app/views/login/LoginHelper.h"

#include "engine/core/Log.h"

namespace korvane {
namespace {
int reconnects = 0;
std::vector<LoginHelper::PassportLogin> logins;
}  // namespace

void LoginHelper::reConnect() {
    ++reconnects;
    engine::log().info("reconnecting with a fresh session");
}

void LoginHelper::loginWithPassport(const std::string& passport, int serverId, const std::string&) {
    logins.push_back({passport, serverId});  // the session token is never kept or logged
}

int LoginHelper::reConnectCount() { return reconnects; }
// Refers to the live list, so later logins and reset show through it.
const std::vector<LoginHelper::PassportLogin>& LoginHelper::passportLogins() { return logins; }

void LoginHelper::reset() {
    reconnects = 0;
    logins.clear();
}

}  // namespace korvane
