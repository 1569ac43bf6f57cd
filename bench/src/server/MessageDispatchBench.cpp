// A mix of frequent server messages (resources, troop status, chat) through the client's entry point,
// against parsing the same bodies with protobuf alone. Goal: the dispatcher costs at most 1.5x the
// bare parse. The per-message log line is a debug line; "_DebugLog" runs it formatted into a silent
// sink, as a debug build does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/event/EventDispatcher.h"
#include "src/server/MsgCenter.h"

namespace {

using korvane::EventDispatcher;
using namespace korvane::proto;

struct Message {
    int id;
    std::string body;
};

std::vector<Message> makeMix() {
    LongValuesProto resources;
    for (std::int64_t v : std::initializer_list<std::int64_t>{51234, 48012, 50990, 20455, 312, 1}) resources.add_values(v);
    LongValuesProto troop;
    for (std::int64_t v : std::initializer_list<std::int64_t>{8000000001234, 1, 1700000000000, 1700000360000, 120, 85, 2, 101, 30, 104, 12, 7, 5, 0})
        troop.add_values(v);
    S2CTalkProto talk;
    talk.set_channeltype(0);
    talk.set_sendplayerid(500123);
    talk.set_recvplayerid(0);
    talk.set_sendplayername("Commander Rex");
    talk.set_msg(R"({"vip":3,"icon":12,"msg":[{"type":0,"str":"Meet at the iron mine near 120,85 in ten minutes"}]})");
    talk.set_photos(4);
    std::vector<Message> mix;
    for (int i = 0; i < 4; ++i) mix.push_back({svr::S2C_RESOURCE_CHANGED, resources.SerializeAsString()});
    for (int i = 0; i < 3; ++i) mix.push_back({svr::S2C_TROOP_STATUS_CHANGED, troop.SerializeAsString()});
    for (int i = 0; i < 3; ++i) mix.push_back({svr::S2C_TALK, talk.SerializeAsString()});
    return mix;
}

const std::vector<Message>& mix() {
    static const std::vector<Message> m = makeMix();
    return m;
}

void onEvent(EventDispatcher&, const EventDispatcher::Args& args) { benchmark::DoNotOptimize(args.size()); }

// The families of these messages land with the player model; until then branches of the same shape
// (parse, event with the parsed record) stand in for them.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& director = engine::Director::instance();
    director.reset();
    director.runWithScene(engine::Scene::create());
    auto& branches = korvane::MsgCenter::instance().branches();
    auto raise = [](int id) {
        return [id](const auto& m) { korvane::raiseEvent(id, engine::MessagePtr(m)); };
    };
    if (!branches.find(svr::S2C_RESOURCE_CHANGED))
        branches.on<LongValuesProto>(svr::S2C_RESOURCE_CHANGED, raise(svr::S2C_RESOURCE_CHANGED));
    if (!branches.find(svr::S2C_TROOP_STATUS_CHANGED))
        branches.on<LongValuesProto>(svr::S2C_TROOP_STATUS_CHANGED, raise(svr::S2C_TROOP_STATUS_CHANGED));
    if (!branches.find(svr::S2C_TALK)) branches.on<S2CTalkProto>(svr::S2C_TALK, raise(svr::S2C_TALK));
    for (int id : {svr::S2C_RESOURCE_CHANGED, svr::S2C_TROOP_STATUS_CHANGED, svr::S2C_TALK})
        korvane::globalDispatcher().addEventListener(id, onEvent);
    engine::setConsoleLevel(spdlog::level::off);
}

struct LogLevel {
    explicit LogLevel(spdlog::level::level_enum level) : saved(engine::log().level()) { engine::log().set_level(level); }
    ~LogLevel() { engine::log().set_level(saved); }
    spdlog::level::level_enum saved;
};

void dispatchMix() {
    for (const Message& m : mix()) korvane::GlobalOnReceiveProtoMessage(m.id, m.body);
}

void parseMix() {
    for (const Message& m : mix()) {
        if (m.id == svr::S2C_TALK) {
            S2CTalkProto talk;
            benchmark::DoNotOptimize(talk.ParseFromString(m.body));
        } else {
            LongValuesProto values;
            benchmark::DoNotOptimize(values.ParseFromString(m.body));
        }
    }
}

void BM_ParseOnly(benchmark::State& state) {
    setUp();
    for (auto _ : state) parseMix();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix().size()));
}

void BM_Dispatch(benchmark::State& state) {
    setUp();
    LogLevel release(spdlog::level::info);
    for (auto _ : state) dispatchMix();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix().size()));
}

void BM_Dispatch_DebugLog(benchmark::State& state) {
    setUp();
    LogLevel debug(spdlog::level::debug);
    for (auto _ : state) dispatchMix();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix().size()));
}

// Both in the same iterations; the counter "ratio" is dispatch time over bare-parse time.
void BM_DispatchOverParse(benchmark::State& state) {
    setUp();
    LogLevel release(spdlog::level::info);
    std::chrono::nanoseconds parse{0}, dispatch{0};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        parseMix();
        const auto t1 = std::chrono::steady_clock::now();
        dispatchMix();
        const auto t2 = std::chrono::steady_clock::now();
        parse += t1 - t0;
        dispatch += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(dispatch.count()) / static_cast<double>(parse.count());
}

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_Dispatch);
BENCHMARK(BM_Dispatch_DebugLog);
BENCHMARK(BM_DispatchOverParse);

}  // namespace
