// Data-table loading against a bare JSON parse of the same bytes ("load_vs_parse", the two alternating
// which runs first; goal: at most 1.2x), and the cost of text and key lookups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/TextTable.h"
#include "src/core/data/GConfig.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace korvane;

namespace {

const fs::path kSource = KORVANE_SOURCE_DIR;

// A file that cannot be opened gives an empty string, on which json::parse() in BigDataSet then
// throws. Binary mode keeps the bytes as they are on disk.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Key fields shifted per copy so that every copied row keeps a key of its own.
void shiftKeys(json& row, std::size_t copy) {
    // Only the row's own members are looked at, not nested ones. The suffix test is
    // case-sensitive, which is why "troopid" is listed by itself.
    for (auto& [name, value] : row.items()) {
        bool key = name == "id" || name == "Id" || name == "ID" || name.ends_with("Id") || name == "troopid" ||
                   name == "level" || name == "currentLevel" || name == "leadershipLvl" || name == "militaryRankLvl" ||
                   name == "castleLocationCombination";
        // Copy 0 keeps the sample's own keys.
        if (!key || copy == 0) continue;
        // In copy 2, a number 9001 becomes 2009001 and a string "12" becomes "12_2". Numeric keys
        // stay distinct across copies as long as the sample's lie within a range of 1,000,000.
        if (value.is_number_integer()) value = value.get<std::int64_t>() + static_cast<std::int64_t>(copy) * 1000000;
        else if (value.is_string()) value = value.get<std::string>() + "_" + std::to_string(copy);
    }
}

// A data set of about `bytes` made from the sample tables, written once into a temporary folder.
struct BigDataSet {
    fs::path dir;
    std::map<std::string, std::string> files;  // name -> bytes
    std::size_t total = 0;

    explicit BigDataSet(std::size_t bytes) {
        dir = fs::temp_directory_path() / ("korvane-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        fs::path sample = kSource / "res" / "configEN";
        std::size_t sampleSize = 0;
        for (auto& e : fs::directory_iterator(sample)) sampleSize += fs::file_size(e.path());
        // Rounded down, but at least one copy: a 3 MiB sample and a 20 MiB target give 6. The real
        // size differs somewhat, since dump() drops whitespace and shifted keys are longer;
        // `total` holds it.
        std::size_t copies = std::max<std::size_t>(1, bytes / sampleSize);
        for (auto& e : fs::directory_iterator(sample)) {
            json doc = json::parse(readAll(e.path()));
            for (auto& [member, rows] : doc.items()) {
                json big = json::array();
                for (std::size_t c = 0; c < copies; ++c)
                    for (json row : rows) {
                        shiftKeys(row, c);
                        big.push_back(std::move(row));
                    }
                rows = std::move(big);
            }
            std::string text = doc.dump();
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before anything loads it.
            std::ofstream(dir / e.path().filename(), std::ios::binary) << text;
            total += text.size();
            files.emplace(e.path().filename().string(), std::move(text));
        }
    }
    ~BigDataSet() {
        // With an error code, remove_all() reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_LoadAllTables(benchmark::State& state) {
    // Static, so the repetitions share one set of about 20 MiB and its folder lasts until the
    // program exits.
    static BigDataSet data(20u << 20);
    engine::setConsoleLevel(spdlog::level::err);
    auto& files = engine::FileUtils::instance();
    double loadSeconds = 0, parseSeconds = 0;
    bool parseFirst = true;
    // The parsed documents are let go outside the timing, as the loaded tables are (by GConfig::reset).
    std::vector<json> parsed;
    // Room for every document up front, so that no regrowth of the vector falls into the timed
    // parse.
    parsed.reserve(data.files.size());
    auto parse = [&] {
        auto t0 = std::chrono::steady_clock::now();
        for (auto& [name, bytes] : data.files) parsed.push_back(json::parse(bytes));
        parseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(parsed.data());
        parsed.clear();
    };
    for (auto _ : state) {
        if (parseFirst) parse();
        GConfig::reset();
        files.setSearchPaths({data.dir.string() + "/"});
        files.purgeCachedEntries();
        auto t2 = std::chrono::steady_clock::now();
        GConfig::_init();
        auto t3 = std::chrono::steady_clock::now();
        if (!parseFirst) parse();
        parseFirst = !parseFirst;
        double load = std::chrono::duration<double>(t3 - t2).count();
        loadSeconds += load;
        // Manual time reports the load alone; parse() runs in the same loop and would otherwise be
        // counted.
        state.SetIterationTime(load);
    }
    state.counters["MB"] = static_cast<double>(data.total) / (1 << 20);
    state.counters["load_vs_parse"] = loadSeconds / parseSeconds;
    GConfig::reset();
}
// An even number of iterations lets each side go first equally often, here three times.
BENCHMARK(BM_LoadAllTables)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

// Called before each timed loop. The benchmark library may call a benchmark function several times
// while it settles the iteration count, so this has to bear repetition.
void useSample() {
    engine::setConsoleLevel(spdlog::level::err);
    auto res = (kSource / "res").string();
    engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/"});
    if (!TextTables::loaded()) TextTables::load("en");
    GConfig::_init();
}

void BM_TextLookup(benchmark::State& state) {
    useSample();
    const int ids[] = {9021, 9489, 1703, 20051, 11000, 401, 22012, 9874};
    std::size_t i = 0;
    // The mask wraps the index over the 8 ids, so the array's length must stay a power of two and
    // match it. Taking the address keeps a copy of the text out of the timing.
    for (auto _ : state) benchmark::DoNotOptimize(&TT(ids[i++ & 7]));
}
BENCHMARK(BM_TextLookup);

void BM_KeyLookupByName(benchmark::State& state) {
    useSample();
    const char* keys[] = {"1", "3", "6", "12"};
    std::size_t i = 0;
    // Finding the table by its name is part of the measured cost here; the two benchmarks below do
    // it once, before their loops.
    for (auto _ : state) benchmark::DoNotOptimize(GConfig::getConfig("BuildingConfig").byKey(keys[i++ & 3]));
}
BENCHMARK(BM_KeyLookupByName);

void BM_KeyLookupHeldTable(benchmark::State& state) {
    useSample();
    const ConfigTable& upgrades = GConfig::getConfig("BuildingUpgradeConfig");
    const char* keys[] = {"1&0", "6&12", "8&29", "11&3"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(upgrades.byKey(keys[i++ & 3]));
}
BENCHMARK(BM_KeyLookupHeldTable);

void BM_KeyLookupNumber(benchmark::State& state) {
    useSample();
    const ConfigTable& items = GConfig::getConfig("ItemConfig");
    // Integer keys, so no key text is built or passed in the loop.
    const std::int64_t keys[] = {9001, 9103, 99031, 20001};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(items.byKey(keys[i++ & 3]));
}
BENCHMARK(BM_KeyLookupNumber);

}  // namespace
