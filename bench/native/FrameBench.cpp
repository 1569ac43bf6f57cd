// Frames decoded per second from one buffer of 100,000 small messages, against a bare loop that only
// walks the same length fields. Goal: the decoder costs at most 2x the bare walk.
//
// The network module's read path at bursts of 1,000 to 400,000 messages: 64 KiB reads queued by the
// module's FrameQueue until the frame delivers every body to a handler, against the same walk over the
// length fields reading each id and body size. Goal: at most 2x at every size, flat as the burst grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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
        const std::uint32_t len =
            (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        sum += len;
        at += 4 + len;
    }
    return sum;
}

// The whole buffer arrives as one read, as the module's append() would see it.
std::uint64_t decodeAll(native::FrameDecoder& decoder, const std::string& s) {
    decoder.reset();
    decoder.append(s);
    native::FrameView frame;
    std::uint64_t sum = 0;
    while (decoder.next(frame) == native::FrameDecoder::Status::Frame) sum += frame.id + frame.body.size();
    return sum;
}

void BM_BareLengthWalk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareWalk(stream()));
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_FrameDecoder(benchmark::State& state) {
    native::FrameDecoder decoder;
    for (auto _ : state) benchmark::DoNotOptimize(decodeAll(decoder, stream()));
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// Both in the same iterations; the counter "ratio" is decoder time over bare-walk time.
void BM_DecoderOverBareWalk(benchmark::State& state) {
    native::FrameDecoder decoder;
    std::chrono::nanoseconds bare{0}, decode{0};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareWalk(stream()));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decodeAll(decoder, stream()));
        const auto t2 = std::chrono::steady_clock::now();
        bare += t1 - t0;
        decode += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(decode.count()) / static_cast<double>(bare.count());
}

std::string makeBurst(int messages) {
    std::string out;
    for (int i = 0; i < messages; ++i) native::appendFrame(out, 2000 + i % 200, std::string(4 + i % 24, 'x'));
    return out;
}

const std::string& burst(int messages) {
    static std::map<int, std::string> bursts;
    auto& s = bursts[messages];
    if (s.empty()) s = makeBurst(messages);
    return s;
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

// Both sides in the same iterations, each first every other time; "ratio" is the read path over the
// walk, "ns_per_message" the read path's own cost.
void BM_ReadPathOverWalk(benchmark::State& state) {
    const std::string& s = burst(static_cast<int>(state.range(0)));
    native::FrameQueue queue;
    readPath(queue, s);  // blocks and lists at their burst size, as after the first burst of a run
    using clock = std::chrono::steady_clock;
    clock::duration walk{0}, path{0};
    bool walkFirst = true;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (walkFirst) benchmark::DoNotOptimize(walkIdsAndSizes(s)); else benchmark::DoNotOptimize(readPath(queue, s));
        const auto t1 = clock::now();
        if (walkFirst) benchmark::DoNotOptimize(readPath(queue, s)); else benchmark::DoNotOptimize(walkIdsAndSizes(s));
        const auto t2 = clock::now();
        walk += walkFirst ? t1 - t0 : t2 - t1;
        path += walkFirst ? t2 - t1 : t1 - t0;
        walkFirst = !walkFirst;
    }
    state.counters["ratio"] = std::chrono::duration<double>(path) / std::chrono::duration<double>(walk);
    state.counters["ns_per_message"] = std::chrono::duration<double, std::nano>(path).count() /
                                       static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPathOverWalk)->Arg(1000)->Arg(100000)->Arg(200000)->Arg(400000)->Repetitions(3)
    ->DisplayAggregatesOnly(true)->MinTime(0.3);

BENCHMARK(BM_BareLengthWalk);
BENCHMARK(BM_FrameDecoder);
BENCHMARK(BM_DecoderOverBareWalk);

}  // namespace
