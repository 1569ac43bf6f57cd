/*
 * Turns sale and goal data from the server into what the screens show and do, without touching a
 * node or keeping state. Rewards pass through rewardLooks, which gives an entry a fixed look or
 * one built from a config table row; the Screen argument decides the texts, the card's fields and
 * which gold counts. The sale functions order tabs, space rows and judge a buy tap, with the clock
 * and the gold passed in by the caller. The goal functions mostly switch on the activity type, and
 * a type they don't list takes their default branch. Activity times are in milliseconds and the
 * server clock in seconds, so times are divided by 1000 before the two meet.
 */
#include "src/features/sales/SaleRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"

namespace korvane::sales {
namespace {

using engine::Value;
using T = mdl::NormalActivityType::Value;

// The left side is compared as a whole with the title the server sends, so it is a lookup key and
// not display text. Rewording or translating an entry here stops the match, and shownTitle then
// returns the server's title unchanged.
constexpr std::pair<const char*, int> kTitles[] = {
    {"半价资源包", txt::sales::HalfPriceResourcePack},      {"半价快速建设包", txt::sales::HalfPriceBuildPack},
    {"半价统帅包", txt::sales::HalfPriceCommanderPack},     {"半价免战包", txt::sales::HalfPriceTrucePack},
    {"半价技能包", txt::sales::HalfPriceSkillPack},         {"半价至尊资源包", txt::sales::HalfPriceGrandResource},
    {"半价进军包", txt::sales::HalfPriceMarchPack},         {"端午快速建设包", txt::sales::FestivalBuildPack},
    {"端午统帅包", txt::sales::FestivalCommanderPack},      {"端午进军包", txt::sales::FestivalMarchPack},
    {"端午免战包", txt::sales::FestivalTrucePack},          {"端午资源包", txt::sales::FestivalResourcePack},
    {"端午技能包", txt::sales::FestivalSkillPack},          {"端午至尊资源包", txt::sales::FestivalGrandResourcePack},
    {"限时高级加速包", txt::sales::LimitedAdvancedSpeedUp}, {"限时加速包", txt::sales::LimitedSpeedUpPack},
    {"限时装备包", txt::sales::LimitedEquipmentPack},       {"限时统帅包", txt::sales::LimitedCommanderPack},
    {"限时免战包", txt::sales::LimitedTrucePack},           {"限时资源包", txt::sales::LimitedResourcePack},
    {"限时技能包", txt::sales::LimitedSkillPack},           {"限时至尊资源包", txt::sales::LimitedGrandResourcePack},
    {"限时至尊加速包", txt::sales::LimitedGrandSpeedUp},    {"至尊将领包", txt::sales::GrandGeneralPack},
    {"至尊技能统帅包", txt::sales::GrandSkillCommandPack},  {"至尊战机包", txt::sales::GrandAircraftPack},
    {"限时进军包", txt::sales::LimitedMarchPack},
};

constexpr std::int64_t kNotRanked = 999999;

// Packs a colour as the red, green, blue list that goal cards carry; sale cards put the quality
// number under the same "color" key.
Value colourOf(Rgb c) { return Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)}); }

// The fixed rewards: icon, name under the icon, and the card's name and description on each screen.
struct Fixed {
    // The entries below fill these fields by position. Most of them are plain ints, so swapping
    // two still compiles but puts the wrong text on the screens.
    const char* icon;
    int name;
    int saleCard;  // the sales' card: one text for name and description
    // Used on the sales screen alone, as the look's quality and the card's "color". Goal looks
    // keep the default quality 1, and the frame is gWhite.png on both screens, so gold's 5 doesn't
    // change its frame.
    int saleQuality;
    int goalName, goalCard, goalDesc;
};
// Gold, experience, energy, then the reward item kinds with a fixed look.
constexpr Fixed kGold{"jinbi1.png",
                      txt::things::Gold,
                      txt::things::Gold,
                      5,
                      txt::things::Gold,
                      txt::things::Gold,
                      txt::campaign::GoldBuysSpeedUps};
constexpr Fixed kExp{"zhandoujingyan.png",
                     txt::things::Experience,
                     txt::things::Experience,
                     1,
                     txt::things::Experience,
                     txt::things::Experience,
                     txt::sales::RaisesCommanderLevelEnergy};
constexpr Fixed kEnergy{"nengliang2.png",
                        txt::things::Energy,
                        txt::things::Energy,
                        1,
                        txt::things::Energy,
                        txt::things::Energy,
                        txt::sales::RaisesCommanderLevelEnergy};
// Gives the fixed entry for a reward item kind, or null, which sends rewardLooks on to tableKind.
// The entries are static, so the pointer stays valid after the return.
const Fixed* fixedKind(int type) {
    static constexpr Fixed kPrestige{"shengwang.png",
                                     txt::things::RankExperience,
                                     txt::sales::RankExperienceRaisesMilitary,
                                     1,
                                     txt::research::Rank,
                                     txt::things::RankExperience,
                                     txt::sales::RaisesMilitaryRank};
    static constexpr Fixed kDiamond{"Itembaoshi.png",
                                    txt::things::Diamonds,
                                    txt::things::DiamondMine,
                                    1,
                                    txt::things::Diamonds,
                                    txt::things::DiamondMine,
                                    txt::sales::ResourceBuildingProduction};
    static constexpr Fixed kOil{"Itemyou.png",
                                txt::things::Oil,
                                txt::things::Oil,
                                1,
                                txt::things::Oil,
                                txt::things::OilWell,
                                txt::sales::ResourceBuildingProduction};
    static constexpr Fixed kCopper{"Itemtong.png",
                                   txt::things::Copper,
                                   txt::things::Copper,
                                   1,
                                   txt::things::Copper,
                                   txt::things::CopperMine,
                                   txt::sales::ResourceBuildingProduction};
    static constexpr Fixed kIron{"Itemtie.png",
                                 txt::things::Iron,
                                 txt::things::Iron,
                                 1,
                                 txt::things::Iron,
                                 txt::things::IronMine,
                                 txt::sales::ResourceBuildingProduction};
    static constexpr Fixed kSilicon{"Itemgui.png",
                                    txt::things::Silicon,
                                    txt::things::Silicon,
                                    1,
                                    txt::things::Silicon,
                                    txt::things::SiliconMine,
                                    txt::sales::ResourceBuildingProduction};
    using R = mdl::RewardItemType::Value;
    switch (type) {
        case R::Gold: return &kGold;
        case R::PrestigeExp: return &kPrestige;
        case R::Diamond: return &kDiamond;
        case R::Oil: return &kOil;
        case R::Copper: return &kCopper;
        case R::Iron: return &kIron;
        case R::Silicon: return &kSilicon;
        default: return nullptr;
    }
}

// A given icon replaces the entry's own, in the look and in the card alike; rewardLooks uses this
// for the goal lists' energy icon.
RewardLook fixedLook(const Fixed& f, std::int64_t count, Screen screen, const char* icon = nullptr) {
    RewardLook l;
    l.icon = icon ? icon : f.icon;
    l.frame = "gWhite.png";
    l.name = TT(screen == Screen::Goal ? f.goalName : f.name).text();
    l.count = count;
    // Gold is known by the address of its entry, not by its contents. This works because f is a
    // reference and fixedKind returns &kGold itself; passing a copy of the entry would leave the
    // flag false.
    l.gold = &f == &kGold;
    // The two screens' cards have different keys: a sale card has "name" and a quality number in
    // "color", a goal card has "itemName", "iconBg" and a colour list in "color". A field added to
    // one branch doesn't reach the other.
    if (screen == Screen::Sale) {
        l.quality = f.saleQuality;
        l.card = Value::record({{"icon", Value(l.icon)},
                                {"color", Value(static_cast<std::int64_t>(f.saleQuality))},
                                {"name", Value(TT(f.saleCard).text())},
                                {"desc", Value(TT(f.saleCard).text())},
                                {"count", Value(count)},
                                {"isEffect", Value(0)}});
    } else {
        l.card = Value::record({{"itemName", Value(TT(f.goalCard).text())},
                                {"count", Value(count)},
                                {"desc", Value(TT(f.goalDesc).text())},
                                {"iconBg", Value(std::string("gWhite.png"))},
                                {"icon", Value(l.icon)},
                                {"color", colourOf(UtilTools::TankQuality(1).value_or(CLR::WHITE))},
                                {"isEffect", Value(0)}});
    }
    return l;
}

// A table-backed kind: its table, key field and the field holding the quality.
struct TableKind {
    const char* table;
    const char* key;
    const char* quality;
    const char* desc;
};
// The tables name and spell their fields differently, so each kind carries its own quality and
// description field. A kind found neither here nor in fixedKind is left out by rewardLooks without
// a log line.
std::optional<TableKind> tableKind(int type) {
    using R = mdl::RewardItemType::Value;
    switch (type) {
        case R::Item: return TableKind{"ItemConfig", "Id", "iconbg", "desc"};
        case R::Tank: return TableKind{"TankPropertyConfig", "id", "color", "desc"};
        case R::Equip: return TableKind{"equipsDataConfig", "id", "ColorLvl", "desc"};
        case R::SparePart: return TableKind{"PartsConfig", "id", "quality", "desc"};
        case R::General: return TableKind{"GeneralConfig", "id", "quality", "propertyDec"};
        default: return std::nullopt;
    }
}

// The goal lists scan for the first row of that id; the sales look the id up as the table's key.
const nlohmann::json* rowOf(const TableKind& k, std::int64_t id, Screen screen) {
    const auto& table = GCfg(k.table);
    // The string_view makes this compare the characters; == on two const char pointers would
    // compare addresses. Generals are looked up by key on both screens.
    if (screen == Screen::Sale || std::string_view(k.table) == "GeneralConfig") return table.byKey(id);
    for (const auto& row : table.rows()) {
        if (!row.is_object()) continue;
        // Both spellings are tried on every row scanned, because the tables don't agree on one.
        // The value must be a number, so an id stored as text never matches, and of several rows
        // with the same id the first wins.
        for (const char* field : {"Id", "id"}) {
            const auto it = row.find(field);
            if (it != row.end() && it->is_number() && it->get<std::int64_t>() == id) return &row;
        }
    }
    return nullptr;
}

std::optional<RewardLook> tableLook(const TableKind& k, const proto::RewardItemProto& entry, Screen screen) {
    const auto* row = rowOf(k, entry.id(), screen);
    // A missing row costs only this one reward: the caller skips the empty result and goes on with
    // the next entry.
    if (!row) {
        engine::log().warn("sales: no {} row {} for a reward", k.table, entry.id());
        return std::nullopt;
    }
    RewardLook l;
    l.fixed = false;
    l.general = entry.type() == mdl::RewardItemType::General;
    l.icon = shop::text(*row, "icon");
    l.quality = shop::number(*row, k.quality);
    // For table rewards the quality picks the frame here and the goal card's colour below. A
    // quality without a frame or colour of its own falls back to gWhite.png and white.
    l.frame = std::string(UtilTools::ItemBg(l.quality).value_or("gWhite.png"));
    l.name = shop::text(*row, "name");
    l.count = entry.num();
    l.isEffect = l.general ? 0 : shop::number(*row, "isEffect");
    const Rgb colour = UtilTools::TankQuality(l.quality).value_or(CLR::WHITE);
    // A sold item's card is its whole table row, so it keeps the row's own field names. The count
    // is written after the copy, so the reward's amount replaces any "count" the row has.
    if (screen == Screen::Sale && entry.type() == mdl::RewardItemType::Item) {
        Value card = Value::fromJson(*row);
        card["count"] = Value(static_cast<std::int64_t>(entry.num()));
        l.card = std::move(card);
    } else if (screen == Screen::Sale) {
        l.card = Value::record({{"icon", Value(l.icon)},
                                {"color", Value(l.quality)},
                                {"name", Value(l.name)},
                                {"desc", Value(shop::text(*row, k.desc))},
                                {"count", Value(static_cast<std::int64_t>(entry.num()))},
                                {"isEffect", Value(l.isEffect)}});
    } else {
        l.card = Value::record({{"itemName", Value(l.name)},
                                {"count", Value(static_cast<std::int64_t>(entry.num()))},
                                {"desc", Value(shop::text(*row, k.desc))},
                                {"iconBg", Value(l.frame)},
                                {"icon", Value(l.icon)},
                                {"color", colourOf(colour)},
                                {"isEffect", Value(l.isEffect)}});
    }
    // Added after the branches so that a general's card gets the mark whichever screen built it.
    if (l.general) l.card["isGeneral"] = Value(true);
    return l;
}

}  // namespace

std::string shownTitle(const std::string& serverTitle) {
    for (const auto& [title, id] : kTitles)
        if (serverTitle == title) return TT(id).text();
    return serverTitle;
}

std::vector<proto::NormalActivityBriefProto> tabOrder(std::vector<proto::NormalActivityBriefProto> briefs,
                                                      int openedId) {
    // The sort is stable, so briefs equal in type, value1 and first item id keep the order they
    // came in.
    std::stable_sort(briefs.begin(), briefs.end(), [](const auto& a, const auto& b) {
        if (a.type() != b.type()) return a.type() < b.type();
        if (a.value1() != b.value1()) return a.value1() > b.value1();
        return a.firstitemid() < b.firstitemid();
    });
    const auto opened = std::find_if(briefs.begin(), briefs.end(), [&](const auto& b) { return b.id() == openedId; });
    // This is a swap, not a move to the front: sorted A, B, C with C opened becomes C, B, A. When
    // no brief has the opened id, the sorted order stands.
    if (opened != briefs.end()) std::iter_swap(briefs.begin(), opened);
    return briefs;
}

std::optional<double> discountArgument(std::int64_t salePrice, std::int64_t fullPrice) {
    if (fullPrice <= 0) return std::nullopt;
    // The 10.0 comes first so that the whole sum is done in floating point: 30 of 40 gives 7.5,
    // where whole-number division would lose the half.
    return 10.0 * static_cast<double>(salePrice) / static_cast<double>(fullPrice);
}

std::string restText(std::int64_t endMs, double serverTime) {
    // A sale that is already over counts as 0 left, so the text stops at 00:00:00 and never turns
    // negative.
    const double rest = std::max(0.0, static_cast<double>(endMs) / 1000 - serverTime);
    // Part seconds are dropped, so 59.9 seconds left reads 00:00:59. In the last second the text
    // is already 00:00:00 while buyStep, which compares the unrounded time, still lets the
    // purchase through.
    const auto whole = static_cast<std::int64_t>(std::floor(rest));
    char out[48];
    // 7265 seconds give 7265 / 3600 = 2 hours, 121 % 60 = 1 minute and 7265 % 60 = 5 seconds, so
    // "02:01:05". The width of 2 is a minimum, so 100 hours print as "100:00:00".
    std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return out;
}

float rowGap(float height, int rows, float layoutGap) {
    constexpr float kRow = 100, kGap = 10;
    // Rows need 100 each and 10 between them: four take 4 * 110 - 10 = 430. A list at least that
    // high shows them all and keeps the layout's gap.
    if (!(height < (kRow + kGap) * static_cast<float>(rows) - kGap)) return layoutGap;
    // When the rows overflow, the gap is set so that n whole rows and 50 of the next one, half a
    // row, are in view, which shows that the list scrolls. With height 400 and four rows, n = 3
    // gives 350 / 3 = 116.7 and a gap of 16.7. With height 500 and five rows, n = 3 gives 150,
    // which is too loose, so n = 4 gives 112.5 and a gap of 12.5. A step under 110 falls back to
    // the gap of 10.
    for (int n = 3; n <= rows; ++n) {
        const float d = (height - 50) / static_cast<float>(n);
        if (d <= 140) return d >= 110 ? d - kRow : kGap;
    }
    // Reached with fewer than three rows, when the loop doesn't run. From three rows on, the
    // overflow test above keeps the step for n = rows under 110, so the loop has returned by then.
    return kGap;
}

std::string productKey(std::int64_t value1) { return "giftpack" + std::to_string(value1); }

// The time checks come first, so outside the sale period neither the pack's type nor the player's
// gold matters. Both end points belong to the period: a tap exactly at the start or end time still
// counts.
Buy buyStep(const proto::NormalActivityItemsProto& list, const proto::NormalActivityItemProto& pack, double serverTime,
            std::int64_t gold) {
    if (serverTime > static_cast<double>(list.endtime()) / 1000) return Buy::Ended;
    if (serverTime < static_cast<double>(list.starttime()) / 1000) return Buy::NotStarted;
    if (pack.type() == T::sale) return Buy::Store;
    // Holding exactly the price is enough. Gold is checked for this type alone; a store pack has
    // returned before this line.
    if (pack.type() == T::limitTimeConsume) return gold < pack.value1() ? Buy::TooPoor : Buy::Gold;
    return Buy::Nothing;
}

// The opened activity is tested apart from the tabs, so its list is accepted even while the tab
// list is empty or lacks it.
bool showsArrivingList(int listId, const std::vector<proto::NormalActivityBriefProto>& tabs, int openedId) {
    if (listId == openedId) return true;
    return std::any_of(tabs.begin(), tabs.end(), [&](const auto& b) { return b.id() == listId; });
}

// Amounts of 0 in the reward's own fields get no entry, while listed items are not checked for a
// zero count. Take a reward with gold 100, experience 50 and a gold item of 20: the goal lists
// show gold 100 and experience 50, the sales show experience 50 and gold 20.
std::vector<RewardLook> rewardLooks(const proto::RewardProto& reward, Screen screen) {
    std::vector<RewardLook> out;
    if (screen == Screen::Goal && reward.gold() != 0) out.push_back(fixedLook(kGold, reward.gold(), screen));
    if (reward.experience() != 0) out.push_back(fixedLook(kExp, reward.experience(), screen));
    if (reward.energy() != 0)
        out.push_back(fixedLook(kEnergy, reward.energy(), screen, screen == Screen::Goal ? "nengliang1.png" : nullptr));
    for (const auto& entry : reward.items()) {
        // The goal lists show gold only as the reward's own field.
        if (screen == Screen::Goal && entry.type() == mdl::RewardItemType::Gold) continue;
        // Fixed kinds need no table row, so they are tried first and can't be lost to a failed
        // lookup.
        if (const auto* f = fixedKind(entry.type())) {
            out.push_back(fixedLook(*f, entry.num(), screen));
        } else if (const auto k = tableKind(entry.type())) {
            if (auto look = tableLook(*k, entry, screen)) out.push_back(std::move(*look));
        }
    }
    return out;
}

// ---- goal lists ----

bool isRankingType(int type) { return type == T::playerPowerRank || type == T::guildPowerRank; }

std::vector<proto::NormalActivityItemProto> stepOrder(
    int type, const google::protobuf::RepeatedPtrField<proto::NormalActivityItemProto>& steps) {
    std::vector<proto::NormalActivityItemProto> out(steps.begin(), steps.end());
    switch (type) {
        case T::charge:
        case T::consume:
        case T::bldgLevel:
        case T::treasureNormal:
        case T::treasureAdvance:
        case T::dailyOnlineTime:
        case T::playerPowerGoal:
            // Steps 1 to 4 with 1 and 3 claimed come out as 2, 4, 1, 3. A plain partition could
            // mix up the order inside the two groups.
            std::stable_partition(out.begin(), out.end(), [](const auto& s) { return !s.gotten(); });
            break;
        default: break;
    }
    return out;
}

Progress progressOf(int type, const proto::NormalActivityItemProto& step) {
    Progress p;
    if (type == T::bldgLevel) {
        // For this type value1 holds both numbers, the target in the thousands and the current
        // level in the last three digits: 12005 means level 5 of 12, not reached, and 5007 means
        // level 7 of 5, reached. The current level must therefore stay below 1000, and value2 is
        // not used.
        const std::int64_t current = step.value1() % 1000, target = step.value1() / 1000;
        p = {std::to_string(current), std::to_string(target), target <= current};
    } else if (type == T::playerPowerGoal) {
        // Only the texts are shortened by resFormat; the test uses the raw numbers, so two
        // equal-looking texts can still mean not reached.
        p = {UtilTools::resFormat(static_cast<double>(step.value2())),
             UtilTools::resFormat(static_cast<double>(step.value1())), step.value2() >= step.value1()};
    } else {
        // value2 is the progress and value1 the goal, and meeting it exactly counts: 30 of 30 is
        // reached.
        p = {std::to_string(step.value2()), std::to_string(step.value1()), step.value2() >= step.value1()};
    }
    return p;
}

// Just the limit: rewardLooks doesn't apply it, and its result can be longer.
int iconCap(int type) {
    switch (type) {
        case T::playerPowerRank: return 6;
        case T::guildPowerRank: return 5;
        case T::dailyOnlineTime: return 4;
        default: return 8;
    }
}

// Gives a text id, not the text. It lists the same activity types as captionFormat, so a new goal
// type needs an entry in both, and one in stepOrder if its claimed steps should sink to the end.
std::optional<int> titleText(int type) {
    switch (type) {
        case T::charge: return txt::sales::RechargeRewards;
        case T::consume: return txt::sales::GoldSpendingRewards;
        case T::bldgLevel: return txt::sales::CommandCentreGoals;
        case T::treasureNormal: return txt::sales::TreasureSearchRewards;
        case T::treasureAdvance: return txt::sales::ExpertTreasureSearch;
        case T::playerPowerRank: return txt::sales::PowerRanking;
        case T::guildPowerRank: return txt::sales::LegionPowerRanking;
        case T::dailyOnlineTime: return txt::sales::OnlineGift;
        case T::playerPowerGoal: return txt::sales::PowerGoals;
        default: return std::nullopt;
    }
}

// The two ranking types share one format. The result is empty for other types, so it has to be
// checked before it is used as a text id.
std::optional<int> captionFormat(int type) {
    switch (type) {
        case T::charge: return txt::sales::RechargeGold;
        case T::consume: return txt::sales::SpendGold;
        case T::bldgLevel: return txt::sales::CommandCentreLevel;
        case T::treasureNormal: return txt::sales::SearchTimes;
        case T::treasureAdvance: return txt::sales::SearchExpertTimes;
        case T::playerPowerRank:
        case T::guildPowerRank: return txt::sales::Rank;
        case T::dailyOnlineTime: return txt::sales::OnlineMinutes;
        case T::playerPowerGoal: return txt::sales::ReachPower;
        default: return std::nullopt;
    }
}

// "Top 4-10 of 500" gives "4-10": the hyphen counts as part of the number so that a range stays
// whole, and the run ends at the first other character. Without a match both iterators are the end
// of the title, which makes an empty string.
std::string captionNumber(const std::string& title) {
    // Plain comparisons keep the bytes of multi-byte characters out; std::isdigit would need a
    // cast first, as such bytes can be negative chars.
    auto part = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
    const auto first = std::find_if(title.begin(), title.end(), part);
    return std::string(first, std::find_if_not(first, title.end(), part));
}

// Ranks are counted from 0, so 0 shows as "1" and 999998 as "999999".
std::string rankText(std::int64_t rank) {
    return rank >= kNotRanked ? TT(txt::battle::NotRanked).text() : std::to_string(rank + 1);
}

}  // namespace korvane::sales
