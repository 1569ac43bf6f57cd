// The key-value store against a bare prepared SQLite statement doing the same work on the same kind
// of file (WAL, full sync). The store's overhead is printed as a ratio at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"

namespace fs = std::filesystem;

namespace {

// Times three pairs of loops, one half through the engine's key-value store and the other through
// hand-written SQLite statements, and prints the quotient of each pair. Every benchmark makes its
// own temporary folder and writes the same 1,000 integer rows before its timed loop, which then
// walks round those keys. A custom reporter keeps one time per benchmark function name while the
// library runs them. After the run, main looks the pairs up by those names, so renaming a
// benchmark function drops its pair from the summary until main's list is changed too.
constexpr int kKeys = 1000;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("key." + std::to_string(i));
    return keys;
}
// Built once before main, so no timed loop pays for formatting a key. The raw statements also rely
// on these strings staying put while they are bound.
const std::vector<std::string> keys = makeKeys();

// Removes its directory when it goes out of scope. Declare it before a Raw: locals are destroyed
// in reverse order, so the connection closes before its file is deleted.
struct Folder {
    Folder() {
        // mkdtemp writes the final name over the X's, so the pattern has to be a modifiable string
        // and not a literal.
        std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// The baseline: one connection, one upsert and one select statement, nothing else.
struct Raw {
    explicit Raw(const fs::path& file) {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value)",
                     nullptr, nullptr, nullptr);
        // Preparing compiles against the schema, so the table must exist before either statement
        // is prepared.
        sqlite3_prepare_v2(db,
                           "INSERT INTO data(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &set, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key = ?1", -1, &get, nullptr);
    }
    ~Raw() {
        // sqlite3_close refuses to close a connection that still has unfinalized statements, so
        // both go first.
        sqlite3_finalize(set);
        sqlite3_finalize(get);
        sqlite3_close(db);
    }
    void begin() { sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); }
    void commit() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    void setInt(const std::string& key, std::int64_t v) {
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so the key must outlive
        // the step.
        sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(set, 2, v);
        sqlite3_step(set);
        // A stepped statement takes no new bindings until it is reset.
        sqlite3_reset(set);
    }
    std::string getText(const std::string& key) {
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::string out;
        // The rows hold integers, so SQLite converts on reading: key.37 comes back as "37". The
        // text is copied out before the reset, which ends the pointer's life. A missing key gives
        // an empty string.
        if (sqlite3_step(get) == SQLITE_ROW)
            out.assign(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(get, 0)));
        sqlite3_reset(get);
        return out;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;
};

engine::UserDefault& openStore(const Folder& f) {
    auto& store = engine::UserDefault::instance();
    store.open((f.path / "store.sqlite").string());
    for (int i = 0; i < kKeys; ++i) store.setIntegerForKey(keys[static_cast<std::size_t>(i)], i);
    store.flush();
    return store;
}

// One transaction for all rows; with full sync, separate inserts would each wait for the disk.
void fill(Raw& raw) {
    raw.begin();
    for (int i = 0; i < kKeys; ++i) raw.setInt(keys[static_cast<std::size_t>(i)], i);
    raw.commit();
}

void StoreSet(benchmark::State& state) {
    Folder f;
    auto& store = openStore(f);
    std::int64_t i = 0;
    for (auto _ : state) {
        // The key wraps while the value keeps growing: at i = 1000, key.0 is set to 1000. From the
        // second pass on, a write therefore changes what is stored.
        store.setIntegerForKey(keys[static_cast<std::size_t>(i % kKeys)], i);
        ++i;
    }
    // The store is a shared instance that outlives this function, so it is reset while the folder
    // still exists.
    store.reset();
}

void RawSet(benchmark::State& state) {
    Folder f;
    Raw raw(f.path / "raw.sqlite");
    fill(raw);
    // The transaction stays open across the whole loop, so no commit is timed, just as StoreSet
    // calls no flush in its loop.
    raw.begin();
    std::int64_t i = 0;
    for (auto _ : state) {
        raw.setInt(keys[static_cast<std::size_t>(i % kKeys)], i);
        ++i;
    }
    raw.commit();
}

void StoreGet(benchmark::State& state) {
    Folder f;
    auto& store = openStore(f);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.getStringForKey(keys[i++ % kKeys]));
    store.reset();
}

void RawGet(benchmark::State& state) {
    Folder f;
    Raw raw(f.path / "raw.sqlite");
    fill(raw);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(raw.getText(keys[i++ % kKeys]));
}

void StoreSetFlush(benchmark::State& state) {
    Folder f;
    auto& store = openStore(f);
    std::int64_t i = 0;
    for (auto _ : state) {
        store.setIntegerForKey(keys[static_cast<std::size_t>(i % kKeys)], i);
        store.flush();
        ++i;
    }
    store.reset();
}

void RawSetCommit(benchmark::State& state) {
    Folder f;
    Raw raw(f.path / "raw.sqlite");
    fill(raw);
    std::int64_t i = 0;
    for (auto _ : state) {
        // A transaction per iteration puts the cost of a synced commit in each sample, the
        // counterpart of the flush in StoreSetFlush.
        raw.begin();
        raw.setInt(keys[static_cast<std::size_t>(i % kKeys)], i);
        raw.commit();
        ++i;
    }
}

BENCHMARK(StoreSet);
BENCHMARK(RawSet);
BENCHMARK(StoreGet);
BENCHMARK(RawGet);
BENCHMARK(StoreSetFlush);
BENCHMARK(RawSetCommit);

// Prints the usual table and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the mean counts; otherwise the single run.
        for (const auto& r : runs) {
            // A failed run leaves no entry, and main then leaves out its pair.
            if (r.error_occurred) continue;
            const auto& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
                // Adjusted time is per iteration in the benchmark's own unit, so the two halves of
                // a pair must be registered with the same unit for their quotient to mean
                // anything.
                times[name] = r.GetAdjustedRealTime();
                fromMean.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !fromMean.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> fromMean;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nkey-value store time / raw SQLite time (1.00 = no overhead):\n");
    for (auto [store, raw] : {std::pair{"StoreGet", "RawGet"}, std::pair{"StoreSet", "RawSet"},
                              std::pair{"StoreSetFlush", "RawSetCommit"}}) {
        auto s = reporter.times.find(store), r = reporter.times.find(raw);
        // A command-line filter can leave out either half, in which case the line is skipped.
        // Times of 150 and 100 print as 1.50.
        if (s != reporter.times.end() && r != reporter.times.end() && r->second > 0)
            std::printf("  %-14s %.2f\n", store, s->second / r->second);
    }
    return 0;
}
