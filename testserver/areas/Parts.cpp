// Tank parts: fitting and taking off (a fit takes off what its tank type and slot held), reinforcement for
// diamonds and luck items, transformation for materials, evolution into the target kind, resolving parts and
// shards, and combining shards into a part. Costs are checked and spent from the state; every change is told
// with the messages the client applies. A reinforcement below a sure chance succeeds on every other attempt,
// so that a played-through flow sees both outcomes.
#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <string_view>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// The shard refund 9111 is also the last entry of kMaterials, so resolving shards yields a
// material that transformations spend.
constexpr int kUniversalShard = 11701, kLuckItem = 9112, kGuaranteeItem = 9113, kShardRefund = 9111;
// The order is fixed by the tables: entry j pairs with the columns needItem(j+1) and
// remouldItem(j+1), so needItem1 is paid in 9108 and needItem4 in 9111.
constexpr int kMaterials[] = {9108, 9109, 9110, 9111};
constexpr int kMaxStar = 10, kEvolutionStar = 4, kGuaranteeFreeLevel = 3, kShardResolveMost = 100;
constexpr int kShardFilter = 0;

// Takes a JSON number or a number written as text. A missing key, another type or text that is not
// wholly a number gives 0, so "12" reads 12 and "12a" reads 0, and callers cannot tell absent from
// zero.
double tableNumber(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return 0;
    const auto& s = it->get_ref<const std::string&>();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // trailing text.
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

int wholeParts(const json& row, const char* key) { return static_cast<int>(tableNumber(row, key)); }

// Whole numbers come back as decimal text, so callers can parse a column the same way whether the
// table holds 205 or "205".
std::string text(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Empty fields are kept and the result has at least one element: "a,,b" gives three fields, and an
// empty text gives one empty field. The cost parser relies on this to see an empty entry.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t end = s.find(sep, at);
        out.emplace_back(s.substr(at, end == std::string_view::npos ? s.npos : end - at));
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

// The whole text must be an int. Empty text, leading blanks, a plus sign, trailing characters and
// values out of int range all give nullopt, so a bad field stays distinct from a real 0.
std::optional<int> wholeText(const std::string& s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

const json* rowById(const std::string& table, const char* key, int id) {
    for (const json& row : GameData::instance().rows(table))
        if (wholeParts(row, key) == id) return &row;
    return nullptr;
}

const json* kindRow(int staticId) { return rowById("PartsConfig", "id", staticId); }
const json* partItemRow(int id) { return rowById("ItemConfig", "Id", id); }

// One search serves the reinforcement, transformation and evolution tables: part and quality come
// from the kind, while levelKey names the column compared with the part's level or star.
const json* partLevelRow(const std::string& table, const char* levelKey, const json& kind, int level) {
    for (const json& row : GameData::instance().rows(table))
        if (wholeParts(row, "part") == wholeParts(kind, "part") &&
            wholeParts(row, "quality") == wholeParts(kind, "quality") && wholeParts(row, levelKey) == level)
            return &row;
    return nullptr;
}

// Reads the request's "values" list. A text that is no number becomes 0 and keeps its place, so
// ["7","x"] gives 7, 0; elements that are neither whole numbers nor text are left out. Callers
// check the size before indexing.
std::vector<int> intsParts(const json& body) {
    std::vector<int> out;
    if (body.is_object() && body.contains("values") && body["values"].is_array())
        for (const json& v : body["values"]) {
            if (v.is_number_integer()) {
                out.push_back(v.get<int>());
            } else if (v.is_string()) {
                out.push_back(wholeText(v.get<std::string>()).value_or(0));
            }
        }
    return out;
}

// Unlike the list form, only a JSON whole number counts here; the text "5" gives nullopt, which
// partOf turns into a refusal.
std::optional<int> intValueParts(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

// The client is sent the new total, not the difference: 5 held and a change of -3 sends 2. The
// total is held at 0 from below, so callers must check the stock before spending.
void changePartItem(Turn& t, int id, std::int64_t by) {
    const std::int64_t now = std::max<std::int64_t>(0, t.state.itemCount(id) + by);
    t.state.setItemCount(id, now);
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", now}});
}

// A slot without a row gives 0, which means no level requirement.
int slotOpenLevel(int slot) {
    const json* row = rowById("PartsSlotConfig", "id", slot);
    return row ? wholeParts(*row, "openPlayerLv") : 0;
}

// Percentage points added to the reinforcement chance; the highest tier reached counts alone, so
// VIP 7 gives 20.
int vipBonus(int vip) { return vip >= 9 ? 30 : vip >= 6 ? 20 : vip >= 3 ? 10 : 0; }

// Without the row the cap is 0, and strengthenRequest then refuses any part of level 0 or above.
int partLevelCap() {
    const json* row = rowById("openLv", "id", 4);
    return row ? wholeParts(*row, "maxLv") : 0;
}

// The evolution cost "kind:item:count,...": item and count of each entry up to the first empty one.
std::vector<std::pair<int, int>> evolutionCost(const json& kind) {
    std::vector<std::pair<int, int>> out;
    for (const auto& entry : split(text(kind, "needItems"), ',')) {
        // An empty entry ends the list, while one with too few fields is only skipped:
        // "1:9108:20,,1:9109:5" costs 20 of 9108 and nothing more.
        if (entry.empty()) break;
        const auto fields = split(entry, ':');
        if (fields.size() < 3) continue;
        const auto id = wholeText(fields[1]), count = wholeText(fields[2]);
        if (id && count && *count > 0) out.emplace_back(*id, *count);
    }
    return out;
}

// Sends the refusal itself, so a caller only returns on null. The pointer leads into the state's
// own list: writing through it changes the state, and it must not be used once the part is
// removed.
PartsState::Part* partOf(Turn& t, const char* request, std::optional<int> instId) {
    PartsState::Part* part = instId ? t.state.parts.find(*instId) : nullptr;
    if (!part) t.refuse(request, "no such part");
    return part;
}

void dressRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_DRESS";
    PartsState::Part* part = partOf(t, name, intValueParts(body));
    if (!part) return;
    const json* kind = kindRow(part->staticId);
    if (!kind) return t.refuse(name, "the part's kind has no row");
    const int slot = wholeParts(*kind, "part"), type = wholeParts(*kind, "tankType");
    if (t.state.level < slotOpenLevel(slot)) return t.refuse(name, "the slot is not open at this level");
    for (PartsState::Part& other : t.state.parts.parts) {
        // Skipping the part itself lets a fitted part be fitted again without first being reported
        // as taken off.
        if (other.instId == part->instId || other.position == 0) continue;
        const json* o = kindRow(other.staticId);
        // Both must match, so a part in the same slot of another tank type stays fitted.
        if (o && wholeParts(*o, "part") == slot && wholeParts(*o, "tankType") == type) {
            // Cleared before the message is built, so the client is told position 0.
            other.position = 0;
            t.send("S2C_SPAREPART_UNDRESSED", other.toJson());
        }
    }
    // A position of 0 means not fitted; any other value is the slot number taken from the part's
    // kind.
    part->position = slot;
    t.send("S2C_SPAREPART_DRESSED", part->toJson());
}

void undressRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_UNDRESS";
    PartsState::Part* part = partOf(t, name, intValueParts(body));
    if (!part) return;
    if (part->position == 0) return t.refuse(name, "the part is not fitted");
    part->position = 0;
    t.send("S2C_SPAREPART_UNDRESSED", part->toJson());
}

// Expects the part's instance id and the number of luck items. All checks come before the first
// payment, so a refusal costs nothing.
void strengthenRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_STRENGTHEN";
    const auto v = intsParts(body);
    // A negative count would pass the stock check below and lower the chance.
    if (v.size() < 2 || v[1] < 0) return t.refuse(name, "no part and luck count");
    PartsState::Part* part = partOf(t, name, v[0]);
    if (!part) return;
    const json* kind = kindRow(part->staticId);
    // The row of the current level holds the price and rate of the step to the next one; a missing
    // row is refused like the cap.
    const json* row = kind ? partLevelRow("PartsReinforceConfig", "reinforceLv", *kind, part->level) : nullptr;
    if (!row || part->level >= partLevelCap()) return t.refuse(name, "at the level cap");
    PlayerState& s = t.state;
    const std::int64_t price = static_cast<std::int64_t>(tableNumber(*row, "needDiamond"));
    if (s.diamond < price) return t.refuse(name, "not enough diamonds");
    if (s.itemCount(kLuckItem) < v[1]) return t.refuse(name, "not enough luck items");
    // Paid before the outcome is settled, so a failed attempt costs the same as a successful one.
    s.diamond -= price;
    sendResources(t);
    if (v[1] > 0) changePartItem(t, kLuckItem, -v[1]);
    // With a rate of 60, 2 luck items and VIP 6 the chance is 60 + 10 + 20 = 90, still below a
    // sure 100.
    const int chance = wholeParts(*row, "rate") + 5 * v[1] + vipBonus(s.vip);
    // The counter moves only when the chance is below 100, because the first test cuts the second
    // off. It is shared by all parts: an even count succeeds and the next one fails, whatever the
    // chance.
    const bool success = chance >= 100 || s.parts.attempts++ % 2 == 0;
    if (success) ++part->level;
    t.send("S2C_SPAREPART_STRENGTHENED", {{"values", {success ? 1 : 0, part->instId, part->level}}});
}

// Takes the part and either 0 or 5 guarantee items. No chance is involved: once the costs are met
// the star rises.
void increaseStarRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_INCREASE_STAR";
    const auto v = intsParts(body);
    if (v.size() < 2 || (v[1] != 0 && v[1] != 5)) return t.refuse(name, "no part and guarantee count");
    PartsState::Part* part = partOf(t, name, v[0]);
    if (!part) return;
    if (part->star >= kMaxStar) return t.refuse(name, "at the highest star");
    // This compares the reinforcement level, not the star; paying the 5 guarantee items lifts the
    // requirement.
    if (v[1] == 0 && part->level < kGuaranteeFreeLevel) return t.refuse(name, "below level 3 without guarantee");
    const json* kind = kindRow(part->staticId);
    const json* row = kind ? partLevelRow("PartsTransformConfig", "remouldLv", *kind, part->star) : nullptr;
    if (!row) return t.refuse(name, "no transform row");
    PlayerState& s = t.state;
    int need[4];
    // All four materials are checked before any is spent, so a shortage in the last one leaves the
    // first three untouched. A missing or negative cost counts as 0.
    for (int j = 0; j < 4; ++j) {
        need[j] = std::max(0, wholeParts(*row, ("needItem" + std::to_string(j + 1)).c_str()));
        if (s.itemCount(kMaterials[j]) < need[j]) return t.refuse(name, "a material is short");
    }
    if (s.itemCount(kGuaranteeItem) < v[1]) return t.refuse(name, "not enough guarantee items");
    for (int j = 0; j < 4; ++j)
        if (need[j] > 0) changePartItem(t, kMaterials[j], -need[j]);
    if (v[1] > 0) changePartItem(t, kGuaranteeItem, -v[1]);
    ++part->star;
    t.send("S2C_SPAREPART_INC_STAR_RESULT", {{"values", {part->instId, part->level, part->star}}});
}

// Takes the part out of the list and tells the client.
void removePart(Turn& t, int instId) {
    auto& parts = t.state.parts.parts;
    const auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.instId == instId; });
    if (it == parts.end()) return;
    // Copied before the erase, which destroys the element the iterator points to.
    const json told = it->toJson();
    parts.erase(it);
    t.send("S2C_SPAREPART_REMOVED", told);
}

// The instance id comes from a counter that only moves forward here, so a new part does not take
// over the id of a removed one.
void addPart(Turn& t, int staticId, int level, int star, int position) {
    PartsState& ps = t.state.parts;
    PartsState::Part part{ps.nextInstId++, staticId, level, star, position};
    ps.parts.push_back(part);
    t.send("S2C_SPAREPART_ADDED", part.toJson());
}

// Evolution replaces the part: the old instance is removed and a new one of the target kind is
// added under a new id.
void evolveRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_TRANSFORM";
    PartsState::Part* part = partOf(t, name, intValueParts(body));
    if (!part) return;
    const json* kind = kindRow(part->staticId);
    const auto target = kind ? wholeText(text(*kind, "evolutionTarget")) : std::nullopt;
    // The target's own row must exist too, otherwise the new part would have no kind to look up.
    if (!target || !kindRow(*target)) return t.refuse(name, "the part has no evolution target");
    if (part->star < kEvolutionStar) return t.refuse(name, "below star 4");
    PlayerState& s = t.state;
    const auto cost = evolutionCost(*kind);
    for (const auto& [id, count] : cost)
        if (s.itemCount(id) < count) return t.refuse(name, "an item is short");
    for (const auto& [id, count] : cost) changePartItem(t, id, -count);
    // Gives back materials by the old kind and the current star, after the cost is paid; without a
    // matching row nothing is returned.
    if (const json* back = partLevelRow("PartsEvolutionConfig", "remouldLv", *kind, part->star))
        for (int j = 0; j < 4; ++j)
            if (const int n = wholeParts(*back, ("remouldItem" + std::to_string(j + 1)).c_str()); n > 0)
                changePartItem(t, kMaterials[j], n);
    // The copy is needed because part points at the element that removePart erases, and its values
    // are still used for the new part.
    const PartsState::Part old = *part;
    removePart(t, old.instId);
    // Level, star and position carry over, so a fitted part stays fitted as the new kind; the
    // position travels in the added message.
    addPart(t, *target, old.level, old.star, old.position);
}

// A fitted part must be taken off first. The refund adds diamonds by level and materials by star,
// each only if its table has a matching row with a positive amount.
void decomposePartRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_DECOMPOSE_PART";
    PartsState::Part* part = partOf(t, name, intValueParts(body));
    if (!part) return;
    if (part->position != 0) return t.refuse(name, "the part is fitted");
    const json* kind = kindRow(part->staticId);
    const PartsState::Part old = *part;
    removePart(t, old.instId);
    // A part whose kind has no row is still removed, just without a refund.
    if (!kind) return;
    if (const json* row = partLevelRow("PartsReinforceConfig", "reinforceLv", *kind, old.level)) {
        if (const auto d = static_cast<std::int64_t>(tableNumber(*row, "resolveDiamond")); d > 0) {
            t.state.diamond += d;
            sendResources(t);
        }
    }
    if (const json* row = partLevelRow("PartsTransformConfig", "remouldLv", *kind, old.star))
        for (int j = 0; j < 4; ++j)
            if (const int n = wholeParts(*row, ("remouldItem" + std::to_string(j + 1)).c_str()); n > 0)
                changePartItem(t, kMaterials[j], n);
}

void decomposeShardRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_DECOMPOSE_SHARD";
    const auto v = intsParts(body);
    if (v.size() < 2 || v[1] < 1 || v[1] > kShardResolveMost) return t.refuse(name, "no shard and count of 1 to 100");
    const json* item = partItemRow(v[0]);
    if (!item || wholeParts(*item, "filterType") != kShardFilter) return t.refuse(name, "not a part shard");
    if (t.state.itemCount(v[0]) < v[1]) return t.refuse(name, "not enough shards");
    changePartItem(t, v[0], -v[1]);
    // The yield of one shard is cut to a whole number before multiplying: an extendProp of 3 and
    // 10 shards give 30 of the refund item.
    if (const auto back = static_cast<std::int64_t>(tableNumber(*item, "extendProp")) * v[1]; back > 0)
        changePartItem(t, kShardRefund, back);
}

void combineRequest(const json& body, Turn& t) {
    const char* name = "C2S_SPAREPART_COMBINE";
    const auto v = intsParts(body);
    // The universal shard only fills up a shortage of another shard and cannot be combined by
    // itself.
    if (v.size() < 2 || v[0] == kUniversalShard) return t.refuse(name, "no shard to combine");
    const json* item = partItemRow(v[0]);
    // The item's prop1 reads "kind:need", so "205:20" makes one part of kind 205 from 20 shards.
    const auto fields = item ? split(text(*item, "prop1"), ':') : std::vector<std::string>{};
    const auto kind = fields.size() > 1 ? wholeText(fields[0]) : std::nullopt;
    const auto need = fields.size() > 1 ? wholeText(fields[1]) : std::nullopt;
    if (!kind || !need || *need < 1 || !kindRow(*kind)) return t.refuse(name, "the shard combines into nothing");
    PlayerState& s = t.state;
    // Any nonzero second value allows universal shards to help; with 0 they count as none.
    const std::int64_t own = s.itemCount(v[0]), universal = v[1] ? s.itemCount(kUniversalShard) : 0;
    if (own + universal < *need) return t.refuse(name, "not enough shards");
    // The part's own shards go first: with 20 needed, 15 owned and universal shards allowed, 15
    // own and 5 universal ones are spent.
    const std::int64_t fromOwn = std::min<std::int64_t>(own, *need);
    changePartItem(t, v[0], -fromOwn);
    if (*need > fromOwn) changePartItem(t, kUniversalShard, -(*need - fromOwn));
    // A combined part starts at level 0 and star 0, not fitted.
    addPart(t, *kind, 0, 0, 0);
}

}  // namespace

// The keys must match those fromEnterGame reads, since applyTo writes the saved record in this
// same form.
json PartsState::Part::toJson() const {
    return {
        {"instId", instId}, {"staticId", staticId}, {"level", level}, {"star", star}, {"equippedPositionId", position}};
}

PartsState PartsState::fromEnterGame(const json& c) {
    PartsState s;
    for (const json& p : recordList(c, "parts", "parts")) {
        Part one{wholeParts(p, "instId"), wholeParts(p, "staticId"), wholeParts(p, "level"), wholeParts(p, "star"),
                 wholeParts(p, "equippedPositionId")};
        // Keeps the counter above every loaded id: after ids 3 and 8 the next part gets at least
        // 9.
        s.nextInstId = std::max(s.nextInstId, one.instId + 1);
        s.parts.push_back(one);
    }
    return s;
}

// Replaces the record's whole "parts" entry, nested as parts.parts, the shape fromEnterGame reads
// back.
void PartsState::applyTo(json& c) const {
    json list = json::array();
    for (const Part& p : parts) list.push_back(p.toJson());
    c["parts"] = {{"parts", std::move(list)}};
}

PartsState::Part* PartsState::find(int instId) { return recordWith(parts, &Part::instId, instId); }

void registerParts(AreaHandlers& table) {
    table.on("C2S_SPAREPART_DRESS", dressRequest);
    table.on("C2S_SPAREPART_UNDRESS", undressRequest);
    table.on("C2S_SPAREPART_STRENGTHEN", strengthenRequest);
    table.on("C2S_SPAREPART_INCREASE_STAR", increaseStarRequest);
    // The request names run against the table names: TRANSFORM is the evolution, while
    // INCREASE_STAR above is the step that uses PartsTransformConfig.
    table.on("C2S_SPAREPART_TRANSFORM", evolveRequest);
    table.on("C2S_SPAREPART_DECOMPOSE_PART", decomposePartRequest);
    table.on("C2S_SPAREPART_DECOMPOSE_SHARD", decomposeShardRequest);
    table.on("C2S_SPAREPART_COMBINE", combineRequest);
}

}  // namespace testserver
