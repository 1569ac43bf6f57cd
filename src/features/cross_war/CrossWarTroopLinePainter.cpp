/*
 * Draws each line as a clipping box holding a column of equal cell sprites, and keeps the boxes in
 * lines_ by id. drawLine lays the box from start to end and fills it at the heights cellBottoms
 * gives. Each frame update reads those heights back, lets flow shift them and writes them to the
 * sprites, so the sprites themselves hold the state of the movement. A box is both a child of the
 * painter and an entry of lines_, and whatever drops one has to drop the other.
 */
#include "src/features/cross_war/CrossWarTroopLinePainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/features/world_map/TroopLinesPainterRules.h"

namespace korvane {

namespace {

namespace C = CrossWarConstants;

// Process-wide, so generated ids stay apart from each other across painters.
std::uint64_t& nextLineId() {
    static std::uint64_t n = 0;
    return n;
}

// Measured once per picture.
engine::Size cellSize(const std::string& picture) {
    static std::map<std::string, engine::Size> sizes;
    const auto it = sizes.find(picture);
    if (it != sizes.end()) return it->second;
    const engine::Size s = engine::Sprite::createWithSpriteFrameName(picture)->getContentSize();
    sizes[picture] = s;
    return s;
}

}  // namespace

std::shared_ptr<CrossWarTroopLinePainter> CrossWarTroopLinePainter::create() {
    return std::make_shared<CrossWarTroopLinePainter>();
}

CrossWarTroopLinePainter::CrossWarTroopLinePainter() {
    setName("crossWarTroopLinePainter");
    scheduleUpdate();
}

std::string CrossWarTroopLinePainter::cellPicture(int type) {
    switch (type) {
        case C::ColorTypeGreen: return "lineCellGroupG.png";
        case C::ColorTypeRed: return "lineCellGroupR.png";
        case C::ColorTypeYellow: return "lineCellGroupY.png";
        case C::ColorTypeMove: return "troopMoveArrow.png";
        default: return {};
    }
}

// The column starts one cell below the foot, so the gap that opens there as the cells move up is
// already covered. With d = 100 and l = 40 it gives -40, 0, 40, 80 and stops, because 80 + 40
// passes 100. A cell length of 0 would loop without end, hence the early return.
std::vector<float> CrossWarTroopLinePainter::cellBottoms(float d, float l) {
    std::vector<float> out;
    if (l <= 0) return out;
    for (float b = -l;; b += l) {
        out.push_back(b);
        if (b + l > d) break;
    }
    return out;
}

// At most one cell goes to the back per call, and it is placed last, from the rearmost cell's
// height after its step, which keeps the spacing at l. With d = 100, l = 40 and step 3, the
// bottoms -19, 21, 61, 101 become -16, 24, 64, -56.
void CrossWarTroopLinePainter::flow(std::vector<float>& bottoms, float d, float l, float step) {
    if (bottoms.empty()) return;
    std::size_t rearmost = 0;
    std::optional<std::size_t> wrap;
    for (std::size_t i = 0; i < bottoms.size(); ++i) {
        if (bottoms[i] < bottoms[rearmost]) rearmost = i;
        if (bottoms[i] > d) wrap = i;
    }
    for (std::size_t i = 0; i < bottoms.size(); ++i)
        if (!wrap || i != *wrap) bottoms[i] += step;
    if (wrap) bottoms[*wrap] = bottoms[rearmost] - l;
}

std::optional<std::string> CrossWarTroopLinePainter::drawLine(engine::Vec2 from, engine::Vec2 to, int type,
                                                              std::optional<std::string> id) {
    const engine::Vec2 v = to - from;
    const float d = std::hypot(v.x, v.y);
    if (d <= 0) return std::nullopt;
    const std::string picture = cellPicture(type);
    if (picture.empty()) {
        engine::log().warn("CrossWarTroopLinePainter: no cell picture for line type {}", type);
        return std::nullopt;
    }
    const engine::Size cell = cellSize(picture);
    // A new id is used up only after length and type have passed. A refused call also leaves an
    // earlier line of the given id as it was.
    const std::string key = id ? *id : std::to_string(nextLineId()++);
    // Without this a redrawn line's old box would stay on screen as a child that lines_ no longer
    // knows.
    removeLine(key);

    Line l;
    l.length = d;
    l.type = type;
    l.cellLength = cell.height;
    l.box = engine::ClippingRectangleNode::create();
    l.box->setContentSize({cell.width, d});
    // The anchor is the middle of the foot: the box stands on the start point and turns about it,
    // and the cells inside need to move along y alone.
    l.box->setAnchorPoint({0.5f, 0});
    l.box->setPosition(from);
    l.box->setRotation(static_cast<float>(TroopLines::heading(v.x, v.y)));
    for (float b : cellBottoms(d, l.cellLength)) {
        auto s = engine::Sprite::createWithSpriteFrameName(picture);
        s->setAnchorPoint({0.5f, 0});
        s->setPosition(cell.width / 2, b);
        l.box->addChild(s);
        l.cells.push_back(s);
    }
    addChild(l.box);
    lines_[key] = std::move(l);
    return key;
}

void CrossWarTroopLinePainter::removeLine(const std::string& id) {
    const auto it = lines_.find(id);
    if (it == lines_.end()) return;
    it->second.box->removeFromParent();
    lines_.erase(it);
}

void CrossWarTroopLinePainter::clearAllLines() {
    for (auto& [id, l] : lines_) l.box->removeFromParent();
    lines_.clear();
}

void CrossWarTroopLinePainter::clearLineWithType(int type) {
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->second.type == type) {
            it->second.box->removeFromParent();
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

// Lines of the given type keep whatever visibility they have, and a line drawn afterwards is not
// hidden by this.
void CrossWarTroopLinePainter::hideLineExceptWithType(int type) {
    for (auto& [id, l] : lines_)
        if (l.type != type) l.box->setVisible(false);
}

void CrossWarTroopLinePainter::showAllHidenLine() {
    for (auto& [id, l] : lines_) l.box->setVisible(true);
}

// The pointer holds until that line is removed or redrawn; changes to other lines do not move a
// map entry.
const CrossWarTroopLinePainter::Line* CrossWarTroopLinePainter::line(const std::string& id) const {
    const auto it = lines_.find(id);
    return it == lines_.end() ? nullptr : &it->second;
}

// Hidden lines flow as well, and the frame's time plays no part in the step.
void CrossWarTroopLinePainter::update(float) {
    std::vector<float> bottoms;
    for (auto& [id, l] : lines_) {
        bottoms.clear();
        for (const auto& c : l.cells) bottoms.push_back(c->getPosition().y);
        flow(bottoms, l.length, l.cellLength);
        for (std::size_t i = 0; i < l.cells.size(); ++i)
            l.cells[i]->setPosition(l.cells[i]->getPosition().x, bottoms[i]);
    }
}

}  // namespace korvane
