// A mix of frequent server messages (resources, troop status, chat) through the client's entry point,
// with a player record so that the real branches run, against parsing the same bodies with protobuf
// alone. Goal: the dispatcher costs at most 1.3x the bare parse. The per-message log line is a debug
// line; "_DebugLog" runs it formatted into a silent sink, as a debug build does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/Alternating.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"

namespace {

using korvane::EventDispatcher;
using namespace korvane::proto;

constexpr std::int64_t kTroopId = 8000000001234;

struct Message {
    int id;
    std::string body;
};

std::vector<Message> makeMix() {
    LongValuesProto resources;
    for (std::int64_t v : std::initializer_list<std::int64_t>{51234, 48012, 50990, 20455, 312, 1})
        resources.add_values(v);
    // A complete status record of a marching troop without units: 14 numbers.
    LongValuesProto troop;
    for (std::int64_t v : std::initializer_list<std::int64_t>{kTroopId, 1, 1700000000000, 1700000360000, 120, 85, 2,
                                                              101, 30, 104, 0, 7, 5, 0})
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

// The real branches need the enter-game record: one with the marching troop the status messages name.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& director = engine::Director::instance();
    director.reset();
    director.runWithScene(engine::Scene::create());
    (void)korvane::MsgCenter::instance();
    auto record = std::make_shared<CharInfoProto>();
    record->set_cid(500007);
    record->set_ironres(50000);
    auto* march = record->mutable_movingtroopsqueue()->add_movingtroops();
    march->set_uniqid(kTroopId);
    march->set_status(1);
    korvane::Player::instance().charInfo = record;
    for (int id : {svr::S2C_RESOURCE_CHANGED, svr::S2C_TROOP_STATUS_CHANGED, svr::S2C_TALK})
        korvane::globalDispatcher().addEventListener(id, onEvent);
    engine::setConsoleLevel(spdlog::level::off);
}

struct LogLevel {
    explicit LogLevel(spdlog::level::level_enum level) : saved(engine::log().level()) {
        engine::log().set_level(level);
    }
    ~LogLevel() { engine::log().set_level(saved); }
    spdlog::level::level_enum saved;
};

// `only`: the mix's messages of one id (0: all of them), to tell which branch costs what.
void dispatchMix(int only = 0) {
    for (const Message& m : mix())
        if (only == 0 || m.id == only) korvane::GlobalOnReceiveProtoMessage(m.id, m.body);
}

void parseMix(int only = 0) {
    for (const Message& m : mix()) {
        if (only != 0 && m.id != only) continue;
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

// Both in the same iterations, each side first every other time so that neither always finds the
// caches warmed by the other; the counter "ratio" is dispatch time over bare-parse time.
// The argument picks one id of the mix (0: the whole mix).
void BM_DispatchOverParse(benchmark::State& state) {
    setUp();
    LogLevel release(spdlog::level::info);
    const int only = static_cast<int>(state.range(0));
    const auto times = korvanebench::alternating(
        state, [&] { dispatchMix(only); }, [&] { parseMix(only); });
    state.counters["ratio"] = times.ratio();
}

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_Dispatch);
BENCHMARK(BM_Dispatch_DebugLog);
BENCHMARK(BM_DispatchOverParse)
    ->Arg(0)
    ->Arg(svr::S2C_RESOURCE_CHANGED)
    ->Arg(svr::S2C_TROOP_STATUS_CHANGED)
    ->Arg(svr::S2C_TALK)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace
