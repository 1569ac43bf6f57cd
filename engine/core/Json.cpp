#include "engine/core/Json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

namespace engine {

namespace {

// The next byte from `p` that matters to the depth: outside strings a quote or a bracket, inside one a quote
// or a backslash; `end` when there is none. Sixteen bytes at a time where the machine has the instructions.
template <bool InString>
const char* nextMark(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i second = _mm_set1_epi8(InString ? '\\' : '{');  // '[' and '{' differ in bit 0x20 only
    const __m128i closing = _mm_set1_epi8('}');                   // and so do ']' and '}'
    const __m128i fold = _mm_set1_epi8(InString ? 0 : 0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i folded = _mm_or_si128(v, fold);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(folded, second));
        if constexpr (!InString) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(folded, closing));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '"') return p;
        if (InString ? c == '\\' : ((c | 0x20) == '{' || (c | 0x20) == '}')) return p;
    }
    return end;
}

// How many bytes of `text` are '[' or '{', strings not told apart.
std::size_t openingBrackets(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t count = 0;
#if defined(__SSE2__)
    // Each lane counts its own hits (a match is -1), summed before a lane could pass 255: no popcount,
    // which the baseline instruction set lacks and the compiler turns into a call.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i zero = _mm_setzero_si128();
    auto total = [&](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    };
    __m128i lanes = zero;
    int blocks = 0;
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold);
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, open));
        if (++blocks == 255) {
            total(lanes);
            lanes = zero;
            blocks = 0;
        }
    }
    total(lanes);
#endif
    for (; p < end; ++p) count += static_cast<std::size_t>((*p | 0x20) == '{');
    return count;
}

}  // namespace

int jsonNestingDepth(std::string_view text, int limit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0, deepest = 0;
    for (;;) {
        p = nextMark<false>(p, end);
        if (p == end) return deepest;
        const char c = *p++;
        if (c == '"') {
            for (;;) {
                p = nextMark<true>(p, end);
                if (p == end) return deepest;
                if (*p == '"') {
                    ++p;
                    break;
                }
                if (end - p <= 2) return deepest;  // the text ends inside the string
                p += 2;                            // the escaped character, a quote or not, is content
            }
        } else if ((c | 0x20) == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if (depth > 0) {
            --depth;
        }
    }
}

bool jsonNestsDeeperThan(std::string_view text, int limit) {
    // Fewer opening brackets than the limit cannot nest deeper, inside strings or not: most texts end here.
    if (limit >= 0 && openingBrackets(text) <= static_cast<std::size_t>(limit)) return false;
    return jsonNestingDepth(text, limit) > limit;
}

nlohmann::json parseJson(std::string_view text, std::string* error, int maxDepth) {
    if (jsonNestsDeeperThan(text, maxDepth)) {
        if (error) *error = fmt::format("nests deeper than {} levels", maxDepth);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace engine
