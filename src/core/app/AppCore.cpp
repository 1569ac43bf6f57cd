// The resets of Core's process-wide objects and of the engine's services, registered once for
// `resetProcess()` (src/core/tools/ProcessReset.h). Core runs top-down by rank: the model and its listeners go
// before the tables they read; the engine's services after every layer, the search paths last.
#include "engine/platform/Clock.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/AudioHelper.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewLang.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/config/Config.h"
#include "src/core/config/GameSettings.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

using L = ResetLayer;

}  // namespace

// Named, and called by resetProcess(), so that a static link keeps this file with its registrations.
bool registerCoreResets() {
    // No read start-up began on a worker goes on into what comes next.
    registerReset(L::Core, 5, "StartupReads", [] { settleStartupReads(); });
    // The model first: its reset may still talk to listeners and hooks.
    registerReset(L::Core, 10, "Player", [] { Player::instance().reset(); });
    registerReset(L::Core, 11, "PlayerHooks", [] { Player::instance().hooks = {}; });
    registerReset(L::Core, 20, "globalDispatcher", [] { globalDispatcher().removeAllListeners(); });
    registerReset(L::Core, 30, "Global", [] { Global.reset(); });
    registerReset(L::Core, 30, "AppHooks", [] { AppHooks.reset(); });
    registerReset(L::Core, 30, "ErrorHandler", [] { resetErrorHandler(); });
    registerReset(L::Core, 30, "HttpHelpers", [] { UtilTools::resetHttpHelpers(); });
    registerReset(L::Core, 30, "MyApp", [] { MyApp::reset(); });
    registerReset(L::Core, 30, "visibleScreen", [] { visibleScreen() = {}; });
    registerReset(L::Core, 30, "ChatHelper", [] { ChatHelper::resetHooks(); });
    registerReset(L::Core, 30, "WorldLayer", [] { currentWorldLayer().reset(); });
    registerReset(L::Core, 30, "MapBackGroundData", [] { MapBackGroundData::instance().reset(); });
    registerReset(L::Core, 30, "Rules", [] { UtilTools::resetRules(); });
    registerReset(L::Core, 30, "Stopwatch", [] { UtilTools::resetStopwatch(); });
    registerReset(L::Core, 30, "SoundID", [] { _SoundID().clear(); });
    // Tables and texts last in Core: everything above may have read them.
    registerReset(L::Core, 40, "ViewLang", [] { ViewLang::reset(); });
    registerReset(L::Core, 40, "TextTables", [] { TextTables::reset(); });
    registerReset(L::Core, 40, "TextActions", [] { TextActions::reset(); });
    registerReset(L::Core, 40, "GConfig", [] { GConfig::reset(); });
    registerReset(L::Core, 40, "BanWords", [] { BanWords::reset(); });
    registerReset(L::Core, 40, "GameSettings", [] { GameSettings::reset(); });
    registerReset(L::Core, 40, "ControlConstants", [] { ControlConstants.reset(); });

    // Scenes hold textures and frames; the store and the credentials write into the writable folder, so
    // the folder is forgotten last.
    registerReset(L::Engine, 10, "Director", [] { engine::Director::instance().reset(); });
    registerReset(L::Engine, 20, "SpriteFrameCache", [] { engine::SpriteFrameCache::instance().reset(); });
    registerReset(L::Engine, 30, "HttpClient", [] { engine::HttpClient::instance().reset(); });
    registerReset(L::Engine, 40, "CredentialStore", [] { engine::CredentialStore::instance().reset(); });
    registerReset(L::Engine, 50, "Clock", [] { engine::Clock::install(nullptr); });
    registerReset(L::Engine, 50, "Device", [] { engine::Device::instance().reset(); });
    registerReset(L::Engine, 60, "UserDefault", [] { engine::UserDefault::instance().reset(); });
    registerReset(L::Engine, 70, "FileUtils", [] { engine::FileUtils::instance().reset(); });
    return true;
}

namespace {
[[maybe_unused]] const bool registered = registerCoreResets();
}  // namespace

}  // namespace korvane
