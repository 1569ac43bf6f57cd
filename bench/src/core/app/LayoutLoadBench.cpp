// Loading shipped screens as a screen does (LayoutReader::loadWithTimeline through the client's own search
// paths, the sprite sheets indexed as at start-up, every widget real) against parsing the same files' bytes with
// nlohmann::json alone; the "vs_parse" counter is the ratio, measured in the same run, each side first
// every other time (goal: at most 1.5 for about 500 nodes). BM_LayoutLoadStyled does the same for a layout of
// 500 nodes that all use margins, pins that stretch them and nine-slice pictures.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/Startup.h"

namespace {

namespace fs = std::filesystem;
const fs::path kRes = fs::path(KORVANE_SOURCE_DIR) / "res";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t countNodes(const nlohmann::json& node) {
    std::size_t n = 1;
    if (auto it = node.find("children"); it != node.end())
        for (auto& c : *it) n += countNodes(c);
    return n;
}

struct Screen {
    std::string name;  // "X.csb"
    std::string text;  // the file's bytes, for the bare parse
    std::size_t nodes = 0;
};

// The client's start: its search list in its order (an empty hot-update folder first, as on a fresh
// install) and the sheet index, every indexed sheet read on the first ask for one of its frames.
void useShippedRes() {
    static bool done = [] {
        engine::setConsoleLevel(spdlog::level::off);
        auto& files = engine::FileUtils::instance();
        const std::string hot = (fs::temp_directory_path() / "korvane-bench-no-hotupdate").string() + "/";
        const std::string res = kRes.string(), app = fs::path(KORVANE_SOURCE_DIR).string() + "/";
        files.setSearchPaths({});
        for (auto& p : korvane::codeSearchPaths(hot, "", res, app)) files.addSearchPath(p);
        for (auto& p : korvane::resourceSearchPaths(hot, "", "en", res, app)) files.addSearchPath(p);
        files.addSearchPath(app);
        korvane::buildTextureIndex();
        return true;
    }();
    (void)done;
}

// Every shipped layout, largest first.
const std::vector<Screen>& shippedScreens() {
    static const std::vector<Screen> all = [] {
        std::vector<Screen> out;
        for (auto& e : fs::directory_iterator(kRes / "layouts")) {
            if (e.path().extension() != ".json") continue;
            Screen s{e.path().stem().string() + ".csb", readAll(e.path())};
            s.nodes = countNodes(nlohmann::json::parse(s.text)["root"]);
            out.push_back(std::move(s));
        }
        std::sort(out.begin(), out.end(),
                  [](auto& a, auto& b) { return a.nodes != b.nodes ? a.nodes > b.nodes : a.name < b.name; });
        return out;
    }();
    return all;
}

// The largest screens that together hold at least `nodes` nodes.
std::vector<Screen> largestScreens(std::size_t nodes) {
    std::vector<Screen> out;
    std::size_t total = 0;
    for (auto& s : shippedScreens()) {
        if (total >= nodes) break;
        out.push_back(s);
        total += s.nodes;
    }
    return out;
}

// Parse and load alternate in one loop, so that a busy machine slows both alike. A first load outside the
// timing reads the sheets and measures the fonts, as the first screen of a run does for the rest.
void timeScreens(benchmark::State& state, const std::vector<Screen>& screens) {
    useShippedRes();
    for (auto& s : screens) engine::ui::LayoutReader::loadWithTimeline(s.name);
    using clock = std::chrono::steady_clock;
    clock::duration parse{}, load{};
    bool parseFirst = true;
    auto bare = [&] {
        for (auto& s : screens) benchmark::DoNotOptimize(nlohmann::json::parse(s.text));
    };
    // The loaded trees are let go outside the timing: a screen closes long after it loaded.
    std::vector<engine::ui::LoadedLayout> kept;
    kept.reserve(screens.size());
    auto real = [&] {
        for (auto& s : screens) kept.push_back(engine::ui::LayoutReader::loadWithTimeline(s.name));
    };
    for (auto _ : state) {
        auto t0 = clock::now();
        if (parseFirst) bare();
        else real();
        auto t1 = clock::now();
        if (parseFirst) real();
        else bare();
        auto t2 = clock::now();
        kept.clear();
        parse += parseFirst ? t1 - t0 : t2 - t1;
        load += parseFirst ? t2 - t1 : t1 - t0;
        parseFirst = !parseFirst;
    }
    std::size_t nodes = 0, bytes = 0;
    for (auto& s : screens) nodes += s.nodes, bytes += s.text.size();
    state.counters["vs_parse"] = std::chrono::duration<double>(load) / std::chrono::duration<double>(parse);
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(load).count() /
                                static_cast<double>(state.iterations());
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["screens"] = static_cast<double>(screens.size());
    state.SetBytesProcessed(static_cast<long>(state.iterations() * bytes));
}

// Rows of a relative panel pinned to stretch across its parent, each holding a nine-slice background that
// stretches with it, a nine-slice button and two texts placed against it with margins, and a stretched bar:
// 500 nodes in all.
const Screen& styledScreen() {
    static const Screen screen = [] {
        nlohmann::json rows = nlohmann::json::array();
        for (int i = 0; i < 83; ++i) {
            nlohmann::json row = {
                {"kind", "Panel"},
                {"name", "row" + std::to_string(i)},
                {"layoutType", "relative"},
                {"size", {600, 100}},
                {"backgroundImage", "activityEntryBg.png"},
                {"backgroundImageSource", "frame"},
                {"backgroundScale9", true},
                {"backgroundCapInsets", {20, 20, 60, 60}},
                {"layout", {{"left", 10}, {"right", 10}, {"top", 10 + i * 104}, {"stretchWidth", true}}}};
            row["children"] = nlohmann::json::array({
                {{"kind", "Image"},
                 {"name", "imgBg"},
                 {"image", "activityEntryBg.png"},
                 {"imageSource", "frame"},
                 {"scale9", true},
                 {"capInsets", {20, 20, 60, 60}},
                 {"size", {580, 90}},
                 {"layout",
                  {{"left", 10},
                   {"right", 10},
                   {"top", 5},
                   {"bottom", 5},
                   {"stretchWidth", true},
                   {"stretchHeight", true}}}},
                {{"kind", "Button"},
                 {"name", "btnGo"},
                 {"normal", "activityEntryBg.png"},
                 {"imageSource", "frame"},
                 {"scale9", true},
                 {"capInsets", {20, 20, 60, 60}},
                 {"size", {140, 60}},
                 {"title", "Go"},
                 {"layout", {{"align", "right"}, {"margin", {0, 0, 16, 0}}}}},
                {{"kind", "Text"},
                 {"name", "labName"},
                 {"text", "Row " + std::to_string(i)},
                 {"fontSize", 24},
                 {"layout", {{"align", "topLeft"}, {"margin", {20, 12, 0, 0}}}}},
                {{"kind", "Text"},
                 {"name", "labHint"},
                 {"text", "hint"},
                 {"fontSize", 18},
                 {"layout", {{"align", "leftOf"}, {"relativeTo", "btnGo"}, {"margin", {0, 0, 12, 0}}}}},
                {{"kind", "LoadingBar"},
                 {"name", "bar"},
                 {"image", "activityEntryBg.png"},
                 {"imageSource", "frame"},
                 {"scale9", true},
                 {"size", {300, 12}},
                 {"percent", 40},
                 {"layout", {{"align", "bottomLeft"}, {"margin", {20, 0, 0, 10}}}}},
            });
            rows.push_back(std::move(row));
        }
        nlohmann::json doc = {{"root",
                               {{"kind", "Panel"},
                                {"name", "root"},
                                {"size", {640, 8700}},
                                {"children", rows},
                                {"layoutType", "absolute"}}}};
        const fs::path folder = fs::temp_directory_path() / "korvane-bench-styled-layout";
        fs::create_directories(folder / "layouts");
        Screen s{"BenchStyledRows.csb", doc.dump(1)};  // indented as the shipped files are
        std::ofstream(folder / "layouts" / "BenchStyledRows.json", std::ios::binary) << s.text;
        engine::FileUtils::instance().addSearchPath(folder.string() + "/");
        s.nodes = countNodes(doc["root"]);
        return s;
    }();
    return screen;
}

void BM_LayoutLoad(benchmark::State& state) { timeScreens(state, largestScreens(500)); }
BENCHMARK(BM_LayoutLoad)->Repetitions(3)->DisplayAggregatesOnly(true);

void BM_LayoutLoadEveryScreen(benchmark::State& state) { timeScreens(state, shippedScreens()); }
BENCHMARK(BM_LayoutLoadEveryScreen)->Repetitions(3)->DisplayAggregatesOnly(true);

void BM_LayoutLoadStyled(benchmark::State& state) {
    useShippedRes();
    timeScreens(state, {styledScreen()});
}
BENCHMARK(BM_LayoutLoadStyled)->Repetitions(3)->DisplayAggregatesOnly(true);

// The node building alone, from the parsed documents of the same screens.
void BM_LayoutBuildOnly(benchmark::State& state) {
    useShippedRes();
    std::vector<std::pair<std::string, nlohmann::json>> docs;
    for (auto& s : largestScreens(500)) docs.emplace_back("layouts/" + s.name, nlohmann::json::parse(s.text));
    for (auto& [file, doc] : docs) engine::ui::LayoutReader::build(doc, file);
    for (auto _ : state)
        for (auto& [file, doc] : docs) benchmark::DoNotOptimize(engine::ui::LayoutReader::build(doc, file));
}
BENCHMARK(BM_LayoutBuildOnly);

}  // namespace
