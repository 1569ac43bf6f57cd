/*
 * Drives a running guide by putting one overlay at a time on a full-screen node, each overlay's
 * callback asking for the next. A screen guide consumes a list of steps from the front, while the
 * world tour counts a step number, first changing the scene or layers for it and then showing the
 * overlay that a fixed table gives. Both finish by removing the node and then telling the guide
 * manager to exit. Callbacks hold the view weakly, so a tap after it has gone advances nothing.
 * The red alert frame and its sound are kept apart from both sequences.
 */
#include "src/features/guide/GuideView.h"

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/ui/LayerManager.h"
#include "src/features/dominion/DominionWar.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"

namespace korvane {
namespace {

// Places near the right edge are counted from this fixed width, so kRight - 50 is x 590 on any
// screen, while the tour's centred places follow the real screen size.
constexpr float kRight = 640;

// None is what the tour table gives for a number it does not hold, and it shows no overlay.
enum class Kind { None, Dialog, Click, Rect };

// One step of the world tour: what it shows once its action has run.
struct WorldStep {
    Kind kind = Kind::None;
    int text = 0;
    // The middle of the area for a Click and for a Rect; runWorldStep converts it to a bottom-left
    // origin for the latter.
    engine::Vec2 centre;
    engine::Size size{100, 100};
    // Read for Click steps, the kind that gets a wrapped text box.
    float wrap = 400;
};

// A pure table from step number to overlay, with places worked out from the screen passed in; what
// a step does to the scene is in runWorldStep, and the two must be changed together.
WorldStep tourStep(int n, engine::Size screen) {
    const float top = screen.height, cx = screen.width / 2, cy = screen.height / 2;
    auto d = [](int text) { return WorldStep{Kind::Dialog, text, {}}; };
    auto c = [](int text, engine::Vec2 at, engine::Size size = {100, 100}, float wrap = 400) {
        return WorldStep{Kind::Click, text, at, size, wrap};
    };
    auto r = [](engine::Vec2 at, engine::Size size) { return WorldStep{Kind::Rect, 0, at, size}; };
    switch (n) {
        case 1: return d(txt::guide::CommanderWorldMapBase);
        case 2: return c(txt::guide::TapBase, {cx, cy - 50});
        case 3: return d(txt::guide::SendTroopsGatherAttack);
        case 4:
            return c(txt::guide::ButtonTakesBetweenWorld, {80, 50}, {txt::personalinfo::LeadershipUpgradeFailed, 80});
        case 5:
            return c(txt::guide::BackBaseTapPortrait, {120, top - 50},
                     {txt::personalinfo::LeadershipUpgradeFailed, 80});
        // Heights counted from the top: on a screen 1136 high this port's centre is at y 506.
        case 6: return c(txt::guide::TapSeeProsperity, {480, top - 630});
        case 7: return r({cx, cy}, {500, 500});
        case 8: return d(txt::guide::ProsperityGrowsBuildingsBack);
        case 9:
            return c(txt::guide::TapOpenDominionMap, {kRight - 100, cy + 65},
                     {txt::personalinfo::LeadershipUpgradeFailed, txt::personalinfo::LeadershipUpgradeFailed});
        case 10: return d(txt::guide::WorldNineDistricts);
        case 11: return d(txt::guide::LegionsFightCastlesDistrict);
        // "Go back" rings the map's close button, the way back to the world that the next step takes.
        case 12: return c(txt::guide::TapGoBack, {kRight - 50, top - 50});
        case 13: return d(txt::guide::LetUsLookCastle);
        case 14: return d(txt::guide::CastlesGiveHoldersGreat);
        case 15: return d(txt::guide::OnlyLegionsTakeCastles);
        case 16: return c(txt::guide::TapCastle, {cx, cy - 30});
        case 17:
            return c(txt::guide::TapSeeCastleDetails, {cx, top - 550}, {100, 100},
                     txt::dialogs::ProductionAlreadyFinished);
        case 18: return r({cx - 30, top - 350}, {550, 200});
        case 19:
            return c(txt::guide::ButtonSendsTroopsAgainst,
                     {kRight - 100, top - txt::personalinfo::LeadershipUpgradeFailed});
        case 20: return c(txt::guide::TapCloseCastlePanel, {kRight - 50, top - 50});
        case 21:
            return c(txt::guide::TapOpenDominionMapAgain, {kRight - 100, cy + 65},
                     {txt::personalinfo::LeadershipUpgradeFailed, txt::personalinfo::LeadershipUpgradeFailed});
        case 22: return c(txt::guide::TapBackSeeNine, {cx, 80});
        case 23: return d(txt::guide::DistrictCastlesMarked);
        case 24: return d(txt::guide::WatchMapWarsBegin);
        case 25: return c(txt::guide::TapCloseDominionMap, {kRight - 50, top - 50});
        case 26: return c(txt::guide::WorldTapEndTour, {585, top - 170.5f});
        default: return {};
    }
}

// The hint away from its port: below a port in the upper half, above one in the lower half.
engine::Vec2 hintPlace(engine::Vec2 port, engine::Size screen) {
    // On a screen 1136 high a port at y 1086 puts its hint at 886 and one at y 80 puts it at 280.
    // A port exactly at half height counts as lower, so its hint goes above.
    const float y = port.y > screen.height / 2 ? port.y - 200 : port.y + 200;
    return {screen.width / 2, y};
}

// A one-line text box centred here that would lie over the framed area goes just below it instead.
engine::Vec2 besideFrame(engine::Vec2 at, const engine::Rect& frame) {
    constexpr float kHalfBox = 45, kGap = 6;
    // Only heights are compared. With a frame from y 200 to 400, a text at 446 ends at 401 and
    // stays, while one at 420 would reach down to 375 and is moved to 200 - 45 - 6 = 149.
    if (at.y - kHalfBox > frame.maxY() || at.y + kHalfBox < frame.minY()) return at;
    return {at.x, frame.minY() - kHalfBox - kGap};
}

void gotoTile(int x, int y) {
    // With no handler set the map does not move, but the tour's step still goes on to its overlay.
    if (auto& go = WorldGuideMap::instance().gotoTile) go(x, y);
}

void exitGuide() {
    if (const auto& manager = guideManager()) manager->exitGuide();
}

}  // namespace

std::shared_ptr<GuideView> GuideView::create() {
    auto view = std::make_shared<GuideView>();
    view->init();
    return view;
}

void GuideView::init() {
    setName("guideNode");
    setContentSize(ViewsHelper::screenSize());
    // The node takes touches itself, so the screen beneath stays out of reach even while no
    // overlay is up.
    setTouchEnabled(true);
    setSwallowTouches(true);
}

// ---- step lists ---------------------------------------------------------------------------------------------

void GuideView::showGuideDialogAssembly(const std::string& name) {
    // Without a manager there is nobody to tell of the end, so removing the node is enough.
    if (!guideManager()) {
        removeFromParent();
        return;
    }
    auto list = GuideConfig::layConfig(name, ViewsHelper::screenSize().height);
    if (!list) {
        // Nothing to show: the node goes and the manager is idle again.
        engine::log().warn("guide: no step list for {}", name);
        endGuide();
        return;
    }
    // Replaces whatever was left of an earlier list.
    makers_ = std::move(*list);
    nextStep();
}

void GuideView::nextStep() {
    if (makers_.empty()) {
        endGuide();
        return;
    }
    // Copied before the erase, which would leave a reference dangling. Erasing before the step is
    // shown also keeps stepsLeft to the steps still to come.
    const GuideConfig::Step step = makers_.front();
    makers_.erase(makers_.begin());
    addStep(step);
}

void GuideView::endGuide() {
    auto keep = shared_from_this();  // the node outlives its removal until the guide is told
    removeFromParent();
    exitGuide();
}

// Turns one list entry into its overlay. All kinds share the same continuation, which runs the
// entry's action and then moves on to the next entry.
void GuideView::addStep(const GuideConfig::Step& step) {
    using GuideConfig::StepKind;
    const std::string text = TT(step.str).text();
    // The overlay is a child of this view and stores the callback, so a strong pointer in it would
    // make a cycle that keeps both alive.
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    auto next = [self, call = step.call] {
        // Runs whether or not the view still exists. The lock comes afterwards because the action
        // itself may have released the view.
        GuideConfig::runAction(call);
        if (auto view = self.lock()) view->nextStep();
    };
    switch (step.types) {
        case StepKind::DialogAssembly: {
            auto dialog = GuideDialogAssembly::create(text);
            dialog->setTouchCallback(next);
            addChild(dialog);
            break;
        }
        case StepKind::GuideClick: {
            auto click = GuideClickLayer::create();
            click->showFocus({step.pos, {GuideConfig::kPortSide, GuideConfig::kPortSide}});
            addChild(click);
            click->setGuideString(text, 400);
            // After the text, since filling the box centres it again and would undo this place.
            if (step.labpos) click->setTextPos(*step.labpos);
            click->setTouchCallback(next);
            break;
        }
        case StepKind::GuideRect: {
            // Has to come before framedArea, which is asked about the same action.
            GuideConfig::runAction(step.callBeforeShow);
            auto rect = GuideRectangleLayer::create();
            auto textAt = step.labpos;
            // An area belonging to the action wins over the entry's own rectangle, and in that
            // case the text is also moved clear of it. With neither, the step shows its text
            // without an outline.
            if (auto area = GuideConfig::framedArea(step.callBeforeShow)) {
                rect->setRect(*area);
                if (textAt) textAt = besideFrame(*textAt, *area);
            } else if (step.rect) {
                rect->setRect(*step.rect);
            }
            rect->setText(text);
            if (textAt) rect->setTextPos(*textAt);
            rect->setTouchCallback(next);
            // Added last, as the outline is drawn on entering the scene from the rectangle set by
            // then.
            addChild(rect);
            break;
        }
    }
}

// ---- the world map's tour -----------------------------------------------------------------------------------

void GuideView::showWorldGuide() {
    // Zero, because worldNext counts up before it runs a step.
    worldStep_ = 0;
    worldNext();
}

void GuideView::worldNext() {
    ++worldStep_;
    runWorldStep(worldStep_);
}

// Works in two parts: the switch prepares the scene for step n, then the table's overlay for n is
// shown. Overlays swallow the tap, so the button under a port never receives it; the step after a
// Click therefore does here what that button would have done, such as step 5 changing to the base
// after step 4 pointed at the scene button.
void GuideView::runWorldStep(int n) {
    switch (n) {
        case 1:
            // Without the commander's data the map stays where it is.
            if (const auto& info = Player::instance().charInfo) gotoTile(info->basex(), info->basey());
            break;
        case 5: LayerManager::changeScene(SceneType::kBase); break;
        case 6: LayerManager::createLayer("PersonalInfoLayer"); break;
        case 7:
            // The rectangle of this step outlines the prosperity explanation on the commander page.
            if (auto page = std::dynamic_pointer_cast<PersonalInfoLayer>(LayerManager::live("PersonalInfoLayer")))
                page->showProsperityInfo();
            else engine::log().warn("world guide: no commander page open to explain prosperity on");
            break;
        case 8:
            // Step 7 was an outline with no button to point at, so the page is closed and the
            // world brought back here in one go.
            LayerManager::removeLayer("PersonalInfoLayer");
            LayerManager::changeScene(SceneType::kWorld);
            break;
        case 10: LayerManager::createLayer("DominionWar"); break;
        case 13:
            LayerManager::removeLayer("DominionWar");
            gotoTile(kCastleX, kCastleY);
            break;
        // Goes to the castle again although step 13 already did, so that it is centred under the
        // port whatever happened to the map in between.
        case 16: gotoTile(kCastleX, kCastleY); break;
        case 17: waitForCastle(); return;  // shows its overlay once the detail is there
        case 21: LayerManager::removeLayer("SuperCastleLayer"); break;
        case 22: LayerManager::createLayer("DominionWar"); break;
        case 23:
            if (auto map = std::dynamic_pointer_cast<DominionWar>(LayerManager::live("DominionWar")))
                map->gotoNineDistrict();
            else engine::log().warn("world guide: no dominion map open to return to its overview");
            break;
        case 26: LayerManager::removeLayer("DominionWar"); break;
        // The table ends at 26; this last number just closes the guide, and returning keeps an
        // overlay from being added to the removed node.
        case kWorldGuideSteps: endGuide(); return;
        default: break;
    }

    const auto screen = ViewsHelper::screenSize();
    const WorldStep s = tourStep(n, screen);
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    auto next = [self] {
        if (auto view = self.lock()) view->worldNext();
    };
    switch (s.kind) {
        case Kind::Dialog: secretaryTalk(TT(s.text).text(), next); break;
        case Kind::Click: {
            auto click = GuideClickLayer::create();
            click->showFocus({s.centre, s.size});
            addChild(click);
            click->setGuideString(TT(s.text).text(), s.wrap);
            click->setTextPos(hintPlace(s.centre, screen));
            click->setTouchCallback(next);
            break;
        }
        case Kind::Rect: {
            auto rect = GuideRectangleLayer::create(
                engine::Rect{{s.centre.x - s.size.width / 2, s.centre.y - s.size.height / 2}, s.size});
            rect->setTouchCallback(next);
            addChild(rect);
            break;
        }
        case Kind::None: break;
    }
}

// Polls for the castle's detail and calls itself again after kDetailRetrySeconds until it has
// come, then opens the castle layer and shows step 17. worldStep_ stays at 17 during the wait, so
// the tap that follows leads to step 18.
void GuideView::waitForCastle() {
    engine::Value detail;
    // With no handler set the detail stays null, which is treated like one that has not arrived
    // yet.
    if (auto& cell = WorldGuideMap::instance().cellDetail) detail = cell(kCastleX, kCastleY);
    if (detail.isNull()) {
        // The wait mask takes the touches meanwhile; its own time-out brings the reconnect prompt.
        LayerManager::showLoading();
        scheduleOnce([this](float) { waitForCastle(); }, "castleDetail", kDetailRetrySeconds);
        return;
    }
    LayerManager::createLayer("SuperCastleLayer", nullptr, detail);
    // Called on the first try too, when no mask was put up by this method.
    LayerManager::removeLoading();
    const auto screen = ViewsHelper::screenSize();
    // The same table entry and the same order of calls as a Click in runWorldStep, which returned
    // early for this step.
    const WorldStep s = tourStep(17, screen);
    auto click = GuideClickLayer::create();
    click->showFocus({s.centre, s.size});
    addChild(click);
    click->setGuideString(TT(s.text).text(), s.wrap);
    click->setTextPos(hintPlace(s.centre, screen));
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    click->setTouchCallback([self] {
        if (auto view = self.lock()) view->worldNext();
    });
}

// ---- alert frame ----------------------------------------------------------------------------------------------

void GuideView::showAlertFrame() {
    // The frame is built once and used again until removeAlertFrame drops it.
    if (!alert_) {
        const auto screen = ViewsHelper::screenSize();
        // The screen under the alarm stays in sight: only the frame's rim is drawn.
        auto frame = hollowFrame("redFrame.png", engine::Rect{{5, 5}, {50, 50}}, screen, 8);
        frame->setPosition(screen.width / 2, screen.height / 2);
        frame->setName("alertFrame");
        alert_ = frame;
        addChild(frame, 1);
    }
    // A repeated call finds the old blink still running; it is stopped and the opacity restored,
    // so that two endless fades do not compete and the new one starts fully visible.
    alert_->stopAllActions();
    alert_->setOpacity(255);
    alert_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.5f, 0), engine::FadeTo::create(0.5f, 255))));
    // A second frame's alarm replaces the first, which would otherwise play on unheld.
    if (alarm_) engine::Audio::instance().stopEffect(alarm_);
    // The handle is kept so that the sound can be stopped later; 0 stands for none.
    alarm_ = engine::Audio::instance().playEffect("jingbao.mp3", false);
}

// May be called with no alert showing. It takes away the frame and its sound and leaves the guide
// node and any running guide in place.
void GuideView::removeAlertFrame() {
    if (alarm_) engine::Audio::instance().stopEffect(alarm_);
    alarm_ = 0;
    if (alert_) alert_->removeFromParent();
    // Cleared so that the next alert builds a new frame instead of animating a detached one.
    alert_ = nullptr;
}

}  // namespace korvane
