#pragma once
// The inner base view: the base picture in a scroll view with its 14 sites. Each site shows its building's
// look, name, level, upgrade arrow, upgrade bar and free speed-up button; a tap inside a site's rectangle
// opens its screen. Pinch (or the mouse wheel) zooms about the fingers, one finger pans.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/app/views/GameWorld/BaseRules.h"
#include "src/app/views/ViewBase.h"
#include "src/event/EventDispatcher.h"

namespace korvane::GameWorld {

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
    const ZoomCamera& camera() const { return camera_; }
    engine::ui::ScrollView& scroll() const { return *scroll_; }
    engine::Node& imgBase() const { return *imgBase_; }

    // Bars and looks.
    void updateBuildingsUpgradeProgressBar();
    void refreshUpgradeFlags();
    void tankAtBase() {}

    // Taps: the site part of the handler, on touch end.
    void btnCallback(engine::ui::Widget& sender);

    const std::vector<Site>& sites() const { return btns_; }
    Site& site(int number) { return btns_[static_cast<std::size_t>(number - 1)]; }
    const std::map<std::string, engine::Rect>& buildingBtnRect() const { return rects_; }

    // Sound effects go through here ("click"), so that what plays can be checked.
    std::function<void(const std::string&)> playSound;

private:
    void readTouchConfig();
    void bindSites();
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
    void lookLocked(Site& s);
    void unlock(Site& s, bool setInactive);
    void openSite(int number, Site& s);
    void legionRule();
    void installTouches();
    void addFreeButton(Site& s);
    engine::NodePtr container() const;

    // Event handlers.
    void onUpgradeStarted(EventDispatcher&, const EventDispatcher::Args&);
    void onUpgradeFinished(EventDispatcher&, const EventDispatcher::Args&);
    void onUpgradeCanceled(EventDispatcher&, const EventDispatcher::Args&);
    void onSpeedupSucceeded(EventDispatcher&, const EventDispatcher::Args&);
    void onResourceChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onChampionChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onGuildChanged(EventDispatcher&, const EventDispatcher::Args&);

    std::vector<Site> btns_;
    std::map<std::string, engine::Rect> rects_;
    std::shared_ptr<engine::ui::ScrollView> scroll_;
    engine::NodePtr imgBase_;
    std::vector<engine::Node*> zoomLayers_;
    ZoomCamera camera_;
    RefreshClock barClock_;
    std::shared_ptr<engine::EventListenerTouchAllAtOnce> pinchListener_;
};

}  // namespace korvane::GameWorld
