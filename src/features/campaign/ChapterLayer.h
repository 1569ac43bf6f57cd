#pragma once
// The campaign window. Page 1 is the main-line chapter map, panned sideways under a sweeping radar bar, whose
// regions show their chapters' states and open a chapter's mission path; page 2 lists the venture chapters
// with their entries left and stars, and offers more entries when the day's are used up.
// The chapter map is panned by one touch listener on "lay1". It is a PagedScreen (openOnPage reaches the venture
// list).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ChapterLayer : public ViewClass<ViewBase>, public PagedScreen {
public:
    static constexpr float kPressMoveLimit = 25, kPressScale = 1.3f;
    static constexpr float kRadarPeriod = 5, kRadarSeconds = 3, kScrollSeconds = 0.1f;

    explicit ChapterLayer(const engine::Value& args = {});

    void switchToPage(int n) override;
    int page() const { return page_; }

    void refreshMap();
    void refreshVentureList();
    // Brings chapter place `n` (chapter 100 + n) to the middle of the screen, within the map's range.
    void scrollToChapter(int n);

    // The chapter data each place carries (null above the chapter limit).
    const std::optional<nlohmann::json>& placeData(int n) const;
    engine::Node* place(int n) const;
    engine::Node* map() const { return map_.get(); }
    float mapZoom() const { return zoom_; }
    // The map's x range: from 620 - its scaled width up to 0.
    float minMapX() const;
    const std::vector<engine::Node*>& pressed() const { return pressed_; }
    engine::ui::ListView* ventureList() const { return ventureList_.get(); }
    const std::vector<nlohmann::json>& ventureRows() const { return ventures_; }
    void onVentureRowTap(std::size_t index);

    void onEnter() override;
    void onExit() override;

private:
    struct Place {
        engine::Node* node = nullptr;
        std::optional<nlohmann::json> data;
    };
    void setUpMap();
    void setUpVenturePage();
    void showPlaceState(Place& p);
    void installMapTouch();
    void releasePressed();
    void onPlaceChosen(const Place& p);
    void startRadar();
    void radarSweep();
    void stopRadar();
    void fillVentureRow(engine::ui::Widget& row, const nlohmann::json& data);
    void showEnergy(std::int64_t value);

    std::vector<Place> places_;  // place n at n - 1
    std::shared_ptr<engine::Node> map_;
    std::shared_ptr<engine::ui::ListView> ventureList_;
    std::shared_ptr<engine::ui::Widget> ventureModel_;
    std::vector<nlohmann::json> ventures_;
    std::vector<engine::Node*> pressed_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> mapTouch_;
    float zoom_ = 1;
    int page_ = 0;
    bool touchEnable_ = false;
    Subscriptions events_;
};

}  // namespace korvane
