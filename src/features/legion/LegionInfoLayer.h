#pragma once
// The own legion's page: 1 information with the leader's tools, 2 members by power, 3 members by
// contribution, 4 the legions by power. It only reads the legion record; every change comes from the
// server's messages, after which the tabs rebuild from the record.
// Tabs 2 and 3 are rebuilt from the legion record on every full information; tab 4 is gathered from the ranking
// replies. It is a PagedScreen, so openOnPage("LegoinInfoLayer", 4) opens it on the ranking. The member card
// (MemberCard.h) is the page's child; the leader's popups are PopupApprovals, PopupLegionEdit, PopupLegionPrivilege
// and PopLegionRename. Rules in LegionInfoRules.h (Legion::); layouts: tools/gen_legioninfo_layouts.py. The test
// server's side is testserver/areas/LegionMembers.cpp.
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/legion/LegionInfoRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

// A paged screen, so that the legion power-ranking activity opens it on tab 4 (openOnPage).
class LegionInfoLayer : public ViewClass<>, public PagedScreen {
public:
    explicit LegionInfoLayer(const engine::Value& args = {});
    ~LegionInfoLayer() override;
    std::string state() const override { return "moveBottom"; }
    void onEnter() override;
    void onExit() override;

    void switchToPage(int n) override;
    int page() const { return page_; }
    void requestGuildRankNextTen();
    void refreshLay1();
    void refreshLay2();
    void refreshLay3();
    void onGuildRankOperationRet(int operation, int resultCode, int targetPlayerId, int newRank);
    // The member card of that row, on the page.
    void openMemberCard(const legion::MemberRowPtr& row);

    // What the tabs show.
    std::shared_ptr<engine::ui::ListView> list(int tab) const;
    const std::vector<legion::MemberRowPtr>& memberRows(int tab) const { return tab == 2 ? powerRows_ : contribRows_; }
    int entryCount() const { return entryCount_; }
    const std::vector<proto::GuildRankEntryProto>& rankingShown() const { return rankingShown_; }
    // Tab 4's row of an entry shown, or null while it is out of sight; tab 4's rows filled since opening.
    engine::ui::Widget* rankingRow(std::size_t index) const;
    std::size_t rankingFills() const;
    // The rename link, made once when the page is built by the leader; null otherwise.
    std::shared_ptr<engine::ui::Widget> renameLink() const { return renameLink_; }

protected:
private:
    void makeLists();
    void setCaptions();
    void bindActions();
    void close();
    void quit();
    void openApprovals();
    void fillMemberTab(int tab);
    void fillMemberRow(int tab, engine::ui::Widget& row, std::size_t index);
    void fillRanking();
    void fillRankingRow(engine::ui::Widget& row, std::size_t index);
    void setLegionRank(const proto::GuildRankEntryProto* self);
    void makeRenameLink();
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onRanking(EventDispatcher&, const EventDispatcher::Args& a);
    void onLeft(EventDispatcher&, const EventDispatcher::Args& a);
    void onRankOperation(EventDispatcher&, const EventDispatcher::Args& a);
    void onLeaderChanged(EventDispatcher&, const EventDispatcher::Args& a);
    void onNameChanged(EventDispatcher&, const EventDispatcher::Args& a);

    int page_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> lists_[3];  // tabs 2, 3, 4
    std::vector<legion::MemberRowPtr> powerRows_, contribRows_;
    std::unique_ptr<RowWindow> memberWindows_[2];  // the rows in sight of tabs 2 and 3
    // The ranking entries gathered since the page opened, in the order received.
    std::vector<proto::GuildRankEntryProto> rankEntries_;
    std::vector<proto::GuildRankEntryProto> rankingShown_;
    std::unique_ptr<RowWindow> rankingWindow_;  // tab 4's rows in sight, above its show-more button
    std::shared_ptr<engine::ui::Widget> rankingMore_;
    // An entry's row key stays while the entry reads the same (by its bytes), so a reply refills changed rows.
    std::vector<std::uintptr_t> rankingKeys_;
    std::map<std::string, std::uintptr_t> rankingKeyOf_;
    std::uintptr_t nextRankingKey_ = 1;
    int entryCount_ = 0;
    // One-shot continuations by message id, run before the page refreshes.
    std::map<int, std::function<void()>> waiting_;
    std::shared_ptr<engine::ui::Widget> renameLink_;
    Subscriptions events_;
};

}  // namespace korvane
