// korvane-testserver: the account service and the game server on loopback until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "testserver/TestServer.h"

namespace {

void usage() {
    std::cerr << "usage: korvane-testserver [--bind 127.0.0.1] [--http-port N] [--game-port N] [--scenario FILE]\n"
                 "                          [--account-key KEY]\n";
}

}  // namespace

int main(int argc, char** argv) {
    testserver::TestServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--bind") {
            options.http.bindAddress = value();
            options.gameBindAddress = options.http.bindAddress;
        } else if (arg == "--http-port") {
            options.http.port = static_cast<std::uint16_t>(std::stoi(value()));
        } else if (arg == "--game-port") {
            options.gamePort = static_cast<std::uint16_t>(std::stoi(value()));
        } else if (arg == "--scenario") {
            options.scenarioFile = value();
        } else if (arg == "--account-key") {
            options.http.accountKey = value();
        } else {
            usage();
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server threads start, so they inherit it

    try {
        testserver::TestServer server(options);
        server.start();
        std::cout << "account service " << server.http().baseUrl() << "\n"
                  << "game server " << server.game().address() << ":" << server.game().port() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "korvane-testserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
