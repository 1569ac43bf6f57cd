#pragma once
// The outside view: the ground with the resource plots open at the player's command-centre level (35 field
// plots, 6 silicon plots and the gem plot), each built plot's name tag, level and upgrade countdown with its
// free speed-up button. A tap opens the field chooser on an empty field plot or the resource building screen.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/features/game_world/BaseRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::game_world {

class OutSideLayer : public ViewBase {
public:
    struct Plot {
        std::string name;
        std::shared_ptr<engine::ui::Button> btn;
        bool build = false;
        int instId = 0, id = 0, level = 0;
        std::shared_ptr<engine::ui::ImageView> look;  // the plot's drawing; a building's picture while one stands
        std::string emptyPicture;                     // the drawing while nothing stands on the plot
    };
    struct NameRecord {
        engine::NodePtr nameBg, barBg;
        std::shared_ptr<engine::ui::Text> labLevel, labTime;
        engine::NodePtr bar;
        std::shared_ptr<engine::ui::Button> freeButton;
        int instId = 0;
        std::int64_t endTime = 0, firstTime = 0;
    };

    OutSideLayer();
    void onEnter() override;
    void onExit() override;

    void refreshVisibleFieldNum();
    void changeScrollContainerSize(float s);
    void changeToMinScale() { changeScrollContainerSize(camera_.minScrollInnerScale); }
    void showEnterTips();
    // Set by the game-world container: closes the display's chat channel drop-down (every touch move).
    std::function<void()> shutChannelSelection;
    void toggleFactoryNames(bool visible);
    void setBuildingButtonsTouchEnabled(bool on);
    void updateTime();
    void buildField(int id, int posid);
    void removeField(int instId);
    // A tap on the gem plot, or on silicon or field plot `index` (0-based).
    enum class PlotKind { Gem, Si, Field };
    void tapPlot(PlotKind kind, std::size_t index, engine::ui::Widget& sender);

    const std::vector<Plot>& fields() const { return btnField_; }
    const std::vector<Plot>& sis() const { return btnSi_; }
    const Plot& gem() const { return gem_; }
    const std::map<int, NameRecord>& factoryNames() const { return names_; }
    const ZoomCamera& camera() const { return camera_; }
    engine::ui::ScrollView& scroll() const { return *scroll_; }

    std::function<void(const std::string&)> playSound;

private:
    Plot* plotFor(int type, int positionId);
    void dress(Plot& plot, const proto::BuildingProto& b);
    void addBuildingEffect(Plot& plot);
    void createName(Plot& plot, const proto::BuildingProto& b);
    void fieldInfo();
    void pinch();
    engine::NodePtr container() const;

    void onUpStarted();
    void onUpFinished(std::int64_t building);
    void onUpCancel(std::int64_t building);
    void onSpeedupSucceeded(int kind, std::int64_t target, std::int64_t end);

    std::vector<Plot> btnField_, btnSi_;
    Plot gem_;
    std::map<int, NameRecord> names_;
    std::shared_ptr<engine::ui::ScrollView> scroll_;
    engine::NodePtr imgBase_;
    ZoomCamera camera_;
    int curPosid_ = 0, siPos_ = 0, gemPos_ = 0;
    std::shared_ptr<engine::EventListenerTouchAllAtOnce> pinchListener_;
    Subscriptions events_;
};

// A name tag's size and its label's place for a label of this width.
std::pair<engine::Size, engine::Vec2> nameTagFor(float labelWidth, bool english);

// The looping smoke of a resource building: a sprite named prefix + i (1, 2, ...) at each position on the
// building's button, playing the cached animation prefix + "forever" (made on first use from the frames
// prefix_1 ... prefix_6 and back). Throws without a prefix or a building.
void addBuildingAnimation(const std::string& prefix, engine::Node* building, const std::vector<engine::Vec2>& at);

}  // namespace korvane::game_world
