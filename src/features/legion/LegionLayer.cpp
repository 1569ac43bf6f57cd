/*
 * Shows a legion's base as one large picture that the player drags and zooms, with name boards
 * over the buildings and a tap on a building opening its screen. The constructor builds the boards
 * and hands all touch handling to a LegionTouch object, whose scale and position are copied onto
 * the scroll area's container. Server messages, heard between onEnter and onExit, update the level
 * badges, the news mark and the unread mail count. Two small pages with little more than a close
 * button follow at the end.
 */
#include "src/features/legion/LegionLayer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/FieldTrials.h"
#include "src/ui/layout_nodes/LegionHegemony.h"
#include "src/ui/layout_nodes/LegionLayer.h"

namespace korvane {

namespace {

constexpr engine::Color4B kLevelGreen{0, 255, 0, 255};
// Stands on a level badge until setLevel writes the first number from a server message.
constexpr const char* kNoLevel = "--";
// Marks the news mark's pulse, so that refreshNewsMark can stop that action alone.
constexpr int kPulseTag = 0x1e60;
// Where the content starts, as a share of the room it can move in.
constexpr engine::Vec2 kStartShare{0.5f, 0.5f};

// The search may match at position 0 alone, so this tests for a prefix: "btnHall" passes,
// "imgTank" does not.
bool startsWithBtn(const std::string& name) { return name.rfind("btn", 0) == 0; }

void shutChannelSelection() {
    auto world = std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    if (!world) return;
    if (auto hud = std::dynamic_pointer_cast<HomeLayer>(world->homeLayer)) hud->shutChannelSelection();
}

}  // namespace

// The fixed table behind the boards, the hit test and the opening of screens. buildingAt returns a
// position in this list and openBuilding takes it back, so both must read the same list. The touch
// rectangles are in each building node's own coordinates, not in screen points.
const std::vector<LegionLayer::Building>& LegionLayer::buildings() {
    static const std::vector<Building> list = {
        {"btnHall", txt::legion::LegionHall, "LegoinHallLayer", {100, 0, 180, 250}, true},
        {"btnScience", txt::legion::Science, "LegoinScienceLayer", {90, 0, 200, 247}, true},
        {"btnWelfare", txt::legion::Welfare, "LegoinWelfareLayer", {75, 0, 238, 182}, false},
        {"btnNews", txt::legion::News, "LegoinNewsLayer", {25, 0, 200, 200}, false},
        {"btnShop", txt::legion::Store, "LegoinStoreLayer", {65, 10, 180, 148}, false},
        {"btnInstance", txt::legion::WarBuilding, "LegoinInstanceLayer", {30, 20, 280, 230}, false},
    };
    return list;
}

LegionLayer::LegionLayer(const engine::Value&) : ViewBase("LegoinLayer.csb") {
    // Without the scroll area the constructor stops early and touch_ stays null. The other methods
    // therefore test scroll_, touch_ or the node they need before using it.
    scroll_ = child<engine::ui::ScrollView>(nodes::LegionLayer::scroll);
    if (!scroll_) {
        engine::log().error("LegoinLayer.csb: no scroll area \"scroll\"");
        return;
    }
    // The view's own listener moves and scales the content; the scroll area and the buildings take no touches.
    scroll_->setDirection(engine::ui::ScrollView::Direction::None);
    scroll_->setTouchEnabled(false);
    scroll_->setBounceEnabled(false);
    scroll_->setInertiaScrollEnabled(false);
    for (const auto& c : scroll_->getInnerContainer()->getChildren())
        if (auto w = std::dynamic_pointer_cast<engine::ui::Widget>(c); w && startsWithBtn(c->getName()))
            w->setTouchEnabled(false);
    makeBoards();

    const engine::Size screen = ViewsHelper::screenSize();
    // The larger of the two ratios makes the content cover the screen with no empty border. For a
    // 1280x720 screen and 2560x1600 content the ratios are 0.5 and 0.45, so the scale is 0.5; the
    // content then measures 1280x800 and starts at {0, -40}, which hides 40 points at the top and
    // at the bottom.
    const engine::Size content = scroll_->getInnerContainerSize();
    // The base opens zoomed out as far as it goes, centred.
    const float scale = content.width > 0 && content.height > 0
                            ? std::max(screen.width / content.width, screen.height / content.height)
                            : 1.0f;
    const engine::Vec2 start{(screen.width - content.width * scale) * kStartShare.x,
                             (screen.height - content.height * scale) * kStartShare.y};
    // The callback holds a plain pointer to the view, which works because the view owns touch_ and
    // so outlives it.
    touch_ = std::make_unique<legion::LegionTouch>(screen, content, start, scale,
                                                   [this](engine::Vec2 at) { return buildingAt(at); });
    applyTouch();

    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch& t, engine::Event&) {
        // Returning false leaves the touch to other listeners while the view is hidden; returning
        // true claims its later move and end events.
        if (!isVisibleInTree() || !touch_) return false;
        touch_->began(t.getId(), t.getLocation());
        return true;
    };
    listener_->onTouchMoved = [this](engine::Touch& t, engine::Event&) {
        shutChannelSelection();
        touch_->moved(t.getId(), t.getLocation());
        applyTouch();
    };
    listener_->onTouchEnded = [this](engine::Touch& t, engine::Event&) {
        // A building index comes back when the touch counts as a tap on a building; otherwise the
        // result is empty and nothing opens.
        if (const auto open = touch_->ended(t.getId())) openBuilding(*open);
    };
    listener_->onTouchCancelled = listener_->onTouchEnded;
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    driveTank();
}

void LegionLayer::makeBoards() {
    for (const auto& b : buildings()) {
        auto node = buildingNode(b.node);
        // A building absent from the layout costs only its own board. It gets no entry in levels_,
        // so later level updates for it change nothing.
        if (!node) {
            engine::log().warn("LegoinLayer.csb: no building \"{}\"", b.node);
            continue;
        }
        const engine::Size size = node->getContentSize();
        auto name = engine::ui::Text::create(TT(b.nameText).text(), "", 24);
        auto board = engine::ui::ImageView::create("gNameBg.png", engine::ui::ImageSource::Frame);
        board->setScale9Enabled(true);
        board->setCapInsets({52, 13, 56, 14});
        // The board grows with its text but is at least 40 high: a text height of 24 gives 40, one
        // of 36 gives 46. The badge below is 8 larger than that on each side, so 48 or 54.
        const float boardHeight = std::max(40.0f, name->getContentSize().height + 10);
        board->setContentSize({name->getContentSize().width + 40, boardHeight});
        board->setPosition({size.width * 0.68f, size.height});
        board->setName("nameBoard");
        // The level badge covers the board's left edge: the name stands a little to the right of it.
        name->setPosition({board->getContentSize().width / 2 + (b.levelBadge ? 10.0f : 0.0f), boardHeight / 2});
        board->addChild(name);
        node->addChild(board, 2);
        if (b.levelBadge) {
            auto badge = engine::ui::ImageView::create("gLevelBg.png", engine::ui::ImageSource::Frame);
            badge->setScale9Enabled(true);
            badge->setContentSize({boardHeight + 8, boardHeight + 8});
            badge->setPosition({0, boardHeight / 2});
            badge->setName("levelBadge");
            auto level = engine::ui::Text::create(kNoLevel, "", 26);
            level->setTextColor(kLevelGreen);
            level->enableOutline({0, 0, 0, 255}, 2);
            level->setPosition({badge->getContentSize().width / 2, badge->getContentSize().height / 2});
            badge->addChild(level);
            board->addChild(badge, 1);
            // The label is kept under its building's node name, which is how setLevel and
            // levelText find it again.
            levels_.emplace_back(b.node, level);
        }
        if (b.node == "btnNews") {
            newsMark_ = engine::ui::ImageView::create("guildMessage.png", engine::ui::ImageSource::Frame);
            newsMark_->setName("guildMessage");
            // The same 0.65 is the low end of the pulse and the size restored when it stops;
            // change the three together.
            newsMark_->setScale(0.65f);
            newsMark_->setPosition({size.width * 0.3f, size.height});
            newsMark_->setVisible(false);
            node->addChild(newsMark_, 3);
        }
    }
}

void LegionLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GUILD_FULL_INFO, &LegionLayer::onFullInfo, this);
    events_.on(svr::S2C_GUILD_UPGRADE_BLDG, &LegionLayer::onUpgrade, this);
    events_.on(svr::S2C_LEFT_GUILD, &LegionLayer::onLeft, this);
    events_.on(svr::S2C_GUILD_MILICIVI_READ_INFO, &LegionLayer::onReadInfo, this);
    events_.on(svr::S2C_MAIL_LIST, &LegionLayer::onMailList, this);
    // The unread state may have changed while the view was off the stage and heard no messages, so
    // both marks are read afresh here.
    refreshNewsMark();
    refreshUnreadMails();
}

void LegionLayer::onExit() {
    // onEnter subscribes again on every entry, so without this a second entry would leave each
    // handler registered twice.
    events_.clear();
    ViewBase::onExit();
}

engine::NodePtr LegionLayer::buildingNode(const std::string& name) const {
    return scroll_ ? scroll_->getInnerContainer()->getChildByName(name) : nullptr;
}

// Finds the building under a screen point, or nothing. Where rectangles overlap, the first match
// in the container's child order wins.
std::optional<int> LegionLayer::buildingAt(engine::Vec2 screenPoint) const {
    if (!scroll_) return std::nullopt;
    const auto& list = buildings();
    for (const auto& c : scroll_->getInnerContainer()->getChildren()) {
        if (!startsWithBtn(c->getName())) continue;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].node != c->getName()) continue;
            // Converting to the node's space takes the current pan and zoom into account. At scale
            // 0.5, a point 100 to the right of the hall's origin on screen is 200 in its own
            // space, inside the hall's range of 100 to 280.
            if (list[i].touch.containsPoint(c->convertToNodeSpace(screenPoint))) return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// State flows one way, from touch_ to the container. A scale or position set on the container
// directly would be overwritten by the next touch move.
void LegionLayer::applyTouch() {
    if (!scroll_ || !touch_) return;
    auto* inner = scroll_->getInnerContainer();
    inner->setScale(touch_->scale());
    inner->setPosition(touch_->position());
}

void LegionLayer::openBuilding(int index) {
    const auto& list = buildings();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    const Building& b = list[static_cast<std::size_t>(index)];
    auto node = buildingNode(b.node);
    if (!node) return;
    UtilTools::playSoundByName("click");
    // The callback holds the view weakly, so it neither keeps the view alive nor opens a screen
    // once the view is gone.
    std::weak_ptr<engine::Node> self = shared_from_this();
    const std::string screen = b.screen;
    ViewsHelper::blackBlinkCall(*node, [self, screen] {
        auto view = self.lock();
        if (!view) return;
        // The welfare screen alone needs the full legion record. The test runs inside the
        // callback, so a record that arrives after the tap but before the callback still counts.
        if (screen == "LegoinWelfareLayer" && !Player::instance().guildInfo.fullInfo()) {
            LayerManager::createNotice({TT(txt::legion::LegionInformationNotArrived)});
            return;
        }
        LayerManager::createLayer(screen, LayerManager::getCurrentScene());
    });
}

// Gives "--" before the first level arrives, and an empty string for a building without a badge,
// such as "btnShop".
std::string LegionLayer::levelText(const std::string& building) const {
    for (const auto& [name, label] : levels_)
        if (name == building) return label->getString();
    return {};
}

void LegionLayer::setLevel(const std::string& building, int level) {
    for (const auto& [name, label] : levels_)
        if (name == building) label->setString(std::to_string(level));
}

bool LegionLayer::newsMarkShown() const { return newsMark_ && newsMark_->isVisible(); }

void LegionLayer::refreshNewsMark() {
    if (!newsMark_) return;
    const auto& p = Player::instance();
    const bool unread = p.hasUnreadMilitaryInfo || p.hasUnreadCivilianInfo;
    newsMark_->setVisible(unread);
    // pulsing_ keeps repeated refreshes from stacking a second pulse on the first while the mark
    // stays unread.
    if (unread && !pulsing_) {
        auto pulse = engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.78f), engine::ScaleTo::create(1.0f, 0.65f)));
        pulse->setTag(kPulseTag);
        newsMark_->runAction(pulse);
        pulsing_ = true;
    } else if (!unread && pulsing_) {
        newsMark_->stopAllActionsByTag(kPulseTag);
        // Stopping the action leaves the mark at whatever size the pulse had reached, so the
        // resting size is set again.
        newsMark_->setScale(0.65f);
        pulsing_ = false;
    }
}

void LegionLayer::refreshUnreadMails() {
    if (auto war = buildingNode("btnInstance"))
        UtilTools::AddRedTipsWithNormalizedPos(war, Player::instance().mailMgr.getUnreadGuildMailNum(), {0.4f, 1.0f});
}

// The first drive starts from the tank's place in the layout. Every later one jumps back to {-34,
// 985} and takes 10 seconds to reach the same end point.
void LegionLayer::driveTank() {
    auto tank = scroll_ ? scroll_->getInnerContainer()->getChildByName("imgTank") : nullptr;
    if (!tank) return;
    const engine::Vec2 end{1202, 449};
    auto again = engine::RepeatForever::create(
        engine::Sequence::create(engine::Place::create({-34, 985}), engine::MoveTo::create(10.0f, end)));
    // The tank holds the running action and the action holds this callback, so a strong pointer
    // here would form a cycle.
    std::weak_ptr<engine::Node> weak = tank;
    // An endless action never finishes as a step of a sequence, so the callback starts it on the
    // tank separately after the first drive.
    auto loop = engine::CallFunc::create([weak, again] {
        if (auto t = weak.lock()) t->runAction(again);
    });
    tank->runAction(engine::Sequence::create(engine::MoveTo::create(10.0f, end), loop));
}

void LegionLayer::onFullInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    // A message with no arguments, or with a first argument of another type, is ignored and the
    // badges keep their text.
    auto info = a.empty() ? nullptr : a[0].messageAs<proto::GuildFullInfoProto>();
    if (!info) return;
    setLevel("btnScience", info->detail().techbuildinglevel());
    setLevel("btnHall", info->level());
}

void LegionLayer::onUpgrade(EventDispatcher&, const EventDispatcher::Args& a) {
    // The arguments are the building type and then its level. Types other than the hall and the
    // tech building have no badge and change nothing.
    if (a.size() < 2) return;
    const auto type = a[0].asInt(-1);
    const int level = static_cast<int>(a[1].asInt());
    if (type == mdl::GuildBLDGType::GuildHall) setLevel("btnHall", level);
    else if (type == mdl::GuildBLDGType::GuildTechBLDG) setLevel("btnScience", level);
}

void LegionLayer::onLeft(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::changeScene(SceneType::kBase);
}

void LegionLayer::onReadInfo(EventDispatcher&, const EventDispatcher::Args&) { refreshNewsMark(); }

void LegionLayer::onMailList(EventDispatcher&, const EventDispatcher::Args&) { refreshUnreadMails(); }

// ---- the empty pages ----

FieldTrials::FieldTrials(const engine::Value&) : ViewBase("FieldTrials.csb") {
    onTap(nodes::FieldTrials::btnClose, [] { LayerManager::removeLayer("FieldTrials"); });
    // The page opens scrolled to its lower end.
    if (auto s = child<engine::ui::ScrollView>(nodes::FieldTrials::scroll)) s->jumpToBottom();
}

LegionHegemony::LegionHegemony(const engine::Value&) : ViewBase("LegoinHegemony.csb") {
    // This page takes itself off its parent, whereas the one above is removed by name through
    // LayerManager.
    onTap(nodes::LegionHegemony::btnClose, [this] { removeFromParent(); });
}

}  // namespace korvane
