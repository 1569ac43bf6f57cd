#pragma once
// The built programs run as a player runs them: a program on a pipe, its memory and CPU from /proc, and the
// built test server on free ports for the whole run. KORVANE_TESTSERVER and KORVANE_SOURCE_DIR name them.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace korvanebench {

using Steady = std::chrono::steady_clock;

inline double since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

// Resident memory in MB of a process ("self" or a pid), from /proc.
inline double residentMb(const std::string& process) {
    std::ifstream in("/proc/" + process + "/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> kb;
            break;
        }
    }
    return static_cast<double>(kb) / 1024.0;
}

// A program with its output (stdout and stderr) on a pipe read line by line.
class Program {
public:
    explicit Program(std::vector<std::string> args, const std::string& folder = KORVANE_SOURCE_DIR) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        started = Steady::now();
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Program() {
        stop();
        if (fd_ >= 0) close(fd_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads output until a line holds `text` or `seconds` pass; that line, or nothing.
    std::optional<std::string> waitFor(const std::string& text, double seconds) {
        const auto end = Steady::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                output += line + "\n";
                if (line.find(text) != std::string::npos) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count();
            if (left <= 0 || fd_ < 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                close(fd_);
                fd_ = -1;
                continue;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Asks the program to end (as closing its window does) and waits for it.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Resident memory in MB, and CPU seconds used so far, from /proc.
    double residentMb() const { return korvanebench::residentMb(std::to_string(pid_)); }
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = all.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream rest(all.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    Steady::time_point started;
    std::string output;

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

// The test server for the whole run; its account service's address.
inline const std::string& service() {
    static Program server({KORVANE_TESTSERVER, "--http-port", "0", "--game-port", "0"});
    static const std::string address = [] {
        auto line = server.waitFor("ports http=", 30);
        if (!line) return std::string();
        int http = 0, game = 0;
        if (std::sscanf(line->c_str(), "ports http=%d game=%d", &http, &game) != 2) return std::string();
        return "http://127.0.0.1:" + std::to_string(http);
    }();
    return address;
}

}  // namespace korvanebench
