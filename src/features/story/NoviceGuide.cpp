// The novice tutorial on the guide node: the first battle (two talks, the first mission of the first campaign
// chapter and its playback), the return home (talks 3 to 10) and the reinforcements (talks 11 to 17). Each
// phase tells the server its end; a new run starts at the phase the server kept.
#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/features/story/StoryDialog.h"
#include "src/ui/LayerManager.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {
namespace {

// The opening in the tap mask has a fixed place and is not measured from the mission row, so it
// must be adjusted if the chapter screen's layout changes.
constexpr engine::Vec2 kPortCentre{120, 200};
constexpr engine::Size kPortSize{150, 150};
constexpr TextId kPortHint = txt::story::TapFirstMissionAttack, kAlreadyWon = txt::story::WonBattleLetUs;

// Null when the layer is not live or has another type, so callers test the result before using it.
std::shared_ptr<GameWorldLayer> gameWorld() {
    return std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
}

// Both ends are included: 3 to 10 gives eight ids, and 1 to 1 gives one.
std::shared_ptr<std::vector<std::int64_t>> talkRange(std::int64_t first, std::int64_t last) {
    auto ids = std::make_shared<std::vector<std::int64_t>>();
    for (auto id = first; id <= last; ++id) ids->push_back(id);
    return ids;
}

// Gives null both when the chapter has no data and when the created layer is not a
// SelectMissionLayer.
std::shared_ptr<SelectMissionLayer> openFirstChapter() {
    auto data = campaign::InfoHelper::getChapterData(GuideView::kNoviceChapter);
    if (!data) {
        engine::log().error("novice guide: chapter {} has no data", GuideView::kNoviceChapter);
        return nullptr;
    }
    return std::dynamic_pointer_cast<SelectMissionLayer>(
        LayerManager::createLayer("SelectMissionLayer", nullptr, engine::Value::fromJson(*data)));
}

}  // namespace

// Takes the id from the chapter's first row and falls back to the default when the row or an
// integer id is missing. The finished check and the request to enter both use it, so they speak of
// the same mission.
int GuideView::noviceInstance() {
    const auto* rows = GConfig::getInstancesByChapterId(kNoviceChapter);
    if (rows && !rows->empty()) {
        const auto& first = *rows->front();
        if (first.contains("instanceId") && first["instanceId"].is_number_integer())
            return first["instanceId"].get<int>();
    }
    engine::log().warn("novice guide: chapter {} lists no mission; instance {} is fought", kNoviceChapter,
                       kDefaultNoviceInstance);
    return kDefaultNoviceInstance;
}

// Runs a step once after a delay, with the key naming the timer. Steps that may run after the view
// is gone should capture it weakly, as the phase callbacks do.
void GuideView::afterGap(float seconds, const std::string& key, std::function<void()> step) {
    scheduleOnce([step = std::move(step)](float) { step(); }, key, seconds);
}

void GuideView::clearOverlays() {
    removeAlertFrame();
    removeAllChildren();
    // Reset together with the removal of the children, so that neither the pointer nor the flag
    // describes a poster that is no longer there.
    poster_ = nullptr;
    posterVisible_ = false;
}

// Steps 1 to 3 start the phase of that number; any other value, such as 0 or 4, goes to the finish
// after the usual gap.
void GuideView::showGuide(int step) {
    switch (step) {
        case 1: noviceFirstBattle(); break;
        case 2: noviceReturnHome(); break;
        case 3: noviceReinforcements(); break;
        default: afterGap(kPhaseGapSeconds, "noviceFinish", [this] { noviceFinish(); }); break;
    }
}

// Clears the stage, centres the guide's map and then chains talk 1, the chapter screen, talk 2 and
// the mission tap. Each link starts from the callback of the one before it, so a callback that is
// dropped stops the tutorial at that point.
void GuideView::noviceFirstBattle() {
    clearOverlays();
    LayerManager::exitBattle();
    if (auto world = gameWorld())
        if (auto map = std::dynamic_pointer_cast<GuideWorldLayer>(world->showGuideWorldLayer()))
            map->gotoTile(GuideWorldLayer::kWorldCenter.x, GuideWorldLayer::kWorldCenter.y);
    // The callbacks hold the view weakly: they do not keep it alive, and each one does nothing if
    // the view has gone by the time it runs.
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    playTalks(talkRange(1, 1), 0, [self] {
        auto view = self.lock();
        if (!view) return;
        openFirstChapter();
        view->playTalks(talkRange(2, 2), 0, [self] {
            if (auto v = self.lock()) v->noviceTapMission();
        });
    });
}

void GuideView::noviceTapMission() {
    // A fresh list, scrolled to its first mission; the mask comes when the scroll is over.
    auto list = openFirstChapter();
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    auto showMask = [self] {
        auto view = self.lock();
        if (!view) return;
        auto click = GuideClickLayer::create();
        click->showFocus({kPortCentre, kPortSize});
        view->addChild(click);
        click->setGuideString(TT(kPortHint).text(), 400);
        // The tap on the mask only moves the guide on; the mission is chosen and entered by
        // noviceAfterBattle, not by a touch reaching the list.
        click->setTouchCallback([self] {
            if (auto v = self.lock()) v->noviceAfterBattle();
        });
    };
    // Without a mission to scroll to no scroll ends, so the mask comes at once rather than never.
    if (!list || list->misTable().empty()) {
        if (list) engine::log().warn("novice guide: the first chapter lists no mission; the mask shows at once");
        showMask();
        return;
    }
    // Registered before the scroll starts, so its end cannot be missed.
    list->registScrollToMissionEndedCallback(showMask);
    list->scrollToMission(1);
}

// Starts the battle as well as handling what follows it. All three ways out (mission already won,
// no battle left to play, battle played to its end) lead to phaseEnd, which reports phase 1 and
// schedules the return home.
void GuideView::noviceAfterBattle() {
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    auto phaseEnd = [self] {
        auto view = self.lock();
        if (!view) return;
        ProtoBuilder::sendC2SGuideFinished(1);
        view->afterGap(kPhaseGapSeconds, "noviceReturnHome", [self] {
            if (auto v = self.lock()) v->noviceReturnHome();
        });
    };
    const Player& player = Player::instance();
    // When the tutorial is run again after the mission was won but phase 1 was not reported, the
    // battle is not fought twice; a dialog takes its place and its tap ends the phase.
    if (PlayerRules::instanceIsFinished(player, noviceInstance())) {
        clearOverlays();
        LayerManager::exitBattle();
        auto dialog = GuideDialogLayer::create();
        dialog->setDialogString(TT(kAlreadyWon).text());
        dialog->setTouchCallback(phaseEnd);
        addChild(dialog);
        return;
    }
    auto list = std::dynamic_pointer_cast<SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    if (list && !list->misTable().empty()) list->selectedMission = list->misTable().front();
    // The player chooses nothing here: the troop is the largest load the base can supply, sent
    // with the best general.
    Troop troop;
    for (const auto& u : PlayerRules::getMaxLoadTroopFromBase(player))
        troop.push_back({u.slotid, u.tankid, u.tankcount});
    const auto best = PlayerRules::getBestGeneral(player);
    ProtoBuilder::sendC2SEnterInstance(noviceInstance(), false, troop, {best.staticid, best.level});
    LayerManager::showLoading();
    LayerManager::registOnShowBattle([self, phaseEnd] {
        auto view = self.lock();
        if (!view) return;
        // The battle screen takes the player's touches while it plays.
        view->setTouchEnabled(false);
        auto battle = std::dynamic_pointer_cast<BattleLayer>(LayerManager::live("BattleLayer"));
        // A report without a battle to play is over as soon as it is shown.
        if (!battle || battle->finished()) {
            if (!battle) engine::log().warn("novice guide: the battle screen is not there");
            // No end callback is registered on this path, so touches must be given back here or
            // the guide would stay deaf to them.
            view->setTouchEnabled(true);
            view->afterGap(kAfterBattleSeconds, "afterBattle", phaseEnd);
            return;
        }
        battle->registOnBattleEnded([self, phaseEnd] {
            auto v = self.lock();
            if (!v) return;
            v->setTouchEnabled(true);
            v->afterGap(kAfterBattleSeconds, "afterBattle", phaseEnd);
        });
    });
}

// Reached from the first phase or directly from showGuide(2), so it clears overlays, battle and
// layers itself instead of relying on what ran before.
void GuideView::noviceReturnHome() {
    clearOverlays();
    LayerManager::exitBattle();
    LayerManager::removeAllLayers();
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    playTalks(talkRange(3, 10), 0, [self] {
        auto view = self.lock();
        if (!view) return;
        ProtoBuilder::sendC2SGuideFinished(2);
        view->afterGap(kPhaseGapSeconds, "noviceReinforcements", [self] {
            if (auto v = self.lock()) v->noviceReinforcements();
        });
    });
}

// Talk 11 is played apart from 12 to 17 so that there is a callback between them in which the
// alert can be taken down.
void GuideView::noviceReinforcements() {
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    playTalks(talkRange(11, 11), 0, [self] {
        auto view = self.lock();
        if (!view) return;
        // The air raid's red frame and alarm end with the talk that showed them.
        view->removeAlertFrame();
        view->playTalks(talkRange(12, 17), 0, [self] {
            auto v = self.lock();
            if (!v) return;
            ProtoBuilder::sendC2SGuideFinished(3);
            v->afterGap(kPhaseGapSeconds, "noviceFinish", [self] {
                if (auto last = self.lock()) last->noviceFinish();
            });
        });
    });
}

// Takes the guide apart from the outside in: its map, the open layers, then the view itself. Only
// after that is the manager told to exit and the popup chain resumed, so resumed popups are not
// removed by the clearing above.
void GuideView::noviceFinish() {
    if (auto world = gameWorld()) world->removeGuideWorldLayer();
    if (LayerManager::isShowing("DominionWar") || LayerManager::live("DominionWar"))
        LayerManager::removeLayer("DominionWar");
    LayerManager::removeAllLayers();
    LayerManager::changeScene(SceneType::kBase);
    // Leaving the parent may release the last other reference to this view; this one keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    removeFromParent();
    if (const auto& manager = guideManager()) manager->exitGuide();
    LayerManager::popChainResume();
}

}  // namespace korvane
