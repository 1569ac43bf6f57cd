#pragma once
// The login flow, as far as the message layer calls it. For now it records the calls; the login issue
// builds the session request and the reconnect behind them.
#include <string>
#include <vector>

namespace korvane {

class LoginHelper {
public:
    // Starts a fresh session for the same account and server.
    static void reConnect();
    static void loginWithPassport(const std::string& passport, int serverId, const std::string& sessionToken);

    static int reConnectCount();
    struct PassportLogin {
        std::string passport;
        int serverId = 0;
    };
    static const std::vector<PassportLogin>& passportLogins();
    static void reset();
};

}  // namespace korvane
