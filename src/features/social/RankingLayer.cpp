/*
 * Shows one board at a time and grows its list page by page. Choosing a tab sets board_, puts
 * start_ back to 0 and sends a request; the reply comes through the subscription made in onEnter,
 * and onRanking appends its rows, moves start_ on and fills in the player's own entry. After a
 * full page with room for another, the last row carries a button that requests from the new
 * start_. The request reads board_ and start_, so both must be set before request() runs.
 */
#include "src/features/social/RankingLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/RankingLayer.h"
#include "src/net/requests/SocialRequests.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;

// One tab with the text ids for its caption, the board title, the own entry's two captions and the
// two column heads. A board's number is its index here plus one: btnMission at index 2 is board 3,
// and that number goes into the request.
struct Board {
    const char* tab;
    int tabTitle, title, ownLevel, ownValue, levelColumn, valueColumn;  // 0: empty
};
constexpr Board kBoards[7] = {
    {"btnArena", txt::battle::Arena, txt::social::ArenaRanking, txt::social::Level, txt::social::Points,
     txt::social::Level2, txt::battle::Points},
    {"btnFight", txt::social::Power2, txt::social::PowerRanking, txt::social::Level, txt::social::Power,
     txt::social::Level2, txt::social::Power},
    {"btnMission", txt::social::Missions, txt::social::MissionRanking, txt::social::Level, txt::social::Stars,
     txt::social::Level2, txt::social::Stars2},
    {"btnBoom", txt::social::Prosperity3, txt::social::ProsperityRanking, txt::social::Level, txt::social::Prosperity,
     txt::social::Level2, txt::social::Prosperity2},
    {"btnAP", txt::social::Attack2, txt::social::AttackRanking, 0, 0, txt::things::Tank, txt::social::Attack},
    {"btnCRI", txt::social::Critical2, txt::social::CriticalRanking, 0, 0, txt::things::Tank, txt::social::Critical},
    {"btnDodge", txt::social::Dodge2, txt::social::DodgeRanking, 0, 0, txt::things::Tank, txt::social::Dodge}};
constexpr engine::Size kRankingTabSize{86, 56};
constexpr const char* kRankingMedals[3] = {"wh_rankfirst.png", "wh_ranksecond.png", "wh_rankthird.png"};
constexpr engine::Color4B kMedalColours[3] = {{254, 0, 0, 255}, {255, 66, 0, 255}, {224, 0, 214, 255}};

using viewnodes::under;

std::string textOfRanking(int id) { return id ? TT(id).text() : std::string(); }

}  // namespace

// Ranks count from zero, so rank 0 gives "1" and rank 41 gives "42". From kNotRanked upwards the
// number is a marker and gives the not-ranked text instead.
std::string RankingLayer::ownRankText(std::int64_t rank) {
    return rank >= kNotRanked ? TT(txt::battle::NotRanked).text() : std::to_string(rank + 1);
}

// Sets the fixed texts, binds the buttons and sends the first request at once; onRanking receives
// the reply through the subscription that onEnter adds.
RankingLayer::RankingLayer(const engine::Value& args) : ViewBase("RankingLayer.csb") {
    if (auto title = child(nodes::RankingLayer::btnTitle))
        viewnodes::setText(under<engine::ui::Text>(*title, nodes::RankingLayer::Text_1),
                           TT(txt::social::Rankings).text());
    const std::pair<const char*, std::string> texts[] = {{"labBoardTitle", TT(txt::social::Ranking).text()},
                                                         {"labOwnRankTitle", TT(txt::social::MyRank).text()},
                                                         {"labOwnRank", "---"},
                                                         {"labOwnLevelTitle", TT(txt::social::Level).text()},
                                                         {"labOwnLevel", "---"},
                                                         {"labOwnValueTitle", TT(txt::social::Points).text()},
                                                         {"labOwnValue", "---"},
                                                         {"labHeadRank", TT(txt::battle::Rank).text()},
                                                         {"labHeadName", TT(txt::social::Name).text()},
                                                         {"labHeadLevel", TT(txt::social::Level2).text()},
                                                         {"labHeadValue", TT(txt::social::Power).text()}};
    for (const auto& [name, text] : texts) viewnodes::setText(child<engine::ui::Text>(name), text);
    // tabs_ is filled in kBoards order, because chooseTab gets it together with the board number.
    for (const auto& b : kBoards)
        if (auto tab = child<engine::ui::Button>(b.tab)) {
            tab->setTitleText(TT(b.tabTitle).text());
            tabs_.push_back(tab.get());
        }
    list_ = child<engine::ui::ListView>(nodes::RankingLayer::list);
    viewnodes::takeRowModel(list_.get(), "RankingLayer.csb", "list");
    onTap(nodes::RankingLayer::btnClose, [this] { close(); });
    onTap(nodes::RankingLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::RankingLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    for (int i = 0; i < 7; ++i)
        onTap(NodeName{"RankingLayer", kBoards[i].tab}, [this, i] {
            choose(i + 1);
            start_ = 0;
            request();
        });
    // Only "power" opens the power board first; any other value opens the arena board.
    choose(args["fromPage"].asText() == "power" ? 2 : 1);
    start_ = 0;
    request();
}

void RankingLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_RANKING_LIST, &RankingLayer::onRanking, this);
}

void RankingLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Marks the board and its tab; callers reset start_ and send the request themselves. A number
// outside 1 to 7 changes nothing, which keeps board_ - 1 a valid index into kBoards in fillOwn.
void RankingLayer::choose(int board) {
    if (board < 1 || board > 7) return;
    board_ = board;
    ViewsHelper::chooseTab(board, tabs_, kRankingTabSize);  // the seven tabs share one row
}

// Asks for kPage rows of the current board from start_. The loading sign put up here is taken down
// in onRanking.
void RankingLayer::request() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetRankingList(board_, start_, kPage);
}

void RankingLayer::switchToPage(int board) {
    if (board < 1 || board > 7) return;
    UtilTools::playSoundByName("click");
    choose(board);
    start_ = 0;
    request();
}

// start_ already points past the rows taken, so the same request fetches the next page: after the
// first 50 rows it asks from 50.
void RankingLayer::loadMore() { request(); }

void RankingLayer::onRanking(EventDispatcher&, const EventDispatcher::Args& a) {
    // Comes before the checks, so an empty or unreadable reply also ends the loading sign.
    LayerManager::removeLoading();
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::RankListProto>();
    if (!reply || !list_) return;
    // Read before start_ moves on: it decides here whether the old rows are cleared, and at the
    // end whether the list scrolls to the top.
    const bool firstPage = start_ < kPage;
    if (firstPage) {
        list_->removeAllItems();
    } else if (moreRow_) {
        // The last item is the row with the button, which the new rows replace.
        list_->removeLastItem();
    }
    moreRow_ = nullptr;
    // The board shows at most kCap rows, however many a reply carries.
    const int taken = std::clamp(kCap - start_, 0, reply->lists_size());
    // With start_ at 100 and 60 rows in the reply, taken is 50; once start_ is 150 it is 0 and no
    // row is added.
    for (int i = 0; i < taken; ++i) {
        const auto& e = reply->lists(i);
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (!row) continue;
        const auto medal = under<engine::ui::ImageView>(*row, nodes::RankingLayer::imgMedal);
        const auto rank = under<engine::ui::Text>(*row, nodes::RankingLayer::labRank);
        const auto name = under<engine::ui::Text>(*row, nodes::RankingLayer::labName);
        // The rank counts from zero, so ranks 0 to 2 are the medal places.
        const int pos = e.rank() + 1;
        viewnodes::setText(name, e.name());
        if (pos >= 1 && pos <= 3) {
            if (medal) {
                medal->setVisible(true);
                medal->loadTexture(kRankingMedals[pos - 1], engine::ui::ImageSource::Frame);
            }
            if (rank) rank->setVisible(false);
            if (name) name->setTextColor(kMedalColours[pos - 1]);
        } else {
            if (medal) medal->setVisible(false);
            if (rank) {
                rank->setVisible(true);
                rank->setFontSize(24);
                rank->setString(std::to_string(pos));
            }
        }
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::RankingLayer::labLevel), std::to_string(e.level()));
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::RankingLayer::labValue),
                           UtilTools::resFormat(static_cast<double>(e.rankvalue())));
    }
    start_ += taken;
    // Another page is offered only after a full one, and only if a whole page still fits under the
    // cap. Start 0 with 50 rows leaves room for 100, so the button appears; start 100 with 50 rows
    // leaves none, so it does not. A reply of 30 rows counts as the end of the board.
    if (taken >= kPage && kCap - start_ >= kPage) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (row) {
            for (NodeName hide :
                 {nodes::RankingLayer::imgMedal, nodes::RankingLayer::labRank, nodes::RankingLayer::labLevel,
                  nodes::RankingLayer::labValue, nodes::RankingLayer::imgLine, nodes::RankingLayer::labName})
                if (auto n = under(*row, hide)) n->setVisible(false);
            auto more = engine::ui::Button::create("r_btnBg.png", "", "", engine::ui::ImageSource::Frame);
            more->setScale9Enabled(true);
            more->setContentSize({470, 42});
            more->setPosition(row->getContentSize().width / 2, row->getContentSize().height / 2);
            more->setTitleText(TT(txt::social::More).text());
            // Pressing darkens the button, releasing or cancelling restores it, and only a release
            // loads more.
            more->addTouchEventListener([this](engine::ui::Widget* w, TouchEventType type) {
                if (type == TouchEventType::Began) w->setColor({128, 128, 128});
                else if (type == TouchEventType::Ended || type == TouchEventType::Cancelled)
                    w->setColor({255, 255, 255});
                if (type == TouchEventType::Ended) loadMore();
            });
            row->addChild(more);
            // Keeping the row tells the next reply that there is a last item to take away.
            moreRow_ = std::dynamic_pointer_cast<engine::ui::Widget>(row->shared_from_this());
        }
    }
    fillOwn(*reply);
    list_->refreshView();
    if (firstPage) list_->scrollToTop(0.1f);
}

// The headings change here, with the reply, and not when the tab is tapped.
void RankingLayer::fillOwn(const proto::RankListProto& reply) {
    const Board& b = kBoards[board_ - 1];
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labBoardTitle), TT(b.title).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labHeadLevel), TT(b.levelColumn).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labHeadValue), TT(b.valueColumn).text());
    // Without an own entry the box keeps its dashes.
    if (!reply.has_playerentry()) return;
    const auto& own = reply.playerentry();
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labOwnRank), ownRankText(own.rank()));
    // Boards with ownLevel 0, such as btnAP, show the player's rank alone: both captions and both
    // numbers become empty strings.
    const bool captions = b.ownLevel != 0;
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labOwnLevelTitle), textOfRanking(b.ownLevel));
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labOwnValueTitle), textOfRanking(b.ownValue));
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labOwnLevel),
                       captions ? std::to_string(own.level()) : std::string());
    viewnodes::setText(child<engine::ui::Text>(nodes::RankingLayer::labOwnValue),
                       captions ? UtilTools::resFormat(static_cast<double>(own.rankvalue())) : std::string());
}

void RankingLayer::close() { LayerManager::removeLayer("RankingLayer"); }

}  // namespace korvane
