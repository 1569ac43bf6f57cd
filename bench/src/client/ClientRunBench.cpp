// The built client as a player starts it, headless, against the built test server on free ports.
//
// Start-up: process start to the first frame of the login scene, and to the first frame of the main scene
// with --auto-login device; paired with the bare start of the same program (--version: loaded, run, gone).
// Counters: "ms" per run, "ratio" = start-up / bare start, "rss_mb" resident memory at that first frame.
// Goals: the login frame within 300 ms, the main scene within 800 ms.
//
// Frame cost of the main scene: once its first frame is drawn it stands for some seconds with its ambient
// animations running; the client's own frame counts (its exit line) give the time a frame, the share of it
// spent visiting and drawing, and the pixels drawn a frame; /proc gives its CPU share and resident memory.
// Paired with the bare cost of drawing the screen once: a 640x960 picture copied to the same kind of
// software surface, a frame. "ratio" = the main scene's frame / the bare full-screen draw.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/SdlRenderer.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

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
    double residentMb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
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
const std::string& service() {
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

// The client headless with a fresh writable folder (a new device, so a new account on the device login).
std::unique_ptr<Program> client(const std::vector<std::string>& extra) {
    static int run = 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("korvane-bench-" + std::to_string(getpid()) + "-" + std::to_string(run++));
    std::filesystem::create_directories(folder);
    std::vector<std::string> args{KORVANE_CLIENT, "--headless", "--res", "res", "--writable", folder.string(),
                                  "--server", service()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Program>(args);
}

double bareStartSeconds() {
    Program p({KORVANE_CLIENT, "--version"});
    p.waitFor("\x01never", 10);  // to the end of its output
    const double took = since(p.started);
    p.stop();
    return took;
}

void startUp(benchmark::State& state, const std::string& scene, const std::vector<std::string>& extra) {
    if (service().empty()) return state.SkipWithError("the test server did not start");
    double total = 0, bare = 0, rss = 0;
    for (auto _ : state) {
        bare += bareStartSeconds();
        auto c = client(extra);
        auto line = c->waitFor("first frame of " + scene + " drawn", 60);
        const double took = since(c->started);
        if (!line) return state.SkipWithError(("no first frame of " + scene + ":\n" + c->output).c_str());
        rss += c->residentMb();
        total += took;
        state.SetIterationTime(took);
        c->stop();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * total / n;
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["ratio"] = total / bare;
    state.counters["rss_mb"] = rss / n;
}

void BM_StartUpToTheLoginFrame(benchmark::State& state) { startUp(state, "LoginScene", {}); }
BENCHMARK(BM_StartUpToTheLoginFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpToTheMainScene(benchmark::State& state) {
    startUp(state, "HomeScene", {"--auto-login", "device"});
}
BENCHMARK(BM_StartUpToTheMainScene)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare cost of drawing the screen once: one 640x960 picture onto a headless software surface.
double bareFullScreenSeconds() {
    engine::SdlRenderer::Options o;
    o.headless = true;
    auto r = engine::SdlRenderer::create(o);
    if (!r) return 0;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 120, 60, 255));
    engine::Texture picture(s, "bare");
    engine::Quad q;
    q.pos[0] = {0, 0};
    q.pos[1] = {640, 0};
    q.pos[2] = {640, 960};
    q.pos[3] = {0, 960};
    constexpr int kFrames = 200;
    const auto start = Steady::now();
    for (int i = 0; i < kFrames; ++i) {
        r->beginFrame({0, 0, 0, 255});
        r->drawQuad(&picture, q);
        r->endFrame();
    }
    return since(start) / kFrames;
}

// The scene stands for `seconds` after its first frame; CPU share and memory over that time, then the
// client's own frame counts of it.
void sceneFrames(benchmark::State& state, const std::string& scene, const std::vector<std::string>& extra,
                 double seconds) {
    if (service().empty()) return state.SkipWithError("the test server did not start");
    const double bare = bareFullScreenSeconds();
    double ms = 0, drawing = 0, pixels = 0, cpu = 0, rss = 0, partial = 0, unchanged = 0;
    for (auto _ : state) {
        auto c = client(extra);
        if (!c->waitFor("first frame of " + scene + " drawn", 60))
            return state.SkipWithError(("no first frame of " + scene + ":\n" + c->output).c_str());
        c->waitFor("\x01never", 1.0);  // its first second: pictures decoded, popups up
        const double cpu0 = c->cpuSeconds();
        const auto t0 = Steady::now();
        c->waitFor("\x01never", seconds);
        cpu += (c->cpuSeconds() - cpu0) / since(t0);
        rss += c->residentMb();
        kill(c->pid(), SIGTERM);
        auto line = c->waitFor("frames of the last scene: ", 30);
        c->stop();
        long frames = 0, whole = 0, part = 0, same = 0;
        double px = 0, share = 0, frameMs = 0, visit = 0, raster = 0;
        if (!line || std::sscanf(line->c_str() + line->find("frames of the last scene: "),
                                 "frames of the last scene: %ld frames: %ld drawn whole, %ld drawn in part, %ld "
                                 "unchanged; %lf pixels drawn a frame (%lf %% of the screen); %lf ms a frame, %lf %% "
                                 "of it visiting, %lf %% drawing",
                                 &frames, &whole, &part, &same, &px, &share, &frameMs, &visit, &raster) != 9)
            return state.SkipWithError(("no frame counts:\n" + c->output).c_str());
        ms += frameMs;
        drawing += visit + raster;
        pixels += px;
        partial += static_cast<double>(part) / static_cast<double>(frames);
        unchanged += static_cast<double>(same) / static_cast<double>(frames);
        state.SetIterationTime(frameMs / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = ms / n;
    state.counters["bare_ms"] = 1000 * bare;
    state.counters["ratio"] = bare > 0 ? ms / n / (1000 * bare) : 0;
    state.counters["drawing_pct"] = drawing / n;
    state.counters["pixels"] = pixels / n;
    state.counters["in_part_pct"] = 100 * partial / n;
    state.counters["unchanged_pct"] = 100 * unchanged / n;
    state.counters["cpu_pct"] = 100 * cpu / n;
    state.counters["rss_mb"] = rss / n;
}

void BM_MainSceneFrames(benchmark::State& state) { sceneFrames(state, "HomeScene", {"--auto-login", "device"}, 5); }
BENCHMARK(BM_MainSceneFrames)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoginSceneFrames(benchmark::State& state) { sceneFrames(state, "LoginScene", {}, 5); }
BENCHMARK(BM_LoginSceneFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
