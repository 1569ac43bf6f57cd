#pragma once
// The war map's march lines: one clipped strip of cell pictures per line, from its start point toward its end,
// flowing 3 units a frame toward the end. Lines of the troops on their way are kept by troop id, the arrows that
// offer move targets by ids of the painter's own ("0", "1", ...), which never meet a troop id.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
class ClippingRectangleNode;
}  // namespace engine

namespace korvane {

class CrossWarTroopLinePainter : public engine::Node {
public:
    static constexpr float kFlowStep = 3;  // units a frame, whatever the frame's time

    static std::shared_ptr<CrossWarTroopLinePainter> create();
    CrossWarTroopLinePainter();

    // Draws a line and returns its id (the given one, else a new one); nothing when start and end coincide.
    std::optional<std::string> drawLine(engine::Vec2 from, engine::Vec2 to, int type,
                                        std::optional<std::string> id = std::nullopt);
    void removeLine(const std::string& id);
    bool isLineExist(const std::string& id) const { return lines_.count(id) > 0; }
    void clearAllLines();
    void clearLineWithType(int type);
    void hideLineExceptWithType(int type);
    void showAllHidenLine();

    void update(float dt) override;

    struct Line {
        std::shared_ptr<engine::ClippingRectangleNode> box;
        float length = 0;
        int type = 0;
        float cellLength = 0;
        std::vector<std::shared_ptr<engine::Sprite>> cells;  // in the order made
    };
    const Line* line(const std::string& id) const;
    const std::map<std::string, Line>& lines() const { return lines_; }

    // The cell picture of a colour type; empty for an unknown type.
    static std::string cellPicture(int type);
    // Cell bottoms of a new line of length d with cells of length l: -l, 0, l, ... up to the first whose
    // bottom plus l passes d.
    static std::vector<float> cellBottoms(float d, float l);
    // One frame of flow: cells beyond d wait (the last of them joins the back of the strip), the others move.
    static void flow(std::vector<float>& bottoms, float d, float l, float step = kFlowStep);

private:
    std::map<std::string, Line> lines_;
};

}  // namespace korvane
