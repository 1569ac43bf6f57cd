#pragma once
// The building upgrade page that the building screens open on: picture, name and level, the next level's
// time, the requirement table (command centre, iron, oil, copper) and the buttons that upgrade, upgrade
// for gold, give up, speed up and demolish. The page checks a tap, sends one request under the wait mask
// and redraws only when the server's event for its own building arrives. What the member screens do
// differently is data (UpgradePageRules); FactoryLayer is the first member.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/ui/GuideBuildingScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/data/TableRows.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class StyledRichText;

// How a member draws the upgrade bar from the elapsed fraction (1 - remaining / total).
enum class UpgradeBar {
    EmptiesWhenDue,   // fractions from 0 up, capped at 1; the bar empties when the countdown reaches zero
    InRangeOnly,      // only fractions from 0 to 1; any other leaves the bar as it was
    SliverBelowZero,  // as InRangeOnly, but a fraction below 0 draws a sliver of 0.01
    // Clamped to 0..1 and read from the building record on every tick (no end time kept); a sliver of
    // 0.01 once the upgrading state turns off.
    ClampedFromRecord,
};
// The bar's new horizontal scale for a fraction, or nothing when the bar stays as it is.
std::optional<float> upgradeBarScale(UpgradeBar rule, double fraction);

struct UpgradePageRules {
    std::string screenName;  // the registry's name, also the guide of the help button
    int resourceRefusalText = txt::buildings::NotEnoughResourcesUpgrade;  // level-up with a resource row unmet
    int goldAtCommandLevelText =
        txt::buildings::OnlyBuildingsBelowCommand;  // gold upgrade at or above the command centre's level; 0: no test
    bool freeSpeedupAtBoundary = false;             // free while remaining <= free time (else <)
    int rowLevelAtZero = 1;                         // the upgrade row a level-0 site reads
    UpgradeBar bar = UpgradeBar::EmptiesWhenDue;
    // Nodes a member's layout names otherwise: the page's name, the layout's.
    std::vector<std::pair<std::string, std::string>> renamed = {};
    bool commandCentreRow = true;                                // the command centre's own page has no such row
    int goldAtMaxLevelText = txt::common::BuildingHighestLevel;  // gold upgrade at the maximum level
    int levelUpText = 0;                 // the level-up button's one text; 0: 410 or 1203 at level 0, 411 above
    bool freeSpeedupMasked = false;      // the free speed-up goes out under the page's wait mask
    bool maxLevelNoticeOnScene = false;  // a level-up's maximum-level refusal shows on the scene view
    bool maxLevelTest = true;            // a level-up at the maximum level is refused
    bool maxLevelDashes = true;          // the command-centre row reads "Lv.--" at the maximum level
    // The title of a level-0 site: a build label over it (name and level hidden), the name, or text 410.
    enum class ZeroTitle { BuildLabel, Name, BuildText } zeroTitle = ZeroTitle::BuildLabel;
    bool followsResources = true;  // resource changes and building speed-ups redraw the page
    // The speed-up is a gold box for the whole time left (no free minutes, no free request) and the
    // give-up and speed-up buttons keep their first titles.
    bool goldSpeedupBox = false;
};

// The attribute sets of the building descriptions, text 9134 split at its grave accents: sets 1 and 2 mark
// the numbers a refresh may replace in place (flags "1" and "2").
std::vector<std::string> descriptionStyles();

// The screen guides find the shown building by its instance id.
class UpgradePage : public FullScreenPageBase, public GuideBuildingScreen {
public:
    static constexpr float kTickSeconds = 0.1f;

    UpgradePage(UpgradePageRules rules, const std::string& layout, const engine::Value& args);

    int currentLevel() const { return currentLevel_; }
    int instId() const { return instId_; }
    int posId() const { return posId_; }
    int buildingType() const { return id_; }
    const engine::Value& callback() const { return callback_; }
    std::int64_t endTime() const { return endTime_; }
    int costGold() const { return costGold_; }
    bool upgrading() const { return upgrading_; }
    // The upgrade bar's horizontal scale; -1 without a bar.
    float barScale() const {
        auto bar = pageNode("imgBar");
        return bar ? bar->getScaleX() : -1;
    }
    std::string pageName() const override { return rules_.screenName; }
    std::optional<int> guideInstId() const override { return instId_ ? std::optional<int>(instId_) : std::nullopt; }

    void onEnter() override;
    void onExit() override;

protected:
    // The close button or the title's upper part; a page shown inside another screen closes that screen.
    virtual void closeByPlayer() { close(); }
    // Whether the page loaded the layout of that root node (members that load one of several).
    bool loaded(NodeName layoutRoot) const;
    // The upgrade row the requirement table reads; null at the maximum level.
    const BuildingUpgradeConfigRow* requirementRow() const;
    // Members add their own tail (description, demolition) through these.
    virtual void afterRefresh() {}
    virtual void onLevelUpPassed();
    // Resources short at a level-up tap: a member may offer to start for gold instead of the refusal.
    virtual bool offerGoldStart() { return false; }
    // The level a gold upgrade may not reach (the command centre's unless a member says otherwise).
    virtual int goldLevelCap() const;
    virtual void onUpgradeFinishedHere() {}
    virtual void setUpgradingState(bool on);
    // The end of a member's opening: requirement refresh, the upgrading state, the tick, the help button.
    void start();
    // A kept page shows another opening's building (arguments as at construction) without loading its
    // layout again; the member then ends its opening as it did at construction.
    void rebind(const engine::Value& args);
    void refreshUpgradeConditionAndTitle();
    void tick();
    void notice(int textId);
    // The science centre's and the factories' description: `atZero` at level 0; above it `above()` is
    // built once (with the description styles when `styled`), and later refreshes write 5 x level and "%"
    // into its element flagged 1.
    void levelDescription(int atZero, const std::function<std::string()>& above, bool styled);
    void close();
    bool atMaxLevel() const;
    // The level-up button, whatever the member's layout calls it.
    std::shared_ptr<engine::ui::Button> levelUpButton() const { return node<engine::ui::Button>("btnLevelup"); }
    // A node by the page's name, whatever the member's layout calls it.
    engine::NodePtr pageNode(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> node(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(pageNode(name));
    }

    UpgradePageRules rules_;
    int currentLevel_ = 0;
    int instId_ = 0;
    int posId_ = 0;
    int id_ = 0;
    engine::Value callback_;
    std::int64_t endTime_ = 0;
    std::int64_t upgradeTotalTime_ = 0;
    int costGold_ = 0;
    bool commandLevel_ = false;
    bool noTouch_ = false;
    bool upgrading_ = false;
    std::shared_ptr<StyledRichText> levelDescription_;

private:
    void readArgs(const engine::Value& args);
    // The buttons of the layout loaded: what one of the page's layouts lacks is not bound.
    void bindPageButtons();
    static void offerResource(int factory);
    // A finished or given-up upgrade: no end time, the countdown empty and the bar as the member leaves it.
    void emptyBar();
    // The building's level and upgrade times on the controls, before the first refresh.
    void showBuilding();
    void levelUp();
    void goldUpgrade();
    void giveUp();
    void speedUp();
    void goldSpeedupBox();
    static void openCommandCenter();
    void onStarted(std::int64_t building);
    void onFinished(std::int64_t building, int newLevel);
    void onCanceled(std::int64_t building);
    void onSpeedup(int kind, std::int64_t target, std::int64_t end);
    void onResources();
    void markRow(const std::string& nameLabel, const std::string& needLabel, const std::string& mark,
                 const std::string& addButton, bool met);
    Subscriptions events_;
};

}  // namespace korvane
