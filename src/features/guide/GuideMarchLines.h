#pragma once
// The staged world map's march lines (rows of arrow dots flowing from a start tile to an end tile, laid only
// inside the background's visible rectangle) and its planes kept by id. Both live in the map plane, as
// children of the staged background over its tiles.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "src/core/world/WorldMapGeometry.h"

namespace korvane {

class GuideWorldMapBackground;

class GuideLinePainter : public engine::Node {
public:
    enum Color { kGreen = 1, kRed = 2, kYellow = 3 };
    static constexpr double kDotSpacing = 50;
    static constexpr double kFlowPerFrame = 2;

    struct Line {
        MapTile tile1, tile2;
        MapPoint p1, p2;
        std::deque<std::shared_ptr<engine::Sprite>> dots;  // increasing along the dominant axis
        int color = kGreen;
        bool visible = true;
        bool alongX = true;  // posType "x"
        MapPoint nor, step;
        double rot = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double getYOnline(double x) const;
        double getXOnline(double y) const;
        double length() const;
    };

    static std::shared_ptr<GuideLinePainter> createLinePainter(GuideWorldMapBackground* map);
    explicit GuideLinePainter(GuideWorldMapBackground* map);

    // Registers a line; an id in use keeps its line.
    void initLine(int id, MapTile from, MapTile to, int color = kGreen);
    Line* showLine(int id);
    void onWorldMoved();
    void setLineVisible(int id, bool visible);
    void removeLineById(int id);
    // Throws std::out_of_range for an id not in use.
    Line& getLineById(int id);
    Line* findLine(int id);
    bool hasLine(int id) const { return lines_.contains(id); }
    std::size_t lineCount() const { return lines_.size(); }
    std::shared_ptr<engine::Sprite> newDotAt(double x, double y, int color, bool visible);
    static const char* dotFrame(int color);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

private:
    void lay(Line& line);
    void addDot(Line& line, double along, bool front);
    GuideWorldMapBackground* map_;
    std::map<int, Line> lines_;
};

class GuidePlanesNode : public engine::Node {
public:
    static std::shared_ptr<GuidePlanesNode> createPlanesNode();
    GuidePlanesNode() { setName("planesNode"); }
    // A new plane under the id; a plane held before under the id is removed first.
    engine::NodePtr newPlane(int id, double heading, double x, double y);
    engine::NodePtr getPlane(int id) const;
    void removePlane(int id);
    std::size_t planeCount() const { return planes_.size(); }

private:
    std::map<int, engine::NodePtr> planes_;
};

// A plane picture for the heading in degrees (clockwise from the map plane's up), with its shadow and flame.
std::shared_ptr<engine::Sprite> createPlane(double heading);

}  // namespace korvane
