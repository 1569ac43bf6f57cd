#pragma once
// The inner base view: the base picture in a scroll view with its 14 sites and four rows of idle tanks. Each
// site shows its building's look, name, level, upgrade arrow, upgrade bar and free speed-up button; a tap
// inside a site's rectangle opens its screen, a tap on a tank its card. Pinch (or the mouse wheel) zooms
// about the fingers, one finger pans; a parallax skyline, cars and planes move on their own.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/features/game_world/BaseAmbience.h"
#include "src/features/game_world/BaseRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::game_world {

class BaseLayer : public ViewBase {
public:
    struct Site {
        std::string name;
        std::shared_ptr<engine::ui::Button> btn;
        bool upgrade = false;  // sites 1 to 8: level label and bar
        engine::NodePtr imgBg, imgLvBg, barBg;
        std::shared_ptr<engine::ui::Text> labName, level, time;
        std::shared_ptr<engine::ui::ImageView> bar;
        bool imgState = true;  // name plate and name may show
        int instId = 0, id = 0;
        std::int64_t endTime = 0, firstTime = 0;  // seconds; 0: no upgrade shown
    };

    struct TankEntry {
        std::shared_ptr<engine::ui::ImageView> img;
        engine::NodePtr imgNumBg;
        std::shared_ptr<engine::ui::Text> labNum;
        std::string name;
        int id = 0;                           // entry 6: chosen at each refresh, 0 for none
        std::vector<SpecialTank> candidates;  // entry 6 only
        std::int64_t count = 0;               // last shown
    };

    BaseLayer();
    static std::shared_ptr<BaseLayer> create() { return std::make_shared<BaseLayer>(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // Camera.
    void changeScrollContainerSize(float s);
    // The mouse wheel: one notch in (positive) or out about a screen point.
    void onMouseWheel(float notches, engine::Vec2 at);
    void showEnterTips();
    void setBuildingButtonsTouchEnabled(bool on);
    // The tutorial's pointers: a building type 6 to 12, "guild" or "plane". The content moves so that the
    // site stands at the screen's centre, the site blinks, and (but for "plane") the focus overlay lands on it.
    void scrollBuildingToCenter(const std::string& id);
    void scrollBuildingToCenter(int buildingType) { scrollBuildingToCenter(std::to_string(buildingType)); }
    // The same sites and "MilitarySchool", centred at once without blink or overlay.
    void jumpBuildingToCenterWithNoMask(const std::string& id);
    void jumpBuildingToCenterWithNoMask(int buildingType) {
        jumpBuildingToCenterWithNoMask(std::to_string(buildingType));
    }
    engine::Vec2 getTechCenterPosInWordlSpace() const;
    const BaseParallax& parallax() const { return parallax_; }
    // Cars and planes start with the first scroll after the view's entry.
    void playCarAction();
    void startPlaneAction();
    const std::vector<engine::NodePtr>& planes() const { return planes_; }
    const ZoomCamera& camera() const { return camera_; }
    engine::ui::ScrollView& scroll() const { return *scroll_; }
    engine::Node& imgBase() const { return *imgBase_; }

    // Bars and looks.
    void updateBuildingsUpgradeProgressBar();
    void refreshUpgradeFlags();
    void tankAtBase();
    const std::array<std::vector<TankEntry>, kTankRows>& tankRows() const { return tanks_; }
    // The tank factories' production marks.
    void refreshFactoryAndTechWorkingFlag();
    // The legion site's badge pulses while a legion report is unread.
    void refreshLegionBadge();

    // Taps on touch end: the site part, then the tank part (the tank card).
    // A tap on building site `number` (1-based), which opens it when it ends inside the building's outline.
    void tapSite(int number, engine::ui::Widget& sender);
    void showTankInfo(const TankEntry& entry);

    const std::vector<Site>& sites() const { return btns_; }
    Site& site(int number) { return btns_[static_cast<std::size_t>(number - 1)]; }
    const std::map<std::string, engine::Rect>& buildingBtnRect() const { return rects_; }

    // Sound effects go through here ("click"), so that what plays can be checked.
    std::function<void(const std::string&)> playSound;
    // Set by the game-world container: closes the display's chat channel drop-down (every touch move).
    std::function<void()> shutChannelSelection;

private:
    void readTouchConfig();
    void bindSites();
    void bindTanks();
    void applyLooks();
    void setNames();
    void setLegionName();
    void setArenaName(const std::string& name);
    void fitPlate(Site& s);
    void showNames(bool on);
    void takeUpgradeTimes();
    void clearFinishedBars();
    void lookBuilt(Site& s, bool withLevelPlate);
    void lookUnbuilt(Site& s);
    // The building's drawing for its type and level (a plot while unbuilt); sites without a building keep theirs.
    void showPicture(Site& s, int level);
    void lookLocked(Site& s);
    void unlock(Site& s, bool setInactive);
    void openSite(int number, Site& s);
    void legionRule();
    void installTouches();
    void addFreeButton(Site& s);
    engine::NodePtr container() const;

    // Event handlers, and the table the view registers on entering and removes on leaving.
    using Handler = void (BaseLayer::*)(EventDispatcher&, const EventDispatcher::Args&);
    static const std::vector<std::pair<int, Handler>>& listeners();
    void onUpgradeStarted(EventDispatcher&, const EventDispatcher::Args&);
    void onUpgradeFinished(EventDispatcher&, const EventDispatcher::Args&);
    void onUpgradeCanceled(EventDispatcher&, const EventDispatcher::Args&);
    void onSpeedupSucceeded(EventDispatcher&, const EventDispatcher::Args&);
    void onResourceChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onChampionChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onGuildFullInfo(EventDispatcher&, const EventDispatcher::Args&);
    void onGuildNameChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onJoinedGuild(EventDispatcher&, const EventDispatcher::Args&);
    void onLeftGuild(EventDispatcher&, const EventDispatcher::Args&);
    void onGuildUpgradeBuilding(EventDispatcher&, const EventDispatcher::Args&);
    void onGuildReadInfo(EventDispatcher&, const EventDispatcher::Args&);
    void onBaseTankCountChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onTankProductionChanged(EventDispatcher&, const EventDispatcher::Args&);

    std::vector<Site> btns_;
    std::array<std::vector<TankEntry>, kTankRows> tanks_;
    BaseParallax parallax_;
    std::vector<engine::NodePtr> planes_;
    bool ambienceStarted_ = false;
    std::map<std::string, engine::Rect> rects_;
    std::shared_ptr<engine::ui::ScrollView> scroll_;
    engine::NodePtr imgBase_;
    std::vector<engine::Node*> zoomLayers_;
    ZoomCamera camera_;
    RefreshClock barClock_;
    std::shared_ptr<engine::EventListenerTouchAllAtOnce> pinchListener_;
    std::shared_ptr<engine::EventListenerMouseWheel> wheelListener_;
    Subscriptions events_;
    Subscription legionWait_;  // the wait for the legion's record before its scene opens
};

}  // namespace korvane::game_world
