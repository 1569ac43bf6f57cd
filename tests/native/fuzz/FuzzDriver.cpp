// Runs the fuzz entry without libFuzzer: every file of the corpus folders given, then pseudo-random
// buffers (mostly well-formed frames with damage) from a fixed seed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "native/Frame.h"

// A failed check in the entry calls std::abort and ends this process, so main can ignore what
// run() returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int run(const std::string& bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The entry takes its read size from the first byte, for example 70 gives 1 + 70 % 64 = 7, so that
// byte stays outside the frames and the damage starts at index 1.
std::string randomInput(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(1, static_cast<char>(byte(rng)));
    const int frames = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < frames; ++i) {
        std::string body(std::uniform_int_distribution<std::size_t>(0, 300)(rng), '\0');
        for (char& c : body) c = static_cast<char>(byte(rng));
        native::appendFrame(s, static_cast<std::uint32_t>(rng()), body);
    }
    const int damage = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int i = 0; i < damage && s.size() > 1; ++i)
        s[std::uniform_int_distribution<std::size_t>(1, s.size() - 1)(rng)] = static_cast<char>(byte(rng));
    // About one input in four is cut at a random place, often inside a frame, but at least the
    // first byte stays.
    if (rng() % 4 == 0 && s.size() > 1) s.resize(std::uniform_int_distribution<std::size_t>(1, s.size())(rng));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int corpusFiles = 0;
    for (int i = 1; i < argc; ++i) {
        // Does not descend into subfolders, and throws if the folder cannot be opened.
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            run(std::string(std::istreambuf_iterator<char>(in), {}));
            ++corpusFiles;
        }
    }
    std::mt19937 rng(20221);
    const int randomRuns = 5000;
    for (int i = 0; i < randomRuns; ++i) run(randomInput(rng));
    std::printf("frame fuzz replay: %d corpus files, %d random inputs\n", corpusFiles, randomRuns);
    // Fails when no corpus file was read, so a wrong or empty folder does not pass unnoticed.
    return corpusFiles > 0 ? 0 : 1;
}
