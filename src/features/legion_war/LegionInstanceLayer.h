#pragma once
// The legion's war building: tab 1 the entries into the super-castle war and the cross-server war, tab 2 the
// legion war reports of the legion mail box (three taken a frame, rows for those in sight) with delete-all and the
// reminder switch,
// tab 3 the members ranked by their contribution in the current super-castle war, with a side panel.
// It is a PagedScreen: openOnPage("LegoinInstanceLayer", 2) opens the reports. A new list abandons the fill under
// way. A report opens the castle-war report (CastleWarReport, registry "EmpireBldgReport") with its detail, at once
// or when the awaited detail arrives; delete-all asks first, naming the count, then removes the types of
// legion_war::reportTypes() (14 to 18). The
// reminder switch is Global.guildMailRemind, stored under _KK("guildMailRemind"). Layouts of this building and the
// super-castle war panel: tools/gen_legionwar_layouts.py. The test server keeps the war reports with the other
// mails (testserver/areas/Mail.cpp; areas/LegionWarMail.cpp adds the legion box's count);
// testserver/scenarios/legionwar.json plays the flow (KORVANE_SCENARIO=testserver/scenarios/legionwar.json
// scripts/run).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "src/features/home_boards/PagedScreen.h"
#include "src/features/legion_war/LegionInstanceRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/core/model/MailStore.h"

namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class LegionInstanceLayer : public FullScreenPageBase, public PagedScreen {
public:
    static constexpr int kRowsPerFrame = 3;

    explicit LegionInstanceLayer(const engine::Value& args = {});
    ~LegionInstanceLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void switchToPage(int n) override;
    int page() const { return page_; }
    std::shared_ptr<engine::ui::ListView> entryList() const { return entries_; }
    std::shared_ptr<engine::ui::ListView> reportList() const { return reports_; }
    std::shared_ptr<engine::ui::ListView> rankList() const { return ranks_; }
    // The brief each report row shows, in row order; whether a fill still has rows to add.
    const std::vector<MailBriefPtr>& shownReports() const { return shown_; }
    bool filling() const { return fillActive_; }
    // The list's row of a report taken, or null while it is out of sight; report rows filled since opening.
    engine::ui::Widget* reportRow(std::size_t index) const;
    std::size_t reportFills() const;
    std::optional<std::int64_t> awaitedReport() const { return awaited_; }
    const std::vector<legion_war::RankRow>& ranking() const { return rankRows_; }
    bool sidePanelIn() const { return panelIn_; }

    void rebuildReports();
    void refreshRank();
    // A tap on report row k (the row or its info button).
    void openReport(std::size_t row);
    void deleteAll();
    void toggleReminder();
    void slidePanel(bool in);

private:
    void close();
    void fillReportRow(engine::ui::Widget& row, std::size_t index);
    void showReminder();
    void buildEntries();
    void onPanelTouch(engine::ui::Widget* w, int type);
    void onMailList(EventDispatcher&, const EventDispatcher::Args&);
    void onMailInfo(EventDispatcher&, const EventDispatcher::Args&);
    // The row of that report shows it read.
    void showOpened(std::int64_t mailId);
    void onMailRemove(EventDispatcher&, const EventDispatcher::Args&);
    void onCastle(EventDispatcher&, const EventDispatcher::Args&);

    int page_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::array<engine::NodePtr, 3> pages_;
    std::shared_ptr<engine::ui::ListView> entries_, reports_, ranks_;
    std::vector<MailBriefPtr> queue_, shown_;
    std::unique_ptr<RowWindow> reportRows_;  // rows for the reports taken that are in sight
    std::set<std::int64_t> opened_;          // reports read on this screen
    std::size_t next_ = 0;
    bool fillActive_ = false;
    std::optional<std::int64_t> awaited_;
    std::vector<legion_war::RankRow> rankRows_;
    bool panelIn_ = false;
    bool panelMoved_ = false;  // the drag under way has slid the panel already
    Subscriptions events_;
};

}  // namespace korvane
