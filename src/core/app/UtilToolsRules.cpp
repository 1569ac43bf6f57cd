/*
 * Works out the game rules that screens share: VIP limits, building and research times, worker
 * offers, map districts, troop and equipment figures. The functions read the player's record or
 * configuration rows, and where there is no record they count levels and workers as 0. rowNumber
 * reads the numeric fields of the rows, and the worker offer builds on the VIP table. Two values
 * last between calls, the remembered map position and the merged tank build rows; the rows stay
 * empty until setTankBuildConfig runs, and resetRules clears both.
 */
#include "src/core/app/UtilToolsRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewLang.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/model/Enums.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/ServerValues.h"

namespace korvane::UtilTools {

using nlohmann::json;

// Rows may hold a number as a number or as text: 12 and "12" both give 12. A missing field or a
// text like "12a" gives 0, so callers cannot tell absent from zero.
double rowNumber(const json& row, std::string_view field) {
    const auto it = row.find(field);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc{} && end == text.data() + text.size()) return value;
    }
    return 0;
}

namespace {

// The index is the VIP level, the first row being level 0. VIP::row clamps to maxVipLevel, which
// therefore has to stay below the 13 rows here.
constexpr std::array<VipRow, 13> kVipRows{{
    {1, 2, 3, 0, 5, 0},
    {2, 3, 3, 50, 10, 2},
    {2, 3, 4, 380, 11, 3},
    {3, 4, 4, 1000, 12, 5},
    {3, 4, 5, 2000, 13, 7},
    {4, 5, 5, 5000, 14, 10},
    {4, 5, 6, 10000, 15, 15},
    {5, 6, 6, 20000, 17, 20},
    {5, 6, 7, 50000, 20, 25},
    {6, 7, 7, 100000, 25, 50},
    {6, 7, 8, 200000, 30, 80},
    {7, 7, 8, 500000, 40, 100},
    {7, 7, 8, 1000000, 60, 100},
}};

const CharInfoProto* record() { return Player::instance().charInfo.get(); }

RememberedPos& rememberedPos() {
    static RememberedPos pos;
    return pos;
}

json& tankBuildRows() {
    static json rows = json::array();
    return rows;
}

// Ties a buff type to its label and to the two row fields that make up its bonus: a base and an
// amount per level.
struct EquipBonusFields {
    int type;
    int textId;
    std::string_view base;
    std::string_view grow;
};
constexpr std::array<EquipBonusFields, 6> kEquipBonus{{
    {mdl::EquipBuffType::IncreaseAttack, txt::equipment::Attack, "baseattack", "attackfactor"},
    {mdl::EquipBuffType::IncreaseHit, txt::equipment::Hit, "hit", "HITGrow"},
    {mdl::EquipBuffType::IncreaseCrit, txt::equipment::Crit, "cri", "CRIGrow"},
    {mdl::EquipBuffType::IncreaseLife, txt::equipment::Life, "baselife", "lifefactor"},
    {mdl::EquipBuffType::IncreaseDeCrit, txt::equipment::AntiCrit, "deCri", "DeCriGrow"},
    {mdl::EquipBuffType::IncreaseDodge, txt::equipment::Dodge, "dod", "DODGrow"},
}};

const EquipBonusFields* equipBonusOf(int type) {
    for (const auto& f : kEquipBonus)
        if (f.type == type) return &f;
    return nullptr;
}

// Both ends of a range belong to it.
bool inAny(int id, std::initializer_list<std::pair<int, int>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return id >= r.first && id <= r.second; });
}

}  // namespace

const VipRow& VIP::row(int vipLevel) {
    return kVipRows[static_cast<std::size_t>(std::clamp(vipLevel, 0, maxVipLevel))];
}

// Takes the number of the worker about to be bought, not the number owned; buildWorkerOffer passes
// owned + 1.
int VIP::workerPrice(int workerNumber) {
    if (workerNumber == 3) return BuildingSeat3CountPrice;
    if (workerNumber == 4) return BuildingSeat4CountPrice;
    return BuildingSeatCountPrice;
}

int currentVipLevel() {
    const auto* c = record();
    return c ? c->vip().level() : 0;
}

double getRealNeedTime(double seconds) {
    const auto* c = record();
    const double tech = c ? 0.05 * levelOf(c->technologies().techs(), mdl::TechType::BuildingRefine) : 0;
    const int vip = currentVipLevel();
    // The bonuses add up in the divisor instead of multiplying. Tech level 10 gives 0.5 and VIP 3
    // gives 0.4, so 1900 seconds become 1900 / 1.9 = 1000. The VIP steps are tested from the
    // highest down, as the first match wins.
    const double vipFactor = vip >= 9 ? 0.6 : vip >= 3 ? 0.4 : vip >= 1 ? 0.2 : 0;
    return seconds / (1 + tech + vipFactor);
}

double getRealTechNeedTime(double seconds) {
    const auto* c = record();
    const double building = c ? 0.05 * levelOf(c->buildings().buildings(), mdl::BuildingType::ScienceCenter) : 0;
    const int vip = currentVipLevel();
    // Same scheme with its own VIP steps: building level 2 and VIP 7 turn 3000 seconds into 3000 /
    // 1.5 = 2000.
    const double vipFactor = vip >= 11 ? 0.5 : vip >= 7 ? 0.4 : vip >= 5 ? 0.2 : 0;
    return seconds / (1 + building + vipFactor);
}

int timeOfGold(std::optional<double> seconds) {
    if (!seconds || !(*seconds > 0)) return 0;
    // Each started minute costs one: 60 seconds give 1 and 61 give 2.
    return static_cast<int>(std::ceil(*seconds / 60));
}

std::optional<int> getReqGoldOfBuilding(const json& upgradeRows, int buildingId, int level) {
    if (!upgradeRows.is_array()) return std::nullopt;
    for (const auto& row : upgradeRows)
        if (rowNumber(row, "id") == buildingId && rowNumber(row, "currentLevel") == level)
            return static_cast<int>(rowNumber(row, "reqGold"));
    return std::nullopt;
}

std::optional<bool> checkIsMaxLevel(const json& buildingRows, int buildingId, const json& level) {
    if (!buildingRows.is_array()) return std::nullopt;
    // The level is wrapped in a small row so that rowNumber reads it whether it came as a number
    // or as text.
    const double lv = rowNumber(json{{"level", level}}, "level");
    for (const auto& row : buildingRows)
        if (rowNumber(row, "id") == buildingId) return lv < rowNumber(row, "maxLevel");
    return std::nullopt;
}

int getBuildCount(const google::protobuf::RepeatedPtrField<proto::BuildingProto>* buildings) {
    if (!buildings) return 0;
    return static_cast<int>(std::count_if(buildings->begin(), buildings->end(), [](const auto& b) {
        // A building counts while both its upgrade start and end times are set; 0 stands for
        // unset.
        return b.upgradestarttime() != 0 && b.upgradeendtime() != 0;
    }));
}

BuildMsgType getBuildMsgType() {
    const auto* c = record();
    const int owned = c ? c->buildingworkercount() : 0;
    // The current level's limit is tested before the highest one, so VIP_UP means that only a
    // higher VIP level would allow another worker. With 3 owned, a current limit of 3 and a top
    // limit of 7, the answer is VIP_UP.
    if (VIP::row(currentVipLevel()).buyBuildingSeatCount > owned) return BuildMsgType::CAN_BUY;
    if (VIP::row(VIP::maxBuildCountVipLevel).buyBuildingSeatCount > owned) return BuildMsgType::VIP_UP;
    return BuildMsgType::MAX_LEVEL;
}

BuildWorkerOffer buildWorkerOffer() {
    const auto* c = record();
    BuildWorkerOffer offer;
    offer.type = getBuildMsgType();
    offer.owned = c ? c->buildingworkercount() : 0;
    // Above 0 exactly when the type is CAN_BUY, since both compare the same limit with the same
    // count.
    offer.buyable = VIP::row(currentVipLevel()).buyBuildingSeatCount - offer.owned;
    offer.price = VIP::workerPrice(offer.owned + 1);
    return offer;
}

std::optional<int> getPositionDistrictId(int x, int y) {
    if (x < 0 || y < 0 || x >= kWorldSize || y >= kWorldSize) return std::nullopt;
    static constexpr int kDistricts[3][3] = {{1, 5, 2}, {6, 9, 7}, {3, 8, 4}};
    // The world is cut into 200 by 200 squares, with y choosing the row: (250, 410) reads row 2,
    // column 1 and gives 8. kWorldSize must not exceed 600, or the index would leave the table.
    return kDistricts[y / 200][x / 200];
}

bool isTileReserved(int x, int y) {
    const auto& map = MapBackGroundData::instance();
    return inAny(map.getTileLayerGid(x, y), {{5, 19}, {62, 83}, {99, 100}, {133, 168}}) ||
           inAny(map.getGroundLayerGid(x, y), {{62, 83}, {99, 110}, {133, 168}});
}

std::optional<std::vector<proto::TroopUnitProto>> getTroopInfoWithStaticId(int troopId) {
    const auto* row = GCfg("MineTroopsInfo").byKey(troopId);
    if (!row) return std::nullopt;
    std::vector<proto::TroopUnitProto> units;
    // A field tank3 with "12*30" gives slot 3, tank 12, count 30. Empty or malformed slots are
    // left out, so a unit's place in the result can differ from its slot; use slotid.
    for (int slot = 1; slot <= 6; ++slot) {
        const auto it = row->find(fmt::format("tank{}", slot));
        if (it == row->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) continue;
        const auto& text = it->get_ref<const std::string&>();
        const auto star = text.find('*');
        int id = 0, count = 0;
        const bool ok = star != std::string::npos &&
                        std::from_chars(text.data(), text.data() + star, id).ec == std::errc{} &&
                        std::from_chars(text.data() + star + 1, text.data() + text.size(), count).ec == std::errc{};
        if (!ok) {
            engine::log().warn("MineTroopsInfo {}: tank{} \"{}\" is not <tank id>*<count>", troopId, slot, text);
            continue;
        }
        auto& unit = units.emplace_back();
        unit.set_slotid(slot);
        unit.mutable_tankinfo()->set_id(id);
        unit.mutable_tankinfo()->set_count(count);
    }
    return units;
}

void setCurrentPos(int x, int y) { rememberedPos() = {x, y}; }

RememberedPos getCurrentPos() { return rememberedPos(); }

// The pointer leads into the player's record, so do not keep it across a change of that record.
const proto::BuildingProto* getInfoById(int buildingType) {
    const auto* c = record();
    if (!c) return nullptr;
    for (const auto& b : c->buildings().buildings())
        if (b.id() == buildingType) return &b;
    return nullptr;
}

std::optional<std::string> getNameById(const json& rows, int id) {
    if (!rows.is_array()) return std::nullopt;
    for (const auto& row : rows)
        if (rowNumber(row, "id") == id) {
            const auto it = row.find("name");
            if (it != row.end() && it->is_string()) return it->get<std::string>();
            return std::nullopt;
        }
    return std::nullopt;
}

std::optional<EquipBonus> equipBonusFigure(const json& row, double growLevels) {
    const auto* f = equipBonusOf(static_cast<int>(rowNumber(row, "equipBuffType")));
    if (!f) return std::nullopt;
    return EquipBonus{f->type, rowNumber(row, f->base) + rowNumber(row, f->grow) * growLevels};
}

std::optional<EquipBonusText> getEquipType(const json& row, int level, double suit) {
    const int type = static_cast<int>(rowNumber(row, "equipBuffType"));
    // Experience cards have no row in kEquipBonus, so they must be handled before the lookup,
    // which would give nullopt.
    if (type == mdl::EquipBuffType::ExpCard) return EquipBonusText{"0", " ", std::nullopt};
    const auto* f = equipBonusOf(type);
    if (!f) return std::nullopt;
    // Level 1 gets the base alone. Suit 10, base 5 and growth 2 at level 4 give 10 + 5 + 2 * 3 =
    // 21, shown as "+21%". Fourteen significant digits hide binary rounding noise such as
    // 0.30000000000000004.
    const double value = suit + rowNumber(row, f->base) + rowNumber(row, f->grow) * (level - 1);
    return EquipBonusText{TT(f->textId).text(), fmt::format("+{:.14g}%", value), value};
}

int getRealPhotoId(int photo) {
    photo = clampedServerValue(photo, 0, 9, "head number");
    // Numbers shift up by one and 9 wraps round: 0 gives 1, 8 gives 9, 9 gives 0.
    return photo == 9 ? 0 : photo + 1;
}

std::optional<std::string> getSubPhoto(int subPhoto) {
    if (subPhoto < 1 || subPhoto > 9) return std::nullopt;
    return ViewLang::getTex(fmt::format("headGift{}.png", subPhoto));
}

std::string getWorldPlayerPicNameByLv(int level, std::optional<double> prosperity, std::optional<double> full) {
    // Both figures must be known and both limits met: 80 of 200 is 0.4 and takes this picture,
    // while 100 of 200 does not.
    if (prosperity && full && *prosperity < 250 && *prosperity / *full < 0.41) return "WorldPlayer01.png";
    // The picture changes every 20 levels: 1 to 20 give 2, 21 to 40 give 3, and from 81 on it
    // stays at 6.
    const int n = std::min(static_cast<int>(std::floor((level - 1) / 20.0)) + 2, 6);
    return fmt::format("WorldPlayer0{}.png", n);
}

std::optional<int> guideName2GuideType(std::string_view guideName) {
    const auto type = GuideName::subGuideType(guideName);
    if (!type) engine::log().info("Invalid guideName :{}", guideName);
    return type;
}

const json& tankBuildConfig() { return tankBuildRows(); }

void setTankBuildConfig() {
    auto rows = json::array();
    for (const auto& build : GCfg("TankBuildConfig")) {
        // The row is copied before the property lookup, so a tank without properties keeps its
        // build row, just without the merged fields.
        auto& row = rows.emplace_back(build);
        const auto tankId = static_cast<std::int64_t>(rowNumber(build, "tankId"));
        const auto* property = GConfig::getTankProperty(tankId);
        if (!property) {
            engine::log().warn("TankBuildConfig: tank {} has no TankPropertyConfig row", tankId);
            continue;
        }
        for (const char* field : {"name", "color", "icon"})
            if (const auto it = property->find(field); it != property->end()) row[field] = *it;
    }
    // The rows are swapped in only when complete. Callers holding the reference from
    // tankBuildConfig see the new rows, but references to single rows end here.
    tankBuildRows() = std::move(rows);
}

void resetRules() {
    rememberedPos() = {};
    tankBuildRows() = json::array();
}

void delayTimeGuideEvent(const std::shared_ptr<engine::Node>& node, std::function<void()> call, float seconds) {
    // Without a node the call is dropped, not run at once. Otherwise whatever `call` captures must
    // still be valid when the delay ends.
    if (!node) return;
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(call))));
}

}  // namespace korvane::UtilTools
