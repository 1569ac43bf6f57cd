// Runs a fuzz entry without libFuzzer: every file of the corpus folders given, then damaged copies of them
// (bytes changed, cut, doubled, spliced) from a fixed seed, so every build's sanitizers see the entry work.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz entry this program is linked with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Applies one to four random edits to a copy of a random seed, so the seeds stay intact. The list
// must not be empty, since its size is a divisor. Later edits must cope with a string that an
// earlier cut left empty.
std::string damaged(std::mt19937& rng, const std::vector<std::string>& seeds) {
    std::string s = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        switch (rng() % 5) {
            case 0:
                if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng());
                break;
            case 1:
                // The new length is below the old one, so a cut removes at least one byte and may
                // remove them all.
                if (!s.empty()) s.resize(rng() % s.size());
                break;
            case 2: {
                if (s.empty()) break;
                const std::size_t at = rng() % s.size(), n = 1 + rng() % 16;
                // Doubles a stretch in place: "abcdef" with at 2 and n 3 becomes "abcdecdef". Near
                // the end substr takes only what is left.
                s.insert(at, s.substr(at, n));
                break;
            }
            case 3: {
                const std::string& other = seeds[rng() % seeds.size()];
                if (other.empty()) break;
                const std::size_t from = rng() % other.size();
                s.insert(s.empty() ? 0 : rng() % s.size(), other.substr(from, 1 + rng() % 64));
                break;
            }
            default: {
                static const char* bits[] = {"[",      "{",        "\"",   "}", "]", "1e999", "-9223372036854775809",
                                             "%",      "`",        "@@",   "<", ">", "\\",    "\xff",
                                             "<dict>", "</array>", "&#0;", "\n"};
                s.insert(s.empty() ? 0 : rng() % s.size(), bits[rng() % (sizeof bits / sizeof *bits)]);
                break;
            }
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            // Subfolders are skipped, not searched.
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // Stops a wrong folder from passing as a good run, and keeps damaged from dividing by zero.
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz replay: no corpus files given\n");
        return 1;
    }
    for (const auto& s : seeds) run(s);
    std::mt19937 rng(20261226);
    const int damagedRuns = 3000;
    // One generator serves the whole loop, so a copy depends on all draws before it and on the
    // order of the seeds.
    for (int i = 0; i < damagedRuns; ++i) run(damaged(rng, seeds));
    std::printf("fuzz replay: %zu corpus files, %d damaged copies\n", seeds.size(), damagedRuns);
    return 0;
}
