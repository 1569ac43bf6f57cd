// Frames decoded per second from one buffer of 100,000 small messages, against a bare loop that only
// walks the same length fields. Goal: the decoder costs at most 2x the bare walk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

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

BENCHMARK(BM_BareLengthWalk);
BENCHMARK(BM_FrameDecoder);
BENCHMARK(BM_DecoderOverBareWalk);

}  // namespace
