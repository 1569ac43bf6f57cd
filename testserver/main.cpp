// korvane-testserver: the account service and the game server on loopback until SIGINT or SIGTERM.
// Once both listen it prints one line that scripts read, "ports http=N game=M", then the addresses.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "src/core/config/Config.h"
#include "src/core/config/Version.h"
#include "testserver/Listen.h"
#include "testserver/Scenario.h"
#include "testserver/TestServer.h"

namespace {

// The caller picks the stream: --help writes to stdout, while a bad command line writes to stderr
// and keeps stdout free for the ports line.
void usage(std::ostream& out) {
    out << "usage: korvane-testserver [--bind 127.0.0.1] [--http-port N] [--game-port N] [--scenario FILE]\n"
           "                          [--account-key KEY] [--data DIR] [--version] [--help]\n"
           "A port of 0 (the default) takes any free port; the line \"ports http=N game=M\" tells which.\n"
           "--http-port 18480 is the address the shipped res/GameConfig.json names, for a client started by hand.\n"
           "--data DIR keeps every account and player in DIR/players.sqlite across runs; without it every start\n"
           "is new. A new DIR is seeded from the scenario; one already there keeps its players.\n";
}

// The scenario files beside the default one; scenarios/README.md says what each is for.
void listScenarios(std::ostream& out) {
    const auto folder = testserver::Scenario::defaultFile().parent_path();
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an end iterator instead of
    // throwing, so the help text then finishes with the heading and no names.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting keeps the listing the same from run to
    // run.
    std::sort(names.begin(), names.end());
    out << "scenarios (--scenario FILE; default " << folder.string() << "/default.json, see README.md there):\n";
    for (const auto& name : names) out << "  " << name << "\n";
}

}  // namespace

// Exit status is 2 for a bad command line, 1 for an exception while the server is built, started
// or stopped, and 0 otherwise. Arguments are handled left to right, so a repeated option keeps its
// last value, and --help or --version ends the run as soon as it is reached.
int main(int argc, char** argv) {
    testserver::TestServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the word after the current option and moves i onto it, so the loop's own ++i then
        // steps past it. For "--data DIR" at i = 1 it returns argv[2] and leaves i at 2; the next
        // option is read at 3. Each call consumes a word, even one that starts with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "korvane-testserver: " << arg << " needs a value\n";
                usage(std::cerr);
                std::exit(2);
            }
            return argv[++i];
        };
        // Exits directly on bad text, since a return here would leave only the lambda and not
        // main.
        auto port = [&]() -> std::uint16_t {
            const std::string text = value();
            auto parsed = testserver::parsePort(text);
            if (!parsed) {
                std::cerr << "korvane-testserver: " << arg << " '" << text
                          << "' is not a port: give a whole number from 0 to 65535 (0: any free port)\n";
                std::exit(2);
            }
            return *parsed;
        };
        if (arg == "--version") {
            std::cout << "korvane-testserver " << korvane::AppVersion << " (code version " << korvane::CodeVersion
                      << ")\n";
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            listScenarios(std::cout);
            return 0;
        } else if (arg == "--bind") {
            options.http.bindAddress = value();
            // Copies the stored address; a second value() call would swallow the next argument.
            options.gameBindAddress = options.http.bindAddress;
        } else if (arg == "--http-port") {
            options.http.port = port();
        } else if (arg == "--game-port") {
            options.gamePort = port();
        } else if (arg == "--scenario") {
            options.scenarioFile = value();
        } else if (arg == "--data") {
            options.dataFolder = value();
        } else if (arg == "--account-key") {
            options.http.accountKey = value();
        } else {
            std::cerr << "korvane-testserver: unknown argument '" << arg << "'\n";
            usage(std::cerr);
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocking also keeps the default action from killing the process before stop() runs. A signal
    // that arrives during startup stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server threads start, so they inherit it

    try {
        testserver::TestServer server(options);
        server.start();
        // The ports come from the running servers, not from options, where 0 only asks for a free
        // one. The closing std::endl flushes, so a script reading through a pipe gets the lines
        // before main blocks.
        std::cout << "ports http=" << server.http().port() << " game=" << server.game().port() << "\n"
                  << "account service " << server.http().baseUrl() << "\n"
                  << "game server " << server.game().address() << ":" << server.game().port() << std::endl;
        // Also makes the logger now: when descriptors run out later, it must already exist.
        engine::log().info("korvane-testserver: listening, http {} game {}", server.http().port(),
                           server.game().port());
        int received = 0;
        // Main sleeps here until either signal arrives; both lead to the same orderly stop.
        sigwait(&signals, &received);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "korvane-testserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
