/*
 * Shows the player's troops in one war room, a row per troop, with the time left, a progress bar
 * and buttons to inspect or move it. Entering the scene subscribes to two server messages and
 * requests the list; the reply fills troops_ and rebuilds the rows. Rows hold no troop themselves:
 * each carries its index into troops_ as its tag, and the tick, the change message and the taps
 * all go through that index. Between replies, tick advances the countdowns of the shown rows, and
 * onTroopsChanged turns a row to its holding look when its troop settles in a fort.
 */
#include "src/features/cross_war/CrossWarTroopList.h"

#include <cmath>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "src/ui/widgets/CustomListView.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/CrossWarTroopList.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

// The view is built under this name and close() removes the layer by it, so the two must stay the
// same.
constexpr const char* kCrossWarTroopListName = "CrossWarTroopList";
// Sent with the request and expected back in the reply's typetag, which is how onTroopsList tells
// its own answer from others of the same message.
constexpr int kPlayerTag = 1;
constexpr float kHoldFontSize = 20;
// The bar's scale in a fresh row, kept when progress has no value to give.
constexpr float kNewBar = 0.01f;

using viewnodes::under;

using viewnodes::c4;

std::string fortNameCrossWarTroopList(int fortId) {
    return CrossWarDataHelper::fortLabel(fortId, kCrossWarTroopListName);
}

// Both type and status must match: a troop of another type waiting in a fort does not count.
bool holding(const proto::MovingTroopProto& troop) {
    return troop.type() == mdl::MovingTroopType::CrossNormal &&
           troop.status() == mdl::TroopStatus::OnHoldInNodeWait4Battle;
}

// The fort and legion line: the fort's name, then the legion and server right after it.
void showFortLine(engine::Node& row, const proto::MovingTroopProto& troop) {
    auto fort = under<ui::Text>(row, nodes::CrossWarTroopList::labFort);
    auto guild = under<ui::Text>(row, nodes::CrossWarTroopList::labGuild);
    if (fort) {
        fort->setString(fortNameCrossWarTroopList(troop.targetx()));
        fort->setTextColor(c4(CLR::GREEN));
    }
    if (guild) {
        guild->setString(TF(txt::crosswarscreens::S, {troop.senderguildname(), troop.si()}).text());
        guild->setTextColor(c4(CLR::ORANGE));
        // Comes after both texts are set, since the legion's place depends on how wide the fort's
        // name has become.
        if (fort) UtilTools::resetLabelPos(fort, guild);
    }
}

// Puts a word in the countdown's place, in its own colour and size. initRow has to undo all three
// when the row is reused.
void showHolding(engine::Node& row) {
    if (auto time = under<ui::Text>(row, nodes::CrossWarTroopList::labTime)) {
        time->setString(TT(txt::crosswarscreens::Holding).text());
        time->setTextColor(c4(CLR::GOLDEN));
        time->setFontSize(kHoldFontSize);
    }
}

void setBar(engine::Node& row, double progress) {
    // The progress is used directly as the horizontal scale, so 0 is an empty bar and 1 a full
    // one.
    if (auto bar = under(row, nodes::CrossWarTroopList::imgBar)) bar->setScaleX(static_cast<float>(progress));
}

void setTarget(engine::Node& row, bool holds) {
    if (auto icon = under<ui::ImageView>(row, nodes::CrossWarTroopList::imgTarget))
        icon->loadTexture(holds ? "l_hold_gold.png" : "goldenAim.png", ui::ImageSource::Frame);
}

}  // namespace

// The end in whole seconds, rounded up: 90001 ms becomes 91, so a countdown does not reach zero
// before the troop has really arrived.
std::int64_t CrossWarTroopList::endOf(const proto::MovingTroopProto& troop) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(troop.endtime()) / 1000.0));
}

// The share of the way done, or nothing when it cannot be drawn. From 10000 to 70000 ms the
// duration is 60; at 25 seconds 45 remain, giving 1 - 45/60 = 0.25. A duration of zero or less is
// refused before it can divide.
std::optional<double> CrossWarTroopList::progress(const proto::MovingTroopProto& troop, std::int64_t now) {
    const std::int64_t duration = troop.endtime() / 1000 - troop.starttime() / 1000;
    if (duration <= 0) return std::nullopt;
    const double p = 1.0 - static_cast<double>(endOf(troop) - now) / static_cast<double>(duration);
    // Rounding can step just outside the range: with an end at 70500 ms, endOf gives 71 while the
    // duration is still 60, so at second 10 the result is 1 - 61/60, below 0. Callers then leave
    // the bar as it is.
    if (p < 0 || p > 1) return std::nullopt;
    return p;
}

// The argument is the room's id, which is sent with the request and checked against each reply.
CrossWarTroopList::CrossWarTroopList(const engine::Value& args) : ViewClass(kCrossWarTroopListName) {
    roomId_ = static_cast<int>(args.asInt());
    if (auto title = child(nodes::CrossWarTroopList::gTitle))
        if (auto label = under<ui::Text>(*title, nodes::CrossWarTroopList::labTitle))
            label->setString(TT(txt::crosswarscreens::MyTroops).text());
    auto model = child<ui::Widget>(nodes::CrossWarTroopList::troopRow);
    auto place = child(nodes::CrossWarTroopList::listNode);
    if (model && place) {
        // The template is a visible part of the layout, so it is taken out before it serves as the
        // row model; the local pointer keeps it alive meanwhile.
        model->removeFromParent();
        model->setVisible(true);
        if (auto move = under<ui::Button>(*model, nodes::CrossWarTroopList::btnMove))
            move->setTitleText(TT(txt::crosswarscreens::Move).text());
        list_ = CustomListView::create();
        list_->setAnchorPoint({0, 0});
        list_->setContentSize(place->getContentSize());
        list_->setItemModel(model);
        // The value handed back for a row is the index that onTroopsList stored for it.
        list_->setItemInitfunction([this](ui::Widget& row, const engine::Value& data) {
            initRow(row, static_cast<std::size_t>(data.asInt()));
        });
        place->addChild(list_);
    } else {
        // list_ stays null in this case, which is why the methods that use it test it first.
        engine::log().error("{}.csb: no row template \"troopRow\" or list place \"listNode\"", kCrossWarTroopListName);
    }
    for (auto node : {nodes::CrossWarTroopList::btnReturn, nodes::CrossWarTroopList::gTitle})
        onTap(node, [this] { close(); });
}

void CrossWarTroopList::onEnter() {
    ViewClass::onEnter();
    // Both handlers are in place before the request goes out, so the reply finds a listener.
    events_.on(svr::S2C_CROSS_GET_TROOPS_LIST, &CrossWarTroopList::onTroopsList, this);
    events_.on(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, &CrossWarTroopList::onTroopsChanged, this);
    ProtoBuilder::sendC2SGetCrossTroopsList(roomId_, kPlayerTag);
    scheduleUpdate();
}

void CrossWarTroopList::onExit() {
    // Entering again subscribes and requests the list anew, so nothing needs to be kept here.
    events_.clear();
    unscheduleUpdate();
    ViewClass::onExit();
}

void CrossWarTroopList::update(float dt) {
    ViewClass::update(dt);
    elapsed_ += dt;
    if (elapsed_ < kTickSeconds) return;
    elapsed_ = 0;
    tick();
}

// Looks only among the rows the list is showing; null for any other index, or without a list.
engine::ui::Widget* CrossWarTroopList::rowOf(std::size_t index) const {
    if (!list_) return nullptr;
    for (auto* row : list_->getShowItems())
        if (row->getTag() == static_cast<int>(index)) return row;
    return nullptr;
}

void CrossWarTroopList::onTroopsList(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomMovingTroopsProto>();
    // Only this room's answer to the list's own request; a repeated one replaces the rows.
    if (!reply || reply->roomid() != roomId_ || reply->typetag() != kPlayerTag) return;
    // Must be replaced before the list is refreshed, because initRow reads the troops by index.
    troops_.assign(reply->movingtroops().begin(), reply->movingtroops().end());
    std::vector<engine::Value> data;
    for (std::size_t i = 0; i < troops_.size(); ++i) data.emplace_back(static_cast<std::int64_t>(i));
    if (list_) list_->refreshWithAllData(data);
}

void CrossWarTroopList::initRow(engine::ui::Widget& row, std::size_t index) {
    // Set before the range check, since the tick and the change message find a row's troop through
    // this tag.
    row.setTag(static_cast<int>(index));
    if (index >= troops_.size()) return;
    const auto& troop = troops_[index];
    const std::int64_t now = Player::instance().getServerTime();
    const std::int64_t end = endOf(troop);
    // A row starts as a new one: it may be a reused row of another troop.
    auto time = under<ui::Text>(row, nodes::CrossWarTroopList::labTime);
    if (time) {
        time->setString("00m00s");
        time->setTextColor(c4(CLR::WHITE));
        time->setFontSize(24);
    }
    setBar(row, kNewBar);
    std::optional<double> p;
    // Only a troop on its way, out or back, gets a countdown and a progress; one that holds gets
    // the word instead, and any other keeps the reset look.
    if (troop.status() == mdl::TroopStatus::OnWay2Target || troop.status() == mdl::TroopStatus::OnWayBackBase) {
        p = progress(troop, now);
        if (time) time->setString(UtilTools::formatTime(static_cast<double>(end - now)));
    } else if (holding(troop)) {
        showHolding(row);
    }
    // Offered only once the end is past; in the very second of the end it is still hidden.
    if (auto move = under(row, nodes::CrossWarTroopList::btnMove)) move->setVisible(end < now);
    if (p) setBar(row, *p);
    showFortLine(row, troop);
    setTarget(row, troop.status() == mdl::TroopStatus::OnHoldInNodeWait4Battle);
    // Bound at every init, as a reused row now stands for another index. The handlers check the
    // index again, because troops_ may have been replaced since.
    auto bind = [this, index](const std::shared_ptr<ui::Widget>& w, void (CrossWarTroopList::*fn)(std::size_t)) {
        if (w) korvane::onTap(*w, [this, index, fn] { (this->*fn)(index); });
    };
    bind(under<ui::Widget>(row, nodes::CrossWarTroopList::btnInfo), &CrossWarTroopList::openDetails);
    bind(under<ui::Widget>(row, nodes::CrossWarTroopList::labFort), &CrossWarTroopList::gotoFort);
    bind(under<ui::Widget>(row, nodes::CrossWarTroopList::btnMove), &CrossWarTroopList::moveTroop);
}

void CrossWarTroopList::tick() {
    if (!list_) return;
    const std::int64_t now = Player::instance().getServerTime();
    for (auto* row : list_->getShowItems()) {
        const auto index = static_cast<std::size_t>(row->getTag());
        // A negative tag belongs to no troop; cast to an unsigned index it would be huge.
        if (row->getTag() < 0 || index >= troops_.size()) continue;
        const auto& troop = troops_[index];
        const std::int64_t remaining = endOf(troop) - now;
        // A troop whose time is up is left alone here; its holding look comes from
        // onTroopsChanged.
        if (remaining <= 0) continue;
        if (auto time = under<ui::Text>(*row, nodes::CrossWarTroopList::labTime))
            time->setString(UtilTools::formatTime(static_cast<double>(remaining)));
        // Without a value the bar keeps its last length.
        if (const auto p = progress(troop, now)) setBar(*row, *p);
        if (auto move = under(*row, nodes::CrossWarTroopList::btnMove)) move->setVisible(false);
    }
}

void CrossWarTroopList::onTroopsChanged(EventDispatcher&, const EventDispatcher::Args& a) {
    auto change = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomMovingTroopsProto>();
    if (!change || change->movingtroops_size() == 0 || !list_) return;
    const auto& troop = change->movingtroops(0);
    // Only the arrival of a troop that now holds a fort changes a row; other changes pass without
    // effect.
    if (!holding(troop)) return;
    for (auto* row : list_->getShowItems()) {
        const auto index = static_cast<std::size_t>(row->getTag());
        // Matched by the troop's own id, since the message says nothing of the row's index.
        if (row->getTag() < 0 || index >= troops_.size() || troops_[index].uniqid() != troop.uniqid()) continue;
        showHolding(*row);
        // The tick hides this button while time remains, so it has to be shown again here.
        if (auto move = under(*row, nodes::CrossWarTroopList::btnMove)) move->setVisible(true);
        setBar(*row, 0);
        showFortLine(*row, troop);
        setTarget(*row, true);
    }
}

void CrossWarTroopList::openDetails(std::size_t index) {
    if (index >= troops_.size()) return;
    LayerManager::createLayer("CrossWarTroopsDetailsLayer", nullptr,
                              CrossWarTroopsDetailsLayer::openArgs(troops_[index]));
}

void CrossWarTroopList::gotoFort(std::size_t index) {
    if (index >= troops_.size()) return;
    const int fort = troops_[index].targetx();
    // Closing removes this layer, which may drop its last other owner; this pointer keeps the
    // object alive until the method returns.
    auto self = shared_from_this();
    if (auto* map = crossWarMap(kCrossWarTroopListName)) map->moveToCrossWarMilitaryBaseById(fort);
    close();
}

void CrossWarTroopList::moveTroop(std::size_t index) {
    if (index >= troops_.size()) return;
    // A copy, not a reference: it is still read after close(), when the list may no longer be in
    // use.
    const auto troop = troops_[index];
    auto self = shared_from_this();
    auto* map = crossWarMap(kCrossWarTroopListName);
    // The map enters its move mode for this troop first, then the list closes, and only then does
    // the map travel to the fort. Without a map the list just closes.
    if (map) map->enterMoveTroopStatus(roomId_, troop.targetx(), troop.uniqid());
    close();
    if (map) map->moveToCrossWarMilitaryBaseById(troop.targetx());
}

void CrossWarTroopList::close() { LayerManager::removeLayer(kCrossWarTroopListName); }

}  // namespace korvane
