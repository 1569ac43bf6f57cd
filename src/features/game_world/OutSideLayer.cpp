/*
 * Builds the ground outside the base from a layout, stands the player's resource buildings on its
 * plots and keeps their name tags and upgrade countdowns current. The constructor binds the plot
 * buttons; dress() then turns a plot into a built one, and createName() files its tag in names_
 * under the building's instance id. A tap goes through tapPlot(), which opens a screen and hands
 * it a callback that leads back to buildField() or removeField(). Server events change the times
 * in names_, and updateTime(), run ten times a second, draws from them. Plot positions count from
 * 1, vector indexes from 0.
 */
#include "src/features/game_world/OutSideLayer.h"

#include "src/core/app/TextIds.h"
#include "src/features/game_world/SharedAnimations.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/game_world/CameraControl.h"
#include "src/features/game_world/HomeScene.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/layout_nodes/OutSideLayer.h"

namespace korvane::game_world {

namespace {

using engine::ui::Button;
using engine::ui::Text;
namespace BT = mdl::BuildingType;

// By type 1 to 5: where a built plot's button moves, the building's picture, and its tap rectangle.
constexpr std::array<engine::Vec2, 5> kOffsets{{{-28, 16}, {-46, 38}, {-40, 24}, {-8, 5}, {0, 0}}};
constexpr std::array<const char*, 5> kHouses{"ironHouse.png", "cuHouse.png", "oilHouse.png", "siHouse.png",
                                             "jewelHouse.png"};
// The rectangles are x, y, width and height in the button's own coordinates: type 1 takes taps
// from x 75 to 235 and y 15 to 175.
const std::array<engine::Rect, 5> kTapRects{
    {{75, 15, 160, 160}, {110, 15, 160, 160}, {100, 20, 160, 160}, {50, 20, 160, 160}, {115, 15, 200, 200}}};

// One puff sprite stands at each point of `at`, in the button's coordinates. An empty prefix means
// no smoke, and addBuildingEffect() tests for it because addBuildingAnimation() throws on one.
struct Smoke {
    const char* prefix;
    std::vector<engine::Vec2> at;
};
// By type 1 to 5; the oil field and the diamond mine have none.
const std::array<Smoke, 5> kSmoke{{{"smokeiron", {{90, 180}, {154, 200}}},
                                   {"smokegui", {{214, 190}, {260, 175}}},
                                   {"", {}},
                                   {"smokegui", {{60, 120}, {126, 90}, {206, 120}}},
                                   {"", {}}}};
// Marks the running smoke action, so that addBuildingAnimation() can find it and does not start a
// second one on the same sprite.
constexpr int kSmokeTag = 10002;
constexpr engine::Size kSmokePuff{28, 28};  // the stand-in puff while the smoke frames are not shipped

// The removal notices of the iron mine, copper mine and oil field.
constexpr std::array<int, 3> kRemovedTexts{404, 405, 406};

// Null while the player has no character data; fieldInfo(), buildField() and onUpStarted() return
// early then.
google::protobuf::RepeatedPtrField<proto::BuildingProto>* buildingListOutSide() {
    auto& c = Player::instance().charInfo;
    return c ? c->mutable_buildings()->mutable_buildings() : nullptr;
}

const proto::BuildingProto* buildingOf(int instId) { return Player::instance().findBuildingWithInstId(instId); }

// A type without a config row gives an empty name, and the tag then shows just its level.
std::string typeName(int type) {
    const auto* row = tableRows<BuildingConfigRow>().byKey(std::int64_t{type});
    return row ? row->name : std::string();
}

}  // namespace

// The limits are strict, and a wider label gets a wider tag with its label centre further right. A
// label 70 wide gives a 120 x 40 tag with the label at x 72; at exactly 60 it still gets the 100 x
// 40 one. English has two sizes: 130 wide gives 220 x 40, and 120 still gives 160 x 40.
std::pair<engine::Size, engine::Vec2> nameTagFor(float labelWidth, bool english) {
    if (english)
        return labelWidth > 120 ? std::pair{engine::Size{220, 40}, engine::Vec2{120, 20}}
                                : std::pair{engine::Size{160, 40}, engine::Vec2{82, 20}};
    if (labelWidth > 80) return {{140, 40}, {82, 20}};
    if (labelWidth > 60) return {{120, 40}, {72, 20}};
    return {{100, 40}, {60, 20}};
}

// The order matters: plots are bound, sorted for drawing, and then dressed from the player's data,
// and the first zoom comes after the camera limits are worked out.
OutSideLayer::OutSideLayer() : ViewBase("OutSideLayer.csb") {
    playSound = [](const std::string& role) { korvane::playSoundByName(role); };
    scroll_ = child<engine::ui::ScrollView>(nodes::OutSideLayer::ScrollView_1);
    imgBase_ = child(nodes::OutSideLayer::imgBase);
    // Nothing here works without the scroll view and the ground, so their absence stops the view,
    // while a missing plot button is replaced below.
    if (!scroll_ || !imgBase_) throw std::runtime_error("OutSideLayer.csb: no ScrollView_1 with imgBase");
    scroll_->setDirection(engine::ui::ScrollView::Direction::Both);
    // Binds one layout button to a Plot. The listener captures the kind and index and not a
    // pointer to the Plot, because the vectors move their elements while they grow.
    auto bind = [this](const std::string& name, int id, PlotKind kind, std::size_t index) {
        Plot p;
        p.name = name;
        p.id = id;
        p.btn = std::dynamic_pointer_cast<Button>(imgBase_->getChildByName(name));
        if (!p.btn) {
            engine::log().warn("OutSideLayer: the layout has no plot {}", name);
            p.btn = Button::create();
            p.btn->setName(name);
            imgBase_->addChild(p.btn);
        }
        p.btn->setTouchEnabled(true);
        // A button without an "art" child leaves look null; dress(), createName() and
        // removeField() test for that. The picture's name is kept now because dress() will replace
        // it.
        p.look = std::dynamic_pointer_cast<engine::ui::ImageView>(p.btn->getChildByName("art"));
        if (p.look) p.emptyPicture = p.look->getImage();
        // The tap's end point is tested against the factory's outline, so the listener keeps the touch.
        p.btn->addTouchEventListener([this, kind, index](engine::ui::Widget* w, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended && w) tapPlot(kind, index, *w);
        });
        return p;
    };
    // The index handed to bind() is the vector's size before the push, so the first field plot
    // gets 0 and the second 1.
    gem_ = bind("btnGem", BT::DiamondFactory, PlotKind::Gem, 0);
    for (int i = 1; i <= kFieldPlots; ++i)
        btnField_.push_back(bind("btnField_" + std::to_string(i), 0, PlotKind::Field, btnField_.size()));
    for (int i = 1; i <= kSiPlots; ++i)
        btnSi_.push_back(bind("btnSi_" + std::to_string(i), BT::SiFactory, PlotKind::Si, btnSi_.size()));
    // Plots lower on the ground are drawn over those above them.
    std::vector<Plot*> order;
    // Pointers into the vectors are taken after both are full; a later push_back could leave them
    // dangling. The gem plot takes no part in this sorting.
    for (auto& p : btnField_) order.push_back(&p);
    for (auto& p : btnSi_) order.push_back(&p);
    // Sorting runs before fieldInfo() moves the built plots by kOffsets, so the drawing order
    // follows the layout's positions. On equal heights the stable sort keeps fields before silicon
    // plots.
    std::stable_sort(order.begin(), order.end(),
                     [](Plot* a, Plot* b) { return a->btn->getPosition().y > b->btn->getPosition().y; });
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->btn->setLocalZOrder(static_cast<int>(i));

    // Must come before the names setting is applied, because toggleFactoryNames() reaches just the
    // tags already in names_.
    fieldInfo();
    if (!namesSetting()) toggleFactoryNames(false);
    // Every move, a drag as much as a pinch, closes the display's channel drop-down.
    addNameTouchLayer(
        *this, [this](bool on) { toggleFactoryNames(on); }, *scroll_,
        [this](bool on) { setBuildingButtonsTouchEnabled(on); },
        [this] {
            if (shutChannelSelection) shutChannelSelection();
        });

    camera_.origInnerSize = scroll_->getInnerContainerSize();
    camera_.centerZoomPoint = {camera_.origInnerSize.width / 2, camera_.origInnerSize.height / 2};
    const auto frame = scroll_->getContentSize(), ground = imgBase_->getContentSize();
    // The smallest scale lets the ground cover the frame in both directions with 2 % to spare. A
    // frame of 1000 x 600 over a ground of 2000 x 1000 gives max(0.5, 0.6) * 1.02 = 0.612, and the
    // largest scale is then 1.224. A ground without size would divide by zero, so the limits keep
    // their earlier minimum.
    if (ground.width > 0 && ground.height > 0)
        camera_.minScrollInnerScale = std::max(frame.width / ground.width, frame.height / ground.height) * 1.02f;
    camera_.maxScrollInnerScale = 2 * camera_.minScrollInnerScale;
    // Needs the inner size, centre and limits set above, since it zooms through camera_.
    changeToMinScale();
    scroll_->scrollToPercentBothDirection({70, 100}, 0.15f, false);
    schedule([this](float) { updateTime(); }, "updateTime", 0.1f);
    refreshVisibleFieldNum();
}

engine::NodePtr OutSideLayer::container() const { return LayerManager::live("GameWorldLayer"); }

// Plots open in order of position: with 10 open field plots, positions 1 to 10 show and the rest
// hide. Runs at construction and again when a command centre upgrade finishes.
void OutSideLayer::refreshVisibleFieldNum() {
    const int l = PlayerRules::getCommandCenterLevel(Player::instance());
    gem_.btn->setVisible(gemPlotOpen(l));
    const int fields = openFieldPlots(l), sis = openSiPlots(l);
    for (int i = 0; i < kFieldPlots; ++i) btnField_[static_cast<std::size_t>(i)].btn->setVisible(i < fields);
    for (int i = 0; i < kSiPlots; ++i) btnSi_[static_cast<std::size_t>(i)].btn->setVisible(i < sis);
}

// Iron, copper and oil share the field plots, while silicon has its own, so the same position
// number means different plots for different types. A position outside its range or another type
// gives null, which the callers skip. The gem plot ignores the position.
OutSideLayer::Plot* OutSideLayer::plotFor(int type, int positionId) {
    if (type >= BT::IronFactory && type <= BT::OilFactory && positionId >= 1 && positionId <= kFieldPlots)
        return &btnField_[static_cast<std::size_t>(positionId - 1)];
    if (type == BT::SiFactory && positionId >= 1 && positionId <= kSiPlots)
        return &btnSi_[static_cast<std::size_t>(positionId - 1)];
    if (type == BT::DiamondFactory) return &gem_;
    return nullptr;
}

// Takes a building of type 1 to 5, as its id - 1 indexes the tables. Callers reach it through
// plotFor(), which returns null for other types.
void OutSideLayer::dress(Plot& plot, const proto::BuildingProto& b) {
    const auto i = static_cast<std::size_t>(b.id() - 1);
    // The shift is added just on the change from empty to built, so dressing a built plot again
    // does not push it further. This has to be read before build is set below.
    if (!plot.build) plot.btn->setPosition(plot.btn->getPosition() + kOffsets[i]);
    if (plot.look) {
        // The building's picture holds its plot at the bottom and rises above the button.
        plot.look->setSizeFollowsContent(true);
        plot.look->loadTexture(kHouses[i]);
        const auto size = plot.btn->getContentSize();
        // Half the picture's height as its centre puts its bottom edge on the button's bottom: a
        // picture 150 high sits at y 75 and reaches from 0 to 150. The size is read after the
        // texture is loaded, as it follows the texture.
        plot.look->setPosition({size.width / 2, plot.look->getContentSize().height / 2});
    }
    plot.btn->setSwallowTouches(false);
    plot.build = true;
    plot.instId = b.instid();
    plot.id = b.id();
    plot.level = b.level();
    // addBuildingEffect() picks the smoke by plot.id, so the id is set first; createName() in turn
    // needs the picture in its final place.
    if (&plot != &gem_) addBuildingEffect(plot);
    createName(plot, b);
}

// May be called again for the same building: sprites are found by name and running smoke by its
// tag, so a repeat adds nothing.
void addBuildingAnimation(const std::string& prefix, engine::Node* building, const std::vector<engine::Vec2>& at) {
    if (prefix.empty()) throw std::runtime_error("[OutSideLayer addBuildingAnimation] no prefix");
    if (!building) throw std::runtime_error("[OutSideLayer addBuildingAnimation] no building");
    auto& cache = engine::AnimationCache::instance();
    const std::string name = prefix + "forever";
    auto animation = cache.getAnimation(name);
    if (!animation) {
        // The list runs 1 to 6 and back to 1, twelve frames at 0.15 s, or 1.8 s a round when the
        // sheets hold them all. Frames 6 and 1 show twice in a row at the turns.
        std::vector<std::string> frames;
        for (int i = 1; i <= 6; ++i) frames.push_back(prefix + "_" + std::to_string(i) + ".png");
        for (int i = 6; i >= 1; --i) frames.push_back(prefix + "_" + std::to_string(i) + ".png");
        animation = game_world::cacheFrameAnimation(name, frames, 0.15f);
    }
    for (std::size_t i = 0; i < at.size(); ++i) {
        // For the prefix "smokeiron" the sprites are "smokeiron1" and "smokeiron2". removeField()
        // builds the same names to take them away, so both places must change together.
        const std::string spriteName = prefix + std::to_string(i + 1);
        auto sprite = building->getChildByName(spriteName);
        if (!sprite) {
            sprite = engine::Sprite::createWithSpriteFrameName(prefix + "_1.png", kSmokePuff);
            sprite->setName(spriteName);
            sprite->setPosition(at[i]);
            sprite->setOpacity(160);
            building->addChild(sprite, 4);
        }
        if (!sprite->getActionByTag(kSmokeTag)) {
            auto smoke = engine::Animate::create(animation);
            smoke->setTag(kSmokeTag);
            sprite->runAction(smoke);
        }
    }
}

void OutSideLayer::addBuildingEffect(Plot& plot) {
    const auto& smoke = kSmoke[static_cast<std::size_t>(plot.id - 1)];
    if (*smoke.prefix) addBuildingAnimation(smoke.prefix, plot.btn.get(), smoke.at);
}

namespace {

// The name tag over the plot (the building's name and level) at `top`; its height.
float addNameTagOutSide(engine::ui::Widget& btn, OutSideLayer::NameRecord& r, const std::string& name, int levelNumber,
                        float top) {
    // The tag and its two labels are children of the button, so they move with it. The record
    // keeps the tag for showing and hiding, and the level label for onUpFinished(); the returned
    // height lets the free button be placed above.
    const auto size = btn.getContentSize();
    auto tag = engine::ui::Layout::create();
    tag->setBackgroundColor({20, 24, 32, 200});
    tag->setName("NameBg");
    tag->setAnchorPoint({0.5f, 0.5f});
    auto lab = Text::create(name, "Helvetica", 26);
    const auto [tagSize, labelAt] = nameTagFor(lab->getContentSize().width, UtilTools::language() == "en");
    tag->setContentSize(tagSize);
    tag->setPosition(size.width / 2, top + 20);
    lab->setPosition(labelAt);
    tag->addChild(lab);
    auto levelBg = engine::ui::Layout::create();
    levelBg->setName("levelBg");
    levelBg->setBackgroundColor({30, 60, 30, 230});
    levelBg->setContentSize({36, 36});
    levelBg->setAnchorPoint({0.5f, 0.5f});
    levelBg->setPosition(0, tagSize.height / 2);
    auto level = Text::create(std::to_string(levelNumber), "Helvetica", 24);
    level->setName("labLevel");
    level->setTextColor({0, 255, 0, 255});
    level->setPosition(18, 18);
    levelBg->addChild(level);
    tag->addChild(levelBg, 1);
    btn.addChild(tag, 5);
    r.nameBg = tag;
    r.labLevel = level;
    return tagSize.height;
}

// The upgrade's bar and time left, hidden until an upgrade runs.
void addUpgradeBarOutSide(engine::ui::Widget& btn, OutSideLayer::NameRecord& r) {
    const auto size = btn.getContentSize();
    auto barBg = engine::ui::ImageView::create("gl_barBg.png");
    barBg->setName("barBg");
    barBg->setScale9Enabled(true);
    barBg->setSize({120, 31});
    barBg->setPosition(size.width / 2, 50);
    barBg->setVisible(false);
    auto bar = engine::ui::ImageView::create("gl_bar.png");
    bar->setName("bar");
    bar->setScale9Enabled(true);
    bar->setSize({110, 24});
    // Anchored at its left edge, the bar grows to the right when updateTime() sets its horizontal
    // scale. At full scale its 110 width leaves 5 free on both sides of the 120 wide background.
    bar->setAnchorPoint({0, 0.5f});
    bar->setPosition(5, 16);
    bar->setScaleX(0.01f);
    barBg->addChild(bar);
    auto time = Text::create(UtilTools::formatTime(0), "Helvetica", 24);
    time->setName("labTime");
    time->setPosition(60, 16);
    barBg->addChild(time, 1);
    btn.addChild(barBg, 5);
    r.barBg = barBg;
    r.bar = bar;
    r.labTime = time;
}

// The free finish of a short upgrade, over the name tag.
void addFreeButtonOutSide(engine::ui::Widget& btn, OutSideLayer::NameRecord& r, int instId, float top,
                          float tagHeight) {
    const auto size = btn.getContentSize();
    auto free = Button::create("button5.png", "button5.png", "button5.png", engine::ui::ImageSource::Frame);
    free->setName("freeButton");
    free->setTitleText(TT(txt::dialogs::Free).text());
    free->setTitleFontSize(24);
    free->setPosition(size.width * 0.5f, top + 20 + tagHeight / 2 + 30);
    // Hidden and deaf to touches until updateTime() finds the time left short enough for a free
    // finish.
    free->setVisible(false);
    free->setTouchEnabled(false);
    // The listener carries just the building's instance id, so it does not depend on the plot or
    // on the record in names_.
    free->addTouchEventListener([instId](engine::ui::Widget* w, engine::ui::TouchEventType t) {
        if (t != engine::ui::TouchEventType::Ended || !w) return;
        // Off for 2 s, so that a second tap sends no second request.
        w->setTouchEnabled(false);
        w->setBright(false);
        ProtoBuilder::sendC2SSpeedUpUpgradeBuilding(instId);
        auto again = engine::Sequence::create(engine::DelayTime::create(2), engine::CallFunc::create([w] {
                                                  w->setTouchEnabled(true);
                                                  w->setBright(true);
                                              }));
        // The tag lets updateTime() cancel this pending step when it hides the button; otherwise
        // touches would come back on while it is hidden.
        again->setTag(10001);
        w->runAction(again);
    });
    btn.addChild(free, 6);
    r.freeButton = free;
}

}  // namespace

// Adds the tag, the bar and the free button to the plot and files their record. The tag comes
// first, as its height places the free button.
void OutSideLayer::createName(Plot& plot, const proto::BuildingProto& b) {
    auto& btn = *plot.btn;
    const auto size = btn.getContentSize();
    // The button keeps its plot's size while the building's picture rises above it: the tag and the free
    // button stand over the picture's top, so that they cover no part of the building.
    float top = size.height;
    // With a picture reaching to 150 over a button 80 high, top is 150: the tag's centre goes to
    // 170 and, for a tag 40 high, the free button's to 220.
    if (plot.look) top = std::max(top, plot.look->getPosition().y + plot.look->getContentSize().height / 2);
    NameRecord r;
    r.instId = b.instid();
    const float tagHeight = addNameTagOutSide(btn, r, typeName(b.id()), b.level(), top);
    addUpgradeBarOutSide(btn, r);
    addFreeButtonOutSide(btn, r, b.instid(), top, tagHeight);
    // Server times are in milliseconds and the record keeps seconds. firstTime holds the upgrade's
    // length, not a moment: a start of 1000000 and an end of 1600000 give endTime 1600 and
    // firstTime 600. With either time 0 the record stays at endTime 0, which means no upgrade.
    if (b.upgradeendtime() != 0 && b.upgradestarttime() != 0) {
        r.endTime = b.upgradeendtime() / 1000;
        r.firstTime = r.endTime - b.upgradestarttime() / 1000;
    }
    names_[b.instid()] = std::move(r);
}

void OutSideLayer::fieldInfo() {
    auto* list = buildingListOutSide();
    if (!list) return;
    for (const auto& b : *list) {
        // The player's list also holds buildings that have no plot here; types outside 1 to 5
        // would run past the tables.
        if (b.id() < BT::IronFactory || b.id() > BT::DiamondFactory) continue;
        if (auto* plot = plotFor(b.id(), b.positionid())) dress(*plot, b);
    }
}

void OutSideLayer::toggleFactoryNames(bool visible) {
    for (auto& [id, r] : names_)
        if (r.nameBg) r.nameBg->setVisible(visible);
}

// Called with false and true around scrolling and zooming, so that a gesture is not taken for a
// tap on a plot. Hidden plots keep their state, and switching off also drops the pressed look that
// a broken-off press would leave behind.
void OutSideLayer::setBuildingButtonsTouchEnabled(bool on) {
    auto set = [on](Plot& p) {
        if (!p.btn->isVisible()) return;
        p.btn->setTouchEnabled(on);
        if (!on) p.btn->setHighlighted(false);
    };
    set(gem_);
    for (auto& p : btnField_) set(p);
    for (auto& p : btnSi_) set(p);
}

// Turns the times in names_ into bars, countdowns and free buttons. Besides the timer,
// onUpFinished() and onSpeedupSucceeded() call it to show their change without waiting for the
// next tick.
void OutSideLayer::updateTime() {
    const auto& p = Player::instance();
    const auto now = p.getServerTime();
    const auto free = PlayerRules::getFreeSpeedupTime(p);
    for (auto& [id, r] : names_) {
        auto& button = *r.freeButton;
        if (r.endTime != 0) {
            r.barBg->setVisible(true);
            const auto v = barAt(r.endTime, r.firstTime, now);
            r.labTime->setString(v.time);
            // Without a fraction the bar keeps the width it had.
            if (v.fraction) r.bar->setScaleX(*v.fraction);
            if (outsideFreeMark(v.remaining, free)) {
                // The button is switched on just when it appears. Doing so on each tick would
                // undo, within 0.1 s, the 2 s lock that follows a tap.
                if (!button.isVisible()) {
                    button.setVisible(true);
                    button.setBright(true);
                    button.setTouchEnabled(true);
                }
            } else if (button.isVisible()) {
                button.stopActionByTag(10001);
                button.setVisible(false);
                button.setBright(false);
                button.setTouchEnabled(false);
            }
            // From the next run the record counts as idle and the branch below hides the free
            // button. The bar itself stays until onUpFinished() or onUpCancel() hides it.
            if (v.ended) r.endTime = 0;
        } else if (button.isVisible()) {
            button.stopActionByTag(10001);
            button.setVisible(false);
            button.setTouchEnabled(false);
        }
    }
}

// The position comes from the last tap noted by tapPlot(), not from the second argument. After a
// tap on the third field plot curPosid_ is 3, and an iron mine (id 1) at position 3 is dressed.
// The building must already be in the player's list, otherwise nothing changes.
void OutSideLayer::buildField(int id, int) {
    auto* list = buildingListOutSide();
    if (!list) return;
    const int want = id <= BT::OilFactory ? curPosid_ : id == BT::SiFactory ? siPos_ : gemPos_;
    for (const auto& b : *list) {
        // Both must match, because field and silicon positions each count from 1.
        if (b.id() != id || b.positionid() != want) continue;
        if (auto* plot = plotFor(b.id(), b.positionid())) dress(*plot, b);
        return;
    }
}

// Searches the field plots alone: tapPlot() hands the removal callback to no other kind. An id
// that no built plot holds is logged and changes nothing.
void OutSideLayer::removeField(int instId) {
    auto plot = std::find_if(btnField_.begin(), btnField_.end(),
                             [&](const Plot& p) { return p.build && p.instId == instId; });
    if (plot == btnField_.end()) {
        engine::log().warn("OutSideLayer: no field plot holds building {}", instId);
        return;
    }
    auto& btn = *plot->btn;
    // Taken before plot->id is cleared at the end; the offset, the notice and the smoke all depend
    // on it.
    const auto type = static_cast<std::size_t>(plot->id - 1);
    // Takes back exactly the shift dress() added, so the plot returns to its layout position and
    // can be built on again.
    btn.setPosition(btn.getPosition() - kOffsets[type]);
    LayerManager::createNotice({TT(kRemovedTexts[type]), "word", shared_from_this()});
    if (plot->look) {
        // The picture must stop following its texture's size first, or it could not keep the
        // button's size set below.
        plot->look->setSizeFollowsContent(false);
        plot->look->loadTexture(plot->emptyPicture);
        plot->look->setContentSize(btn.getContentSize());
        plot->look->setPosition({btn.getContentSize().width / 2, btn.getContentSize().height / 2});
    }
    // What the plot carried while built: its name record, free button and smoke.
    auto record = names_.find(instId);
    if (record != names_.end()) {
        // Removing the tag and the bar's background takes their labels and the bar along, as these
        // are their children. The nodes go before the record, which holds the pointers to them.
        for (const auto& n : {record->second.nameBg, record->second.barBg, engine::NodePtr(record->second.freeButton)})
            if (n) n->removeFromParent();
        names_.erase(record);
    }
    const auto& smoke = kSmoke[type];
    for (std::size_t i = 0; i < smoke.at.size(); ++i)
        btn.removeChildByName(std::string(smoke.prefix) + std::to_string(i + 1));
    plot->build = false;
    plot->instId = plot->id = plot->level = 0;
}

// Notes the tapped position for buildField(), then opens the matching screen. An index outside its
// vector does nothing.
void OutSideLayer::tapPlot(PlotKind kind, std::size_t index, engine::ui::Widget& sender) {
    // The touch ends in screen coordinates and kTapRects is relative to the button, hence the
    // conversion. Built fields and silicon plots are tested this way; empty field plots take a tap
    // anywhere on the button.
    auto inRect = [&](int type) {
        const auto at = sender.convertScreenToNodeSpace(sender.getTouchEndPosition());
        return kTapRects[static_cast<std::size_t>(type - 1)].containsPoint(at);
    };
    // The opened screen keeps these beyond this view's life (a reset replaces the view): they hold it weakly.
    std::weak_ptr<OutSideLayer> self = std::static_pointer_cast<OutSideLayer>(shared_from_this());
    auto buildCallback = engine::Value(engine::ValueCallable([self](const engine::ValueList& a) {
        if (auto view = self.lock())
            view->buildField(a.size() > 0 ? static_cast<int>(a[0].asInt()) : 0,
                             a.size() > 1 ? static_cast<int>(a[1].asInt()) : 0);
        return engine::Value();
    }));
    auto removeCallback = engine::Value(engine::ValueCallable([self](const engine::ValueList& a) {
        auto view = self.lock();
        if (view && !a.empty()) view->removeField(static_cast<int>(a[0].asInt()));
        return engine::Value();
    }));
    // The screen is created inside the blink's callback, so its name and arguments are captured by
    // value and outlast this call.
    auto blinkOpen = [&](const std::string& screen, engine::Value args) {
        ViewsHelper::blackBlinkCall(sender,
                                    [this, screen, args] { LayerManager::createLayer(screen, container(), args); });
    };
    if (kind == PlotKind::Gem) {
        // Anywhere on the gem plot counts, built or not, so the mine's screen is easy to reach.
        playSound("click");
        gemPos_ = 1;
        auto args = engine::Value::record(
            {{"posId", 1}, {"level", gem_.level}, {"id", BT::DiamondFactory}, {"callback", buildCallback}});
        // An unbuilt plot has instId 0 and then passes no "instId" at all, with level 0.
        if (gem_.instId) args.mutableRecord()["instId"] = gem_.instId;
        blinkOpen("FactoryLayer", args);
        return;
    }
    if (kind == PlotKind::Si && index < btnSi_.size()) {
        auto& p = btnSi_[index];
        if (!inRect(BT::SiFactory)) return;
        playSound("click");
        siPos_ = static_cast<int>(index) + 1;
        auto args = engine::Value::record(
            {{"level", p.level}, {"posId", siPos_}, {"id", BT::SiFactory}, {"callback", buildCallback}});
        if (p.instId) args.mutableRecord()["instId"] = p.instId;
        blinkOpen("FactoryLayer", args);
        return;
    }
    if (kind == PlotKind::Field && index < btnField_.size()) {
        auto& p = btnField_[index];
        const int pos = static_cast<int>(index) + 1;
        // A built plot opens its building's screen with the removal callback, an empty one the
        // chooser with the build callback.
        if (p.build) {
            if (!inRect(p.id)) return;
            playSound("click");
            blinkOpen("FactoryLayer", engine::Value::record({{"level", p.level},
                                                             {"instId", p.instId},
                                                             {"posId", pos},
                                                             {"id", p.id},
                                                             {"callback", removeCallback}}));
        } else {
            curPosid_ = pos;
            blinkOpen("BuildFieldLayer", engine::Value::record({{"posid", pos}, {"callback", buildCallback}}));
        }
        return;
    }
}

void OutSideLayer::changeScrollContainerSize(float s) { applyZoom(camera_, *scroll_, {imgBase_.get()}, s); }

void OutSideLayer::showEnterTips() {
    LayerManager::createNotice({TT(txt::home::WelcomeResourceFields), "word", shared_from_this()});
}

// Pinch and events are attached here and taken off in onExit(), so no handler runs for a view that
// has left the scene. Both calls must stay paired.
void OutSideLayer::onEnter() {
    ViewBase::onEnter();
    pinchListener_ = addPinch(
        *this, *scroll_, *imgBase_, camera_, [this](float s) { changeScrollContainerSize(s); },
        [this](bool on) { setBuildingButtonsTouchEnabled(on); });
    events_.on<svr::S2C_BUILDING_UPGRADE_STARTED>(&OutSideLayer::onUpStarted, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(&OutSideLayer::onUpFinished, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_CANCELED>(&OutSideLayer::onUpCancel, this);
    events_.on<svr::S2C_SPEEDUP_SUCCEEDED>(&OutSideLayer::onSpeedupSucceeded, this);
}

void OutSideLayer::onExit() {
    removePinch(pinchListener_);
    events_.clear();
    ViewBase::onExit();
}

// Rereads the times of all the player's buildings instead of asking which one started. Where the
// end is not later than the start no upgrade runs, and the record is left alone.
void OutSideLayer::onUpStarted() {
    auto* list = buildingListOutSide();
    if (!list) return;
    for (const auto& b : *list) {
        auto r = names_.find(b.instid());
        if (r == names_.end() || b.upgradeendtime() <= b.upgradestarttime()) continue;
        r->second.endTime = b.upgradeendtime() / 1000;
        r->second.firstTime = r->second.endTime - b.upgradestarttime() / 1000;
    }
}

// Equal start and end times mark a building with no upgrade running. All records are checked, so
// the event's id matters just for the command centre below.
void OutSideLayer::onUpFinished(std::int64_t building) {
    for (auto& [id, r] : names_) {
        const auto* b = buildingOf(id);
        if (!b || b->upgradeendtime() != b->upgradestarttime()) continue;
        r.endTime = 0;
        r.barBg->setVisible(false);
        r.labLevel->setString(std::to_string(b->level()));
    }
    // tapPlot() passes the plot's own copy of the level to the screen, so it has to follow the
    // building's.
    auto relevel = [](Plot& p) {
        if (const auto* b = p.instId ? buildingOf(p.instId) : nullptr) p.level = b->level();
    };
    relevel(gem_);
    for (auto& p : btnField_) relevel(p);
    for (auto& p : btnSi_) relevel(p);
    updateTime();
    // A finished command centre opens its new plots at once.
    const auto& types = Player::instance().buildingInstIdToType;
    // The command centre stands on no plot here, so its type is looked up by instance id.
    auto t = types.find(static_cast<int>(building));
    if (t != types.end() && t->second == BT::CommandCenter) refreshVisibleFieldNum();
}

// The level label stays as it was, and the free button goes on the next updateTime(), which finds
// endTime 0.
void OutSideLayer::onUpCancel(std::int64_t building) {
    auto r = names_.find(static_cast<int>(building));
    if (r == names_.end()) return;
    r->second.barBg->setVisible(false);
    r->second.endTime = 0;
}

// Only the end moves, in milliseconds turned to seconds; firstTime keeps the upgrade's full
// length, against which the bar is measured. Speed-ups of other kinds are ignored.
void OutSideLayer::onSpeedupSucceeded(int kind, std::int64_t target, std::int64_t end) {
    if (kind != mdl::SpeedupType::Building) return;
    auto r = names_.find(static_cast<int>(target));
    if (r != names_.end()) r->second.endTime = end / 1000;
    updateTime();
}

}  // namespace korvane::game_world
