// Fuzz entry for the data-table loader: the first byte picks a data file of the start-up, the rest is its
// text. Start-up reads it with every other file missing, then the prepared lookups run; a broken file may
// only leave its own tables empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/data/GConfig.h"

namespace {

const std::vector<std::string>& dataFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const auto& [table, file] : korvane::GConfig::fileMapping())
            if (out.empty() || out.back() != file) out.push_back(file);
        return out;
    }();
    return files;
}

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("korvane-datafuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const auto& files = dataFiles();
    const std::string& file = files[data[0] % files.size()];
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    std::ofstream(folder() / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    auto& fu = engine::FileUtils::instance();
    fu.setSearchPaths({folder().string() + "/"});
    fu.purgeCachedEntries();
    korvane::GConfig::reset();
    korvane::GConfig::_init();
    for (std::int64_t id : {0, 1, 2, 3, 1001}) {
        korvane::GConfig::getFightEffect(id);
        korvane::GConfig::getStoryTalkCfg(id);
        korvane::GConfig::getTankProperty(id);
        korvane::GConfig::getInstancesByChapterId(id);
        korvane::GConfig::getDailyBonusReward(id);
        korvane::GConfig::getBuildingUpgradeConfig(id, id);
    }
    korvane::GConfig::getSpeedupItemsConfig();
    korvane::GConfig::getChapterLmt();
    return 0;
}
