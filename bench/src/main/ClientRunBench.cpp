// The built client as a player starts it, headless, against the built test server on free ports.
//
// Start-up: process start to the first frame of the login scene, and to the first frame of the main scene
// with --auto-login device; paired with the bare start of the same program (--version: loaded, run, gone).
// Counters: "ms" per run, "ratio" = start-up / bare start, "rss_mb" resident memory at that first frame.
// Goals: the login frame within 300 ms, the main scene within 800 ms.
// Stages, from the client's own log times: "load_ms" the program loaded up to main (the start it counts
// from), "startup_ms" from there to entering the login scene, "login_scene_ms" to its first frame; for the
// main scene also "exchange_ms" from that frame to entering the main scene (login, servers, character) and
// "main_scene_ms" to the main scene's first frame.
//
// Frame cost of the main scene: once its first frame is drawn it stands for some seconds with its ambient
// animations running; the client's own frame counts (its exit line) give the time a frame, the share of it
// spent visiting and drawing, and the pixels drawn a frame; /proc gives its CPU share and resident memory.
// Paired with the bare cost of drawing the screen once: a 640x960 picture copied to the same kind of
// software surface, a frame. "ratio" = the main scene's frame / the bare full-screen draw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/src/main/BareScreen.h"
#include "bench/src/main/BenchPrograms.h"

namespace {

using namespace korvanebench;

// The client headless with a fresh writable folder (a new device, so a new account on the device login).
std::unique_ptr<Program> client(const std::vector<std::string>& extra) {
    static int run = 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("korvane-bench-" + std::to_string(getpid()) + "-" + std::to_string(run++));
    std::filesystem::create_directories(folder);
    std::vector<std::string> args{KORVANE_CLIENT, "--headless",    "--res",    "res",
                                  "--writable",   folder.string(), "--server", service()};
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

// The log time in ms of the day of the first line holding `text` ("[12:34:56.789] ..."); -1 when none.
double logTime(const std::string& output, const std::string& text) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int h = 0, m = 0, s = 0, ms = 0;
        if (line.find(text) != std::string::npos && std::sscanf(line.c_str(), "[%d:%d:%d.%d]", &h, &m, &s, &ms) == 4)
            return ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
    }
    return -1;
}

void startUp(benchmark::State& state, const std::string& scene, const std::vector<std::string>& extra) {
    if (service().empty()) return state.SkipWithError("the test server did not start");
    double total = 0, bare = 0, rss = 0;
    std::map<std::string, double> stages;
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
        // Times the client logged, from its own start (main): the login frame's line says how long after it.
        double own = 0;
        std::sscanf(c->output.c_str() + c->output.find("first frame of LoginScene drawn "),
                    "first frame of LoginScene drawn %lf", &own);
        const double loginFrame = logTime(c->output, "first frame of LoginScene drawn"), start = loginFrame - own;
        stages["load_ms"] += 1000 * took - (logTime(c->output, "first frame of " + scene + " drawn") - start);
        stages["startup_ms"] += logTime(c->output, "entering scene LoginScene") - start;
        stages["login_scene_ms"] += loginFrame - logTime(c->output, "entering scene LoginScene");
        if (scene == "HomeScene") {
            stages["exchange_ms"] += logTime(c->output, "entering scene HomeScene") - loginFrame;
            stages["main_scene_ms"] += logTime(c->output, "first frame of HomeScene drawn") -
                                       logTime(c->output, "entering scene HomeScene");
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * total / n;
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["ratio"] = total / bare;
    state.counters["rss_mb"] = rss / n;
    for (const auto& [name, sum] : stages) state.counters[name] = sum / n;
}

void BM_StartUpToTheLoginFrame(benchmark::State& state) { startUp(state, "LoginScene", {}); }
BENCHMARK(BM_StartUpToTheLoginFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpToTheMainScene(benchmark::State& state) { startUp(state, "HomeScene", {"--auto-login", "device"}); }
BENCHMARK(BM_StartUpToTheMainScene)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare cost of drawing the screen once, a frame.
double bareFullScreenSeconds() {
    BareScreen bare;
    if (!bare.ready()) return 0;
    constexpr int kFrames = 200;
    const auto start = Steady::now();
    for (int i = 0; i < kFrames; ++i) bare.draw();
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
