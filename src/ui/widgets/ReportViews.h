#pragma once
// What the four report views share: the operations a chat link greys, the mine pictures, the first-strike
// rule, the grid of two cells a row, the prosperity bar, data-table lookups that tolerate a missing row, and
// the share popup over a touch mask.
// It is the UI layer's because the chat and the legion's building reports use it too. SharedReportView is what
// every report view is to the chat, which calls setOperateButtonsDisable on each one it opens from a link. A lost
// tank or reward item without its data row keeps an empty place in the map battle report's grid and has no cell in
// the ladder report; a cross-war result whose description names no item shows it as it came (CommonReportLayer).
// The report views are src/features/mail/ (MailReportLayer for map battle reports, types 3, 4, 6 and 7,
// MailSpyReportLayer, MailPVPBattleReportLayer on `MailPVPReportLayer.csb`, CommonReportLayer); layouts:
// tools/gen_mail_layouts.py.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ShareTo.h"

namespace engine::ui {
class Button;
}

namespace korvane {

// A report view opened from a chat link: another player's report, whose operations are not the viewer's.
class SharedReportView {
public:
    virtual ~SharedReportView() = default;
    virtual void setOperateButtonsDisable() = 0;
};

namespace ReportViews {

// floor((level - 1) / 20), from 0 to 2.
int minePictureIndex(std::int64_t level);
// "worldIron1.png" and the like for node types 1 to 5; absent for any other type.
std::optional<std::string> minePicture(std::int64_t nodeType, std::int64_t level);

// The general's `FirstAttack`; 0 without a general, a row or the value.
std::int64_t firstAttackOf(const proto::GeneralCardProto* card);
// Ties go to the attacker.
bool attackerStrikesFirst(const proto::GeneralCardProto* attacker, const proto::GeneralCardProto* defender);
// The general's name; absent without a general or its row.
std::optional<std::string> generalName(const proto::GeneralCardProto* card);

// A grid of two cells a row: the height of n cells (`emptyHeight` for none) and the bottom-left corner of
// cell i (from 0) in a grid of that height.
float gridHeight(std::size_t cells, float rowHeight, float emptyHeight);
engine::Vec2 gridCell(std::size_t index, float gridHeight, float rowHeight, float columnWidth);

// The prosperity bar: the fill's fraction of the full width and the fill image (absent: the normal one).
struct Bar {
    float fraction = 0;
    std::optional<std::string> image;
};
Bar prosperityBar(double current, double total);

// A text or number field of a data-table row; absent without the row or the field.
std::optional<std::string> rowText(const char* table, std::int64_t id, const char* field);
std::optional<std::int64_t> rowNumber(const char* table, std::int64_t id, const char* field);

// Disabled and dimmed, its "icon" child (or the named one) grey.
void greyButton(engine::ui::Button* button, const char* iconName = "icon");
// Sets a text node's string when the node exists.
void setLabel(const engine::NodePtr& node, const std::string& text);

// The share popup on a full-screen touch mask over the current scene view; a tap on the mask removes both.
// `finish` gets the popup's result and whether to keep the popup open; `dismissed` runs when the mask goes.
using ShareCalls = ShareTo::MaskCalls;
engine::NodePtr openShareMask(std::int64_t mailId, const std::string& text, ShareCalls calls);

}  // namespace ReportViews
}  // namespace korvane
