/*
 * Gathers the bonuses that apply to one buff type as a list of rate and source entries, reading
 * the player's record, legion, tables and the current world layer without changing them. getBuff
 * picks the sources for the type and feeds them to a Collector, whose helpers append an entry when
 * their source applies; the order of those calls is the order of the list. Rates are fractions, so
 * 0.5 means 50 percent, and sumRates adds them into one figure. A missing record or a type without
 * sources gives nullopt, never an empty list.
 */
#include <array>
#include <numeric>

#include "engine/core/Log.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::PlayerRules {

namespace {

using mdl::BuffFrom::Value;
namespace BT = mdl::BuffType;

struct YieldIds {
    int refineTech;
    int secretaryId;
};
// By yield buff type 1 to 5 (iron, copper, oil, silicon, diamond): copper takes secretary 3, oil secretary 2.
constexpr std::array<YieldIds, 5> kYield{{
    {mdl::TechType::IronRefine, 1},
    {mdl::TechType::CopperRefine, 3},
    {mdl::TechType::OilRefine, 2},
    {mdl::TechType::SiRefine, 4},
    {mdl::TechType::DiamondRefine, 5},
}};

// Rates by VIP level 1 to 12.
constexpr std::array<double, 12> kCollectVipRates{0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4};
constexpr std::array<double, 12> kProsperityVipRates{0.2, 0.4, 0.6, 0.8, 1, 1.5, 2, 2.5, 3.5, 4.5, 5.5, 6};

// The tables start at level 1, so level 7 reads index 6 (2 in the prosperity table), and levels
// above 12 use the last entry. No VIP record or a level below 1 gives nullopt, which differs from
// a rate of 0 in the table.
std::optional<double> vipRate(const CharInfoProto& c, const std::array<double, 12>& rates) {
    if (!c.has_vip()) return std::nullopt;
    const int level = c.vip().level();
    if (level < 1) return std::nullopt;
    return rates[static_cast<std::size_t>(std::min(level, 12) - 1)];
}

class Collector {
public:
    Collector(const Player& p, const CharInfoProto& c) : p_(p), c_(c) {}

    void add(double rate, int from) { list_.push_back({rate, from}); }
    // The buff type doubles as the buff id that the player's active buffs are looked up by.
    void item(int buffType, double rate) {
        if (p_.isBuffInEffect(buffType)) add(rate, Value::Item);
    }
    // Each level is worth 0.05, so level 10 adds 0.5. The first tech with the id decides, and at
    // level 0 it adds nothing.
    void tech(int techId) {
        for (const auto& t : c_.technologies().techs())
            if (t.id() == techId) {
                if (t.level() > 0) add(0.05 * t.level(), Value::Tech);
                return;
            }
    }
    void empireMain(double rate) {
        // Only the own legion's win counts: a castle nobody has won yet has winner 0, the id of no legion.
        if (c_.guildid() <= 0 || !c_.has_empiremainbldginfo()) return;
        const auto& e = c_.empiremainbldginfo();
        if (e.status() == mdl::EmpireBldgStatus::Protected && e.lastwinnerguildid() == c_.guildid())
            add(rate, Value::EmpireMainBldg);
    }
    // All castle rows for the tile merge into a single entry holding their sum. Without a legion,
    // a world layer or a positive sum nothing is added.
    void castle(int tx, int ty, const char* field) {
        if (c_.guildid() <= 0) return;
        const auto& view = currentWorldLayer();
        if (!view) return;
        const auto rows = view->getCastleBuff(c_.guildid(), tx, ty);
        if (!rows) return;
        double sum = 0;
        for (const auto* row : *rows)
            if (row) sum += UtilTools::rowNumber(*row, field);
        if (sum > 0) add(sum, Value::EmpireBuff1Bldg);
    }
    void guildTech(int guildTech) {
        const double rate = getGuildTechBuffAsDoublePercent(p_, guildTech);
        if (rate > 0) add(rate, Value::GuildTech);
    }
    // Moves the list out, hence callable only on a collector that is being given up.
    BuffList result() && {
        if (list_.empty()) return std::nullopt;
        return std::move(list_);
    }

private:
    const Player& p_;
    const CharInfoProto& c_;
    std::vector<BuffEntry> list_;
};

}  // namespace

double getGuildTechBuffAsDoublePercent(const Player& p, int guildTechType) {
    if (!p.charInfo || p.charInfo->guildid() <= 0) return 0;
    return p.guildInfo.getGuildTechBuffAsDoublePercent(guildTechType);  // 0 without the legion record
}

// Two lookups: the secretary's id leads to its type, and type and level lead to the upgrade row.
const nlohmann::json* secretaryUpgradeRow(int secretaryId, int level) {
    const auto* config = tableRows<SecretaryConfigRow>().byKey(std::int64_t{secretaryId});
    if (!config) {
        engine::log().warn("no secretaryConfig row for secretary {}", secretaryId);
        return nullptr;
    }
    return GConfig::getSecretaryUpgradeConfig(config->secretaryType, level);
}

// The upgrade row's property plus the resource addition of each assigned general's card. Buff type
// 2, for example, reads secretary 3. A secretary found without any bonus returns 0, while nullopt
// means the record has no such secretary.
std::optional<double> isBuffInSecretary(const Player& p, int buffType) {
    if (!p.charInfo || buffType < 1 || buffType > 5) return std::nullopt;
    const int secretaryId = kYield[static_cast<std::size_t>(buffType - 1)].secretaryId;
    for (const auto& s : p.charInfo->secretaries().secretary()) {
        if (s.id() != secretaryId) continue;
        double rate = 0;
        if (const auto* row = tableRows<SecretaryUpgradeRow>().of(secretaryUpgradeRow(secretaryId, s.level())))
            rate = row->property;
        const auto& generals = tableRows<GeneralConfigRow>();
        for (const auto& g : s.generals()) {
            for (const auto& card : p.charInfo->generalcards().generalcards()) {
                // The secretary's list holds card instance ids; the static id needed for the table
                // comes from the matching card.
                if (card.instid() != g.value()) continue;
                if (const auto* row = generals.byKey(std::int64_t{card.staticid()})) rate += row->resourceAddition;
                break;
            }
        }
        return rate;
    }
    return std::nullopt;
}

BuffList getBuff(const Player& p, int buffType, std::optional<int> x, std::optional<int> y) {
    if (!p.charInfo) return std::nullopt;
    const auto& c = *p.charInfo;
    Collector out(p, c);
    const int baseX = c.basex();
    const int baseY = c.basey();
    switch (buffType) {
        case BT::IronYieldUp:
        case BT::CopperYieldUp:
        case BT::OilYieldUp:
        case BT::SiYieldUp:
        case BT::DiamondYieldUp: {
            out.item(buffType, 0.5);
            // The index relies on the five yield types being numbered 1 to 5, as there is no range
            // check here.
            out.tech(kYield[static_cast<std::size_t>(buffType - 1)].refineTech);
            out.empireMain(1);
            out.castle(baseX, baseY, "productionSpeed");
            if (const auto skill = p.isBuffInSkill(buffType); skill && *skill > 0) out.add(0.01 * *skill, Value::Skill);
            if (const auto secretary = isBuffInSecretary(p, buffType)) out.add(*secretary, Value::Secretary);
            break;
        }
        case BT::IncreaseMapSpeed: {
            out.item(buffType, 1);
            const int vip = c.has_vip() ? c.vip().level() : 0;
            // The steps replace each other: level 8 gets 0.4, not 0.6, and level 1 gets nothing.
            if (vip >= 8) out.add(0.4, Value::Vip);
            else if (vip >= 2) out.add(0.2, Value::Vip);
            out.tech(mdl::TechType::EngineRefine);
            out.guildTech(mdl::GuildTechType::IncreaseTroopAidSpeed);
            out.empireMain(0.5);
            break;
        }
        case BT::CollectRateUp: {
            // Levels 1 to 5 have rate 0 in this table and are left out of the list.
            if (const auto rate = vipRate(c, kCollectVipRates); rate && *rate > 0) out.add(*rate, Value::Vip);
            out.empireMain(0.5);
            // Uses the tile being collected from when given; each missing coordinate falls back to
            // the base's own.
            out.castle(x.value_or(baseX), y.value_or(baseY), "acquisitionSpeed");
            break;
        }
        case BT::ResourceProtection: {
            out.tech(mdl::TechType::StorageRefine);
            out.guildTech(mdl::GuildTechType::IncreaseStorage);
            // Castles grant resource protection through their shelter figure.
            out.castle(baseX, baseY, "shelterQuantity");
            break;
        }
        case BT::ProsperityHurt: {
            if (const auto rate = vipRate(c, kProsperityVipRates)) out.add(*rate, Value::Vip);
            out.castle(baseX, baseY, "boomReduce");
            break;
        }
        default: break;
    }
    return std::move(out).result();
}

// Rates add up and do not compound: 0.5 and 0.2 give 0.7. No list counts as 0.
double sumRates(const BuffList& buffs) {
    if (!buffs) return 0;
    // The start value must be 0.0, since an integer 0 would make accumulate cut every partial sum
    // to a whole number.
    return std::accumulate(buffs->begin(), buffs->end(), 0.0,
                           [](double sum, const BuffEntry& e) { return sum + e.rateInc; });
}

}  // namespace korvane::PlayerRules
