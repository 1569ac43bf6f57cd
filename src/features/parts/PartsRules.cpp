/*
 * Joins the part and item records of a player with config table rows into plain details, then
 * answers questions about them: which part is better, what an upgrade costs or refunds, and
 * whether a request may go. Lookups in the unnamed namespace find records and rows; the functions
 * of InfoHelper build details and lists from them; the checks after it combine those with item
 * counts. A refusal is a text id and an empty optional means no objection. The only state kept
 * between calls is the cursor of FreePartsWalk. Details hold pointers into the config rows, so
 * they rely on the loaded tables staying in place.
 */
#include "src/features/parts/PartsRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"

namespace korvane::parts {
namespace {

using nlohmann::json;

// Indexed by tank type minus one, so the order must follow types 1 to 4.
constexpr int kTankTypeNames[kTankTypes] = {txt::things::Tank, txt::things::Artillery, txt::things::RocketLauncher,
                                            txt::things::HeavyTank};
constexpr TextId kLevelCapText = txt::parts::PartHighestLevel, kShortText = txt::parts::NotEnoughDiamondsLuck,
                 kChanceFullText = txt::parts::ChanceAlready100, kStarCapText = txt::parts::PartHighestStar,
                 kNoGuaranteeText = txt::parts::BelowLevel3Transformation,
                 kMaterialShortText = txt::parts::NotEnoughMaterials;
// Part level from which a transformation may go without the guarantee items.
constexpr int kGuaranteeFreeLevel = 3;

// Cuts the fraction off toward zero; an absent or unreadable field gives 0, so fields where 0 has
// a meaning need their own check for absence.
int intOf(const json& row, std::string_view key) { return static_cast<int>(number(row, key)); }

const json* partRow(int staticId) { return GConfig::getConfig("PartsConfig").byKey(staticId); }

// Points into the player's own record, so use it at once and don't keep it; null means there is no
// character or no parts block.
const google::protobuf::RepeatedPtrField<proto::SparePartProto>* partList(const Player& p) {
    if (!p.charInfo || !p.charInfo->has_parts()) return nullptr;
    return &p.charInfo->parts().parts();
}

// The row must be the one for the record's staticId and must outlive the detail, which keeps its
// address.
PartDetail detailOf(const proto::SparePartProto& record, const json& row) {
    PartDetail d;
    d.instId = record.instid();
    d.staticId = record.staticid();
    d.level = record.level();
    d.star = record.star();
    d.equippedPositionId = record.equippedpositionid();
    // Stats are worked out here from the row, level and star rather than read from the record, so
    // every detail built this way agrees with statsOf.
    const Stats s = statsOf(row, d.level, d.star);
    d.atkAdd = s.atk, d.hpAdd = s.hp, d.wreckAdd = s.wreck, d.defAdd = s.def, d.score = s.score;
    d.id = intOf(row, "id");
    d.tankType = intOf(row, "tankType");
    d.part = intOf(row, "part");
    d.quality = row.contains("quality") ? intOf(row, "quality") : 1;
    d.isEffect = intOf(row, "isEffect");
    d.name = text(row, "name");
    d.icon = text(row, "icon");
    d.evolutionTarget = text(row, "evolutionTarget");
    d.needItems = text(row, "needItems");
    d.row = &row;
    return d;
}

// None means that the kind has no config row; nothing is logged here, which leaves each caller to
// report it or pass it on.
std::optional<PartDetail> detailOf(const proto::SparePartProto& record) {
    const json* row = partRow(record.staticid());
    if (!row) return std::nullopt;
    return detailOf(record, *row);
}

// The order of the list: higher quality, then star, then level wins; equal parts do not.
bool beats(const PartDetail& a, const PartDetail& b) {
    // Each field decides only when those before it are equal: quality 4 with star 0 beats quality
    // 3 with star 10. The comparison is strict, so a part never beats itself.
    if (a.quality != b.quality) return a.quality > b.quality;
    if (a.star != b.star) return a.star > b.star;
    return a.level > b.level;
}

// Keeps bag order. An entry without an ItemConfig row can't be classified, so it is logged and
// left out while the rest of the bag is still listed.
std::vector<ItemDetail> bagByFilter(const Player& p, int filter) {
    std::vector<ItemDetail> out;
    if (!p.charInfo) return out;
    for (const auto& entry : p.charInfo->items().items()) {
        auto d = itemDetail(entry.id(), entry.num());
        if (!d) {
            engine::log().warn("BUGBUG: cannot find config for item with itemid = {}", entry.id());
            continue;
        }
        if (d->filterType == filter) out.push_back(std::move(*d));
    }
    return out;
}

// Scans the table from the top and returns the first match, or null when no row fits. The level
// column is a parameter because reinforcement rows use "reinforceLv" and the star tables use
// "remouldLv".
const json* firstRow(std::string_view table, int part, int quality, std::string_view levelKey, int level) {
    for (const json& row : GConfig::getConfig(table).rows())
        if (intOf(row, "part") == part && intOf(row, "quality") == quality && intOf(row, levelKey) == level)
            return &row;
    return nullptr;
}

// Accepts a whole int with spaces around it and nothing else: " 12 " gives 12, while "12a", "1.5",
// empty text and values beyond int give none.
std::optional<int> wholeNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

double number(const json& row, std::string_view key) {
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return 0;
    const auto& s = it->get_ref<const std::string&>();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be numeric; requiring the end pointer to reach the end stops "12abc"
    // from counting as 12.
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

std::string text(const json& row, std::string_view key) {
    const auto it = row.find(key);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Integers are handled before other numbers so that long ids keep all their digits; numberText
    // would round them to 14.
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) return numberText(it->get<double>());
    return {};
}

std::string numberText(double value) {
    if (value == 0) return "0";  // no "-0"
    char buf[32];
    // Fourteen digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3". Very large or very
    // small values come out in exponent form, and the buffer has room for that too.
    std::snprintf(buf, sizeof buf, "%.14g", value);
    return buf;
}

// Swaps 1 and 2 and leaves other values alone. A swap undoes itself, which is why tankTypeToPage
// can call the same function.
int pageToTankType(int page) { return page == 1 ? 2 : page == 2 ? 1 : page; }
int tankTypeToPage(int tankType) { return pageToTankType(tankType); }

int tankTypeNameText(int tankType) {
    return tankType >= 1 && tankType <= kTankTypes ? kTankTypeNames[tankType - 1] : 0;
}

Stats statsOf(const json& row, int level, int star) {
    // Growth is linear in level and star. With base 0.1, 0.01 per level and 0.02 per star, a part
    // at level 5 and star 2 gets 0.1 + 0.05 + 0.04 = 0.19.
    auto stat = [&](const char* base, const char* reinforce, const char* transform) {
        return number(row, base) + number(row, reinforce) * level + number(row, transform) * star;
    };
    Stats s;
    s.atk = stat("atkBase", "atkReinforce", "atkTransform");
    s.hp = stat("hpBase", "hpReinforce", "hpTransform");
    s.wreck = stat("spearBase", "spearReinforce", "spearTransform");
    s.def = stat("armorBase", "armorReinforce", "armorTransform");
    // Attack and life weigh 40 times as much as the other two stats: 0.19 attack adds 152 to the
    // score, 0.19 defence only 3.8.
    s.score = 800 * s.atk + 800 * s.hp + 20 * s.wreck + 20 * s.def;
    return s;
}

std::optional<ItemDetail> itemDetail(int itemId, std::int64_t num) {
    const json* row = GConfig::getConfig("ItemConfig").byKey(itemId);
    if (!row) return std::nullopt;
    ItemDetail d;
    d.id = itemId;
    d.num = num;
    d.name = text(*row, "name");
    d.icon = text(*row, "icon");
    d.desc = text(*row, "desc");
    d.prop1 = text(*row, "prop1");
    d.iconbg = row->contains("iconbg") ? intOf(*row, "iconbg") : 1;
    d.isEffect = intOf(*row, "isEffect");
    d.type = intOf(*row, "Type");
    // Absence must not read as 0 here, because 0 is kShardFilter and every item without the field
    // would be listed as a shard.
    d.filterType = row->contains("filterType") ? intOf(*row, "filterType") : -1;
    d.bagArrange = number(*row, "bagArrange");
    d.extendProp = number(*row, "extendProp");
    d.row = row;
    return d;
}

namespace InfoHelper {

std::optional<PartDetail> getPartsDetail(const Player& p, int instId) {
    const auto* list = partList(p);
    if (!list) return std::nullopt;
    // None covers both an unknown instance id and a part whose kind has no row; callers can't tell
    // them apart.
    for (const auto& record : *list)
        if (record.instid() == instId) return detailOf(record);
    return std::nullopt;
}

std::vector<PartDetail> getPartsDetail(const Player& p) {
    std::vector<PartDetail> out;
    if (const auto* list = partList(p))
        for (const auto& record : *list) {
            if (auto d = detailOf(record)) {
                out.push_back(std::move(*d));
            } else {
                engine::log().warn("BUGBUG: cannot find config for spare part with id = {}", record.staticid());
            }
        }
    return out;
}

std::vector<PartDetail> getFreeParts(const Player& p) {
    std::vector<PartDetail> out;
    for (auto& d : getPartsDetail(p))
        if (d.equippedPositionId == 0) out.push_back(std::move(d));
    return out;
}

// Fitted records and those without a row use up the count too, which bounds the work of a step, so
// a step may append nothing and still return true. With 10 records and a count of 4, the calls
// walk 4, 4 and 2 and return true, true, false.
bool FreePartsWalk::step(const Player& p, std::vector<PartDetail>& out, int count) {
    const auto* list = partList(p);
    const std::size_t size = list ? static_cast<std::size_t>(list->size()) : 0;
    for (int walked = 0; walked < count && next_ < size; ++walked, ++next_) {
        const auto& record = (*list)[static_cast<int>(next_)];
        if (record.equippedpositionid() != 0) continue;
        if (auto d = detailOf(record)) {
            out.push_back(std::move(*d));
        } else {
            engine::log().warn("BUGBUG: cannot find config for spare part with id = {}", record.staticid());
        }
    }
    // Compared with the size read in this call, so a missing list, or one that has shrunk below
    // the cursor, ends the walk.
    done_ = next_ >= size;
    return !done_;
}

std::vector<PartDetail> getEquippedParts(const Player& p) {
    std::vector<PartDetail> out;
    for (auto& d : getPartsDetail(p))
        if (d.equippedPositionId >= 1 && d.equippedPositionId <= kSlots) out.push_back(std::move(d));
    return out;
}

// Pass a position from 1 to kSlots; 0 marks an unfitted part and would match the first free one.
std::optional<PartDetail> getEquippedParts(const Player& p, int slotid) {
    const auto* list = partList(p);
    if (!list) return std::nullopt;
    for (const auto& record : *list)
        if (record.equippedpositionid() == slotid) return detailOf(record);
    return std::nullopt;
}

std::optional<PartDetail> getBestPartForSlot(const Player& p, int slotid, int tankType) {
    std::optional<PartDetail> best;
    for (auto& d : getPartsDetail(p)) {
        // Fitted parts compete as well, so the answer can be the part already in the slot.
        if (d.tankType != tankType || d.part != slotid) continue;
        const bool better = !best || beats(d, *best) ||
                            (d.quality == best->quality && d.star == best->star && d.level == best->level &&
                             d.experience > best->experience);
        if (better) best = std::move(d);
    }
    if (!best) return std::nullopt;
    return getPartsDetail(p, best->instId);
}

// When an origin is given, its own type and slot are used and the last two arguments are ignored.
bool isThereBetterPart(const Player& p, const PartDetail* origin, int part, int tankType) {
    for (const auto& d : getPartsDetail(p)) {
        if (!origin) {
            if (d.tankType == tankType && d.part == part) return true;
            continue;
        }
        // Reaching the origin ends the search, so the result depends on list order. A better part
        // listed after it is not reported.
        if (d.instId == origin->instId) return false;
        if (d.tankType == origin->tankType && d.part == origin->part && beats(d, *origin)) return true;
    }
    return false;
}

std::optional<PartDetail> getEvolutionTargetPart(const PartDetail& part) {
    if (part.evolutionTarget.empty()) return std::nullopt;
    const auto id = wholeNumber(part.evolutionTarget);
    const json* row = id ? partRow(*id) : nullptr;
    if (!row) {
        engine::log().warn("Parts: part kind {} evolves into {}, which has no row", part.staticId,
                           part.evolutionTarget);
        return std::nullopt;
    }
    // A temporary record with the target's kind but the same instance, level, star and position
    // lets detailOf work out the stats as they would be after evolving.
    proto::SparePartProto record;
    record.set_instid(part.instId);
    record.set_staticid(*id);
    record.set_level(part.level);
    record.set_star(part.star);
    record.set_equippedpositionid(part.equippedPositionId);
    return detailOf(record, *row);
}

std::vector<ItemDetail> getPlayerShard(const Player& p) { return bagByFilter(p, kShardFilter); }

// Matches by id alone and takes the first entry; the filter type is not checked, so test with
// isShard where that matters.
std::optional<ItemDetail> getPlayerShard(const Player& p, int id) {
    if (!p.charInfo) return std::nullopt;
    for (const auto& entry : p.charInfo->items().items())
        if (entry.id() == id) return itemDetail(id, entry.num());
    return std::nullopt;
}

std::vector<ItemDetail> getPartMaterial(const Player& p) { return bagByFilter(p, kMaterialFilter); }

bool isShard(int id) {
    const auto d = itemDetail(id, 0);
    return d && d->filterType == kShardFilter;
}

bool isMaterial(int id) {
    const auto d = itemDetail(id, 0);
    return d && d->filterType == kMaterialFilter;
}

std::vector<Refund> getPartResolveRefunds(int part, int quality, int level, int star) {
    std::vector<Refund> out;
    for (const json& row : GConfig::getConfig("PartsReinforceConfig").rows())
        if (intOf(row, "part") == part && intOf(row, "quality") == quality && intOf(row, "reinforceLv") == level &&
            number(row, "resolveDiamond") > 0)
            out.push_back({"Itembaoshi.png", TT(txt::things::DiamondMine).text(), number(row, "resolveDiamond"), 1});
    // Unlike the diamond refund, which depends on the reinforcement level, this part goes by star:
    // each positive remouldItem1 to 4 becomes one refund, paired with TRANSFORM_MAT[0] to [3]. The
    // fifth entry, the guarantee item, is not refunded.
    for (const json& row : GConfig::getConfig("PartsTransformConfig").rows()) {
        if (intOf(row, "part") != part || intOf(row, "quality") != quality || intOf(row, "remouldLv") != star) continue;
        for (int j = 0; j < 4; ++j) {
            const double n = number(row, "remouldItem" + std::to_string(j + 1));
            if (n <= 0) continue;
            const auto item = itemDetail(TRANSFORM_MAT[j], 0);
            Refund r;
            r.num = n;
            // An item without a config row still gets its line and amount, shown with the fallback
            // name and the default quality.
            if (item) r.icon = item->icon, r.name = item->name, r.quality = item->iconbg;
            if (r.name.empty()) r.name = TT(txt::parts::Unknown).text();
            out.push_back(std::move(r));
        }
    }
    return out;
}

Refund getShardResolveRefunds(const ItemDetail& shard) {
    Refund r;
    // The amount is the item's extendProp as it stands; the owned count is not multiplied in.
    r.num = shard.extendProp;
    if (const auto item = itemDetail(kShardRefundItem, 0))
        r.icon = item->icon, r.name = item->name, r.quality = item->iconbg;
    if (r.name.empty()) r.name = TT(txt::parts::Unknown).text();
    return r;
}

const json* getReinforceCfg(int part, int quality, int level) {
    return firstRow("PartsReinforceConfig", part, quality, "reinforceLv", level);
}

const json* getTransformCfg(int part, int quality, int star) {
    return firstRow("PartsTransformConfig", part, quality, "remouldLv", star);
}

std::vector<ItemDetail> getEvolutionNeed(int partKind) {
    std::vector<ItemDetail> out;
    const json* row = partRow(partKind);
    if (!row) return out;
    // Entries are separated by commas and their fields by colons; the second field is the item id
    // and the third the count. An entry "x:9108:20" asks for 20 of item 9108.
    for (const auto& entry : UtilTools::stringSplit(text(*row, "needItems"), ',')) {
        // An empty entry ends the list, so whatever follows it is not read.
        if (entry.empty()) break;
        const auto fields = UtilTools::stringSplit(entry, ':');
        const auto id = fields.size() > 1 ? wholeNumber(fields[1]) : std::nullopt;
        auto item = id ? itemDetail(*id, 0) : std::nullopt;
        if (!item) {
            engine::log().warn("Parts: evolution cost \"{}\" of kind {} names no known item", entry, partKind);
            continue;
        }
        item->need = fields.size() > 2 ? fields[2] : "0";
        out.push_back(std::move(*item));
    }
    return out;
}

std::vector<ItemDetail> getEvolutionRefund(int part, int quality, int star) {
    std::vector<ItemDetail> out;
    const json* row = firstRow("PartsEvolutionConfig", part, quality, "remouldLv", star);
    if (!row) return out;
    // All four materials are returned, even with a count of 0, so positions stay aligned with
    // TRANSFORM_MAT. The id is set again afterwards because a material without a row starts from
    // an empty detail.
    for (int j = 0; j < 4; ++j) {
        ItemDetail d = itemDetail(TRANSFORM_MAT[j], 0).value_or(ItemDetail{});
        d.id = TRANSFORM_MAT[j];
        d.num = static_cast<std::int64_t>(number(*row, "remouldItem" + std::to_string(j + 1)));
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<ItemDetail> getEvolutionRefundByPartDetails(const PartDetail& part) {
    return getEvolutionRefund(part.part, part.quality, part.star);
}

std::optional<Addition> getAddtiion(const PartDetail& part) {
    Addition a;
    // Turns a zero stat into an absent one, so a caller can skip its line without comparing
    // numbers.
    auto keep = [](double v) { return v != 0 ? std::optional<double>(v) : std::nullopt; };
    a.atkAdd = keep(part.atkAdd), a.defAdd = keep(part.defAdd), a.hpAdd = keep(part.hpAdd);
    a.wreckAdd = keep(part.wreckAdd);
    if (!a.atkAdd && !a.defAdd && !a.hpAdd && !a.wreckAdd) return std::nullopt;
    return a;
}

int getAddReinforceChanceForVip(const Player& p) {
    if (!p.charInfo || !p.charInfo->has_vip()) return 0;
    const int v = p.charInfo->vip().level();
    // Thresholds are tested from the highest down, so the first hit is the right step: VIP 7 fails
    // 9, passes 6 and gives 20.
    return v >= 9 ? 30 : v >= 6 ? 20 : v >= 3 ? 10 : 0;
}

}  // namespace InfoHelper

int slotOpenLevel(int slot) {
    const json* row = GConfig::getConfig("PartsSlotConfig").byKey(slot);
    return row ? intOf(*row, "openPlayerLv") : 0;
}

int playerLevel(const Player& p) { return p.charInfo ? p.charInfo->lv() : 0; }

int reinforceBonus(int rate, int luckChosen, int vipBonus) {
    // The bonus is cut so that rate plus bonus stays within 100. At rate 60 with 4 luck items and
    // a VIP bonus of 30, 5 * 4 + 30 = 50 is cut to 40; a rate above 100 gives 0, not a negative
    // bonus.
    return std::max(0, std::min(EVERY_KEEP_MAT_ADD_RATE * luckChosen + vipBonus, 100 - rate));
}

std::optional<int> plusRefusal(const Player& p, int rate, int luckChosen) {
    // Asks whether one more item can be added, so owning exactly the chosen number already
    // refuses.
    if (PlayerRules::getItemNum(p, KEEP_MATERIAL_ID) <= luckChosen) return kShortText;
    // The uncut sum is tested before adding: rate 60, 4 items and VIP bonus 20 reach 100, so a
    // fifth item would be wasted.
    if (rate + EVERY_KEEP_MAT_ADD_RATE * luckChosen + InfoHelper::getAddReinforceChanceForVip(p) >= 100)
        return kChanceFullText;
    return std::nullopt;
}

std::optional<int> reinforceRefusal(const Player& p, const PartDetail& part, int luckChosen) {
    const json* row = InfoHelper::getReinforceCfg(part.part, part.quality, part.level);
    // Without a row for this level the diamond cost counts as 0, and the level cap below still
    // applies.
    const double need = row ? number(*row, "needDiamond") : 0;
    const double owned = p.charInfo ? static_cast<double>(p.charInfo->diamondres()) : 0;
    // Here the chosen items only have to be covered, so equality passes, unlike in plusRefusal.
    // Shortage is tested before the cap, so a capped part with too few diamonds gets the shortage
    // text.
    if (owned < need || PlayerRules::getItemNum(p, KEEP_MATERIAL_ID) < luckChosen) return kShortText;
    if (part.level >= GConfig::getSparePartLvLmt()) return kLevelCapText;
    return std::nullopt;
}

std::optional<int> transformRefusal(const Player& p, const PartDetail& part, bool guarantee) {
    if (part.star >= kMaxStar) return kStarCapText;
    const int guaranteeCount = guarantee ? kGuaranteeCount : 0;
    // Below level 3 the guarantee is compulsory: a level 2 part is refused without it and goes on
    // to the material checks with it.
    if (guaranteeCount == 0 && part.level < kGuaranteeFreeLevel) return kNoGuaranteeText;
    if (const json* row = InfoHelper::getTransformCfg(part.part, part.quality, part.star)) {
        for (int j = 0; j < 4; ++j) {
            const double need = number(*row, "needItem" + std::to_string(j + 1));
            if (need > 0 && PlayerRules::getItemNum(p, TRANSFORM_MAT[j]) < need) return kMaterialShortText;
        }
    }
    // The guarantee items are checked last and apart from the row, since their count is fixed;
    // with the guarantee off the count is 0 and this passes.
    if (PlayerRules::getItemNum(p, kGuaranteeItem) < guaranteeCount) return kMaterialShortText;
    return std::nullopt;
}

bool canEvolve(const PartDetail& part) { return !part.evolutionTarget.empty() && part.star >= kEvolutionStar; }

// Stops at the first item the player lacks, in the order of needItems, so only one name is
// reported even when several are short.
std::optional<std::string> evolutionShortItem(const Player& p, const PartDetail& part) {
    for (const auto& need : InfoHelper::getEvolutionNeed(part.staticId)) {
        const auto n = wholeNumber(need.need).value_or(0);
        if (PlayerRules::getItemNum(p, need.id) < n) return need.name;
    }
    return std::nullopt;
}

int shardResolveMost(std::int64_t owned) {
    // Clamped while still 64 bits wide, so a huge stock can't wrap in the cast: 250 gives 100 and
    // a negative count gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(owned, 0, kShardResolveMost));
}

int shardResolveCount(int percent, int most) {
    percent = std::clamp(percent, 0, 100);
    // Rounds up, so any percent above 0 picks at least one when there is something to resolve: 50
    // percent of 7 is 3.5 and gives 4. The small subtraction absorbs floating point excess; 7
    // percent of 100 comes out just above 7 and would otherwise give 8.
    return static_cast<int>(std::ceil(percent / 100.0 * most - 1e-9));
}

std::optional<int> shardNeed(std::string_view prop1) {
    const auto fields = UtilTools::stringSplit(prop1, ':');
    if (prop1.empty() || fields.size() < 2) return std::nullopt;
    return wholeNumber(fields[1]);
}

std::int64_t universalShards(const Player& p, int shardId) {
    if (shardId == COMMON_SHARD_ID) return 0;  // the universal shard's own stock is not counted twice
    const auto d = InfoHelper::getPlayerShard(p, COMMON_SHARD_ID);
    return d ? d->num : 0;
}

CombineChoice combineChoice(const Player& p, const ItemDetail& shard) {
    // Starts as Venture, which is the answer whenever a combine can't be paid for or doesn't
    // apply, including for the universal shard itself.
    CombineChoice c;
    if (shard.id == COMMON_SHARD_ID) return c;
    const auto need = shardNeed(shard.prop1);
    const std::int64_t universal = universalShards(p, shard.id);
    if (!need || shard.num + universal < *need) return c;
    if (shard.num >= *need) {
        c.kind = CombineChoice::Kind::Combine;
    } else {
        c.kind = CombineChoice::Kind::AskUniversal;
        // Own shards are spent first and universal ones fill the gap. With a need of 50, 30 owned
        // and 25 universal, the total of 55 suffices and 20 universal are used; with 15 universal
        // the total of 45 leaves Venture.
        c.universalUsed = static_cast<int>(*need - shard.num);
    }
    return c;
}

}  // namespace korvane::parts
