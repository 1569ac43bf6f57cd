/*
 * Shows the player's own legion on four tabs: its record, the members with their power, the
 * members with their contribution, and the ranking of legions. The constructor prepares tabs,
 * lists and taps; onEnter() subscribes to the server messages and then asks for the data. A full
 * info reply redraws tabs 1 to 3 from the player's record, while ranking replies add up in
 * rankEntries_, from which the shown rows are rebuilt. The lists draw through row windows that
 * call back with a row index, so the vectors behind them must be filled before show(). Switching
 * tabs changes visibility and requests nothing.
 */
#include "src/features/legion/LegionInfoLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionHeader.h"
#include "src/features/legion/MemberCard.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/LegionInfoLayer.h"
#include "src/ui/layout_nodes/GuildMemberCheck.h"
#include "src/ui/layout_nodes/OtherGuildScan.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using ui::TouchEventType;

constexpr const char* kLegionInfoMedals[3] = {"wh_rankfirst.png", "wh_ranksecond.png", "wh_rankthird.png"};
constexpr engine::Color4B kLegionInfoGreen{40, 229, 40, 255};
constexpr std::uint8_t kHighlight = 255, kPlain = 0;

using viewnodes::under;

using viewnodes::setText;

void setTitle(const std::shared_ptr<ui::Button>& button, int textId) {
    if (button) button->setTitleText(TT(textId).text());
}

// Takes the list's row model before a row window is put on the list. The result is null when the
// layout has no such list, and makeLists() then makes no window for it.
std::shared_ptr<ui::ListView> templateList(const ViewBase& view, NodeName name) {
    auto list = view.child<ui::ListView>(name);
    viewnodes::takeRowModel(list.get(), "LegoinInfoLayer.csb", name.name);
    return list;
}

namespace LIN = nodes::LegionInfoLayer;
// The column heads of a member tab or the ranking.
constexpr NodeName kLegionInfoHeads[5] = {LIN::labHead1, LIN::labHead2, LIN::labHead3, LIN::labHead4, LIN::labHead5};

// Writes both states, since a row widget can be filled again for another index and would otherwise
// keep the highlight of the one before. The background is not hidden but turned fully transparent.
void highlight(ui::Widget& row, bool on) {
    if (auto bg = under(row, LIN::imgRowBg)) bg->setOpacity(on ? kHighlight : kPlain);
}

// Gives 0 when there is no character record yet.
int ownCid() {
    const auto& c = Player::instance().charInfo;
    return c ? c->cid() : 0;
}

}  // namespace

// The order matters: switchToPage() at the end needs tabs_, and the lists and captions are in
// place before any data is written. The member and ranking lists stay empty here and are filled by
// the first replies.
LegionInfoLayer::LegionInfoLayer(const engine::Value&) : ViewClass("LegoinInfoLayer") {
    tabs_ = legion::makeTabs(*this, {txt::legioninfo::Legion, txt::legioninfo::Members, txt::legioninfo::Contribution2,
                                     txt::legioninfo::Ranking});
    makeLists();
    setCaptions();
    bindActions();
    if (PlayerRules::isLeader(Player::instance())) makeRenameLink();
    // Before the first reply the join line shows both parts of the record as it stands, 0 included.
    refreshLay1();
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        setText(child<ui::Text>(nodes::LegionInfoLayer::labJoinCond),
                UtilTools::levelText(info->detail().joinreqlevel()) + "," + TT(txt::dialogs::Power).text() + ":" +
                    UtilTools::resFormat(static_cast<double>(info->detail().joinreqmaxpower())));
    switchToPage(1);
}

// The member, contribution and ranking lists, each showing only the rows in sight.
void LegionInfoLayer::makeLists() {
    const NodeName lists[] = {LIN::list2, LIN::list3, LIN::list4};
    for (int tab = 2; tab <= 4; ++tab) lists_[tab - 2] = templateList(*this, lists[tab - 2]);
    // Slots are the tab number less 2: tab 2 uses slot 0, tab 3 slot 1, and the ranking of tab 4
    // slot 2 of lists_. A member row's key is the address of its MemberRow, or null past the end.
    for (int tab = 2; tab <= 3; ++tab) {
        const auto& rows = memberRows(tab);
        if (lists_[tab - 2])
            memberWindows_[tab - 2] = std::make_unique<RowWindow>(
                lists_[tab - 2], [this, tab](ui::Widget& row, std::size_t i) { fillMemberRow(tab, row, i); },
                [&rows](std::size_t i) -> const void* { return i < rows.size() ? rows[i].get() : nullptr; });
    }
    if (lists_[2]) {
        rankingWindow_ = std::make_unique<RowWindow>(
            lists_[2], [this](ui::Widget& row, std::size_t i) { fillRankingRow(row, i); },
            [this](std::size_t i) -> const void* {
                // The key is a running number dressed as a pointer. It identifies an entry and
                // must never be dereferenced.
                return i < rankingKeys_.size() ? reinterpret_cast<const void*>(rankingKeys_[i]) : nullptr;
            });
        // The show-more button sits in the same list after the rows, so it is declared as a tail
        // of one item. The function reads rankingMore_ when it is called and gives 0 until
        // fillRanking() has made the button.
        rankingWindow_->setTail([this]() -> std::size_t { return rankingMore_ ? 1 : 0; });
    }
}

void LegionInfoLayer::setCaptions() {
    const std::pair<NodeName, int> titles[] = {{nodes::LegionInfoLayer::labNameTitle, txt::legioninfo::Name2},
                                               {nodes::LegionInfoLayer::labLeaderTitle, txt::legioninfo::Leader},
                                               {nodes::LegionInfoLayer::labRankTitle, txt::legioninfo::LegionRank},
                                               {nodes::LegionInfoLayer::labLevelTitle, txt::legioninfo::Level2},
                                               {nodes::LegionInfoLayer::labMembersTitle, txt::legioninfo::Members2},
                                               {nodes::LegionInfoLayer::labJoinWayTitle, txt::legion::JoinWay},
                                               {nodes::LegionInfoLayer::labJoinCondTitle, txt::legion::JoinCondition},
                                               {nodes::LegionInfoLayer::labNoticeTitle, txt::legioninfo::NoticeBoard}};
    for (const auto& [name, id] : titles) setText(child<ui::Text>(name), TT(id).text());
    setText(child<ui::Text>(nodes::LegionInfoLayer::labExpTitle), TT(txt::legioninfo::Experience).text() + ":");
    const std::pair<NodeName, int> buttons[] = {{nodes::LegionInfoLayer::btnQuitLegoin, txt::legioninfo::LeaveLegion2},
                                                {nodes::LegionInfoLayer::btnCrops, txt::worldview::GoLegion},
                                                {nodes::LegionInfoLayer::btnIntelligence, txt::legioninfo::News},
                                                {nodes::LegionInfoLayer::btnGuildChat, txt::legioninfo::LegionChat},
                                                {nodes::LegionInfoLayer::btnApprovals, txt::social::Requests},
                                                {nodes::LegionInfoLayer::btnGuildEdit, txt::legioninfo::EditRules},
                                                {nodes::LegionInfoLayer::btnGuildWanted, txt::legioninfo::Recruit},
                                                {nodes::LegionInfoLayer::btnPrivilege, txt::legioninfo::Privileges}};
    for (const auto& [name, id] : buttons) setTitle(child<ui::Button>(name), id);
    // The member tabs' and the ranking's column titles.
    const int memberHeads[2][5] = {
        {txt::battle::Rank, txt::battle::Name, txt::legioninfo::Title2, txt::dialogs::Level, txt::dialogs::Power},
        {txt::battle::Rank, txt::battle::Name, txt::legioninfo::Title2, txt::dialogs::Level,
         txt::legioninfo::Contribution3}};
    const NodeName lays[] = {LIN::lay2, LIN::lay3};
    for (int tab = 2; tab <= 3; ++tab)
        if (auto lay = child(lays[tab - 2])) {
            // One slot is pushed per column even where the layout lacks a head, so positions keep
            // matching memberHeads. The texts are set before fitColumnHeads(), which works on them
            // and the width of the tab.
            std::vector<std::shared_ptr<ui::Text>> row;
            for (int i = 0; i < 5; ++i) {
                row.push_back(under<ui::Text>(*lay, kLegionInfoHeads[i]));
                setText(row.back(), TT(memberHeads[tab - 2][i]).text());
            }
            fitColumnHeads(row, lay->getContentSize().width);
            setText(under<ui::Text>(*lay, nodes::LegionInfoLayer::labTip),
                    TT(tab == 2 ? txt::legioninfo::MembersPowerLeaderStands
                                : txt::legioninfo::MembersContributionLeaderStands)
                        .text());
        }
    if (auto lay = child(nodes::LegionInfoLayer::lay4)) {
        const int heads[5] = {txt::battle::Rank, txt::legion::Name, txt::dialogs::Level, txt::dialogs::Members,
                              txt::fightpower::FightPower};
        std::vector<std::shared_ptr<ui::Text>> row;
        for (int i = 0; i < 5; ++i) {
            row.push_back(under<ui::Text>(*lay, kLegionInfoHeads[i]));
            setText(row.back(), TT(heads[i]).text());
        }
        fitColumnHeads(row, lay->getContentSize().width);
    }
}

void LegionInfoLayer::bindActions() {
    onTap(nodes::LegionInfoLayer::btnClose, &LegionInfoLayer::close);
    const NodeName pages[] = {nodes::LegionInfoLayer::btnLab1, nodes::LegionInfoLayer::btnLab2,
                              nodes::LegionInfoLayer::btnLab3, nodes::LegionInfoLayer::btnLab4};
    for (int page = 1; page <= 4; ++page) onTap(pages[page - 1], [this, page] { switchToPage(page); });
    onTap(nodes::LegionInfoLayer::btnQuitLegoin, &LegionInfoLayer::quit);
    onTap(nodes::LegionInfoLayer::btnCrops, [this] {
        LayerManager::changeScene(SceneType::kLegion);
        close();
    });
    onTap(nodes::LegionInfoLayer::btnIntelligence, [] { LayerManager::createLayer("LegoinNewsLayer"); });
    onTap(nodes::LegionInfoLayer::btnGuildChat, [] {
        engine::Value a = engine::Value::record();
        a["name"] = TT(txt::home::Legion).text();
        a["channelType"] = static_cast<int>(mdl::TalkChannelType::GUILDCHANNEL);
        LayerManager::createLayer("ChatLayer", nullptr, a);
    });
    onTap(nodes::LegionInfoLayer::btnApprovals, &LegionInfoLayer::openApprovals);
    onTap(nodes::LegionInfoLayer::btnGuildEdit, [] { LayerManager::createModal("PopupGuildEdit"); });
    onTap(nodes::LegionInfoLayer::btnGuildWanted, [this] {
        ChatHelper::sendGuildWanted();
        LayerManager::createNotice(
            LayerManager::Notice(TT(txt::legioninfo::RecruitingMessagePostedWorld), "word", shared_from_this()));
    });
    onTap(nodes::LegionInfoLayer::btnPrivilege, [] { LayerManager::createModal("PopupGuildPrivilege"); });
    legion::bindTitle(
        *this, txt::legioninfo::Legion, [this] { close(); }, legion::TitleSound::None);
}

// Puts the link above the news button and into the same parent, so the button's position can be
// used directly. Without the button or its parent there is no link.
void LegionInfoLayer::makeRenameLink() {
    auto news = child(nodes::LegionInfoLayer::btnIntelligence);
    if (!news || !news->getParent()) return;
    auto link = ui::Text::create(TT(txt::legioninfo::Rename).text(), "", 22);
    link->setName("labRename");
    link->setTextColor(kLegionInfoGreen);
    link->setTouchEnabled(true);
    const auto size = link->getContentSize();
    // The underline is 8 wider than the text and starts 4 to its left: under a text 100 wide it
    // runs from -4 to 104.
    auto bar = engine::LayerColor::create(kLegionInfoGreen, {size.width + 8, 2});
    bar->setPosition(-4, -2);
    link->addChild(bar);
    const auto at = news->getPosition();
    // With a button 60 high at y 100, the link goes to 100 + 30 + 30 = 160.
    link->setPosition(at.x, at.y + news->getContentSize().height * 0.5f + 30);
    news->getParent()->addChild(link);
    // The qualified name picks the free function; a plain onTap inside the class would find the
    // member instead.
    korvane::onTap(*link, [] { LayerManager::createModal("PopGuildReName"); });
    renameLink_ = link;
}

void LegionInfoLayer::onEnter() {
    ViewClass::onEnter();
    // Subscriptions come before the requests below, so the handlers are in place whenever a reply
    // arrives.
    events_.on(svr::S2C_GUILD_FULL_INFO, &LegionInfoLayer::onFullInfo, this);
    events_.on(svr::S2C_GUILD_RANKING_LIST, &LegionInfoLayer::onRanking, this);
    events_.on(svr::S2C_LEFT_GUILD, &LegionInfoLayer::onLeft, this);
    events_.on(svr::S2C_GUILD_RANK_OPERATION_RET, &LegionInfoLayer::onRankOperation, this);
    events_.on(svr::S2C_GUILD_LEADER_TRANSATION, &LegionInfoLayer::onLeaderChanged, this);
    events_.on(svr::S2C_GUILD_GUILD_NAME_CHANGED, &LegionInfoLayer::onNameChanged, this);
    // Two requests go out, with one showLoading() for each: this one is matched by the
    // removeLoading() in onFullInfo(), the one in requestGuildRankNextTen() by that in
    // onRanking(). An early return added to either handler must still reach its removeLoading().
    LayerManager::showLoading();
    Player::instance().guildInfo.requestSelfGuildFullInfo();
    requestGuildRankNextTen();
}

void LegionInfoLayer::onExit() {
    // The handlers are dropped first, so no server message redraws a layer that has left the
    // scene. A text field that still holds the soft keyboard is detached as well.
    events_.clear();
    if (auto* field = ui::SoftKeyboard::instance().attached()) field->detachWithIME();
    ViewClass::onExit();
}

void LegionInfoLayer::close() { LayerManager::removeLayer("LegoinInfoLayer"); }

void LegionInfoLayer::switchToPage(int n) {
    // A page outside 1 to 4 leaves page_, the tabs and the visible page as they are, and it would
    // also index past the ends of lays.
    if (n < 1 || n > 4) return;
    page_ = n;
    legion::chooseTab(n, tabs_);
    const NodeName lays[] = {LIN::lay1, LIN::lay2, LIN::lay3, LIN::lay4};
    for (int k = 1; k <= 4; ++k)
        if (auto lay = child(lays[k - 1])) lay->setVisible(k == n);
}

// Defined here, where RowWindow is a complete type, because destroying the unique_ptr members that
// hold the windows needs it.
LegionInfoLayer::~LegionInfoLayer() = default;

// Tab 1 has no list, so it gives null, as does any number above 4.
std::shared_ptr<ui::ListView> LegionInfoLayer::list(int tab) const {
    return tab >= 2 && tab <= 4 ? lists_[tab - 2] : nullptr;
}

void LegionInfoLayer::requestGuildRankNextTen() {
    LayerManager::showLoading();
    // entryCount_ counts the entries received so far and so doubles as the start of the next page:
    // 0 at first, 10 after a full page of ten. It moves on in onRanking() and not here, so a
    // request that got no reply is repeated from the same place.
    ProtoBuilder::sendC2SGetGuildRankingListByPower(entryCount_, 10);
}

// ---- tab 1 ----------------------------------------------------------------------------------------------

void LegionInfoLayer::refreshLay1() {
    const auto& info = Player::instance().guildInfo.fullInfo();
    const bool leader = info && info->ownerhumanid() == ownCid();
    // The leader's buttons are set before the return for a missing record, so without a record
    // they are hidden and do not stay as the layout has them.
    for (NodeName name : {LIN::btnApprovals, LIN::btnGuildEdit, LIN::btnGuildWanted})
        if (auto b = child(name)) b->setVisible(leader);
    if (!info) return;
    setText(child<ui::Text>(nodes::LegionInfoLayer::labName), info->name());
    setText(child<ui::Text>(nodes::LegionInfoLayer::labLeader), info->detail().ownername());
    setText(child<ui::Text>(nodes::LegionInfoLayer::labLevel), std::to_string(info->level()));
    setText(child<ui::Text>(nodes::LegionInfoLayer::labMembers), std::to_string(info->membercount()));
    setText(child<ui::Text>(nodes::LegionInfoLayer::labExp), std::to_string(info->exp()));
    setText(child<ui::Text>(nodes::LegionInfoLayer::labNotice), info->announce());
    setText(
        child<ui::Text>(nodes::LegionInfoLayer::labJoinWay),
        TT(info->jointype() == mdl::GuildJoinType::free ? txt::legion::FreeJoin : txt::legion::ApprovalNeeded).text());
    // From the first full info reply on, this text replaces the join line that the constructor
    // wrote.
    setText(child<ui::Text>(nodes::LegionInfoLayer::labJoinCond),
            legion::joinConditionText(info->detail().joinreqlevel(), info->detail().joinreqmaxpower()));
}

// Leaving takes two steps. quitRefusal() gets three facts, whether troops are marching, whether
// the player leads the legion and how many members it has, and returns a text id, with 0 for no
// objection. A refusal is shown and ends the matter; otherwise a question box opens, and the
// request goes out when the player confirms. Without a legion record the player counts as no
// leader and the member count as 0.
void LegionInfoLayer::quit() {
    Player& p = Player::instance();
    const auto& info = p.guildInfo.fullInfo();
    const bool moving = p.charInfo && p.charInfo->movingtroopsqueue().movingtroops_size() > 0;
    const int refusal = legion::quitRefusal(moving, info && info->ownerhumanid() == ownCid(),
                                            info ? info->membercount() : 0);
    if (refusal) {
        LayerManager::createModal("Popup11", engine::Value::record({{"str", refusal}}));
        return;
    }
    MessageBox::Params params;
    params.str = engine::Value(txt::legioninfo::LeaveLegion.id());
    params.btnVisible = true;
    auto box = MessageBox::create(std::move(params));
    // The legion id is read when the player confirms, not when the box opens. The call captures
    // nothing of this layer.
    box->setSureCall([] {
        const auto& c = Player::instance().charInfo;
        ProtoBuilder::sendC2SQuitGuild(c ? c->guildid() : 0);
    });
    // Order 10 puts the question above the member and legion cards, which are added at 8.
    addChild(box, 10);
}

void LegionInfoLayer::openApprovals() {
    LayerManager::showLoading();
    // The popup waits for fresh data: the call is stored under the message id before the request
    // is sent, and onFullInfo() runs it. A second tap before the reply overwrites the same slot,
    // so one reply opens one popup.
    waiting_[svr::S2C_GUILD_FULL_INFO] = [] { LayerManager::createModal("PopupApprovals"); };
    Player::instance().guildInfo.requestSelfGuildFullInfo();
}

// ---- tabs 2 and 3 ---------------------------------------------------------------------------------------

void LegionInfoLayer::refreshLay2() { fillMemberTab(2); }
void LegionInfoLayer::refreshLay3() { fillMemberTab(3); }

// Rebuilds a member tab from the player's record. The old rows are dropped first, so without a
// record the list ends up empty. The new rows must be in place before show(), since the window's
// callbacks read them by index.
void LegionInfoLayer::fillMemberTab(int tab) {
    auto& rows = tab == 2 ? powerRows_ : contribRows_;
    rows.clear();
    auto& window = memberWindows_[tab - 2];
    if (!window) return;
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        rows = legion::memberRows(info->detail().members(), info->ownerhumanid(), tab == 2);
    // However many members the legion has, rows exist for those in sight.
    window->show(rows.size());
}

void LegionInfoLayer::fillMemberRow(int tab, ui::Widget& row, std::size_t i) {
    const auto& rows = memberRows(tab);
    // An index past the end leaves the widget untouched.
    if (i >= rows.size()) return;
    const auto& data = rows[i];
    const auto& m = data->member;
    row.setTag(m.playerid());
    setText(under<ui::Text>(row, LIN::labPos), std::to_string(data->position));
    setText(under<ui::Text>(row, LIN::labName), m.playername());
    setText(under<ui::Text>(row, LIN::labLevel), std::to_string(m.playerlevel()));
    setText(under<ui::Text>(row, LIN::labValue),
            tab == 2 ? UtilTools::resFormat(static_cast<double>(m.playerpower())) : std::to_string(m.contribution()));
    setText(under<ui::Text>(row, LIN::labRank), TT(legion::rankNameText(m.guildrank())).text());
    highlight(row, m.playerid() == ownCid());
    // The listener holds the row weakly. A refresh replaces the row objects, and a tap that still
    // refers to an old one then finds it gone and does nothing, where a strong pointer would open
    // a card with outdated data.
    std::weak_ptr<legion::MemberRow> weak = data;
    korvane::onTap(row, [this, weak] {
        if (auto d = weak.lock()) openMemberCard(d);
    });
}

void LegionInfoLayer::openMemberCard(const legion::MemberRowPtr& row) {
    // An open card is removed first, so after several taps there is one card, for the row tapped
    // last.
    if (auto old = getChildByName("GuildMemberCheck")) old->removeFromParent(true);
    auto card = std::make_shared<LegionMemberCheck>(row);
    card->setName("GuildMemberCheck");
    addChild(card, 8);
}

// Operations other than 0 and 1 are ignored. Result 1 gives the not-allowed notice for both,
// result 2 the rank-full notice for operation 0; operation 1 with result 2 ends without a notice,
// like the remaining nonzero results. On success the new rank is written straight into the rows,
// without asking the server for the list again.
void LegionInfoLayer::onGuildRankOperationRet(int operation, int resultCode, int targetPlayerId, int newRank) {
    if (operation != 0 && operation != 1) return;
    if (resultCode == 1) {
        LayerManager::createNotice({TT(txt::legioninfo::RankNotAllow)});
        return;
    }
    if (resultCode == 2 && operation == 0) {
        LayerManager::createNotice({TT(txt::legioninfo::RankFull)});
        return;
    }
    if (resultCode != 0 || newRank < 0) return;
    for (int tab = 2; tab <= 3; ++tab) {
        const auto& rows = memberRows(tab);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->member.playerid() != targetPlayerId) continue;
            // The data changes whether or not the row is in sight. Where rowOf() yields no widget,
            // the label is left to fillMemberRow(), which reads the new rank when the row is next
            // filled. The inner loop then stops, and the other tab is searched separately because
            // the member may stand at another position there.
            rows[i]->member.set_guildrank(newRank);
            if (const auto& window = memberWindows_[tab - 2])
                if (auto* row = window->rowOf(i))
                    setText(under<ui::Text>(*row, LIN::labRank), TT(legion::rankNameText(newRank)).text());
            break;
        }
    }
}

// ---- tab 4 ----------------------------------------------------------------------------------------------

void LegionInfoLayer::fillRanking() {
    auto list = this->list(4);
    if (!list || !rankingWindow_) return;
    // Equal entries keep their keys (the first of equal ones only); any other takes a new key.
    std::map<std::string, std::uintptr_t> kept;
    rankingKeys_.clear();
    for (const auto& e : rankingShown_) {
        std::string bytes = e.SerializeAsString();
        const auto old = rankingKeyOf_.find(bytes);
        // Say A and B hold keys 5 and 6 and the next free key is 7. A new list of A, A, C then
        // gets 5, 7 and 8, because the second A finds its bytes already in kept. The bytes cover
        // the whole entry, so a legion whose rank or power changed counts as a new one.
        const std::uintptr_t key = old != rankingKeyOf_.end() && !kept.count(bytes) ? old->second : nextRankingKey_++;
        rankingKeys_.push_back(key);
        kept.emplace(std::move(bytes), key);
    }
    // The map is replaced and not merged, so entries that are no longer shown lose their keys and
    // would get new ones on their return.
    rankingKeyOf_ = std::move(kept);
    // The button is made on the first call and kept in rankingMore_; later calls, one for each
    // ranking reply, go straight to show().
    if (!rankingMore_) {
        // The show-more row: its own full-width button after the rows.
        auto more = ui::Button::create("btnYellow.png", "", "", ui::ImageSource::Frame);
        more->setName("btnMore");
        more->setScale9Enabled(true);
        more->setContentSize({600, 56});
        more->setTitleText(TT(txt::legion::Show).text());
        // The highlight is switched by hand on every way a touch can go. Loading starts on Ended
        // alone, so a touch that is cancelled takes the highlight back and requests nothing.
        more->addTouchEventListener([this](ui::Widget* w, TouchEventType type) {
            auto* b = dynamic_cast<ui::Button*>(w);
            if (type == TouchEventType::Began && b) b->setHighlighted(true);
            if (type == TouchEventType::Cancelled && b) b->setHighlighted(false);
            if (type != TouchEventType::Ended) return;
            if (b) b->setHighlighted(false);
            UtilTools::playSoundByName("click");
            requestGuildRankNextTen();
        });
        list->pushBackCustomItem(more);
        rankingMore_ = more;
    }
    // This comes last because the window reads the keys and, through its tail, the button.
    rankingWindow_->show(rankingShown_.size());
}

engine::ui::Widget* LegionInfoLayer::rankingRow(std::size_t index) const {
    return rankingWindow_ ? rankingWindow_->rowOf(index) : nullptr;
}

std::size_t LegionInfoLayer::rankingFills() const { return rankingWindow_ ? rankingWindow_->fills() : 0; }

void LegionInfoLayer::fillRankingRow(ui::Widget& row, std::size_t index) {
    if (index >= rankingShown_.size()) return;
    const auto& entry = rankingShown_[index];
    // Ranks arrive counted from 0. Rank 0 becomes 1 and takes the first medal, while rank 3
    // becomes 4 and shows as a number. Medal and number have opposite conditions, and both are set
    // on each fill, so a reused row keeps nothing of its former rank.
    const int rank = entry.rank() + 1;
    const auto& g = entry.guildinfo();
    auto medal = under<ui::ImageView>(row, LIN::imgMedal);
    auto number = under<ui::Text>(row, LIN::labRank);
    if (medal) {
        medal->setVisible(rank >= 1 && rank <= 3);
        if (rank >= 1 && rank <= 3) medal->loadTexture(kLegionInfoMedals[rank - 1], ui::ImageSource::Frame);
    }
    if (number) {
        number->setVisible(rank < 1 || rank > 3);
        number->setString(std::to_string(rank));
    }
    setText(under<ui::Text>(row, LIN::labName), g.name());
    setText(under<ui::Text>(row, LIN::labLevel), std::to_string(g.level()));
    setText(under<ui::Text>(row, LIN::labMembers), std::to_string(g.membercount()));
    setText(under<ui::Text>(row, LIN::labPower), UtilTools::resFormat(static_cast<double>(g.allmemberpower())));
    const auto& c = Player::instance().charInfo;
    const bool own = c && g.guildid() == c->guildid();
    highlight(row, own);
    // entry is a reference here, but the lambda captures a copy of the message, so the tap still
    // has its data after the next page has replaced rankingShown_. The rank is passed on as
    // received, counted from 0.
    korvane::onTap(row, [this, entry, own] {
        // A copy of the entry, flagged as the own legion or not.
        engine::Value args = engine::Value::record();
        args["rank"] = entry.rank();
        args["guildInfo"] = engine::Value(
            engine::MessagePtr(std::make_shared<proto::GuildBriefInfoProto>(entry.guildinfo())));
        args["isSelf"] = own;
        if (auto card = LayerManager::makeScreen("OtherGuildScan", args)) addChild(card, 8);
    });
}

// A reply without an own entry passes null and leaves the label as it was. An own rank of 0 shows
// as 1.
void LegionInfoLayer::setLegionRank(const proto::GuildRankEntryProto* self) {
    if (self) setText(child<ui::Text>(LIN::labRank), std::to_string(self->rank() + 1));
}

// ---- server messages ------------------------------------------------------------------------------------

void LegionInfoLayer::onFullInfo(EventDispatcher&, const EventDispatcher::Args&) {
    const auto it = waiting_.find(svr::S2C_GUILD_FULL_INFO);
    if (it != waiting_.end()) {
        // The call is taken out of the map before it runs. It therefore fires once, and it could
        // store a new call under the same id without the erase removing that one.
        auto call = std::move(it->second);
        waiting_.erase(it);
        call();
    }
    refreshLay1();
    refreshLay2();
    refreshLay3();
    LayerManager::removeLoading();
}

void LegionInfoLayer::onRanking(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::GuildRankListProto>();
    if (reply) {
        // Pages are appended in the order they arrive, and the shown rows are rebuilt from all of
        // them plus the own entry. The own entry does not count towards entryCount_: two pages of
        // ten give 20, where the next request starts. A message without a list skips all this but
        // still takes the loading sign down.
        for (const auto& e : reply->list()) rankEntries_.push_back(e);
        entryCount_ += reply->list_size();
        const auto& c = Player::instance().charInfo;
        rankingShown_ = legion::rankingRows(rankEntries_, reply->has_selfentry() ? &reply->selfentry() : nullptr,
                                            c ? c->guildid() : 0);
        fillRanking();
        setLegionRank(reply->has_selfentry() ? &reply->selfentry() : nullptr);
    }
    LayerManager::removeLoading();
}

void LegionInfoLayer::onLeft(EventDispatcher&, const EventDispatcher::Args&) { close(); }

void LegionInfoLayer::onRankOperation(EventDispatcher&, const EventDispatcher::Args& a) {
    // The arguments are operation, result code, player id and new rank, in this order. A shorter
    // message is dropped before any of them is read.
    if (a.size() < 4) return;
    onGuildRankOperationRet(static_cast<int>(a[0].asInt()), static_cast<int>(a[1].asInt()),
                            static_cast<int>(a[2].asInt()), static_cast<int>(a[3].asInt()));
}

void LegionInfoLayer::onLeaderChanged(EventDispatcher&, const EventDispatcher::Args&) {
    // The popups and the member card were opened under the former leader, so they are closed
    // before the tabs are redrawn. The redraw uses the record as it stands and sends no request.
    for (const char* name : {"PopupGuildEdit", "PopupApprovals", "Popup11"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent(true);
    if (auto card = getChildByName("GuildMemberCheck")) card->removeFromParent(true);
    LayerManager::createNotice({TT(txt::legioninfo::LegionNewLeader)});
    refreshLay1();
    refreshLay2();
    refreshLay3();
}

// Sets the name label alone and leaves the lists as they are; without a record nothing changes.
void LegionInfoLayer::onNameChanged(EventDispatcher&, const EventDispatcher::Args&) {
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        setText(child<ui::Text>(LIN::labName), info->name());
}

}  // namespace korvane
