/*
 * Carries each guide from request to record. startGuide marks the manager busy, remembers the name
 * and parameters and picks the matching show method of the guide view; exitGuide later reports the
 * end, notes it in the player record and frees the manager. That record is what isSubguideFinished
 * reads, and isNecessaryToStartGuide builds on it to decide about the next start.
 * installGuideHooks connects the player model and the UI to all this, and has to run before its
 * hooks can make a manager.
 */
#include "src/features/guide/GuideManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/features/guide/GuideConfig.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/features/guide/GuideView.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/Player.h"
#include "src/net/requests/CharacterRequests.h"

namespace korvane {

// Returned by reference so that the hooks can replace or empty the one shared slot. It is null
// until makeGuideManager has run and again after dropGuideManager, so test it at each use.
std::shared_ptr<GuideManager>& guideManager() {
    static std::shared_ptr<GuideManager> manager;
    return manager;
}

std::shared_ptr<GuideManager> GuideManager::create(int serverId) {
    auto m = std::make_shared<GuideManager>();
    const auto& info = Player::instance().charInfo;
    // Keeps characters and servers apart: cid 42 on server 3 gives SaveGuideIndex_42_3. Without a
    // player record the cid counts as 0.
    m->storageKey_ = "SaveGuideIndex_" + std::to_string(info ? info->cid() : 0) + "_" + std::to_string(serverId);
    m->worldGuide_ = static_cast<int>(engine::UserDefault::instance().getIntegerForKey(_KK("WorldGuide"), 0));
    return m;
}

void GuideManager::startGuide(std::string_view guideName, const engine::Value& params) {
    // Any status but idle refuses, the empty one included; when no guide name is held, the log
    // shows the status in its place.
    if (status_ != kIdle) {
        engine::log().error("GuideManager: guide {} asked while {} runs", guideName, running_.value_or(status_));
        return;
    }
    // The state is set before the view is called, so a view that ends the guide at once finds it
    // running and exitGuide can clear it.
    status_ = kBusy;
    running_ = std::string(guideName);
    params_ = params;
    lastStarted_ = std::string(guideName);
    lastParams_ = params;
    if (guideName == GuideName::LittleHelper) return;  // the little helper draws its own pointers

    auto view = std::dynamic_pointer_cast<GuideView>(LayerManager::getGuideNode());
    if (!view) {
        engine::log().error("GuideManager: no guide node for {}", guideName);
        exitGuide();
        // The chapter story resumes the pop chain through its callback; with no view to call it,
        // the resume has to happen here.
        if (guideName == GuideName::Chapter) LayerManager::popChainResume();
        return;
    }
    if (guideName == GuideName::Novice) {
        const auto& info = Player::instance().charInfo;
        view->showGuide(info ? info->guidestep() : 0);
        return;
    }
    if (guideName == GuideName::Chapter || guideName == GuideName::ChapterEnded) {
        const int chapter = static_cast<int>(params["chapterId"].asInt(0));
        // Only the new chapter's story is given a callback to resume the pop chain; the finished
        // chapter's story gets none.
        if (guideName == GuideName::Chapter) view->showNewChapterStory(chapter, [] { LayerManager::popChainResume(); });
        else view->showChapterFinishedStory(chapter);
        return;
    }
    if (guideName == GuideName::World) view->showWorldGuide();
    else view->showGuideDialogAssembly(std::string(guideName));
}

void GuideManager::exitGuide() {
    if (running_) {
        if (auto type = GuideName::subGuideType(*running_)) {
            // The type is sent at every end, a replay's included, while the local list takes it
            // only once.
            ProtoBuilder::sendC2SSubguideFinished(engine::Value(*type));
            if (const auto& info = Player::instance().charInfo) {
                // mutable_subguidestats creates the message when it is absent, which also lets the
                // has_subguidestats test in isSubguideFinished succeed from then on.
                auto* stats = info->mutable_subguidestats();
                const auto& values = stats->values();
                if (std::find(values.begin(), values.end(), *type) == values.end()) stats->add_values(*type);
            }
        }
    }
    // Cleared last, since the report above needs the running name. lastStarted_ and lastParams_
    // are left as they are.
    status_ = kIdle;
    running_.reset();
    params_ = {};
}

bool GuideManager::isSubguideFinished(std::variant<int, std::string_view> typeOrName) const {
    std::optional<int> type;
    if (const int* n = std::get_if<int>(&typeOrName)) type = *n;
    else type = GuideName::subGuideType(std::get<std::string_view>(typeOrName));
    const auto& info = Player::instance().charInfo;
    // A name without a type and a missing player record both answer false, so false means no more
    // than not known to be finished.
    if (!type || !info || !info->has_subguidestats()) return false;
    const auto& values = info->subguidestats().values();
    return std::find(values.begin(), values.end(), *type) != values.end();
}

bool GuideManager::isNecessaryToStartGuide(std::string_view name) const {
    if (name == GuideName::World || name == GuideName::OutSide) return !isSubguideFinished(name);
    // The finished list is not consulted for these three, so the caller must know when they are
    // due.
    if (name == GuideName::Novice || name == GuideName::Chapter || name == GuideName::LittleHelper) return true;
    if (!GuideName::contains(name)) return false;
    if (isSubguideFinished(name)) return false;
    // getBuildlvByName has no entry for the legion screens and would give 0, which would keep
    // their guides from starting; this list answers before the level is asked.
    static constexpr std::string_view kWithoutLevel[] = {
        GuideName::PartsLayer,          GuideName::EquipLayer,       GuideName::ArenaLayer,
        GuideName::MilitarySchoolLayer, GuideName::LegionHallLayer,  GuideName::LegionScienceLayer,
        GuideName::LegionNewsLayer,     GuideName::LegionStoreLayer, GuideName::LegionWelfareLayer,
        GuideName::LegionInstanceLayer, GuideName::LegionListLayer};
    if (std::find(std::begin(kWithoutLevel), std::end(kWithoutLevel), name) != std::end(kWithoutLevel)) return true;
    // For the factory screens the level is read from the open screen, so ask only once that screen
    // is live.
    return GuideConfig::getBuildlvByName(name) >= 1;
}

void installGuideHooks() {
    auto& player = Player::instance().hooks;
    // The hooks capture no manager and fetch it at each call, because entering the game puts a new
    // one in the slot.
    player.makeGuideManager = [](int serverId) { guideManager() = GuideManager::create(serverId); };
    player.dropGuideManager = [] { guideManager().reset(); };
    player.startGuide = [](std::string_view name, const engine::Value& params) {
        if (const auto& manager = guideManager()) manager->startGuide(name, params);
        else engine::log().warn("no guide manager to start {}", name);
    };

    auto& view = ViewHooks::instance();
    view.guideIsIdle = [] {
        const auto& manager = guideManager();
        return manager && manager->getStatus() == GuideManager::kIdle;
    };
    view.isNecessaryToStartGuide = [](const std::string& name) {
        const auto& manager = guideManager();
        return manager && manager->isNecessaryToStartGuide(name);
    };
    view.startGuide = [](const std::string& name, bool replay) {
        if (const auto& manager = guideManager())
            manager->startGuide(name, replay ? engine::Value::record({{"replay", true}}) : engine::Value::record({}));
        else engine::log().warn("no guide manager to start {}", name);
    };
    view.makeGuideView = [] { return GuideView::create(); };
    // Not the opposite of guideIsIdle: without a manager, or with the empty status, both answer
    // false.
    view.guideIsBusy = [] {
        const auto& manager = guideManager();
        return manager && manager->getStatus() == GuideManager::kBusy;
    };
    view.setGuideIdle = [] {
        // Changes the status alone; the running name and parameters stay until exitGuide or the
        // next start.
        if (const auto& manager = guideManager()) manager->setStatus(GuideManager::kIdle);
    };
    view.showGuideTip = [](engine::NodePtr root, const std::string& text) {
        return GuideOverlay::showTipPanel(std::move(root), text);
    };
    view.showGuideFocus = [](const engine::Node* widget, bool raw, std::optional<engine::Rect> box) {
        return GuideOverlay::showFocusOn(widget, raw, box);
    };
    view.skipNoviceGuide = [] {
        if (const auto& manager = guideManager()) manager->skipGuide();
    };
    view.guidePosterShown = [] {
        // The cast gives null when there is no guide node or it is of another type, and the answer
        // is then false.
        const auto* guide = dynamic_cast<const GuideView*>(LayerManager::isGuideNode().get());
        return guide && guide->getPosterVisable();
    };
    view.makeStagedWorldMap = [] { return engine::NodePtr(GuideWorldLayer::create()); };
}

}  // namespace korvane
