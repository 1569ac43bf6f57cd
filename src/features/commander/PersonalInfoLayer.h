#pragma once
// The commander page: the information tab (identity, level, energy and its purchase, military rank,
// prosperity, leadership, rank experience), the skills tab and the buildings tab, each a list shown by
// switchToPage. Every tap checks what the client can check and asks the server; the rows redraw from the
// model when the answers arrive as events.
// The tabs are "lay1" to "lay3" of one layout, turned by switchToPage(1..3); it is a PagedScreen, so openOnPage
// reaches them. The information tab's five rows are fixed in the layout; the skills and buildings lists take their
// layout rows as row models. The buildings tab keeps one view record per listed building in sorted order and a
// fill cursor: the per-frame update sorts again when an event asked for it and draws at most kRowsPerFrame rows; a
// finished upgrade moves one record. The building card over it is BuildInfoLayer ("BuildInfoCard.csb";
// `BuildInfoLayer.csb` is the buildings area's field information popup).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

namespace commander {
// The explanation texts of the information tab and the skills tab, read from the model.
RichList getMilitaryDesc();
RichList getProspDesc();
RichList getLeadershipDesc();
RichList getSkillDesc(int skillId, int level);
// The skill catalogue: icon, name and description texts, and the words of its effect line.
struct SkillEntry {
    const char* icon;
    int name, desc;
    int word1, word2;  // word1 0: the skill's own name
};
const SkillEntry* skillEntry(int skillId);
std::string skillEffect(int skillId, int level);
}  // namespace commander

class PersonalInfoLayer : public ViewClass<>, public PagedScreen {
public:
    static constexpr int kInfoPage = 1, kSkillsPage = 2, kBuildingsPage = 3;
    static constexpr int kRowsPerFrame = 3;

    explicit PersonalInfoLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void onShowFinished() override;
    void update(float dt) override;

    void switchToPage(int page) override;
    int page() const { return page_; }
    void showProsperityInfo();
    std::shared_ptr<engine::ui::ListView> getLay1() const;
    const std::vector<engine::ui::Button*>& mutexBtn() const { return tabs_; }

    // The information tab's actions (its buttons and row taps run these).
    void buyEnergy();
    void upgradeMilitaryRank();
    void recoveryProsperity();
    void upgradeLeadership();
    void openDecorate();
    void openRename();
    void explain(int row);  // rows 1 to 4
    // The skills tab.
    void upgradeSkill(int skillId);
    // The buildings tab: one view record per listed building, in list order.
    struct BuildingRecord {
        int instId = 0;
        std::int64_t sortKey = 0;
    };
    const std::vector<BuildingRecord>& buildingRecords() const { return records_; }
    std::size_t fillCursor() const { return cursor_; }
    std::shared_ptr<engine::ui::ListView> buildingsList() const { return lay3_; }
    bool resortPending() const { return resort_; }
    void initializeBuildingsList();
    // The row buttons of a building: "btnUpgrade", "btnSpeed", "btnCancel", "btnInfo".
    void buildingButton(int instId, const std::string& button);
    std::int64_t buildingSortKey(int instId) const;

private:
    void bindInfoTab();
    void updatePersonanDetailLay();
    void drawCommander();
    void drawPortrait();
    void drawEnergy();
    void drawRank();
    void drawProsperity();
    void drawLeadership();
    void drawRankExp();
    void updateSkillLay(bool answered = false);
    void updateSkillBookNum();
    void notice(const TextEntry& text);
    void confirm(const TextEntry& text, std::function<void()> onSure);
    void message(const RichList& text);
    engine::NodePtr infoRow(int index) const;

    // buildings tab
    void reSortBuildings();
    void refreshRow(engine::ui::Widget& row, int instId);
    void removeToShowBuilding(int instId);
    void replaceBuildingItem(int instId);
    long recordIndex(int instId) const;
    void slideBottom(bool down);
    engine::ui::WidgetPtr makeBuildingRow();

    void onRankUp();
    void onLeadership(EventDispatcher&, const EventDispatcher::Args&);
    void onRedraw();
    void onPhoto();
    void onEnergy();
    void onRankExp();
    void onProsperity();
    void onSkill();
    void onItem(int item);
    void onUpgradeStarted(std::int64_t building);
    void onUpgradeFinished(std::int64_t building);
    void onResort();
    void onSpeedup(int kind);
    void onResources();

    int page_ = 0;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> lay1_, lay2_, lay3_;
    engine::ui::WidgetPtr skillModel_, buildingModel_;
    std::vector<BuildingRecord> records_;
    std::vector<bool> redraw_;  // per drawn row
    std::size_t cursor_ = 0;
    bool resort_ = false;
    bool slid_ = false;
    Subscriptions events_;
};

}  // namespace korvane
