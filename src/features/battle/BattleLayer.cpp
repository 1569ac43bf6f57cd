/*
 * Plays a battle report as a timed scene, then hands over to the result. The constructor builds
 * the picture, reads the report into reading_ and starts the intro; after it the units enter, the
 * last one in starts the rounds, and each action fires after its own delay. Timed steps go through
 * later(), which keeps their keys in pendingSteps_ so that skip() can cancel them. A playback ends
 * through onBattleEnded(), where battleEnded_ lets only the first ending pass, and finish()
 * follows after a pause. Meanwhile the gain popup queue sleeps, and sleeping_ records that it must
 * be woken.
 */
#include "src/features/battle/BattleLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ease.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/features/generals/GeneralView.h"
#include "src/features/battle/BattleHelper.h"
#include "src/features/battle/ResultLayer.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewNodes.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/BattleLayer.h"
#include "src/ui/layout_nodes/battleGeneralAni.h"

namespace korvane {
namespace {

// One run of a sea tile covers two side lengths, 2910 units in 35 seconds, or about 83 a second.
constexpr float kSeaSide = 1455, kSeaSeconds = 35;
constexpr float kBattlePi = 3.14159265358979f;

std::shared_ptr<GainPopupQueue> gains() { return LayerManager::registeredObject<GainPopupQueue>("EmergeController"); }

// Prefers the report passed on its own; the envelope is searched only when that argument is null.
// A null result means there is nothing to play.
std::shared_ptr<proto::BattleResultProto> reportOf(const engine::Value& battle, const engine::Value& envelope) {
    if (auto r = battle.messageAs<proto::BattleResultProto>()) return r;
    // An envelope message may carry the report where the opener did not take it out.
    if (!battle.isNull() || !envelope.isMessage()) return nullptr;
    // Reflection finds the field by name, so the envelope's message type need not be known here;
    // the field must be single and set.
    const auto& m = *envelope.asMessage();
    const auto* field = m.GetDescriptor()->FindFieldByName("battleResult");
    if (!field || field->is_repeated() || !m.GetReflection()->HasField(m, field)) return nullptr;
    const auto& inner = m.GetReflection()->GetMessage(m, field);
    auto copy = std::make_shared<proto::BattleResultProto>();
    // protobuf treats CopyFrom between different message types as a fatal error, so the
    // descriptors are compared first.
    if (inner.GetDescriptor() != copy->GetDescriptor()) return nullptr;
    copy->CopyFrom(inner);
    return copy;
}

using viewnodes::findIn;
namespace introNodes = nodes::battleGeneralAni;

}  // namespace

// The slope of the dividing line, which falls from 17/24 of the height at the left edge to 7/24 at
// the right. A 640 by 960 window gives atan(400 / 640), about 32 degrees. The fractions must stay
// the same as those of the polygons in buildPicture().
float BattleLayer::separatorDegrees(engine::Size window) {
    return std::atan((window.height - 2 * 7.f / 24.f * window.height) / window.width) * 180.f / kBattlePi;
}

BattleLayer::BattleLayer(const engine::Value& args) : ViewClass("BattleLayer") {
    const auto screen = engine::Director::instance().getVisibleSize();
    setContentSize(screen);
    envelope_ = args["instanceBattleReport"];
    info_ = args["info"];
    // Picture and title come before the report is read, because the path without a report already
    // uses skipBtn_.
    buildPicture();
    buildTitle();
    report_ = reportOf(args["battle"], envelope_);
    // With an envelope but no report the result opens at once and nothing is played. With neither,
    // the bare picture stays, and the skip button still leads out through onBattleEnded().
    if (!report_) {
        if (!envelope_.isNull()) {
            if (auto g = gains()) g->forceResume();
            battleEnded_ = true;
            skipBtn_->setEnabled(false);
            openResult();
            finished_ = true;
        }
        return;
    }
    reading_ = battle::readReport(*report_);
    createTanks();
    for (std::int64_t skill : reading_.skills) {
        // Loaded once and dropped, so that the first shot does not stall the playback.
        const nlohmann::json* effect = GConfig::getFightEffect(skill);
        for (const char* list : {"headAttackAnimation", "bodyAttackAnimation", "leftWingAttackAnimation",
                                 "rightWingAttackAnimation", "hitTargetAnimation"})
            for (double id : battle::numberList(effect, list)) {
                const auto* row = tableRows<FightAnimationRow>().of(
                    GConfig::getFightAnimation(static_cast<std::int64_t>(id)));
                if (!row) continue;
                for (const std::string* name : {&row->launchAnimationName, &row->explodeName})
                    if (!name->empty()) engine::ui::LayoutReader::tryLoad(*name + ".csb");
            }
    }
    // Takes the normal ending, so finish() still runs after kEndDelay. The return comes before the
    // gain queue is put to sleep.
    if (!reading_.usable()) {
        engine::log().warn("BattleLayer: the report has no usable fighter; the result follows at once");
        onBattleEnded();
        return;
    }
    playGeneralAnimation();
    if (auto g = gains()) {
        g->forceSleep();
        // Set only when the queue really was put to sleep, so that onExit() and the destructor
        // wake it only then.
        sleeping_ = true;
    }
}

// Covers a layer destroyed while the queue still sleeps, for instance one that was built but never
// entered.
BattleLayer::~BattleLayer() {
    if (sleeping_)
        if (auto g = gains()) g->forceResume();
}

void BattleLayer::onEnter() {
    ViewClass::onEnter();
    // The constructor may already have ended the battle, and then no music is due. Going through
    // later() lets skip() cancel music that has not started yet.
    if (report_ && !battleEnded_)
        later("bgm", kBattleMusicDelay, [] { engine::Audio::instance().playMusic("battlebgm1.mp3", true); });
}

void BattleLayer::onExit() {
    engine::Audio::instance().stopMusic();
    if (sleeping_) {
        if (auto g = gains()) g->forceResume();
        // Keeps the destructor from waking the queue a second time.
        sleeping_ = false;
    }
    ViewClass::onExit();
}

// Runs a step once after a delay under a key. Keys must differ among the waiting steps, since
// skip() cancels by key.
void BattleLayer::later(const std::string& key, float seconds, std::function<void()> step) {
    pendingSteps_.push_back(key);
    scheduleOnce(
        [this, key, step = std::move(step)](float) {
            // The key goes before the step runs, so pendingSteps_ lists only steps still waiting
            // and the step may schedule the same key again.
            std::erase(pendingSteps_, key);
            step();
        },
        key, seconds);
}

void BattleLayer::buildPicture() {
    const auto screen = engine::Director::instance().getVisibleSize();
    const float W = screen.width, H = screen.height;
    // Falls back from the named panel to the layout's root and then to a new node, so the picture
    // has a parent even without a layout.
    engine::NodePtr panel = child(nodes::BattleLayer::Panel);
    if (!panel) panel = getResourceNode();
    if (!panel) {
        panel = engine::Node::create();
        addChild(panel);
    }
    // The two polygons share the slanted edge: at a height of 960 it runs from 680 on the left to
    // 280 on the right. A change to one must be made to the other, or a gap or overlap appears.
    const std::vector<engine::Vec2> polyA{{0, 0}, {0, 17.f / 24 * H}, {W, 7.f / 24 * H}, {W, 0}};
    const std::vector<engine::Vec2> polyB{{0, 17.f / 24 * H}, {0, H}, {W, H}, {W, 7.f / 24 * H}};
    auto makeHalf = [&](const std::vector<engine::Vec2>& poly, const char* name) {
        auto clip = engine::ClippingPolygonNode::create(poly);
        clip->setName(name);
        clip->setContentSize(screen);
        panel->addChild(clip);
        // The content hangs on a root inside the clip. shakeRootNode() moves that root, so the
        // picture shakes while the clipped edge stays still.
        auto root = engine::Node::create();
        root->setContentSize(screen);
        clip->addChild(root);
        return root;
    };
    leftRoot_ = makeHalf(polyA, "leftHalf");
    rightRoot_ = makeHalf(polyB, "rightHalf");
    buildSea(leftRoot_.get(), true);
    buildSea(rightRoot_.get(), false);
    buildClouds(leftRoot_.get(), true);
    buildClouds(rightRoot_.get(), false);
    engine::NodePtr line = child(nodes::BattleLayer::Panel1);
    if (!line) line = panel;
    // Longer than the window is wide, because the slanted line is: at 640 by 960 it measures about
    // 755, and the sprite 832. Its midpoint is the window's centre, as 17/24 and 7/24 average to
    // one half.
    auto sep = engine::Sprite::createWithSpriteFrameName("vsline.png", {W * 1.3f, 8});
    sep->setName("vsline");
    sep->setPosition({W / 2, H / 2});
    sep->setRotation(separatorDegrees(screen));
    line->addChild(sep);
}

// Two square tiles, turned by 45 degrees, follow each other along the diagonal through (320, 480).
// Since d is the side times sin 45, low and high each lie one full side from the centre, so the
// tiles stay edge to edge.
void BattleLayer::buildSea(engine::Node* half, bool sideA) {
    const float d = kSeaSide * std::sin(kBattlePi / 4);
    const engine::Vec2 centre(320, 480), low(320 - d, 480 - d), high(320 + d, 480 + d);
    // The halves drift in opposite directions, side A down to the left and the other up to the
    // right.
    const engine::Vec2 from = sideA ? high : low, to = sideA ? low : high;
    for (int i = 0; i < 2; ++i) {
        auto tile = engine::ui::ImageView::create("sea.jpg");
        // The field stretches evenly over the tile, whatever the picture's own size.
        const auto picture = tile->getContentSize();
        tile->setScale9Enabled(true);
        tile->setCapInsets({0, 0, picture.width > 0 ? picture.width : 100, picture.height > 0 ? picture.height : 100});
        // The 3 extra units make neighbouring tiles overlap slightly, which hides the seam between
        // them.
        tile->setSize({kSeaSide + 3, kSeaSide + 3});
        tile->setRotation(45);
        tile->setName("sea");
        // The sea is opaque: copied, not blended, it costs the software renderer far less per pixel.
        if (auto* image = tile->getImageRenderer()) image->setBlendMode(engine::BlendMode::None);
        half->addChild(tile, 0);
        // A plain pointer, because the tile's own actions hold these callbacks; a shared one would
        // form a cycle and keep the tile alive.
        engine::ui::ImageView* t = tile.get();
        auto island = [t] {
            // The old island goes first, so a tile carries one at a time. The loop calls this at
            // the end of a run, when the tile lies outside a 640 by 960 window and the change is
            // not seen.
            t->removeChildByName("island");
            static constexpr const char* kIslands[] = {"bigIsland1.png", "bigIsland2.png", "smallIsland1.png",
                                                       "smallIsland2.png"};
            auto img = engine::ui::ImageView::create(std::string(kIslands[engine::Random::uniform(0, 3)]));
            img->setName("island");
            // 727.5 is the middle of the 1455 side; the island lands up to 150 to either side of
            // it and up to 300 above or below.
            img->setPosition({727.5f + static_cast<float>(engine::Random::uniform(-150, 150)),
                              727.5f + static_cast<float>(engine::Random::uniform(-300, 300))});
            // Cancels the tile's own 45 degrees, so the island stands upright on the screen.
            img->setRotation(-45);
            t->addChild(img);
        };
        island();
        auto loop = engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveTo::create(kSeaSeconds, to), engine::CallFunc::create(island), engine::Place::create(from)));
        // The first tile starts half way, so it gets half a run in half the time, which keeps the
        // speed equal. After 17.5 seconds it jumps back to the start just as the second tile
        // reaches the centre, and from then on both repeat the full run.
        if (i == 0) {
            tile->setPosition(centre);
            tile->runAction(engine::Sequence::create(engine::MoveTo::create(kSeaSeconds / 2, to),
                                                     engine::CallFunc::create(island), engine::Place::create(from),
                                                     engine::CallFunc::create([t, loop] { t->runAction(loop); })));
        } else {
            tile->setPosition(from);
            tile->runAction(loop);
        }
    }
}

void BattleLayer::buildClouds(engine::Node* half, bool sideA) {
    const float c30 = std::cos(kBattlePi / 6), s30 = std::sin(kBattlePi / 6);
    for (int i = 1; i <= 4; ++i) {
        // The random value shifts the path sideways, while its length stays 1300 at 30 degrees.
        // For r = 0.5, side A flies from about (926, 550) to (-200, -100), and the other side from
        // (-300, 500) to about (826, 1150).
        const float r = static_cast<float>(engine::Random::unit());
        engine::Vec2 start, end;
        if (sideA) {
            end.x = -500 * (r - 0.5f) - 200;
            end.y = -end.x - 300;
            start = end + engine::Vec2(1300 * c30, 1300 * s30);
        } else {
            start.x = -500 * (r - 0.5f) - 300;
            start.y = -start.x + 200;
            end = start + engine::Vec2(1300 * c30, 1300 * s30);
        }
        // i from 1 to 4 gives pictures 2, 3, 4 and 1, so a half shows each of them once.
        auto cloud = engine::Sprite::createWithSpriteFrameName("cloud" + std::to_string(i % 4 + 1) + ".png");
        cloud->setName("cloud");
        if (!sideA && engine::Random::unit() < 0.5) cloud->setFlippedX(true);
        cloud->setPosition(start);
        half->addChild(cloud, 8);
        // Drawn once per cloud, not per flight: a wait of 2 repeats every 3.5 seconds. The
        // differing periods keep the clouds from moving in step.
        const float wait = static_cast<float>(engine::Random::unit() * 5);
        cloud->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(wait), engine::MoveTo::create(1.5f, end), engine::Place::create(start))));
    }
}

void BattleLayer::buildTitle() {
    const auto screen = engine::Director::instance().getVisibleSize();
    auto bar = engine::Sprite::createWithSpriteFrameName("r_vs.png");
    bar->setName("r_vs");
    bar->setAnchorPoint({0.5f, 1});
    bar->setPosition({screen.width / 2, screen.height});
    addChild(bar, 20);
    if (!info_.isNull()) {
        const auto size = bar->getContentSize();
        auto make = [&](const std::string& name, float x, float anchor, const char* node) {
            auto l = engine::Label::createWithSystemFont(name, 28);
            l->setName(node);
            l->setAnchorPoint({anchor, 0.5f});
            l->setPosition({x, size.height / 2});
            bar->addChild(l);
            return l;
        };
        auto a = make(info_["attacker"]["name"].asText(), 12, 0, "labAttacker");
        auto b = make(info_["defender"]["name"].asText(), size.width - 12, 1, "labDefender");
        auto fit = [](engine::Label& l) {
            const float w = l.getContentSize().width;
            return w > 150 ? 150 / w : 1.f;
        };
        // Both names take the smaller factor so that their letters match. Widths of 300 and 120
        // give 0.5 and 1, so both are drawn at 0.5, 150 and 60 wide.
        const float scale = std::min(fit(*a), fit(*b));
        a->setScale(scale);
        b->setScale(scale);
    }
    // Made in every case, as the constructor and skip() use it without a null check.
    skipBtn_ = engine::ui::Button::create("button9.png", "", "", engine::ui::ImageSource::Frame);
    skipBtn_->setName("skipBtn");
    skipBtn_->setTitleText(TT(txt::custom::Skip).text());
    skipBtn_->setTitleFontSize(28);
    skipBtn_->setAnchorPoint({1, 0});
    skipBtn_->setPosition({screen.width - 20, 20});
    skipBtn_->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) skip();
    });
    addChild(skipBtn_, 20);
}

void BattleLayer::createTanks() {
    for (const auto& f : reading_.fighters) {
        // The side's map owns the unit under its position. A repeated position replaces the
        // earlier unit, and the entry count in onTankEnteredBattleGround() follows the maps, not
        // the report.
        auto unit = std::make_unique<TankFighter>(*this, f.id, f.tankId, f.tankCount, f.maxHp);
        (battle::isSideA(f.id) ? aTanks_ : bTanks_)[f.id] = std::move(unit);
    }
}

// Null when no fighter stands at that position, which callers must expect; the unit stays owned by
// its map.
TankFighter* BattleLayer::getTankFighterByPosId(int posid) const {
    const auto& side = battle::isSideA(posid) ? aTanks_ : bTanks_;
    auto it = side.find(posid);
    return it == side.end() ? nullptr : it->second.get();
}

void BattleLayer::playGeneralAnimation() {
    const auto screen = engine::Director::instance().getVisibleSize();
    auto mask = engine::LayerColor::create({0, 0, 0, 100});
    mask->setContentSize(screen);
    mask->setName("introMask");
    addChild(mask, 15);
    engine::ui::LoadedLayout l;
    try {
        l = engine::ui::LayoutReader::loadWithTimeline("battleGeneralAni.csb");
    } catch (const std::exception& e) {
        engine::log().warn("BattleLayer: intro: {}", e.what());
    }
    // The single way from the intro into the battle, used with and without a layout, so intro_ may
    // be null here.
    auto endIntro = [this, mask] {
        mask->removeFromParent();
        if (intro_) intro_->removeFromParent();
        intro_ = nullptr;
        startBattle();
        showGeneralHead();
    };
    if (!l.root) return endIntro();
    intro_ = l.root;
    intro_->setPosition({screen.width / 2, screen.height / 2});
    addChild(intro_, 16);
    engine::Node* root = intro_.get();
    // The order matters: clearing empties the slots that the generals' cards are then added to, so
    // clearing later would remove them. The first-strike marks need the values that placing
    // returns.
    clearIntroSlots(*root);
    const auto first = placeIntroGenerals(*root);
    markIntroFirstStrike(*root, first);
    intro_->runAction(l.timeline);
    // Set before playing starts. The battle begins only from this callback, so both ways of
    // playing below run once without looping.
    l.timeline->setEndCallback([endIntro](const std::string&) { endIntro(); });
    // Without the named animation the whole frame range is played instead, and the end callback
    // still applies.
    if (!l.timeline->play(BattleHelper::defaultAniName, false))
        l.timeline->playFrames(0, l.timeline->lastFrame(), false);
    auto& audio = engine::Audio::instance();
    audio.playMusic("intro.mp3", false);
    audio.playEffect("army_select_04.mp3");
    audio.playEffect("PveFire_airplane.mp3");
    later("introSound", 0.5f, [] { engine::Audio::instance().playEffect("huodexingxing.mp3"); });
}

// The intro layout's sample generals go; its own poster slots hide until a poster takes their place.
void BattleLayer::clearIntroSlots(engine::Node& root) {
    for (int i = 1; i <= 6; ++i)
        for (const char* side : {"fujiangL", "fujiangR"})
            if (auto* n = findIn(&root, side + std::to_string(i))) n->removeAllChildren();
    for (NodeName n : {introNodes::zhujiangL, introNodes::zhujiangR})
        if (auto* node = findIn(&root, n)) node->removeAllChildren();
    for (NodeName n : {introNodes::ddddd_1, introNodes::Image_1, introNodes::Image_2})
        if (auto* node = findIn(&root, n)) node->setVisible(false);
}

// Returns the first-strike values, left at index 0 and right at index 1. A side without a general
// or without a config row keeps 0.
std::array<int, 2> BattleLayer::placeIntroGenerals(engine::Node& root) {
    std::array<int, 2> first{0, 0};
    const proto::GeneralCardProto* generals[2] = {
        report_->has_leftsidegeneral() ? &report_->leftsidegeneral() : nullptr,
        report_->has_rightsidegeneral() ? &report_->rightsidegeneral() : nullptr};
    for (int s = 0; s < 2; ++s) {
        if (!generals[s]) continue;
        const auto* row = tableRows<GeneralConfigRow>().byKey(std::int64_t{generals[s]->staticid()});
        if (!row) continue;
        first[s] = static_cast<int>(row->FirstAttack);
        // The numbers in the layout are crossed: the left side pairs Panel_2 with Image_1, the
        // right side Panel_1 with Image_2.
        engine::Node* panel = findIn(&root, s == 0 ? introNodes::Panel_2 : introNodes::Panel_1);
        engine::Node* slot = findIn(&root, s == 0 ? introNodes::Image_1 : introNodes::Image_2);
        // A poster needs a big picture and both nodes. If one of them is lacking, the card in the
        // main slot is used instead.
        if (!row->bigIcon.empty() && panel && slot) {
            auto view = generals::GeneralView::create(generals[s]->staticid(), true);
            view->setName("generalPoster");
            view->setAnchorPoint(slot->getAnchorPoint());
            view->setPosition(slot->getPosition());
            view->setSkewX(slot->getSkewX());
            view->setSkewY(slot->getSkewY());
            panel->addChild(view);
            if (view->isPoster()) {
                const auto box = view->getBoundingBox();
                // The poster reaches below its panel, so its name panel is raised by that much and
                // 20 more: a bottom edge at -35 gives 55.
                if (box.origin.y < 0) view->resetNamePanelPositionY(-box.origin.y + 20);
                const engine::Vec2 corner = panel->convertToWorldSpace(box.origin);
                // Too close to the window's left edge for half a name panel. It goes to the
                // poster's middle, moved 50 inwards: for a width of 400, to 250 on the left side
                // and 150 on the right.
                if (corner.x < view->getNamePanelWidth() / 2)
                    view->resetNamePanelPositionX(view->getContentSize().width / 2 + (s == 0 ? 50.f : -50.f));
            }
        } else if (auto* main = findIn(&root, s == 0 ? introNodes::zhujiangL : introNodes::zhujiangR)) {
            auto view = generals::GeneralView::create(generals[s]->staticid(), false);
            view->setName("generalCard");
            main->addChild(view);
        }
    }
    return first;
}

// Each side's first-strike value, and the mark on the side that strikes first.
void BattleLayer::markIntroFirstStrike(engine::Node& root, const std::array<int, 2>& first) {
    struct FirstValue {
        NodeName image, sample;
        const char* texture;
    };
    const FirstValue values[2] = {{introNodes::xsL_1, introNodes::Text_1, "xsL.png"},
                                  {introNodes::xsR_2, introNodes::Text_2, "xsR.png"}};
    for (int s = 0; s < 2; ++s) {
        auto* img = findIn<engine::ui::ImageView>(&root, values[s].image);
        if (!img) continue;
        img->loadTexture(ViewLang::getTex(values[s].texture), engine::ui::ImageSource::Frame);
        // The layout's sample text serves only as a place marker: it is hidden, and the
        // bitmap-font number takes its position.
        if (auto* t = findIn(img, values[s].sample)) {
            t->setVisible(false);
            auto num = engine::Label::createWithBMFont("numa.fnt", std::to_string(first[s]));
            num->setName(std::string("firstValue") + (s == 0 ? "L" : "R"));
            num->setPosition(t->getPosition());
            img->addChild(num);
        }
    }
    // Decided once for both sides; the right mark shows just when the left one does not, so equal
    // values never light both.
    const bool left = leftStrikesFirst(first[0], first[1]);
    const std::pair<NodeName, const char*> marks[2] = {{introNodes::xianshouL_1, "xianshouL.png"},
                                                       {introNodes::xianshouR_2, "xianshouR.png"}};
    for (int s = 0; s < 2; ++s) {
        auto* m = findIn<engine::ui::ImageView>(&root, marks[s].first);
        if (!m) continue;
        m->loadTexture(ViewLang::getTex(marks[s].second), engine::ui::ImageSource::Frame);
        m->setVisible(s == 0 ? left : !left);
    }
}

void BattleLayer::showGeneralHead() {
    if (!report_) return;
    const auto screen = engine::Director::instance().getVisibleSize();
    static constexpr const char* kFrames[] = {"jinglingbai.png", "jianglinglv.png", "jianglinglan.png",
                                              "jianglingzi.png", "jianglingcheng.png"};
    for (int s = 0; s < 2; ++s) {
        const bool has = s == 0 ? report_->has_leftsidegeneral() : report_->has_rightsidegeneral();
        if (!has) continue;
        const auto& g = s == 0 ? report_->leftsidegeneral() : report_->rightsidegeneral();
        const auto* row = tableRows<GeneralConfigRow>().byKey(std::int64_t{g.staticid()});
        if (!row || row->smallIcon.empty()) continue;
        auto plate = engine::Sprite::createWithSpriteFrameName(s == 0 ? "diblue.png" : "dired.png", {220, 90});
        plate->setName(s == 0 ? "headLeft" : "headRight");
        plate->setAnchorPoint({s == 0 ? 0.f : 1.f, 1});
        plate->setPosition({s == 0 ? 0 : screen.width, screen.height - 50});
        addChild(plate, 19);
        const auto size = plate->getContentSize();
        // Keeps the index within the five frames: a quality of 0 takes the first and 7 takes the
        // last.
        const std::int64_t quality = std::clamp<std::int64_t>(row->quality, 1, 5);
        auto frame = engine::Sprite::createWithSpriteFrameName(kFrames[quality - 1], {80, 80});
        // The right plate mirrors the left one: on a width of 220 the icon sits at 50 or at 170,
        // always towards the window's edge.
        const float fx = s == 0 ? 50.f : size.width - 50.f;
        frame->setPosition({fx, size.height / 2});
        plate->addChild(frame);
        auto icon = engine::Sprite::createWithSpriteFrameName(row->smallIcon, {70, 70});
        icon->setPosition({fx, size.height / 2});
        plate->addChild(icon);
        auto badge = engine::Sprite::createWithSpriteFrameName("gNumBg.png", {36, 22});
        badge->setPosition({fx + 28, size.height / 2 - 28});
        plate->addChild(badge);
        auto plus = engine::Label::createWithSystemFont("+" + std::to_string(g.level() - 1), 16);
        plus->setPosition({fx + 28, size.height / 2 - 28});
        plate->addChild(plus);
        auto lv = engine::Label::createWithSystemFont(TT(txt::battle::Lv).text() + ":" + std::to_string(g.level()), 22);
        lv->setAnchorPoint({s == 0 ? 0.f : 1.f, 0.5f});
        lv->setPosition({s == 0 ? fx + 50 : fx - 50, size.height / 2});
        plate->addChild(lv);
    }
}

void BattleLayer::startBattle() {
    // Reset before the first unit is sent in, because the units' arrivals are counted from here.
    readyTanksNum_ = 0;
    // With no units nobody would report an arrival, and the rounds would never start.
    if (aTanks_.empty() && bTanks_.empty()) return playBattleRounds();
    for (auto* side : {&aTanks_, &bTanks_})
        for (auto& [pos, unit] : *side) unit->enterBattleGround();
}

void BattleLayer::onTankEnteredBattleGround(TankFighter&) {
    ++readyTanksNum_;
    // Waits for both sides together: with 3 and 4 units the seventh arrival starts the rounds. It
    // relies on each unit reporting once.
    if (readyTanksNum_ == static_cast<int>(aTanks_.size() + bTanks_.size())) playBattleRounds();
}

void BattleLayer::playBattleRounds() {
    if (attacksScheduled_) return;
    attacksScheduled_ = true;
    if (reading_.actions.empty()) return onBattleEnded();
    // All actions are scheduled now, so the delays count from this moment and not from the action
    // before: 0, 2 and 5 fire at 0, 2 and 5 seconds. The numbered keys let skip() cancel each one.
    for (std::size_t n = 0; n < reading_.actions.size(); ++n)
        later("attack" + std::to_string(n + 1), static_cast<float>(reading_.actionsDelayTime[n]),
              [this, n] { fireAction(n); });
}

void BattleLayer::fireAction(std::size_t index) {
    // skip() cancels only the steps waiting at that moment. If the intro is still running then,
    // its end schedules the attacks afterwards, and they stop here.
    if (battleEnded_) return;
    const battle::AttackAction& action = reading_.actions[index];
    const bool last = index + 1 == reading_.actions.size();
    TankFighter* attacker = getTankFighterByPosId(action.attackerId);
    if (last && (action.hitMessages.empty() || !attacker || attacker->dead())) {
        // Nothing will report back: the end follows one action length later.
        later("lastAction", static_cast<float>(battle::calculateFireDelayTime(action.skillId)),
              [this] { onBattleEnded(); });
    }
    if (!attacker || attacker->dead()) return;
    attacker->fire(action, [this, index, last] {
        const battle::AttackAction& act = reading_.actions[index];
        // The hits end at different times, after this callback has returned, so they share one
        // counter on the heap. With three hits it falls from 3 to 0, and the last one to finish
        // ends the battle if this was the final action.
        auto left = std::make_shared<std::size_t>(act.hitMessages.size());
        int k = 0;
        for (const auto& hit : act.hitMessages) {
            ++k;
            auto ended = [this, left, last] {
                if (--*left == 0 && last) onBattleEnded();
            };
            // A target that is not there counts as finished at once; otherwise the counter would
            // never reach 0 and the battle would not end.
            if (TankFighter* target = getTankFighterByPosId(hit.targetId)) target->onHit(hit, ended, k);
            else ended();
        }
    });
}

// Several paths lead here: the final hit, the fallback timer, a report without actions or usable
// fighters, and skip(). Only the first schedules finish().
void BattleLayer::onBattleEnded() {
    if (battleEnded_) return;
    battleEnded_ = true;
    later("end", kEndDelay, [this] { finish(); });
}

void BattleLayer::finish() {
    engine::Audio::instance().stopMusic();
    if (auto g = gains()) g->forceResume();
    // The queue was just woken, so onExit() and the destructor must not do it again.
    sleeping_ = false;
    finished_ = true;
    // The envelope decides the way out: with one the result screen opens, without one a tap closes
    // the playback.
    if (!envelope_.isNull()) openResult();
    else closeAfterEnd();
    if (auto call = std::move(onBattleEnded_)) {
        // The callback is emptied before it runs, so it fires once and may set a new one. A
        // moved-from std::function has no guaranteed state, hence the explicit null.
        onBattleEnded_ = nullptr;
        call();
    }
}

void BattleLayer::closeAfterEnd() {
    // Nothing else leads out of a playback without a result screen: a tap closes it.
    auto catcher = engine::ui::Layout::create();
    catcher->setName("closeCatcher");
    catcher->setContentSize(engine::Director::instance().getVisibleSize());
    // Covers the whole window and sits above the skip button, so a tap anywhere reaches it and
    // goes no further down.
    catcher->setTouchEnabled(true);
    catcher->setSwallowTouches(true);
    // Captures nothing, so it does not depend on this layer. A playback shown as a registered
    // layer is removed as one; otherwise the whole battle is left.
    auto close = [] {
        if (LayerManager::isShowing("BattleLayer")) LayerManager::removeLayer("BattleLayer");
        else LayerManager::exitBattle();
    };
    catcher->addTouchEventListener([close](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) close();
    });
    // The back key too, before the quit prompt of the scene sees it.
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [close](engine::KeyCode key, engine::Event& event) {
        if (key != engine::KeyCode::Back) return;
        event.stopPropagation();
        close();
    };
    // Bound to the catcher in the scene graph, so the key is handled only as long as the catcher
    // exists.
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, catcher.get());
    addChild(catcher, 30);
}

// May run from the constructor or from finish(). Its order of 40 puts the result above the skip
// button and the rest of the playback, and closing it leaves the battle.
void BattleLayer::openResult() {
    auto result = std::make_shared<ResultLayer>(envelope_);
    result->setName("ResultLayer");
    result->setOnShutdown([] { LayerManager::exitBattle(); });
    addChild(result, 40);
}

void BattleLayer::skip() {
    playSoundByName("click");
    // Loops over a copy, because the body erases from pendingSteps_. The "end" step is spared:
    // once it waits, battleEnded_ is set and onBattleEnded() would not schedule it again, so
    // cancelling it would mean finish() never runs.
    for (const std::string& key : std::vector<std::string>(pendingSteps_))
        if (key != "end") {
            unschedule(key);
            std::erase(pendingSteps_, key);
        }
    onBattleEnded();
    skipBtn_->setEnabled(false);
}

void BattleLayer::shakeRootNode(bool bLeft) {
    engine::Node* root = bLeft ? leftRoot_.get() : rightRoot_.get();
    constexpr int kShakeTag = 7201;
    // A shake cut short can leave the root off its place, so the old one is stopped and the
    // position reset first; otherwise quick hits would add up their offsets. The tag leaves other
    // actions on the root alone.
    root->stopActionByTag(kShakeTag);
    root->setPosition({0, 0});
    auto shake = engine::Shake::create(0.5f, 15.f);
    shake->setTag(kShakeTag);
    root->runAction(shake);
}

}  // namespace korvane
