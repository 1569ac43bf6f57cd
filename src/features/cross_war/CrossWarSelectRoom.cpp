/*
 * Lists the war rooms and hands the chosen one to the war map. Entering the scene subscribes to
 * the room events and asks for the list; each reply rebuilds rooms_, and the row window then fills
 * the rows whose brief became another object. A timer driven by update redraws the status lines
 * between replies, so countdowns move without server traffic. A tap, or fast entry on a list of
 * one, ends in enterRoom, which swaps this layer for the map.
 */
#include "src/features/cross_war/CrossWarSelectRoom.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/core/tools/CustomUpdater.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/CrossWarSelectRoom.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

constexpr TextId kCrossWarSelectRoomTitleText = txt::crosswarscreens::WarRooms,
                 kNoRoomText = txt::crosswarscreens::NoWarRoomOpen;
constexpr const char* kCrossWarSelectRoomName = "CrossWarSelectRoom";

using viewnodes::under;

using viewnodes::c4;

// The countdown to a time of the server clock: its "%02dh%02dm" form while ahead, else the number 0.
std::string countdown(std::int64_t timeMs, std::int64_t now) {
    // The time is in milliseconds and now in seconds. With timeMs 90500 and now 30 the difference
    // is 60.5, floored to 60 and formatted; with timeMs 30900 it is 0.9, floored to 0, and gives
    // "0".
    const double seconds = std::floor(static_cast<double>(timeMs) / 1000.0 - static_cast<double>(now));
    return seconds > 0 ? UtilTools::formatTime1(seconds) : "0";
}

}  // namespace

CrossWarSelectRoom::StatusLine CrossWarSelectRoom::statusLine(const proto::CrossRoomBriefProto& room,
                                                              std::int64_t now) {
    namespace RS = mdl::RoomStatus;
    auto line = [&](int text, std::int64_t time, Rgb color) {
        return StatusLine{TF(text, {countdown(time, now)}).text(), color};
    };
    switch (room.status()) {
        case RS::NotStarted: return line(23012, room.starttime(), CLR::YELLOW);
        case RS::GameStarted: return line(23013, room.endtime(), CLR::GREEN);
        // An ended room counts down to the end of its present status, no longer to its end time,
        // and differs from a running one by colour while sharing its text.
        case RS::GameEnded:
        case RS::EnterFinish: return line(23013, room.statusendtime(), CLR::RED);
        case RS::AwardDistributed:
        case RS::AllDone: return {TF(txt::crosswarmap::War, {std::string("0")}).text(), CLR::GRAY};
        default: return {"", CLR::WHITE};
    }
}

std::string CrossWarSelectRoom::timeLine(const proto::CrossRoomBriefProto& room) {
    // The brief holds milliseconds and formatDate is given whole seconds; the integer division
    // drops the fraction.
    return UtilTools::formatDate(room.starttime() / 1000) + "-" + UtilTools::formatDate(room.endtime() / 1000);
}

CrossWarSelectRoom::CrossWarSelectRoom(const engine::Value& args) : ViewClass(kCrossWarSelectRoomName) {
    // Anything but a boolean true, an empty value included, leaves fast entry off.
    fastEntry_ = args.isBool() && args.asBool();
    if (auto title = child<ui::Button>(nodes::CrossWarSelectRoom::btnTitle)) {
        title->setTitleText("");
        if (auto label = under<ui::Text>(*title, nodes::CrossWarSelectRoom::labTitle))
            label->setString(TT(kCrossWarSelectRoomTitleText).text());
    }
    list_ = child<ui::ListView>(nodes::CrossWarSelectRoom::list);
    if (list_) {
        // The layout's own list items serve as templates. They are cloned before the list is
        // emptied, so the copies do not depend on the items removed below.
        for (const auto& item : list_->getItems()) {
            if (item->getName() == "roomItem") rowModel_ = item->cloneWidget();
            if (item->getName() == "emptyItem") emptyModel_ = item->cloneWidget();
        }
        list_->removeAllItems();
    }
    if (!rowModel_ || !emptyModel_)
        engine::log().error("{}.csb: the list lacks its row templates", kCrossWarSelectRoomName);
    // Without a list or row template rows_ stays null, which is why its later users test it first.
    if (list_ && rowModel_) {
        list_->setItemModel(rowModel_);
        rows_ = std::make_unique<RowWindow>(
            list_, [this](ui::Widget& row, std::size_t i) { fill(row, i); },
            [this](std::size_t i) -> const void* { return i < rooms_.size() ? rooms_[i].get() : nullptr; });
    }
    for (auto node : {nodes::CrossWarSelectRoom::btnClose, nodes::CrossWarSelectRoom::btnTitle})
        onTap(node, [this] { close(); });
    // Only the rows in sight have a status line to redraw.
    refresh_ = CustomUpdater::create(kRefreshSeconds, [this](double) {
        if (!rows_) return;
        for (std::size_t i = rows_->first(); i < rows_->first() + rows_->rowsBuilt(); ++i)
            if (auto* row = rows_->rowOf(i)) redraw(*row, i);
    });
}

CrossWarSelectRoom::~CrossWarSelectRoom() = default;

void CrossWarSelectRoom::onEnter() {
    ViewClass::onEnter();
    // Subscribed before the request goes out, so the handler is in place whenever the reply comes.
    events_.on(svr::S2C_CROSS_ROOM_LIST, &CrossWarSelectRoom::onRoomList, this);
    events_.on(svr::S2C_CROSS_ROOM_STATUS_CHANGED, &CrossWarSelectRoom::onStatusChanged, this);
    ProtoBuilder::sendC2SGetCrossRoomList();
    scheduleUpdate();
}

void CrossWarSelectRoom::onExit() {
    events_.clear();
    unscheduleUpdate();
    ViewClass::onExit();
}

void CrossWarSelectRoom::update(float dt) {
    ViewClass::update(dt);
    if (refresh_) refresh_(dt);
}

engine::ui::Widget* CrossWarSelectRoom::rowOf(std::size_t index) const { return rows_ ? rows_->rowOf(index) : nullptr; }

void CrossWarSelectRoom::onRoomList(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomListProto>();
    if (!reply) return;
    // The placeholder is the last item of the list and is not one of the row window's rows, so it
    // goes before the window shows anything. A second empty reply therefore replaces it and does
    // not stack another.
    if (emptyRow_ && list_) {
        list_->removeLastItem();
        emptyRow_.reset();
    }
    // A room listed as it was keeps its brief, and so its row; the old briefs live until the rows moved on.
    std::vector<std::shared_ptr<const proto::CrossRoomBriefProto>> rooms;
    rooms.reserve(static_cast<std::size_t>(reply->rooms_size()));
    for (int i = 0; i < reply->rooms_size(); ++i) {
        const auto& room = reply->rooms(i);
        const auto k = static_cast<std::size_t>(i);
        // Briefs are compared by position, not by room id: if the list A, B becomes B alone, row 0
        // held A, so B gets a new brief and the row is filled again.
        if (k < rooms_.size() && rooms_[k]->SerializeAsString() == room.SerializeAsString()) rooms.push_back(rooms_[k]);
        else rooms.push_back(std::make_shared<const proto::CrossRoomBriefProto>(room));
    }
    rooms_.swap(rooms);
    if (rows_) rows_->show(rooms_.size());
    if (rooms_.empty()) {
        if (list_ && emptyModel_) {
            emptyRow_ = emptyModel_->cloneWidget();
            if (auto label = under<ui::Text>(*emptyRow_, nodes::CrossWarSelectRoom::labEmpty)) {
                label->setString(TT(kNoRoomText).text());
                label->setTextColor(c4(CLR::GRAY));
            }
            list_->pushBackCustomItem(emptyRow_);
        }
        return;
    }
    // Two or more rooms leave the choice to the player even with fast entry on.
    if (fastEntry_ && rooms_.size() == 1) enterRoom(0);
}

void CrossWarSelectRoom::onStatusChanged(EventDispatcher&, const EventDispatcher::Args& a) {
    auto brief = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomBriefProto>();
    if (!brief) return;
    bool changed = false;
    for (auto& room : rooms_)
        if (room->roomid() == brief->roomid()) {
            // A new object and not an edit in place: the row window tells briefs apart by address,
            // so a changed brief at the old address would leave the row as it was. A room id not
            // in the list changes nothing.
            room = std::make_shared<const proto::CrossRoomBriefProto>(*brief);
            changed = true;
        }
    if (changed && rows_) rows_->show(rooms_.size());  // fills the rows of that room alone
}

void CrossWarSelectRoom::fill(engine::ui::Widget& row, std::size_t index) {
    ++filled_;
    if (auto bg = under<ui::ImageView>(row, nodes::CrossWarSelectRoom::imgBg))
        bg->loadTexture(ViewLang::getTex("SectionBar_08_V2.png"));
    // The tap keeps the index and not the brief, so it enters the room that stands at that index
    // when tapped.
    korvane::onTap(row, [this, index] { enterRoom(index); });
    redraw(row, index);
}

// Shared by fill and the refresh timer, so it touches only the texts that depend on the brief or
// the clock; the background and tap handler stay with fill.
void CrossWarSelectRoom::redraw(engine::ui::Widget& row, std::size_t index) {
    if (index >= rooms_.size()) return;
    ++drawn_;
    const auto& room = *rooms_[index];
    const auto line = statusLine(room, Player::instance().getServerTime());
    if (auto status = under<ui::Text>(row, nodes::CrossWarSelectRoom::labStatus)) {
        status->setString(line.text);
        status->setTextColor(c4(line.color));
    }
    if (auto time = under<ui::Text>(row, nodes::CrossWarSelectRoom::labTime)) {
        time->setString(timeLine(room));
        time->setTextColor(c4(CLR::GREEN));
    }
}

void CrossWarSelectRoom::enterRoom(std::size_t index) {
    if (index >= rooms_.size()) return;
    // A copy of its own, so the pointer given to the map's init stays valid for the call even if
    // rooms_ changes while the layer is removed.
    const auto room = *rooms_[index];
    auto self = shared_from_this();  // the list leaves the scene while it enters
    LayerManager::showLoading();
    LayerManager::removeLayer(kCrossWarSelectRoomName);
    // On success the loading mask stays up here and is left to the map's side to lift.
    if (auto* map = showCrossWarMap(kCrossWarSelectRoomName)) map->init(&room);
    else LayerManager::removeLoading();  // no view binds the room, so nothing else would lift the mask
    LayerManager::removeAllLayers();
}

void CrossWarSelectRoom::close() { LayerManager::removeLayer(kCrossWarSelectRoomName); }

}  // namespace korvane
