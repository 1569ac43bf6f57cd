/*
 * Lists the requests to join the player's legion and sends the answers to them. The requests are
 * taken from the full legion record once, at opening, and each carries a mark that follows its
 * answer. answer() sets a pending mark, sends the decision and asks for the full record again;
 * when that arrives, onFullInfo() settles the marks against the requests still listed, and
 * refresh() lets the row window refill the rows whose key changed.
 */
#include "src/features/legion/PopupApprovals.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/PopupApprovals.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using ui::TouchEventType;
// Seconds between sending an answer and asking for the full record.
constexpr float kAskAgain = 0.05f;
constexpr engine::Color4B kPopupApprovalsGreen{40, 229, 40, 255}, kPopupApprovalsRed{255, 50, 50, 255};

using viewnodes::under;

using viewnodes::setText;

}  // namespace

PopupApprovals::PopupApprovals(const engine::Value&) : ViewClass("PopupApprovals") {
    list_ = child<ui::ListView>(nodes::PopupApprovals::list);
    // If the row model can't be taken, rows_ stays null and the page shows its title, heads and
    // count without rows.
    if (viewnodes::takeRowModel(list_.get(), "PopupApprovals.csb", "list"))
        rows_ = std::make_unique<RowWindow>(
            list_, [this](ui::Widget& row, std::size_t i) { fillRow(row, i); },
            [this](std::size_t i) { return reinterpret_cast<const void*>(keyOf(i)); });
    onTap(nodes::PopupApprovals::btnClose, [this] { removeFromParent(true); });
    setText(child<ui::Text>(nodes::PopupApprovals::labTitle), TT(txt::social::Requests).text());
    const int heads[4] = {txt::battle::Name, txt::dialogs::Level, txt::dialogs::Power, txt::legioninfo::Action};
    // The layout numbers its heads from 1, so heads[0] goes to labHead1 and heads[3] to labHead4.
    for (int i = 0; i < 4; ++i) setText(child<ui::Text>("labHead" + std::to_string(i + 1)), TT(heads[i]).text());
    setText(child<ui::Text>(nodes::PopupApprovals::labEmpty), TT(txt::legioninfo::NoOneAskedJoin).text());
    // With no full record the list stays empty and the "no one asked" text shows.
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        for (const auto& r : info->detail().joinrequests()) entries_.push_back({r, legion::ApprovalMark::None});
    refresh();
}

PopupApprovals::~PopupApprovals() = default;

// Full records are handled only between onEnter() and onExit(); the first fill in the constructor
// doesn't need one to arrive.
void PopupApprovals::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GUILD_FULL_INFO, &PopupApprovals::onFullInfo, this);
}

void PopupApprovals::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// The count covers answered requests too, because they stay in the list with their result.
void PopupApprovals::refresh() {
    setText(child<ui::Text>(nodes::PopupApprovals::labCount),
            TT(txt::legioninfo::Requests).text() + ":" + std::to_string(entries_.size()));
    if (auto empty = child(nodes::PopupApprovals::labEmpty)) empty->setVisible(entries_.empty());
    if (rows_) rows_->show(entries_.size());
}

std::uintptr_t PopupApprovals::keyOf(std::size_t index) const {
    // The entries are fixed at opening: the index and the mark name what a row shows.
    constexpr std::uintptr_t kMarks = 8;
    // Index 0 gives 8 plus its mark and index 2 gives 24 plus its mark, so 0 is free to mean no
    // entry. Marks must stay below 8, or a row's key could equal that of the next row.
    return index < entries_.size() ? (index + 1) * kMarks + static_cast<std::uintptr_t>(entries_[index].mark) : 0;
}

engine::ui::Widget* PopupApprovals::rowOf(std::size_t index) const { return rows_ ? rows_->rowOf(index) : nullptr; }

std::size_t PopupApprovals::rowFills() const { return rows_ ? rows_->fills() : 0; }

// The index isn't checked here; it relies on the window being shown exactly entries_.size() rows.
void PopupApprovals::fillRow(ui::Widget& row, std::size_t index) {
    const auto& e = entries_[index];
    // The buttons answer for the request the row shows now (a row is carried along as the list scrolls).
    for (const auto& [name, value] :
         {std::pair{nodes::PopupApprovals::btnAccept, 1}, std::pair{nodes::PopupApprovals::btnDeny, 0}})
        if (auto b = under<ui::Button>(row, name)) {
            b->setTitleText(TT(value ? txt::legioninfo::Accept : txt::legioninfo::Deny).text());
            // `value = value` makes a plain copy, since a structured binding can't be captured
            // directly before C++20. Binding again on each fill replaces the index of the request
            // the row showed before.
            korvane::onTap(*b, [this, index, value = value] { answer(index, value); });
        }
    setText(under<ui::Text>(row, nodes::PopupApprovals::labName), e.request.playername());
    setText(under<ui::Text>(row, nodes::PopupApprovals::labLevel), UtilTools::levelText(e.request.playerlevel()));
    setText(under<ui::Text>(row, nodes::PopupApprovals::labPower),
            UtilTools::resFormat(static_cast<double>(e.request.playerpower())));
    // Pending marks don't count as settled, so the buttons stay until a full record confirms the
    // answer. Visibility is set both ways because a reused row may come from a settled request.
    const bool settled = e.mark == legion::ApprovalMark::Accepted || e.mark == legion::ApprovalMark::Denied;
    for (NodeName name : {nodes::PopupApprovals::btnAccept, nodes::PopupApprovals::btnDeny})
        if (auto b = viewnodes::under(row, name)) b->setVisible(!settled);
    if (auto result = under<ui::Text>(row, nodes::PopupApprovals::labResult)) {
        result->setVisible(settled);
        if (settled) {
            const bool accepted = e.mark == legion::ApprovalMark::Accepted;
            result->setString(TT(accepted ? txt::legioninfo::Accepted : txt::legioninfo::Denied).text());
            result->setTextColor(accepted ? kPopupApprovalsGreen : kPopupApprovalsRed);
        }
    }
}

// acceptOrDeny is 1 to accept and 0 to deny. The mark only becomes pending here, and the row keeps
// its look until onFullInfo() refreshes the list.
void PopupApprovals::answer(std::size_t index, int acceptOrDeny) {
    if (index >= entries_.size()) return;
    auto& e = entries_[index];
    LayerManager::showLoading();
    ProtoBuilder::sendC2SProcessGuildJoinRequest(e.request.playerid(), acceptOrDeny);
    e.mark = acceptOrDeny ? legion::ApprovalMark::AcceptPending : legion::ApprovalMark::DenyPending;
    // The callback captures nothing of this page; it only asks Player for the record, whose
    // arrival comes back through onFullInfo().
    runAction(engine::Sequence::create(engine::DelayTime::create(kAskAgain), engine::CallFunc::create([] {
                                           Player::instance().guildInfo.requestSelfGuildFullInfo();
                                       })));
}

// Runs for any full record that arrives while the page is open, not just those requested by
// answer(). `listed` collects the players whose requests are still waiting; without a record it is
// empty.
void PopupApprovals::onFullInfo(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    std::set<int> listed;
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        for (const auto& r : info->detail().joinrequests()) listed.insert(r.playerid());
    legion::settleApprovals(entries_, listed);
    refresh();
}

}  // namespace korvane
