#pragma once
// The marches on the world map: a dotted line from start to end whose dots flow toward the end, and a plane
// group with its shadow travelling along it by the march's times. It lives in the map plane, as a child of
// the world map background over every tile and node; the world view decides which marches it draws.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "src/features/world_map/TroopLinesPainterRules.h"
#include "src/core/world/WorldMapGeometry.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

namespace proto {
class TroopLinesProto;
}

class TroopLinesPainter : public engine::Node {
public:
    // Dot colours: own troops, legion members, everyone else, troops of no player.
    enum Color { kOwn = 1, kLegion = 2, kOther = 3, kNpc = 4 };

    struct Rect {
        int left = 0, right = 0, top = 0, bottom = 0;
        double centerX = 0, centerY = 0;
    };
    struct Line {
        std::deque<std::shared_ptr<engine::Sprite>> objs;  // front (nearest the end) to back
        std::shared_ptr<engine::Sprite> plane, shadow;
        double start = 0, end = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int color = kOther;
        double deg = 0, perx = 0, pery = 0;
        double stepx = 0, stepy = 0;
        double speedx = 0, speedy = 0;
        int sx = 0, sy = 0, tx = 0, ty = 0;
        int sector = 1;
    };

    static std::shared_ptr<TroopLinesPainter> create() { return std::make_shared<TroopLinesPainter>(); }
    TroopLinesPainter();
    ~TroopLinesPainter() override;

    // A new march, or new times for a known one (its points, colour and plane stay). Points are map-plane points
    // (WorldMapBackground::tileToScreen), times server seconds. It follows S2C_TROOP_STATUS_CHANGED and
    // S2C_TROOP_LINES itself; the view calls setTimer() on its return to the foreground.
    void drawDotted(std::int64_t uniqid, MapPoint startp, MapPoint endp, double startTime, double endTime,
                    const std::optional<std::string>& name, int color);
    // Sets the painter's clock to the server time.
    void setTimer();
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void troopStatusChange(std::int64_t uniqid, int status, std::optional<int> oldStatus);
    void onTroopLines(const proto::TroopLinesProto& lines);

    // The visible part of the map plane, from the background's position (the painter's parent).
    Rect getShowRect() const;
    const Line* line(std::int64_t uniqid) const;
    std::size_t lineCount() const { return lines_.size(); }
    std::size_t freeDots(int color) const { return dots_[slot(color)].size(); }
    double clock() const { return currentTime_; }

    // The server time in seconds; tests set their own.
    std::function<double()> serverTime;

private:
    static std::size_t slot(int color) { return color == 1 ? 0 : color == 2 ? 1 : color == 4 ? 3 : 2; }
    void makePlane(Line& line, const std::optional<std::string>& name);
    void setPlanePosition(Line& line, bool force);
    void updateLine(Line& line);
    std::shared_ptr<engine::Sprite> getNewDots(int color);
    void returnDot(Line& line, std::shared_ptr<engine::Sprite> dot);
    void returnAllDots(Line& line);
    void removeLine(std::map<std::int64_t, Line>::iterator it);
    void onStatusEvent(const engine::ValueList& values, const engine::Value& oldStatus);
    void onLinesEvent(EventDispatcher&, const EventDispatcher::Args& args);

    double currentTime_ = 0;
    double curx_ = 0, cury_ = 0;
    std::map<std::int64_t, Line> lines_;
    std::vector<std::shared_ptr<engine::Sprite>> dots_[4];
    engine::NodePtr lineFather_;
    Subscriptions events_;
};

}  // namespace korvane
