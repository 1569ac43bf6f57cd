// Runs the message fuzz entry without libFuzzer: for every server message id, pseudo-random bodies from
// a fixed seed, most of them well-formed wire data (so the branches run on odd values), some damaged.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "proto/MessageIds.h"

// One generator, seeded in main, runs through randomWire and damage, so each body depends on the
// draws before it. main joins a two-byte id prefix and a body and hands them to this entry, as
// libFuzzer would. The entry keeps client state between calls, so a fault may need the earlier
// inputs to show again. A fault aborts the process inside the entry, so the closing line is
// printed only when no input caused one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Seven bits go out at a time, lowest first, and the top bit marks that more follow: 300 gives AC
// 02. The cast drops what lies above the low byte.
void appendVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Fields 1 to 8 of every wire type, nested messages included, with extreme values now and then.
std::string randomWire(std::mt19937_64& rng, int depth) {
    std::string out;
    const int fields = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < fields; ++i) {
        const std::uint32_t field = std::uniform_int_distribution<std::uint32_t>(1, 8)(rng);
        switch (rng() % 4) {
            case 0: {
                appendVarint(out, field << 3);
                static const std::uint64_t extremes[] = {0, 1, 0x7fffffff, 0x80000000, ~0ull, 0xffffffff80000000ull};
                appendVarint(out, rng() % 3 == 0 ? extremes[rng() % 6] : rng() % 100000);
                break;
            }
            case 1: {
                appendVarint(out, field << 3 | 1);
                const std::uint64_t v = rng();
                out.append(reinterpret_cast<const char*>(&v), 8);
                break;
            }
            case 2: {
                appendVarint(out, field << 3 | 2);
                std::string inner;
                // Nesting stops at depth 3, which bounds the recursion.
                if (depth < 3 && rng() % 2) {
                    inner = randomWire(rng, depth + 1);
                } else {
                    inner.resize(rng() % 24);
                    for (char& c : inner) c = static_cast<char>(rng() % 128);  // mostly text
                }
                // The length must precede the payload, so the inner bytes are built apart first.
                appendVarint(out, inner.size());
                out += inner;
                break;
            }
            default: {
                appendVarint(out, field << 3 | 5);
                const std::uint32_t v = static_cast<std::uint32_t>(rng());
                out.append(reinterpret_cast<const char*>(&v), 4);
                break;
            }
        }
    }
    return out;
}

// An empty body is always replaced by up to 47 random bytes, which also keeps the modulo by
// s.size() below from dividing by zero. Otherwise one to three positions are overwritten, and half
// the time the end is cut off.
std::string damage(std::mt19937_64& rng, std::string s) {
    if (s.empty() || rng() % 3 == 0) {
        s.resize(rng() % 48);
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    }
    const int hits = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < hits; ++i) s[rng() % s.size()] = static_cast<char>(rng());
    if (rng() % 2) s.resize(rng() % s.size());
    return s;
}

}  // namespace

int main() {
    std::mt19937_64 rng(20261226);
#ifndef KORVANE_FUZZ_BODIES_PER_ID
#define KORVANE_FUZZ_BODIES_PER_ID 2000
#endif
    const int perId = KORVANE_FUZZ_BODIES_PER_ID;
    int runs = 0;
    for (const auto& m : korvane::proto::messageIds()) {
        if (m.direction != korvane::proto::Direction::ServerMessage) continue;
        // The entry picks the id from the first two bytes: find the pair that names this one.
        std::size_t index = 0;
        for (const auto& n : korvane::proto::messageIds()) {
            if (n.direction != korvane::proto::Direction::ServerMessage) continue;
            if (n.id == m.id) break;
            ++index;
        }
        // The index counts server messages in table order, as serverIds() does, so the entry's
        // modulo leaves it unchanged: 300 becomes 01 2C and reads back as 300. The brace list
        // keeps zero bytes, which a C string would end at.
        const std::string prefix{static_cast<char>(index >> 8), static_cast<char>(index & 0xff)};
        for (int i = 0; i < perId; ++i) {
            std::string body = randomWire(rng, 0);
            if (i % 4 == 3) body = damage(rng, body);
            // An empty body is valid protobuf, with every field unset.
            if (i == 0) body.clear();
            const std::string input = prefix + body;
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            ++runs;
        }
    }
    std::printf("message fuzz replay: %d bodies\n", runs);
    return 0;
}
