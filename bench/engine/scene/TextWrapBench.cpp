// Wrapping one long unbreakable word (a hostile chat text or name) against measuring it on one line, the
// bare baseline, in the same run; at a narrow wrap width (many lines) and a wide one (the word fits one
// line). "ratio" = wrapped / one line; "doubling" = time at twice the length / time at the length (about 2
// when wrapping is linear, 4 when quadratic).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/render/Font.h"

namespace {

double seconds(const std::string& text, float wrap, int rounds) {
    engine::TextStyle style;
    style.fontSize = 20;
    style.wrapWidth = wrap;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(engine::Fonts::instance().measure(text, style));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_WrapLongWord(benchmark::State& state) {
    const std::string word(static_cast<std::size_t>(state.range(0)), 'w');
    const std::string twice = word + word;
    const auto wrap = static_cast<float>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(seconds(word, wrap, 1));
    const double wrapped = seconds(word, wrap, 3), plain = seconds(word, 0, 3);
    state.counters["ratio"] = wrapped / plain;
    state.counters["doubling"] = seconds(twice, wrap, 3) / wrapped;
}
BENCHMARK(BM_WrapLongWord)
    ->Args({2000, 200})
    ->Args({8000, 200})
    ->Args({1000, 1000000})
    ->Args({2000, 1000000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
