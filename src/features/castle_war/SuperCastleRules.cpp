/*
 * Works out the figures and choices of a castle's panel from the server's messages and the
 * castle's table row. Nothing is kept between calls: the caller hands in the messages, the row and
 * the present time in seconds, while message times are milliseconds and are divided by 1000 before
 * they meet it. A missing row or field reads as 0 through numberOf, and an empty optional means no
 * countdown, caption or refusal. For a levy, levyResource gives the resource number, resourceOf
 * the amount stored under it, levyLoad adds the yield since the last update, and levyBarStart
 * turns a load into a share of the capacity.
 */
#include "src/features/castle_war/SuperCastleRules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/model/Enums.h"

namespace korvane::castle_war {

namespace {

// A table field written as a number or as digits.
double numberOf(const nlohmann::json* row, const std::string& field, double fallback = 0) {
    if (!row || !row->is_object()) return fallback;
    const auto it = row->find(field);
    if (it == row->end()) return fallback;
    if (it->is_number()) return it->get<double>();
    // stod reads a leading number and ignores what follows, so "12x" gives 12. It throws when
    // there is no number or it is out of range, and the fallback is returned.
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

// Accepts digits only: "120" builds up as 1, 12, 120, while an empty text, a sign or a space gives
// no value.
std::optional<std::int64_t> wholeOf(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The bar starts at the share already elapsed: 30 seconds left of 120 give 0.75. More time left
// than the length clamps to 0, and a length of 0 also gives 0 instead of dividing by it.
Run countdown(double seconds, double length) {
    Run r;
    r.seconds = seconds;
    r.startScale = length > 0 ? static_cast<float>(std::clamp(1 - seconds / length, 0.0, 1.0)) : 0.f;
    return r;
}

}  // namespace

// The super castle is known by its tile, whatever castle id the detail carries there.
int castleIdOf(const proto::MapNodeDetailProto& detail) {
    if (detail.x() == kSuperX && detail.y() == kSuperY) return kSuperCastle;
    return detail.castleid();
}

// Reads comma-separated type:id:count entries and drops the type. "3:1001:5,,4:20" gives one item,
// id 1001 with count 5: the empty entry is skipped silently and the last one with a warning.
// Skipped entries do not count towards kMaxTributeItems.
std::vector<TributeEntry> tributeEntries(const nlohmann::json* row) {
    std::vector<TributeEntry> out;
    if (!row || !row->is_object()) return out;
    const auto it = row->find("tribute");
    if (it == row->end() || !it->is_string()) {
        if (it != row->end())
            engine::log().warn("castle: tribute of castle {} is no reward text", row->value("castleId", 0));
        return out;
    }
    const std::string text = it->get<std::string>();
    std::size_t start = 0;
    while (start <= text.size() && out.size() < static_cast<std::size_t>(kMaxTributeItems)) {
        // The last entry has no comma after it and ends at the text's end; start then lies past
        // the size, which ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry(text.data() + start, comma - start);
        start = comma + 1;
        if (entry.empty()) continue;
        const std::size_t a = entry.find(':');
        // Without a first colon there is no second to look for. A third colon stays in the count
        // part, which wholeOf then rejects.
        const std::size_t b = a == std::string_view::npos ? a : entry.find(':', a + 1);
        const auto id = b == std::string_view::npos ? std::nullopt : wholeOf(entry.substr(a + 1, b - a - 1));
        const auto count = b == std::string_view::npos ? std::nullopt : wholeOf(entry.substr(b + 1));
        if (!id || !count) {
            engine::log().warn("castle: tribute entry '{}' is not type:id:count", std::string(entry));
            continue;
        }
        out.push_back({*id, *count});
    }
    return out;
}

// A held castle gets a text at every stage, the safe one included; one that is not held has none
// until it is past the safe stage.
std::optional<int> stageTail(int stage, bool held) {
    if (held) return stage >= kLastStage ? txt::castlepanel::FinalAssault : txt::castlepanel::AttacksGrow;
    if (stage <= kSafeStage) return std::nullopt;
    return txt::castlepanel::NPCTroopsGather;
}

// Counts down to the next stage, whose length stands in the row under that stage's number. If
// stage 3 takes 3600 seconds and stage 2 began 600 seconds ago, 3000 are left and the bar starts
// at about 0.17. At the last stage the last length is used again.
std::optional<Run> npcAttackRun(const proto::MapNodeDetailProto& detail, const nlohmann::json* row, bool held,
                                double nowSec) {
    const auto& special = detail.specialnodeinfo();
    const int stage = special.attackstage();
    if (!held && stage <= kSafeStage) return std::nullopt;
    const int next = std::min(stage + 1, kLastStage);
    const double length = numberOf(row, "NpcAttackStage" + std::to_string(next));
    // The stage change is preferred, the last call of the NPC attack stands in for it, and 0 is
    // left when neither is set.
    const double begin = special.has_laststagechangedtime()    ? static_cast<double>(special.laststagechangedtime())
                         : special.has_lastcallnpcattacktime() ? static_cast<double>(special.lastcallnpcattacktime())
                                                               : 0.0;
    const double rest = length - (nowSec - begin / 1000);
    if (rest <= 0) return std::nullopt;
    return countdown(rest, length);
}

// Holding from 100 to 300 seconds, at 150 there are 150 left and the bar stands at 0.25. The
// seconds are not cut at 0 and turn negative once the end has passed.
std::optional<Run> holdingRun(const proto::EmpireMainBldgNodeProto& info, double nowSec) {
    const double start = static_cast<double>(info.curoccupyguildinfo().lastoccupiedtimestamp()) / 1000;
    const double end = static_cast<double>(info.curstatusendtime()) / 1000;
    Run r;
    r.seconds = end - nowSec;
    // A start equal to its end has no span to fill: the bar is full.
    r.startScale = end > start ? static_cast<float>(std::clamp((nowSec - start) / (end - start), 0.0, 1.0)) : 1.f;
    return r;
}

std::optional<Run> handInRun(const proto::EmpireMainBldgNodeProto& info, const nlohmann::json* row) {
    // A remaining time and not a moment, so no clock is needed. Rounding up keeps a started
    // second: 2500 ms count as 3, and with a hold time of 12 the bar starts at 0.75.
    const double h = info.has_gettributecd() ? std::ceil(static_cast<double>(info.gettributecd()) / 1000) : 0;
    if (info.tributenumber() <= 0 || h <= 0) return std::nullopt;
    return countdown(h, numberOf(row, "handedInHoldTime"));
}

// The wait is added to the key time, which is rounded up to a second: 9500 ms, a wait of 60 and a
// present time of 30 give 10 + 60 - 30 = 40. The result is negative once the output is due.
double nextOutputSeconds(const proto::EmpireMainBldgNodeProto& info, const nlohmann::json* row, double nowSec) {
    return std::ceil(static_cast<double>(info.tributekeytime()) / 1000) + numberOf(row, "handedInCD") - nowSec;
}

std::optional<int> statusCaption(int status) {
    switch (status) {
        case mdl::EmpireBldgStatus::OpenNoBattle: return txt::castlepanel::CastleWarOpen;
        case mdl::EmpireBldgStatus::Protected: return txt::castlepanel::UnderProtection;
        case mdl::EmpireBldgStatus::Preparing: return txt::castlepanel::Preparing;
        default: return std::nullopt;
    }
}

// Unset parts of a message read as their defaults, so a castle without a holder gives 0.
int holderOf(const proto::MapNodeDetailProto& detail) {
    return detail.specialnodeinfo().mainbldginfo().curoccupyguildinfo().guildid();
}

// Troops that wait at the node and belong to the holder's legion, earliest end time first. With
// holder 0 these are the waiting troops without a legion. The stable sort leaves equal end times
// in the message's order, so rows do not swap between refreshes for that reason.
std::vector<proto::MovingTroopProto> garrison(const proto::MapNodeDetailProto& detail) {
    const int holder = holderOf(detail);
    std::vector<proto::MovingTroopProto> out;
    for (const auto& t : detail.movingtroops())
        if (t.status() == mdl::TroopStatus::OnHoldInNodeWait4Battle && t.senderguildid() == holder) out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.endtime() < b.endtime(); });
    return out;
}

std::int64_t tankCount(const proto::MovingTroopProto& troop) {
    std::int64_t sum = 0;
    for (const auto& u : troop.units()) sum += u.tankinfo().count();
    return sum;
}

// The level is checked first, so a commander who fails both conditions is told about the level. A
// row without an open level lets every level from 0 up pass.
std::optional<int> attackRefusal(int level, const nlohmann::json* row, int guildId) {
    if (level < static_cast<int>(numberOf(row, "openLevel"))) return txt::castlepanel::CommanderLevelNeededAttack;
    if (guildId <= 0) return txt::castlepanel::JoinLegionAttack;
    return std::nullopt;
}

// True only on the change into protection, so the remembered status must be the one from before
// the new detail. A castle that was already protected does not count.
bool closesForProtection(int remembered, int status) {
    return remembered != mdl::EmpireBldgStatus::Protected && status == mdl::EmpireBldgStatus::Protected;
}

// Gives 0 when the row names no resource; resourceNameText and resourceOf answer 0 to that as
// well. Their two switches must keep the same numbering from 1 to 5.
int levyResource(const nlohmann::json* row) { return static_cast<int>(numberOf(row, "PayTaxesType")); }

int resourceNameText(int resource) {
    switch (resource) {
        case 1: return txt::things::Iron;
        case 2: return txt::things::Copper;
        case 3: return txt::things::Oil;
        case 4: return txt::things::Silicon;
        case 5: return txt::things::DiamondMine;
        default: return 0;
    }
}

std::int64_t resourceOf(const proto::MovingTroopProto& troop, int resource) {
    switch (resource) {
        case 1: return troop.iron();
        case 2: return troop.copper();
        case 3: return troop.oil();
        case 4: return troop.si();
        case 5: return troop.diamond();
        default: return 0;
    }
}

// Slot 0 at stage 2 reads the field "FirstPayTaxes2"; any other slot reads the "Second" fields.
double yieldPerSecond(const nlohmann::json* row, int slot, int stage) {
    return numberOf(row, std::string(slot == 0 ? "First" : "Second") + "PayTaxes" + std::to_string(stage));
}

// With 100 stored, an update 20 seconds ago and 1.5 per second the load is 130, or 120 if that is
// the capacity. An update time ahead of the clock adds nothing instead of taking away, and
// fractions are cut off.
std::int64_t levyLoad(const proto::MovingTroopProto& troop, int resource, double perSecond, double nowSec) {
    const double since = nowSec - static_cast<double>(troop.lastresourceupdatetime()) / 1000;
    const double load = static_cast<double>(resourceOf(troop, resource)) + std::max(since, 0.0) * perSecond;
    return std::max<std::int64_t>(0, std::min(static_cast<std::int64_t>(load), troop.collectcapacity()));
}

// A load of 30 in a capacity of 120 gives 0.25; a capacity of 0 would divide by zero and gives an
// empty bar.
float levyBarStart(std::int64_t hasLevy, std::int64_t capacity) {
    if (capacity <= 0) return 0.f;
    return static_cast<float>(std::clamp(static_cast<double>(hasLevy) / static_cast<double>(capacity), 0.0, 1.0));
}

// The status alone does not decide: an empire troop has to be waiting at the node, a normal one
// has to have collected its fill.
bool returnsWithoutConfirm(const proto::MovingTroopProto& troop) {
    const int type = troop.type(), status = troop.status();
    if ((type == mdl::MovingTroopType::TopEmpire || type == mdl::MovingTroopType::LocalEmpire) &&
        status == mdl::TroopStatus::OnHoldInNodeWait4Battle)
        return true;
    return type == mdl::MovingTroopType::Normal && status == mdl::TroopStatus::CollectFull;
}

const proto::MovingTroopProto* slotTroop(const proto::MapNodeDetailProto& detail, std::int64_t uniqid) {
    // An id of 0 or below stands for no troop; without this check it could match a troop whose id
    // is unset.
    if (uniqid <= 0) return nullptr;
    // The pointer leads into the detail itself, so it holds only as long as that detail lives and
    // its troop list is unchanged.
    for (const auto& t : detail.movingtroops())
        if (t.uniqid() == uniqid) return &t;
    return nullptr;
}

}  // namespace korvane::castle_war
