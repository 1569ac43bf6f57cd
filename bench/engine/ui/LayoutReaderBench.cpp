// Loading a 500-node layout against parsing the same bytes with nlohmann::json alone; the
// "vs_parse" counter is the ratio, measured in the same run, each side first every other time (goal: at
// most 1.5).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/LayoutReader.h"

namespace {

// A screen-like tree: panels of rows, each row a background image, a title, a value, a button and an icon.
std::string makeLayout(int nodes) {
    nlohmann::json rows = nlohmann::json::array();
    int made = 1;
    int row = 0;
    while (made < nodes) {
        nlohmann::json kids = nlohmann::json::array();
        kids.push_back({{"kind", "Image"}, {"name", "imgBg"}, {"image", "row_bg.png"}, {"scale9", true},
                        {"capInsets", {10, 10, 20, 20}}, {"size", {600, 80}}, {"position", {300, 40}}});
        kids.push_back({{"kind", "Text"}, {"name", "labTitle"}, {"text", "Row " + std::to_string(row)},
                        {"fontSize", 22}, {"textColor", {255, 230, 150}}, {"position", {120, 50}}});
        kids.push_back({{"kind", "Text"}, {"name", "labValue"}, {"text", std::to_string(row * 37)},
                        {"fontSize", 18}, {"position", {300, 30}}, {"layout", {{"right", 20}, {"top", 10}}}});
        kids.push_back({{"kind", "Button"}, {"name", "btnGo"}, {"normal", "btn.png"}, {"pressed", "btn_p.png"},
                        {"title", "Go"}, {"titleSize", 20}, {"position", {520, 40}}, {"touch", true}});
        nlohmann::json row_node = {{"kind", "Panel"},         {"name", "row" + std::to_string(row)},
                                   {"size", {600, 80}},       {"position", {20, 880 - 90 * (row % 10)}},
                                   {"anchor", {0, 0}},        {"layout", {{"left", 20}, {"stretchWidth", true}, {"right", 20}}},
                                   {"children", kids}};
        if (row % 3 == 0)
            row_node["children"].push_back({{"kind", "Image"}, {"name", "imgIcon"}, {"image", "icon.png"},
                                            {"position", {40, 40}}, {"scale", 0.5}});
        made += 1 + static_cast<int>(row_node["children"].size());
        rows.push_back(std::move(row_node));
        ++row;
    }
    nlohmann::json doc = {{"version", 1},
                          {"root", {{"kind", "Panel"}, {"name", "Bench"}, {"size", {640, 960}}, {"children", rows}}}};
    return doc.dump(2);
}

const std::string& layoutText() {
    static const std::string text = makeLayout(500);
    return text;
}

void BM_JsonParse(benchmark::State& state) {
    const std::string& text = layoutText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse);

// Parse and load alternate in one loop, so that a busy machine slows both alike. The fonts' measurements
// are warm, as they are for every screen after the first.
void BM_LayoutLoad(benchmark::State& state) {
    engine::setConsoleLevel(spdlog::level::off);
    const std::string& text = layoutText();
    engine::ui::LayoutReader::parse(text, "bench.json");  // fonts and placeholder boxes warm
    using clock = std::chrono::steady_clock;
    clock::duration parse{}, load{};
    bool parseFirst = true;
    auto bare = [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); };
    // The loaded tree is let go outside the timing: a screen closes long after it loaded.
    std::optional<engine::ui::LoadedLayout> kept;
    auto real = [&] { kept.emplace(engine::ui::LayoutReader::parse(text, "bench.json")); };
    for (auto _ : state) {
        auto t0 = clock::now();
        if (parseFirst) bare(); else real();
        auto t1 = clock::now();
        if (parseFirst) real(); else bare();
        auto t2 = clock::now();
        kept.reset();
        parse += parseFirst ? t1 - t0 : t2 - t1;
        load += parseFirst ? t2 - t1 : t1 - t0;
        parseFirst = !parseFirst;
    }
    state.counters["vs_parse"] = std::chrono::duration<double>(load) / std::chrono::duration<double>(parse);
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(load).count() / static_cast<double>(state.iterations());
    std::size_t nodes = 0;
    auto root = engine::ui::LayoutReader::parse(text, "bench.json").root;
    root->enumerateChildren([&](engine::Node&) { return ++nodes, true; });
    state.counters["nodes"] = static_cast<double>(nodes + 1);
}
BENCHMARK(BM_LayoutLoad)->Repetitions(3)->DisplayAggregatesOnly(true);

// The node building alone, from a parsed document.
void BM_LayoutBuildOnly(benchmark::State& state) {
    engine::setConsoleLevel(spdlog::level::off);
    auto doc = nlohmann::json::parse(layoutText());
    for (auto _ : state) benchmark::DoNotOptimize(engine::ui::LayoutReader::build(doc, "bench.json"));
}
BENCHMARK(BM_LayoutBuildOnly);

}  // namespace
