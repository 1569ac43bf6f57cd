#pragma once
// The army screen: forms a troop of up to six tank stacks and a general and sends it (page 1), follows the
// troops on the march (page 2), repairs damaged tanks (page 3) and edits the standing template (page 4).
// It is kept alive by the screen registry and re-initialised on every opening.
// The four pages are panels of one layout, built lazily after each opening. It is a PagedScreen
// (src/features/home_boards/PagedScreen.h), so the task jump to the repair page opens it with
// openOnPage("ArmyLayer", 3). Centring the world map on a troop's tile goes through GameWorldViews::gotoTile, which
// the game-world container hands to the world map view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/features/army/ArmyRules.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/ProtoBuilder.h"

namespace korvane {

class ArmyLayer : public ViewClass<ViewBase>, public PagedScreen {
public:
    static constexpr int kSendButtonTag = 1031;
    static constexpr float kRefreshSeconds = 0.5f;

    explicit ArmyLayer(const engine::Value& args = {});

    void reInitLayer(const engine::Value& args) override;
    // Pages 1 to 4; other values are ignored with a log line.
    void pageAtIndex(int index);
    // The task jumps turn the screen to a page right after opening it.
    void switchToPage(int page) override { pageAtIndex(page); }
    // Mission openings: the sweep button in place of the send button.
    void showSweep();

    void onEnter() override;
    void onExit() override;

    // What the screen shows, for tests.
    int page() const { return page_; }
    const std::string& targetType() const { return targetType_; }
    const std::string& targetText() const { return targetText_; }
    const std::string& timeText() const { return timeText_; }
    int perCount() const { return perCount_; }
    TroopsView* troopsView(int pageIndex) const;
    const TroopGeneral& chosenGeneral(int pageIndex) const;
    const std::vector<army::MovingRow>& movingRows() const { return movingRows_; }
    std::shared_ptr<engine::ui::ListView> movingList() const;
    const std::vector<army::RepairRow>& repairRows() const { return repairRows_; }
    std::int64_t goldTotal() const { return goldTotal_; }
    std::int64_t crystalTotal() const { return crystalTotal_; }
    engine::NodePtr sendButton() const;
    // The panel of a page ("pSetArmy", "pDoTask", "pFixTank", "pSetForm").
    engine::NodePtr panel(int pageIndex) const;
    // A node of that name inside a page's panel.
    engine::NodePtr inPanel(int pageIndex, const std::string& name) const;
    engine::NodePtr inPanel(int pageIndex, NodeName name) const;
    // Refresh of the moving rows now (the half-second timer runs it too).
    void refreshMovingRows();

    // The formation's slot and general taps, as the widget reports them.
    void onSlotTap(int pageIndex, int slot);
    void onGeneralTap(int pageIndex);

protected:
    void openEquipment();
    void repairWithGold();
    void repairWithCrystal();

private:
    struct Formation {
        std::shared_ptr<TroopsView> view;
        TroopGeneral general;                // the chosen card: instance id and level
        std::string toggle = "maxFighting";  // the next auto fill
        bool touchStarted = false;
    };
    Formation& formation(int pageIndex) { return pageIndex == 4 ? form_ : army_; }
    const Formation& formation(int pageIndex) const { return pageIndex == 4 ? form_ : army_; }

    void buildDispatch();
    void buildMoving();
    void buildRepair();
    void buildTemplate();
    void showTemplateUnits();
    // Builds a page not built since the opening; true when it did.
    bool buildOnce(int index);
    // Stored units (slot ids 0 to 5) into a page's slots, recomputing after each; a unit without tanks
    // empties its slot when `bareEmpties`, else it is passed over.
    void showStoredUnits(int pageIndex, const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& units,
                         bool bareEmpties);
    // The card becomes the page's chosen general and the widget shows it.
    void chooseCard(int pageIndex, const proto::GeneralCardProto& card);
    void markTab(int index);
    void setTouches();
    void makeFormationView(int pageIndex);
    void recompute(int pageIndex);
    void autoFill(int pageIndex, bool emptyWhenNoTanks);
    void fill(int pageIndex, const std::vector<PlayerRules::AutoTroopUnit>& troop);
    void clearGeneral(int pageIndex);
    void loadTemplate();
    void refreshBadges();
    void refreshEquipBadge();

    void sendWorld();
    void sendMission();
    void sweep();
    void sendHome();
    // Home, or the cross-server war when that is the target.
    void defend();
    void sendCrossWar();
    void storeTemplate();

    void rebuildMovingRows();
    engine::ui::WidgetPtr makeMovingRow(std::size_t index);
    void addMovingTarget(engine::ui::Widget& row, std::size_t index);
    std::shared_ptr<engine::ui::Text> addMovingProgress(engine::ui::Widget& row, const army::MovingRow& r,
                                                        std::int64_t now);
    void addMovingBonuses(engine::ui::Widget& row, std::size_t index, engine::ui::Text& time);
    void addMovingButtons(engine::ui::Widget& row, std::size_t index);
    void recall(std::size_t index);
    void gotoTarget(std::size_t index);
    void showBonuses(std::size_t index);

    void refreshRepair();
    void showRepairEmptyWord(engine::ui::ListView& list);
    void repairOne(std::size_t index, bool gold);

    void notice(int id, int second = 0, bool overScene = false);
    void confirm(int textId, std::function<void()> onConfirm);

    void onTroopSentOut(EventDispatcher&, const EventDispatcher::Args& a);
    void onTroopStatusChanged(EventDispatcher&, const EventDispatcher::Args& a);
    void onRepairCountChanged(EventDispatcher&, const EventDispatcher::Args& a);
    void onStaticTroopSet(EventDispatcher&, const EventDispatcher::Args& a);
    void onBaseDefenseTroop(EventDispatcher&, const EventDispatcher::Args& a);

    std::string targetType_;
    // What the send button does: it is renamed (and its action set) as the screen's target changes.
    void (ArmyLayer::*sendAction_)() = &ArmyLayer::defend;
    std::string targetText_;
    std::string timeText_;
    std::string worldTarget_;
    std::optional<std::pair<int, int>> pos_;
    bool noWarProtection_ = false;
    std::string btnName_;
    std::optional<int> atkType_;
    engine::Value missionData_;
    engine::Value crossWar_;
    int perCount_ = 0;
    int page_ = 0;
    bool built_[5] = {};
    std::optional<int> troopType_;  // the last standing troop asked to be stored

    Formation army_, form_;
    std::vector<army::MovingRow> movingRows_;
    std::vector<std::weak_ptr<engine::ui::Widget>> movingWidgets_;
    std::vector<army::RepairRow> repairRows_;
    std::int64_t goldTotal_ = 0, crystalTotal_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
