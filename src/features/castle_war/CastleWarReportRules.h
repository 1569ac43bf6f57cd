#pragma once
// What the castle-war report view shows of a legion war mail, worked out apart from its nodes: the title's
// place, the place a description names, the side lines by report kind, the summed losses and their grid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace korvane::EmpireReport {

inline constexpr float LOST_UNIT_NAME_WIDTH = 150;
inline constexpr float kCellRow = 120, kCellColumn = 290, kLossWidth = 580;

enum class Kind { Battle, Notice, Item, Other };
Kind kindOf(int mailType);
bool isFortKind(int mailType);    // 25 and 26
bool isAttackKind(int mailType);  // 14 and 25

// The first run of decimal digits in a text; absent when there is none (or it does not fit a number).
std::optional<std::int64_t> firstNumber(std::string_view text);
// The place a description names: an NPC city's name ("npcCityId"), else a castle's ("castleId").
std::optional<std::string> describedPlace(std::string_view description);

// Place name and text 1825; text 1782 alone for the item hand-out.
std::string title(const proto::MailProto& mail);

struct Side {
    std::string name;
    std::optional<std::string> vip;  // "Vip" and the level; absent: hidden
    std::string legion;              // the legion line
    std::string general;
};
struct BattleLines {
    std::string targetHeading, target, resultText;
    std::optional<Rgb> resultColour;  // absent: no result text
    Side attacker, defender;
    bool fort = false;
    std::string contribLabel, resourceHeading;
};
BattleLines battleLines(const proto::MailProto& mail);

// Replay names: description places and the fort's own defender.
std::pair<std::string, std::string> troopNames(const proto::MailProto& mail);
// The text put in chat when the report is shared (kinds 14 and 15).
std::string shareText(const proto::MailProto& mail);

// Losses summed by tank id, in the order each id first appears.
struct LostCell {
    std::int64_t tankId = 0, count = 0;
    std::string icon, text;  // text: name, "X" and the count, wrapped
};
std::vector<LostCell> lostCells(const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost);
// Two cells a row, 120 px a row: ceil(n / 2) x 120, 0 for none.
float lossHeight(std::size_t cells);
// The lower-left corner of cell i in a block of that height.
struct CellAt {
    float x, y;
};
CellAt lossCell(std::size_t index, float height);

// The five amounts (iron, copper, oil, silicon, diamond) the report carries, absent where it carries none.
std::vector<std::optional<std::int64_t>> resources(const proto::MapBattleReportProto& r);
bool anyResource(const proto::MapBattleReportProto& r);

// The item hand-out: id and count from the description "id:count".
struct HandOut {
    std::int64_t itemId = 0, count = 0;
};
std::optional<HandOut> handOut(std::string_view description);

}  // namespace korvane::EmpireReport
