// Frames decoded from bursts of small messages, against a bare loop that only walks the same length
// fields. Goal: the decoder costs at most 1.5x the bare walk, whatever the burst.
//
// The network module's read path at bursts of 1,000 to 400,000 messages: 64 KiB reads queued by the
// module's FrameQueue until the frame delivers every body to a handler, against the same walk over the
// length fields reading each id and body size (walk 0) or only the lengths (walk 1), or against the same
// 64 KiB reads copied into memory first and then walked for ids and sizes (walk 2): the bytes have to reach
// memory whoever cuts them, so walk 2 leaves only the cutting and the handler calls. Goals: at most 2x the
// bare walks, 1.5x walk 2, at every size, flat as the burst grows.
//
// Who reads which way: the client's module through FrameQueue, the test server through feed(), the
// tests' raw clients through append() and next().
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bench/Alternating.h"
#include "native/Frame.h"

namespace {

constexpr int kMessages = 100000;

const std::string& stream() {
    static const std::string s = [] {
        std::string out;
        for (int i = 0; i < kMessages; ++i) native::appendFrame(out, 2000 + i % 200, std::string(4 + i % 24, 'x'));
        return out;
    }();
    return s;
}

std::uint64_t bareWalk(const std::string& s) {
    std::size_t at = 0;
    std::uint64_t sum = 0;
    while (at + 4 <= s.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
        const std::uint32_t len = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                  (std::uint32_t{p[2]} << 8) | p[3];
        sum += len;
        at += 4 + len;
    }
    return sum;
}

// Bodies of 4 to 27 bytes; `tiny`: of 0 to 3 (bare acknowledgements and single numbers), where the cost of
// each frame, not of its bytes, is all there is.
std::string makeBurst(int messages, bool tiny) {
    std::string out;
    for (int i = 0; i < messages; ++i)
        native::appendFrame(out, 2000 + i % 200, std::string(tiny ? i % 4 : 4 + i % 24, 'x'));
    return out;
}

const std::string& burst(int messages, bool tiny = false) {
    static std::map<std::pair<int, bool>, std::string> bursts;
    auto& s = bursts[{messages, tiny}];
    if (s.empty()) s = makeBurst(messages, tiny);
    return s;
}

// The test server's path: every read goes to feed(), which cuts the frames lying whole in it in place.
std::uint64_t decodeAll(native::FrameDecoder& decoder, const std::string& s, std::size_t read) {
    decoder.reset();
    std::uint64_t sum = 0;
    const auto onFrame = [&sum](const native::FrameView& frame) {
        sum += frame.id + frame.body.size();
        return true;
    };
    for (std::size_t at = 0; at < s.size(); at += read)
        decoder.feed(s.data() + at, std::min(read, s.size() - at), onFrame);
    return sum;
}

// append() and next(): every read copied into the decoder's buffer first.
std::uint64_t appendAndNext(native::FrameDecoder& decoder, const std::string& s, std::size_t read) {
    decoder.reset();
    std::uint64_t sum = 0;
    native::FrameView frame;
    for (std::size_t at = 0; at < s.size(); at += read) {
        decoder.append(s.data() + at, std::min(read, s.size() - at));
        while (decoder.next(frame) == native::FrameDecoder::Status::Frame) sum += frame.id + frame.body.size();
    }
    return sum;
}

void BM_BareLengthWalk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareWalk(stream()));
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_FrameDecoder(benchmark::State& state) {
    native::FrameDecoder decoder;
    for (auto _ : state) benchmark::DoNotOptimize(decodeAll(decoder, stream(), stream().size()));
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// "ratio" is the path's time over its baseline's; a run is range(0) messages.
void setRatioCounters(benchmark::State& state, const korvanebench::AlternatingTimes& t) {
    state.counters["ratio"] = t.ratio();
    state.counters["ns_per_message"] = t.pathSeconds * 1e9 / static_cast<double>(state.iterations() * state.range(0));
}

// Bursts of 1,000 to 400,000 messages, arriving as one read (read 0) or in the test server's 16 KiB reads,
// decoded by feed() (way 1, the server's) or by append() and next() (way 0), of small bodies (tiny 0) or
// tiny ones (tiny 1). Both sides in the same iterations, each first every other time; "ratio" is decoder time
// over bare-walk time (goal: 1.5, flat as the burst grows).
void BM_DecoderOverBareWalk(benchmark::State& state) {
    const std::string& s = burst(static_cast<int>(state.range(0)), state.range(3) == 1);
    const std::size_t read = state.range(1) > 0 ? static_cast<std::size_t>(state.range(1)) : s.size();
    const bool feed = state.range(2) == 1;
    native::FrameDecoder decoder;
    auto decode = [&] {
        benchmark::DoNotOptimize(feed ? decodeAll(decoder, s, read) : appendAndNext(decoder, s, read));
    };
    const auto t = korvanebench::alternating(state, decode, [&] { benchmark::DoNotOptimize(bareWalk(s)); });
    setRatioCounters(state, t);
}

std::uint32_t u32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}

// What a handler would see at the least: each message's id and body size.
std::uint64_t walkIdsAndSizes(const std::string& s) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at + 8 <= s.size();) {
        const std::uint32_t len = u32(s.data() + at);
        sum += u32(s.data() + at + 4) + (len - 4);
        at += 4 + len;
    }
    return sum;
}

// The module's path: each read of up to 64 KiB lands in the room the queue prepared (the copy stands for
// the socket's), then the frame delivers to the handler, which is a std::function as the module's is.
std::uint64_t readPath(native::FrameQueue& queue, const std::string& s) {
    constexpr std::size_t kRead = 64 * 1024;
    std::uint64_t sum = 0;
    const std::function<void(int, std::string_view)> handler = [&sum](int id, std::string_view body) {
        sum += static_cast<std::uint64_t>(id) + body.size();
    };
    for (std::size_t at = 0; at < s.size();) {
        const native::FrameQueue::Room room = queue.prepare(kRead);
        const std::size_t n = std::min(room.size, s.size() - at);
        std::memcpy(room.data, s.data() + at, n);
        queue.commit(n);
        at += n;
    }
    queue.deliver([](const std::string&) {}, [&handler](int id, std::string_view body) { handler(id, body); });
    return sum;
}

// The read path's own copy without the queue: the same 64 KiB reads into a buffer of the burst's size,
// then the walk over ids and sizes.
std::uint64_t copyThenWalk(std::string& into, const std::string& s) {
    constexpr std::size_t kRead = 64 * 1024;
    into.resize(s.size());
    for (std::size_t at = 0; at < s.size(); at += kRead)
        std::memcpy(into.data() + at, s.data() + at, std::min(kRead, s.size() - at));
    return walkIdsAndSizes(into);
}

// Both sides in the same iterations, each first every other time; "ratio" is the read path over the
// walk, "ns_per_message" the read path's own cost.
void BM_ReadPathOverWalk(benchmark::State& state) {
    const std::string& s = burst(static_cast<int>(state.range(0)), state.range(1) == 1);
    const std::int64_t walk = state.range(2);
    native::FrameQueue queue;
    readPath(queue, s);  // blocks and lists at their burst size, as after the first burst of a run
    std::string copy;
    copyThenWalk(copy, s);
    const auto t = korvanebench::alternating(
        state, [&] { benchmark::DoNotOptimize(readPath(queue, s)); },
        [&] {
            benchmark::DoNotOptimize(walk == 2 ? copyThenWalk(copy, s) : walk == 1 ? bareWalk(s) : walkIdsAndSizes(s));
        });
    setRatioCounters(state, t);
}
BENCHMARK(BM_ReadPathOverWalk)
    ->ArgNames({"burst", "tiny", "walk"})
    ->ArgsProduct({{1000, 100000, 200000, 400000}, {0, 1}, {0, 1, 2}})
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->MinTime(0.3);

BENCHMARK(BM_BareLengthWalk);
BENCHMARK(BM_FrameDecoder);
BENCHMARK(BM_DecoderOverBareWalk)
    ->ArgNames({"burst", "read", "way", "tiny"})
    ->ArgsProduct({{1000, 100000, 400000}, {0, 16384}, {1, 0}, {0, 1}})
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->MinTime(0.2);

}  // namespace
