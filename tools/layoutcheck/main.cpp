// layoutcheck RES_DIR [NAME ...]: loads every layout under RES_DIR/layouts (or the named ones) with the
// game's own reader and reports each fault. Exit status 1 when any layout fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutReader.h"

namespace {

std::size_t countNodes(const engine::Node& n) {
    std::size_t total = 1;
    for (auto& c : n.getChildren()) total += countNodes(*c);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: layoutcheck RES_DIR [NAME.csb ...]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path res = argv[1];
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty()) {
        std::error_code ec;
        for (auto& e : fs::directory_iterator(res / "layouts", ec))
            if (e.is_regular_file() && e.path().extension() == ".json")
                names.push_back(e.path().stem().string() + ".csb");
        if (ec) {
            std::fprintf(stderr, "layoutcheck: cannot read %s: %s\n", (res / "layouts").string().c_str(),
                         ec.message().c_str());
            return 2;
        }
        std::sort(names.begin(), names.end());
    }
    // Missing images are fine here: the game draws them as labelled boxes.
    engine::setConsoleLevel(spdlog::level::err);
    engine::FileUtils::instance().addSearchPath(res.string());
    int failed = 0;
    for (auto& name : names) {
        try {
            auto root = engine::ui::LayoutReader::load(name);
            std::printf("ok   %s (%zu nodes)\n", name.c_str(), countNodes(*root));
        } catch (const engine::ui::LayoutError& e) {
            std::printf("FAIL %s\n", e.what());
            ++failed;
        }
    }
    std::printf("layouts: %zu ok, %d failing\n", names.size() - static_cast<std::size_t>(failed), failed);
    return failed ? 1 : 0;
}
