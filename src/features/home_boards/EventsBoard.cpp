/*
 * Stacks foldable event entries in a column and keeps the super castle war's entry up to date.
 * Castle messages, or the player record when the board enters the scene, go through
 * onCastleState(), which decides whether to push the entry at once or to wait for the occupying
 * guild's brief info. pushEvent() creates or refreshes an entry by tag, then fits all entries to
 * one width and restacks them. Opening or folding an entry raises a callback that increments the
 * board's dirty_ counter; while it is above zero, update() advances the animations and restacks.
 * Entries read the castle from the player record, not from the message that triggered them.
 */
#include "src/features/home_boards/EventsBoard.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/Special.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/Taps.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/ViewNodes.h"

namespace korvane {
namespace {

constexpr TextId kEventText = txt::homeboards::Event, kEventsBoardTitleText = txt::homeboards::SuperCastleWar,
                 kReportsText = txt::homeboards::WarReports, kOccupierText = txt::homeboards::Occupier;
constexpr TextId kLastWinnerText = txt::homeboards::Preparing, kNoOccupierText = txt::homeboards::NoneText;
constexpr float kRowHeight = 40, kRowGap = 40, kMargin = 40;

using viewnodes::c4;

// The super castle as the player record last had it; null before any report.
const proto::EmpireMainBldgNodeProto* castle() {
    const auto& info = Player::instance().charInfo;
    return info && info->has_empiremainbldginfo() ? &info->empiremainbldginfo() : nullptr;
}

// An absent castle record counts as protected, so callers that stop on that status also cover the
// time before any report.
int castleStatus() {
    const auto* c = castle();
    return c ? c->status() : mdl::EmpireBldgStatus::Protected;
}

bool isOpen(int status) {
    return status == mdl::EmpireBldgStatus::OpenNoBattle || status == mdl::EmpireBldgStatus::OpenInBattle;
}

// 0 stands for no occupier, which is why callers compare against 0 before asking for the guild's
// info.
int occupierId(const proto::EmpireMainBldgNodeProto& c) {
    return c.has_curoccupyguildinfo() ? c.curoccupyguildinfo().guildid() : 0;
}

// Null for empty arguments or another message type. The pointer does not own the message, so use
// it within the handler and do not store it.
const proto::GuildBriefInfoProto* briefOf(const EventDispatcher::Args& args) {
    return args.empty() ? nullptr : args[0].messageAs<proto::GuildBriefInfoProto>().get();
}

// The line is as wide as the text at the moment of the call, so call this after setString(). The
// earlier line is removed by name first; otherwise a shorter text would keep the longer line under
// it.
void underline(engine::ui::Text& text, Rgb color) {
    text.removeChildByName("underline");
    auto line = engine::ui::DrawNode::create();
    line->setName("underline");
    line->drawSolidRect({0, 0}, {text.getContentSize().width, 2}, c4(color));
    text.addChild(line);
}

std::shared_ptr<engine::ui::Text> rowText(const std::string& s, Rgb color) {
    auto t = engine::ui::Text::create(s, "", 24);
    t->setAnchorPoint({0, 0.5f});
    t->setTextColor(c4(color));
    return t;
}

}  // namespace

// ---- entry ---------------------------------------------------------------------------------------------

EventEntry::EventEntry() {
    setAnchorPoint({1, 1});
    setTouchEnabled(true);
    setSwallowTouches(false);

    // The body clips its children, so rows placed below its current height stay hidden while the
    // entry is folded or still moving.
    body_ = engine::ui::Layout::create();
    body_->setClippingEnabled(true);
    body_->setBackgroundImage("panel5.png");
    body_->setBackgroundImageScale9Enabled(true);
    bodyTop_ = engine::Node::create();
    body_->addChild(bodyTop_);
    addChild(body_);

    titleBar_ = engine::ui::Layout::create();
    titleBar_->setBackgroundImage("textOutline.png");
    titleBar_->setBackgroundImageScale9Enabled(true);
    titleBar_->setBackgroundImageCapInsets({{70, 10}, {10, 130}});
    titleBar_->setTouchEnabled(true);
    // A tap during an animation matches neither state and is ignored, so a running animation
    // cannot be reversed halfway.
    korvane::onTap(*titleBar_, [this] {
        if (state_ == State::Folded) open();
        else if (state_ == State::Opened) fold();
    });
    title_ = engine::Label::createWithSystemFont("hello", 24);
    title_->setAnchorPoint({0, 0.5f});
    title_->setPosition(10, kTitleHeight / 2);
    titleBar_->addChild(title_);
    arrow_ = engine::ui::Button::create("uparrow.png");
    arrow_->setTouchEnabled(false);
    arrow_->setAnchorPoint({1, 0.5f});
    titleBar_->addChild(arrow_);
    addChild(titleBar_, 1);

    // The size has to be set before relayout(), which derives every position from it.
    setContentSize({kMinWidth, kTitleHeight});
    relayout();
}

std::shared_ptr<EventEntry> EventEntry::create() { return std::make_shared<EventEntry>(); }

// Keeps the title bar at the top and gives the body the rest: at height 200 the bar sits at y 160
// above a body 160 high, and at height 40 the body is 0 high. bodyTop_ moves with the body's upper
// edge, so content hung on it keeps its distance from the title bar as the height changes.
void EventEntry::relayout() {
    const engine::Size s = getContentSize();
    titleBar_->setContentSize({s.width, kTitleHeight});
    titleBar_->setPosition(0, s.height - kTitleHeight);
    arrow_->setPosition(s.width - 5, kTitleHeight / 2);
    const float bodyHeight = std::max(0.f, s.height - kTitleHeight);
    body_->setContentSize({s.width, bodyHeight});
    bodyTop_->setPosition(0, bodyHeight);
}

void EventEntry::setTitle(const std::string& text) { title_->setString(text); }

void EventEntry::setContent(const std::string& text) {
    if (!content_) {
        content_ = engine::Label::createWithSystemFont("", 24);
        content_->setMaxLineWidth(kMinWidth);
        content_->setAnchorPoint({0, 1});
        content_->setPosition(kContentInset, -kContentInset);
        bodyTop_->addChild(content_);
    }
    content_->setString(text);
}

// The text label counts as soon as it exists, even while the entry is folded, so unfolding does
// not change the column's width.
float EventEntry::wantedWidth() const {
    float w = title_->getContentSize().width + 40;
    if (content_) w = std::max(w, content_->getContentSize().width);
    return std::max(w, kMinWidth);
}

void EventEntry::setEntryWidth(float width) {
    setContentSize({width, getContentSize().height});
    relayout();
}

// The state changes before the hook and the callback run, so both already see animating() as true.
// The callback comes exactly once per animation because open() and fold() check the resting state
// first; the board's counter depends on that.
void EventEntry::startAnimation(State to, const char* arrow) {
    state_ = to;
    arrow_->loadTextureNormal(arrow);
    if (to == State::ToOpen) onOpenStarted();
    else onFoldStarted();
    if (onAnimationStart) onAnimationStart();
}

void EventEntry::open() {
    if (state_ == State::Folded) startAnimation(State::ToOpen, "downarrow.png");
}

void EventEntry::fold() {
    if (state_ == State::Opened) startAnimation(State::ToFold, "uparrow.png");
}

bool EventEntry::animate(float dt) {
    if (!animating()) return false;
    const bool opening = state_ == State::ToOpen;
    const float target = opening ? kOpenHeight : kTitleHeight;
    float h = getContentSize().height + (opening ? kSpeed : -kSpeed) * dt;
    h = opening ? std::min(h, target) : std::max(h, target);
    setContentSize({getContentSize().width, h});
    relayout();
    if (h != target) return false;
    state_ = opening ? State::Opened : State::Folded;
    if (opening) onOpenEnded();
    else onFoldEnded();
    return true;
}

// ---- super castle entry --------------------------------------------------------------------------------

SuperCastleEventEntry::SuperCastleEventEntry() {
    setTag(kTag);
    EventEntry::setTitle(TT(kEventsBoardTitleText).text());
    // The order fixes the indices used throughout the class: 0 is the event name, 1 the war
    // reports, 2 the occupier.
    const std::pair<int, Rgb> rows[] = {
        {kEventText, CLR::GREEN}, {kReportsText, CLR::RED}, {kOccupierText, CLR::GOLDEN}};
    for (const auto& [text, color] : rows) {
        labels_.push_back(rowText(TT(text).text() + ":", CLR::WHITE));
        values_.push_back(rowText("", color));
    }
    values_[0]->setString(TT(kEventsBoardTitleText).text());
    values_[1]->setString("----");
    underline(*values_[0], CLR::GREEN);
    underline(*values_[1], CLR::RED);
    values_[0]->setTouchEnabled(true);
    values_[0]->addTouchEventListener([](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended) return;
        // The hook is looked up at the tap, not at construction, so it can be installed after the
        // entry was made. Without one the tap just logs a warning.
        if (const auto& go = EventsBoard::hooks().gotoTile) go(kCastleX, kCastleY);
        else engine::log().warn("super castle: no world map view to show tile ({}, {})", kCastleX, kCastleY);
    });
    values_[1]->setTouchEnabled(true);
    values_[1]->addTouchEventListener([](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) openOnPage("LegoinInstanceLayer", kReportsPage);
    });
    // Hung on bodyTop_ and not on the body, so the rows' negative y values count down from the
    // body's upper edge.
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        bodyTop_->addChild(labels_[i]);
        bodyTop_->addChild(values_[i]);
    }
    placeRows();
}

std::shared_ptr<SuperCastleEventEntry> SuperCastleEventEntry::create() {
    return std::make_shared<SuperCastleEventEntry>();
}

// Throws so that a generic caller cannot put a text label over the three rows; pushEvent() avoids
// this by calling refresh() for this type.
void SuperCastleEventEntry::setContent(const std::string&) {
    throw std::logic_error("the super castle entry shows its own rows, not a content text");
}

// Rows lie 40 apart, starting 24 below the body's top: y is -24, -64 and -104, which fits the 160
// of an open body. Each value starts where its label's text ends, so this has to run again when a
// label's width changes.
void SuperCastleEventEntry::placeRows() {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const float y = -(kRowGap / 2 + kRowHeight * static_cast<float>(i)) - kContentInset;
        labels_[i]->setPosition(kContentInset, y);
        values_[i]->setPosition(kContentInset + labels_[i]->getContentSize().width, y);
    }
}

// Takes the widest of the title and the three rows. A label of 100 with a value of 180 asks for
// 100 + 180 + 40 = 320.
float SuperCastleEventEntry::wantedWidth() const {
    float w = EventEntry::wantedWidth();
    for (std::size_t i = 0; i < labels_.size(); ++i)
        w = std::max(w, labels_[i]->getContentSize().width + values_[i]->getContentSize().width + kMargin);
    return w;
}

void SuperCastleEventEntry::showReports() {
    const int unread = Player::instance().mailMgr.getUnreadGuildMailNum();
    values_[1]->setString("  " + std::to_string(unread) + "  ");
    underline(*values_[1], CLR::RED);
    placeRows();
}

void SuperCastleEventEntry::showBadge() {
    UtilTools::AddRedTips(titleBar_, Player::instance().mailMgr.getUnreadGuildMailNum(),
                          {titleBar_->getContentSize().width - 30, kTitleHeight / 2});
}

// Fills the reports row at once, but a guild name only arrives later: the record holds just the
// guild's id, so its brief info is requested and onBriefInfo() writes the name. While the castle
// is preparing, the guild asked for is the last winner; otherwise it is the occupier. Callers must
// rule out the protected status first, since it throws.
void SuperCastleEventEntry::refresh() {
    const auto* c = castle();
    const int status = castleStatus();
    if (!c || status == mdl::EmpireBldgStatus::Protected)
        throw std::logic_error("eventEntry won't show when the Castle get into protected status.");
    showReports();
    if (status == mdl::EmpireBldgStatus::Preparing) {
        if (c->lastwinnerguildid() > 0) ProtoBuilder::sendC2SGetGuildBriefInfo(c->lastwinnerguildid());
    } else if (const int occupier = occupierId(*c); occupier > 0) {
        ProtoBuilder::sendC2SGetGuildBriefInfo(occupier);
    } else {
        values_[2]->setString(TT(kNoOccupierText).text());
    }
    placeRows();
    // The badge belongs to the folded bar only; in other states onFoldEnded() brings it back
    // later.
    if (state() == State::Folded) showBadge();
}

// Sets the badge count to 0 as soon as unfolding starts, because the open body shows the unread
// number itself.
void SuperCastleEventEntry::onOpenStarted() { UtilTools::AddRedTips(titleBar_, 0, {}); }

void SuperCastleEventEntry::onFoldEnded() { showBadge(); }

// Brief infos for other guilds arrive through the same message, so the id is compared with the
// castle's present occupier or last winner. An answer that no longer fits the castle's status is
// dropped.
void SuperCastleEventEntry::onBriefInfo(EventDispatcher&, const EventDispatcher::Args& args) {
    const auto* brief = briefOf(args);
    const auto* c = castle();
    if (!brief || !c) return;
    const int status = c->status();
    if (isOpen(status) && occupierId(*c) == brief->guildid()) values_[2]->setString(brief->name());
    else if (status == mdl::EmpireBldgStatus::Preparing && c->lastwinnerguildid() == brief->guildid())
        values_[2]->setString(brief->name() + TT(kLastWinnerText).text());
}

// Returns early when protected because a mail list can arrive at any time, whatever the castle's
// status is.
void SuperCastleEventEntry::onMailList(EventDispatcher&, const EventDispatcher::Args&) {
    if (castleStatus() == mdl::EmpireBldgStatus::Protected) return;
    showReports();
    if (state() == State::Folded) showBadge();
}

void SuperCastleEventEntry::onEnter() {
    EventEntry::onEnter();
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &SuperCastleEventEntry::onBriefInfo, this);
    events_.on(svr::S2C_MAIL_LIST, &SuperCastleEventEntry::onMailList, this);
}

// Subscriptions are dropped before the base class leaves, and onEnter() makes them again, so an
// entry outside the scene handles no messages.
void SuperCastleEventEntry::onExit() {
    events_.clear();
    EventEntry::onExit();
}

// ---- board ---------------------------------------------------------------------------------------------

EventsBoard::Hooks& EventsBoard::hooks() {
    static Hooks h;
    return h;
}

EventsBoard::EventsBoard() {
    setAnchorPoint({1, 1});
    setContentSize({kStartWidth, kStartHeight});
}

std::shared_ptr<EventsBoard> EventsBoard::create() { return std::make_shared<EventsBoard>(); }

// One entry exists per tag: pushing a known tag updates it in place and keeps its position and
// fold state. The super castle entry ignores title and content and reads the player record
// instead.
void EventsBoard::pushEvent(const engine::Value& info) {
    if (!info.has("tag")) throw std::invalid_argument("there is no tag in the info of event");
    const int tag = static_cast<int>(info["tag"].asInt());
    auto entry = getEvent(tag);
    if (!entry) {
        entry = tag == SuperCastleEventEntry::kTag ? std::shared_ptr<EventEntry>(SuperCastleEventEntry::create())
                                                   : EventEntry::create();
        entry->setTag(tag);
        // Captures the board itself, which is why removeEvent() clears the callback: someone else
        // may still hold the entry after it has left the board.
        entry->onAnimationStart = [this] { ++dirty_; };
        addChild(entry);
        entries_.push_back(entry);
    }
    if (auto* super = dynamic_cast<SuperCastleEventEntry*>(entry.get())) {
        super->refresh();
    } else {
        entry->setTitle(info["title"].asText());
        entry->setContent(info["content"].asText());
    }
    // Width goes first, because placeEntries() uses the board's width as the x of every entry.
    fitWidth();
    placeEntries();
}

void EventsBoard::removeEvent(std::size_t position) {
    if (position < 1 || position > entries_.size()) {
        engine::log().warn("events board: no entry at {}", position);
        return;
    }
    // This copy keeps the entry alive after the erase, until it has been detached from the board.
    auto entry = entries_[position - 1];
    if (entry->animating()) --dirty_;  // its animation will never end now
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position - 1));
    entry->onAnimationStart = nullptr;
    entry->removeFromParent(true);
    fitWidth();
    placeEntries();
}

std::shared_ptr<EventEntry> EventsBoard::getEvent(int tag) const {
    for (const auto& e : entries_)
        if (e->getTag() == tag) return e;
    return nullptr;
}

// Starts again from the minimum each time, so the column also narrows when its widest entry is
// removed.
void EventsBoard::fitWidth() {
    float w = kStartWidth;
    for (const auto& e : entries_) w = std::max(w, e->wantedWidth());
    for (const auto& e : entries_) e->setEntryWidth(w);
    setContentSize({w, getContentSize().height});
}

// The first entry on top: each entry's top stands at its own height plus the heights of those after it.
void EventsBoard::placeEntries() {
    // Adds up from the last entry to the first. With heights 40 and 200, the second entry's top is
    // at 200 and the first one's at 240, which also becomes the board's height. Entries are
    // anchored at their top right corner, so x is the board's full width. An empty board keeps its
    // previous height.
    float y = 0;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        y += (*it)->getContentSize().height;
        (*it)->setPosition(getContentSize().width, y);
    }
    setContentSize({getContentSize().width, entries_.empty() ? getContentSize().height : y});
}

// dirty_ is the number of entries in motion. Each one lowers it when its animation ends, so an
// idle board returns at once and is not laid out every frame.
void EventsBoard::update(float dt) {
    if (dirty_ <= 0) return;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if ((*it)->animate(dt)) --dirty_;
    placeEntries();
}

// The status decides whether the entry is pushed now, later or not at all. Unoccupied castles and
// the preparing phase need no guild name, so they push directly. For the player's own guild the
// push waits until the full guild info is loaded. For another guild the id is stored in
// waitingGuild_ and onBriefInfo() pushes once the answer is there. A protected castle pushes
// nothing, which matters because refresh() throws in that status.
void EventsBoard::onCastleState(const proto::EmpireMainBldgNodeProto* info) {
    if (!info) return;
    const int status = info->status();
    const engine::Value super = engine::Value::record({{"tag", engine::Value(SuperCastleEventEntry::kTag)}});
    if (status == mdl::EmpireBldgStatus::Preparing) {
        pushEvent(super);
    } else if (isOpen(status)) {
        const int occupier = occupierId(*info);
        const auto& me = Player::instance().charInfo;
        if (occupier == 0) {
            pushEvent(super);
        } else if (me && occupier == me->guildid()) {
            if (Player::instance().guildInfo.fullInfo()) pushEvent(super);
        } else {
            waitingGuild_ = occupier;
            ProtoBuilder::sendC2SGetGuildBriefInfo(occupier);
        }
    }
}

void EventsBoard::onCastleMessage(EventDispatcher&, const EventDispatcher::Args& args) {
    auto info = args.empty() ? nullptr : args[0].messageAs<proto::EmpireMainBldgNodeProto>();
    onCastleState(info.get());
}

void EventsBoard::onBriefInfo(EventDispatcher&, const EventDispatcher::Args& args) {
    const auto* brief = briefOf(args);
    if (!brief || waitingGuild_ == 0 || brief->guildid() != waitingGuild_) return;
    // Cleared before the push, because refresh() asks for the same guild's info again. That second
    // answer then finds no waiting guild here and only fills the entry's occupier row, instead of
    // pushing and asking without end.
    waitingGuild_ = 0;
    // The castle may have closed while the name was on its way; the entry never shows then.
    if (isOpen(castleStatus())) pushEvent(engine::Value::record({{"tag", engine::Value(SuperCastleEventEntry::kTag)}}));
}

void EventsBoard::onEnter() {
    engine::ui::Layout::onEnter();
    events_.on(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, &EventsBoard::onCastleMessage, this);
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &EventsBoard::onBriefInfo, this);
    scheduleUpdate();
    // Catches up with a castle state that was stored before the board subscribed; a null castle is
    // ignored. On a later entry into the scene the existing entry is refreshed, not doubled.
    onCastleState(castle());
}

void EventsBoard::onExit() {
    events_.clear();
    engine::ui::Layout::onExit();
}

}  // namespace korvane
