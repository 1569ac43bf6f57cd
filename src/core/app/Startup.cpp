/*
 * Brings the client up and handles its moves to the background and back. runStartup goes through
 * four phases that must keep their order: search paths for code, settings and language, resource
 * paths that depend on the language, then the error handler; runMainStep follows and enters the
 * login scene. Phase 3 starts reading tables, map and sprite-sheet index on workers, and
 * buildTextureIndex later takes the index. If a phase throws, settleStartupReads waits for those
 * workers before runStartup returns false. The two lifecycle functions share Global's background
 * time to measure an absence.
 */
#include "src/core/app/Startup.h"

#include <cmath>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ahead.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/ValueMap.h"
#include "engine/render/SheetPictures.h"
#include "engine/scene/SpriteFrame.h"
#include "native/Msg.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/AudioHelper.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/ReadAhead.h"
#include "src/core/app/TextTable.h"
#include "src/core/config/Config.h"
#include "src/core/config/GameSettings.h"
#include "src/core/data/GConfig.h"
#include "src/core/world/MapBackGroundData.h"

namespace korvane {

// Each entry starts with a slash because it is appended straight to a root. A name beginning with
// "/config" is treated as a data-table folder and searched only for its own language. The size
// must match the entries: too few would leave empty views at the end, which pass that filter and
// add the bare root as a search path.
const std::array<std::string_view, 71> kResourceFolders{
    "/ActivityUI",
    "/ArmyEquip",
    "/ArmyUI",
    "/audio",
    "/app/HTML",
    "/battle",
    "/battle/ship",
    "/battle/WarImage",
    "/battle/sfx",
    "/chaptertexture",
    "/config",
    "/ChariotProduce",
    "/CityBuildings",
    "/CityPlane",
    "/CustomWidget",
    "/EquipmentUI",
    "/ExtractEquip",
    "/Fonts",
    "/general",
    "/GlobalImage",
    "/HomeLayerUI",
    "/homeScene",
    "/icon1",
    "/InputNameLayer",
    "/legion",
    "/login",
    "/maps",
    "/Particles",
    "/Section",
    "/selectMission",
    "/StoreUI",
    "/UI",
    "/Welfarehouse",
    "/WorldSpaceUI",
    "/photos",
    "/ChatLayerUI",
    "/parts",
    "/OldTextures",
    "/server",
    "/troopsUI",
    "/TankFactory",
    "/configTW",
    "/temp",
    "/configEN",
    "/buttons",
    "/panelAndBar",
    "/logos",
    "/popExtensionPicture",
    "/saleAnimations",
    "/normalActivity",
    "/Secretary",
    "/DailyBonusLayerUI",
    "/positionCfg",
    "/battleGeneralAni2Res",
    "/spine",
    "/car_res",
    "/car_res/NewFolder",
    "/animations",
    "/cloud",
    "/guideImages",
    "/loadingSceneAni",
    "/CrossWar",
    "/storyTask",
    "/en_edition/activity_en",
    "/en_edition/battle_en",
    "/en_edition/crosssvr_en",
    "/en_edition/developFund_en",
    "/en_edition/task_en",
    "/en_edition/world_en",
    "/en_edition/others_en/",
    "/en_edition/photos_en/",
};

const std::array<std::string_view, 5> kCodeSubFolders{"/particles", "/protobuf", "/server", "/audio", "/app/HTML"};

namespace {

constexpr const char* kSheetIndexFile = "ResPlist.json";
constexpr std::array<const char*, 2> kMusicTracks{"backgroundmusic1.mp3", "piantou1.mp3"};

// Of the data-table folders only the run's language's is searched.
bool searched(std::string_view folder, std::string_view dataFolder) {
    // With dataFolder "/configEN", "/config" and "/configTW" are left out, while a folder such as
    // "/maps" passes whatever the language.
    return !folder.starts_with("/config") || folder == dataFolder;
}

std::string codeFolderOfApp() { return native::msg().CallCStringFunc(native::Msg::kCodeFolderQuery, "dummy"); }

// The sheets of the index with their property lists, in the index's order; nothing (logged) without an index.
using SheetLists = std::vector<std::pair<std::string, engine::Value>>;
std::optional<SheetLists> readSheetIndex() {
    auto text = engine::FileUtils::instance().getStringFromFile(kSheetIndexFile);
    if (!text) {
        engine::log().warn("{} not found: no sprite-sheet index", kSheetIndexFile);
        return std::nullopt;
    }
    auto index = engine::parseJson(*text);
    if (!index.is_object() || !index.contains("plist") || !index["plist"].is_array()) {
        engine::log().warn("{} holds no \"plist\" list: no sprite-sheet index", kSheetIndexFile);
        return std::nullopt;
    }
    SheetLists sheets;
    for (auto& sheetName : index["plist"])
        if (sheetName.is_string()) sheets.emplace_back(sheetName.get<std::string>(), engine::Value());
    // A hundred property lists: read side by side in a few parts.
    constexpr std::size_t kParts = 3;
    // Part p takes sheets p, p + 3, p + 6 and so on: of seven sheets, part 0 reads 0, 3 and 6,
    // part 1 reads 1 and 4, part 2 reads 2 and 5. No lock is needed because each part writes its
    // own elements and the vector no longer grows. Declared after sheets, the futures are
    // destroyed first, and their destructors wait for a part still running if an exception leaves
    // this function.
    std::vector<std::future<void>> parts;
    for (std::size_t p = 0; p < kParts; ++p)
        parts.push_back(std::async(std::launch::async, [&sheets, p] {
            for (std::size_t i = p; i < sheets.size(); i += kParts)
                sheets[i].second = engine::readValueMapFile(sheets[i].first);
        }));
    // get also rethrows what a part threw, so a failed part fails the whole read instead of
    // leaving a half-filled list.
    for (auto& part : parts) part.get();
    return sheets;
}

// The index read on a worker from start-up's search paths; taken by buildTextureIndex while they stand.
struct SheetIndexAhead {
    std::vector<std::string> searchPaths;
    std::optional<SheetLists> sheets;
    // Set after sheets is filled, so it stays false when the read throws.
    bool read = false;
    engine::AheadWork work{"sprite-sheet index read ahead"};  // last: it goes first
};
SheetIndexAhead& sheetIndexAhead() {
    static SheetIndexAhead ahead;
    return ahead;
}

void readSheetIndexAhead() {
    auto& ahead = sheetIndexAhead();
    // An earlier read has to finish first, since its worker writes sheets and read without a lock.
    ahead.work.await();
    ahead.searchPaths = engine::FileUtils::instance().searchPaths();
    ahead.read = false;
    ahead.work.start([&ahead] {
        ahead.sheets = readSheetIndex();
        ahead.read = true;
    });
}

}  // namespace

std::string HOT_UPDATE_ROOT() { return engine::FileUtils::instance().getWritablePath() + "hotupdate/"; }

std::vector<std::string> codeSearchPaths(const std::string& hotRoot, const std::string& codeFolder,
                                         const std::string& resRoot, const std::string& appRoot) {
    return {hotRoot + codeFolder + "/", appRoot + codeFolder + "/", resRoot + "/"};
}

std::vector<std::string> resourceSearchPaths(const std::string& hotRoot, const std::string& codeFolder,
                                             const std::string& language, const std::string& resRoot,
                                             const std::string& appRoot) {
    // No trailing slash is added here: hotRoot "w/hotupdate/" and folder "/UI" give
    // "w/hotupdate/res/UI". The code subfolders follow the resource folders within each root.
    const std::string data = dataTableFolder(language);
    std::vector<std::string> paths;
    for (auto folder : kResourceFolders)
        if (searched(folder, data)) paths.push_back(hotRoot + "res" + std::string(folder));
    for (auto sub : kCodeSubFolders) paths.push_back(hotRoot + codeFolder + std::string(sub));
    for (auto folder : kResourceFolders)
        if (searched(folder, data)) paths.push_back(resRoot + std::string(folder));
    for (auto sub : kCodeSubFolders) paths.push_back(appRoot + codeFolder + std::string(sub));
    return paths;
}

void startupPhase1(const StartupOptions& options) {
    auto& files = engine::FileUtils::instance();
    files.setMissingFileNotice(false);
    files.purgeCachedEntries();
    auto& frames = engine::SpriteFrameCache::instance();
    frames.removeSpriteFramesFromFile("res/GlobalImage/GlobalImage.plist");
    frames.removeSpriteFramesFromFile("res/EquipmentUI/EquipmentUI.plist");
    for (auto& path : codeSearchPaths(HOT_UPDATE_ROOT(), codeFolderOfApp(), options.resRoot, options.appRoot))
        files.addSearchPath(path);
}

void startupPhase2(const StartupOptions& options) {
    if (options.configureEngine) options.configureEngine();
    // init comes before LocaleLanguage is asked, here for the text table and again in phase 3 for
    // the data-table folder.
    GameSettings::init();
    TextTables::load(GameSettings::LocaleLanguage());
}

void startupPhase3(const StartupOptions& options) {
    auto& files = engine::FileUtils::instance();
    for (auto& path : resourceSearchPaths(HOT_UPDATE_ROOT(), codeFolderOfApp(), GameSettings::LocaleLanguage(),
                                          options.resRoot, options.appRoot))
        files.addSearchPath(path);
    // The application's own folder comes last, so names such as "res/GameConfig.json" resolve.
    files.addSearchPath(options.appRoot.empty() ? "./" : options.appRoot);
    files.purgeCachedEntries();

    // The tables and the world map are read on workers while the login scene comes up; the first use of
    // either waits for its read.
    readDataTablesAhead();
    MapBackGroundData::loadAhead();
    // Started once the list above is complete, as the paths are noted with the read. A path added
    // later, by loadServices for instance, makes buildTextureIndex discard this result and read
    // again.
    readSheetIndexAhead();
    Global.measureScreen(visibleScreen().height);
    Global._newClient = engine::UserDefault::instance().getBoolForKey(GlobalTable::kNewClientKey, true);
    if (options.loadServices) options.loadServices();
    BanWords::load();
}

void startupPhase4(const StartupOptions&) {
    const auto config = readGameConfigFile();
    auto& report = UtilTools::reportSettings();
    // A key absent from the file gives an empty string, and without an address no report is sent.
    report.address = config.value("bugRepostUtl", "");
    if (!Global.serviceAddressOverride.empty())
        report.address = rebaseAddress(report.address, config.value("url", ""), Global.serviceAddressOverride);
    report.key = config.value("reportKey", "");
    installErrorHandler();
}

void preloadSounds() {
    auto& audio = engine::Audio::instance();
    for (auto& [role, file] : _AN::all) audio.preloadEffect(std::string(file));
}

void unloadSounds() {
    auto& audio = engine::Audio::instance();
    for (auto& [role, file] : _AN::all) audio.unloadEffect(std::string(file));
}

void buildTextureIndex() {
    // Cleared up front, so that without an index both maps end up empty rather than stale.
    Global.textureResList.clear();
    Global.textureFramesMap.clear();
    auto& ahead = sheetIndexAhead();
    ahead.work.await();
    std::optional<SheetLists> sheets;
    // The early read counts only if it completed and the search paths are unchanged; under other
    // paths the same names could resolve to other files, so the index is read here instead.
    if (ahead.read && ahead.searchPaths == engine::FileUtils::instance().searchPaths())
        sheets = std::move(ahead.sheets);
    else sheets = readSheetIndex();
    // The early result serves one call; a later call reads the files again.
    ahead.read = false;
    ahead.sheets.reset();
    if (!sheets) return;
    for (auto& [sheet, map] : *sheets) {
        if (!map.has("frames")) continue;
        // The picture sits beside its sheet, as the frame cache finds it.
        const auto slash = sheet.find_last_of('/');
        // Sheet "a/b.plist" with texture name "b.png" gives "a/b.png"; without a slash the texture
        // name stands alone.
        const std::string png = (slash == std::string::npos ? std::string() : sheet.substr(0, slash + 1)) +
                                map["metadata"]["textureFileName"].asText();
        std::vector<std::string> frames;
        for (auto& [frame, value] : map["frames"].asRecord()) {
            // When two sheets hold a frame of the same name, the later one in the index wins here,
            // while textureFramesMap keeps both.
            Global.textureResList[frame] = {sheet, png};
            frames.push_back(frame);
        }
        // Moved only after the loop above has finished with it; the names live on in frames for
        // the call below.
        Global.textureFramesMap[sheet] = std::move(map["frames"]);
        // Any frame of an indexed sheet can be asked for by name alone: its sheet, and only it, loads on that
        // first ask.
        engine::SpriteFrameCache::instance().addSheetOnDemand(sheet);
        engine::stateFramesOfSheet(sheet, frames);
    }
}

bool runMainStep() {
    // runGuarded hands back only a bool, so the message is copied out here and the exception
    // rethrown for it to handle. Something thrown that is not a std::exception leaves failure
    // empty, hence the fallback text in the log line.
    std::string failure;
    bool ok = runGuarded("main", [&] {
        try {
            auto& audio = engine::Audio::instance();
            for (auto* track : kMusicTracks) audio.preloadMusic(track);
            engine::log().info("background music: the shipped tracks are silent placeholders");
            preloadSounds();
            buildTextureIndex();
            engine::Random::seed(static_cast<std::uint64_t>(std::floor(engine::Clock::current().wallSeconds())));
            if (engine::Device::instance().isAndroid()) AppHooks.callPlatform(std::string(kScriptsReadyMethod), "");
            auto application = MyApp::create();
            if (ControlConstants.ShowTestEntrance)
                engine::log().warn("the developer test scene is not part of this client; running the login scene");
            application->run("LoginScene");
            // The start-up script's own last line; the game itself starts only now, so it is no news.
            engine::log().debug("---- end of main ----");
        } catch (const std::exception& e) {
            failure = e.what();
            throw;
        }
    });
    if (!ok) engine::log().error("start-up's main step failed: {}", failure.empty() ? "unknown error" : failure);
    return ok;
}

void settleStartupReads() {
    GConfig::isInited();            // every use of the tables waits for their read
    MapBackGroundData::instance();  // so does every use of the map
    auto& ahead = sheetIndexAhead();
    ahead.work.await();
    ahead.read = false;
    ahead.sheets.reset();
}

bool runStartup(const StartupOptions& options) {
    try {
        startupPhase1(options);
        startupPhase2(options);
        startupPhase3(options);
        startupPhase4(options);
    } catch (const std::exception& e) {
        engine::log().error("start-up stopped: {}", e.what());
        // Phase 3 may have started its workers before the throw; they are waited for so that none
        // outlives a failed start.
        settleStartupReads();
        return false;
    }
    return runMainStep();
}

void applicationDidEnterBackground() {
    runGuarded("applicationDidEnterBackground", [] {
        if (!Global.isInLoginScreen && !AppHooks.reconnectPromptUp()) AppHooks.sendClientEnterBackground();
        // Noted even on the login screen, because the return to the foreground measures the
        // absence from it there too.
        Global.enterBackgroundTime = AppHooks.serverTime();
        unloadSounds();
        AppHooks.screensEnterBackground();
    });
}

void applicationWillEnterForeground() {
    runGuarded("applicationWillEnterForeground", [] {
        AppHooks.worldMapEnterForeground();
        preloadSounds();
        const std::int64_t now = AppHooks.serverTime();
        // Without a recorded move to the background the absence counts as none.
        const std::int64_t away = Global.enterBackgroundTime ? now - *Global.enterBackgroundTime : 0;
        // 60 seconds away still restamps the heartbeat, 61 does not. A heartbeat time that was
        // never set stays unset.
        if (away <= kHeartBeatKeepSeconds && Global.lastHeartBeatTime) Global.lastHeartBeatTime = now;
        AppHooks.screensEnterForeground(away);
        if (Global.isInLoginScreen) return;
        // 180 seconds away still sends the notice; 181 on Android reconnects instead, even with a
        // prompt already up. Other platforms send the notice however long the absence, unless the
        // prompt is up.
        if (away > kReconnectAfterSeconds && engine::Device::instance().isAndroid()) AppHooks.reConnect();
        else if (!AppHooks.reconnectPromptUp()) AppHooks.sendClientEnterForeground();
    });
}

}  // namespace korvane
