#pragma once
// Drawing helpers shared by the tank-part screens, and the part display box `PartShowBox` that the upgrade
// window places in its layout: frame, icon, glow, badges, name and the stat lines of one part.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Types.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewNodes.h"

namespace korvane::PartsView {

inline engine::Color4B color4(Rgb c) { return {c.r, c.g, c.b, 255}; }
Rgb qualityColour(int quality);
// A descendant of that name, or null: the screens' own, so that a batch holding both sees one function.
using viewnodes::under;
// A quality frame (a button) with its icon child `iconName`, glowing in the quality's colour when asked.
void drawFrame(const engine::NodePtr& frame, const std::string& iconName, int quality, const std::string& icon,
               bool glow);
// Sets a text and its colour; nothing without the node.
void setText(const engine::Node& root, const std::string& name, const std::string& text,
             std::optional<Rgb> colour = std::nullopt);
// A word notice over `parent` (null: the scene view).
void notice(int text, engine::NodePtr parent = nullptr);
void notice(const std::string& text, engine::NodePtr parent = nullptr);
// The text of an id with values put into it.
std::string textWith(int id, std::vector<std::string> values);
std::string textWith(int id, std::vector<int> values);

// The stat lines of a part as the card and the box write them ("Attack:5%" ...).
std::vector<std::string> statLines(const parts::PartDetail& part, bool cardOrder);

// The operations of a part display box on any node named "PartShowBox..." (its frame "imgFrame" with
// "imgIcon", "imgStarBg" with "labStar", "labName", "labLines").
class PartShowBox {
public:
    explicit PartShowBox(engine::NodePtr node) : node_(std::move(node)) {}
    PartShowBox& showPart(const parts::PartDetail& part);
    PartShowBox& showReinforceRate(int rate, std::optional<int> bonus);
    PartShowBox& showTansformLv(int star);
    std::vector<std::string> lines() const;
    std::string rateText() const;  // the rate line and its bonus, "" before the first call

private:
    engine::NodePtr node_;
};

}  // namespace korvane::PartsView
