// Generals: recruiting (priced by today's draws, paid in gold or diamond), levelling a card up into its upgrade
// target for items, advancing six cards of one quality into one of the next (compose items, gold for the
// missing ones) and decomposing cards into items. Every answer follows the cards and items in the state.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// These are the pay types a draw request carries as its first value; any other value is refused.
constexpr int kGold = 1, kDiamond = 2;
// An advance that lacks compose items pays kGoldPerComposeItem gold for each one missing.
// kBatchCap bounds how many cards one batch decompose takes.
constexpr int kComposeItem = 9601, kGoldPerComposeItem = 5, kBatchCap = 200;
constexpr int kBatchByGeneral = 2;

// Static config, filled once by tables() and read-only afterwards. The price lists are indexed
// from 0, so the first draw of a day costs entry 0.
struct Tables {
    std::map<int, json> generals;
    std::vector<std::int64_t> goldPrices, diamondPrices;  // by draw, from the first
    std::map<int, std::vector<int>> codexByQuality;       // level-1 rows by quality, in table order
};

// The third argument of parse turns exceptions off, so broken JSON yields a discarded value that
// is not an object. A missing file, broken JSON and a missing array therefore end in the same log
// line and an empty array, and the callers simply load no rows.
json readGeneralTable(const char* file, const char* name) {
    const auto path = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" / file;
    std::ifstream in(path);
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.contains(name) || !doc[name].is_array()) {
        engine::log().error("testserver: cannot read the table {}", path.string());
        return json::array();
    }
    return doc[name];
}

const Tables& tables() {
    // The static local is built on the first call and kept for the life of the process, so a table
    // edited on disk shows up after a restart.
    static const Tables t = [] {
        Tables d;
        for (const json& row : readGeneralTable("GeneralConfig.json", "GeneralConfig")) {
            const int id = static_cast<int>(num(row, "id"));
            d.generals[id] = row;
            // A row enters the draw and advance pools only when its photoId equals its own id.
            // Other rows stay reachable through general(), for example as an upgrade target.
            if (num(row, "photoId") == id) d.codexByQuality[static_cast<int>(num(row, "quality"))].push_back(id);
        }
        for (const json& row : readGeneralTable("GeneralExtractGold.json", "GeneralExtractGold"))
            d.goldPrices.push_back(num(row, "gold"));
        for (const json& row : readGeneralTable("GeneralExtractDiamond.json", "GeneralExtractDiamond"))
            d.diamondPrices.push_back(num(row, "Diamond"));
        return d;
    }();
    return t;
}

// The pointer leads into the static table, so it stays valid for the rest of the run. An unknown
// id gives null, which callers must test before they dereference it.
const json* general(int staticId) {
    const auto& g = tables().generals;
    const auto it = g.find(staticId);
    return it == g.end() ? nullptr : &it->second;
}

// "kind:id:count,..." as (id, count) pairs.
std::vector<std::pair<int, std::int64_t>> itemList(const json* row, const char* key) {
    std::vector<std::pair<int, std::int64_t>> out;
    // A missing row, a missing key or a value that is not a string gives an empty list instead of
    // an error, so the loops over the result just do nothing.
    if (!row || !row->contains(key) || !(*row)[key].is_string()) return out;
    std::stringstream entries((*row)[key].get<std::string>());
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        std::stringstream fields(entry);
        std::string kind, id, count;
        // "1:9601:5,2:40:3" becomes (9601, 5) and (40, 3); the kind is read but dropped. An entry
        // with fewer than three fields is skipped.
        if (std::getline(fields, kind, ':') && std::getline(fields, id, ':') && std::getline(fields, count, ':')) {
            try {
                // stoi and stoll throw on text without a leading number or on a number out of
                // range. Both run before the pair is stored, so a bad entry is left out whole and
                // the rest of the list still counts.
                out.emplace_back(std::stoi(id), std::stoll(count));
            } catch (const std::exception&) {}
        }
    }
    return out;
}

// Elements that are not integers are dropped, so a position in the result counts integers only. A
// body without a "values" array gives an empty vector, which the handlers turn into a refusal.
std::vector<int> valuesGenerals(const json& body) {
    std::vector<int> v;
    if (body.is_object() && body.contains("values") && body["values"].is_array())
        for (const json& x : body["values"])
            if (x.is_number_integer()) v.push_back(x.get<int>());
    return v;
}

// The message carries the count now held, not the change, so it has to be sent after the state was
// updated.
void sendItem(Turn& t, int id) {
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", t.state.itemCount(id)}, {"showFlyingReminder", true}});
}

void changeGeneralItem(Turn& t, int id, std::int64_t by) {
    // operator[] creates the entry when the player holds none of the item, so the same path serves
    // a first gain and a spend.
    auto& count = t.state.items[id];
    count = std::max<std::int64_t>(0, count + by);
    sendItem(t, id);
    // Items at zero are not kept in the state. count refers into the map, so it must not be used
    // after this erase.
    if (count == 0) t.state.items.erase(id);
}

// The static id must be in the general table, because the row is dereferenced without a test.
// Taking the instance id also advances the counter, so two new cards never share one. Usage is set
// to 0 rather than left empty, which makes toJson write it.
GeneralCardState newCard(PlayerState& s, int staticId) {
    GeneralCardState card;
    card.staticId = staticId;
    card.instId = s.nextGeneralCardInstId++;
    card.level = static_cast<int>(num(*general(staticId), "level"));
    card.usage = 0;
    return card;
}

// The n-th draw of all time picks mostly low qualities: five in ten quality 1, then 2, 2, 3, 4, 5.
int drawnGeneral(int n) {
    static constexpr int kQualityOfDraw[10] = {1, 1, 1, 1, 1, 2, 2, 3, 4, 5};
    const auto& byQuality = tables().codexByQuality;
    // The last digit of n picks the quality and the remaining digits walk through its rows: n = 27
    // gives quality 3 and row 2, or row 0 if that quality has two rows. A quality without rows
    // falls back to the next lower one, and 0 means that none was found down to quality 1.
    for (int q = kQualityOfDraw[n % 10]; q >= 1; --q)
        if (const auto it = byQuality.find(q); it != byQuality.end() && !it->second.empty())
            return it->second[static_cast<std::size_t>(n / 10) % it->second.size()];
    return 0;
}

std::int64_t priceOf(const std::vector<std::int64_t>& table, int drawsToday, int count) {
    std::int64_t sum = 0;
    // Without this return the index below would become -1 for an empty table.
    if (table.empty()) return 0;
    // Draws past the end of the table cost its last price. With 10 prices, 8 draws made today and
    // a count of 5, the indices are 8, 9, 9, 9, 9.
    for (int i = 1; i <= count; ++i)
        sum += table[static_cast<std::size_t>(std::min<int>(drawsToday + i, static_cast<int>(table.size())) - 1)];
    return sum;
}

// Everything that can refuse the draw is checked before the payment, so a refused request leaves
// the state as it was.
void drawRequest(const json& body, Turn& t) {
    const char* name = "C2S_DRAW_GENERAL_CARD";
    PlayerState& s = t.state;
    const auto v = valuesGenerals(body);
    if (v.size() < 2 || (v[0] != kGold && v[0] != kDiamond)) return t.refuse(name, "needs a pay type and a count");
    const int count = v[1];
    if (count != 1 && count != 5) return t.refuse(name, "draws 1 or 5");
    const std::int64_t price = priceOf(v[0] == kGold ? tables().goldPrices : tables().diamondPrices,
                                       s.todayDrawCardTimes, count);
    if (v[0] == kGold ? s.gold() < price : s.diamond < price) return t.refuse(name, "cannot pay");
    // Draw 0 asks for quality 1, the last fallback of every other draw. If it finds a general, the
    // draws below find one too and newCard gets a valid id.
    if (drawnGeneral(0) == 0) return t.refuse(name, "no generals to draw");
    if (v[0] == kGold) {
        spendGold(t, price);
    } else {
        s.diamond -= price;
        t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond, 0}}});
    }
    json drawn = json::array();
    // Taken before the loop, because the card list grows inside it; before + i then rises by
    // exactly one per card.
    const int before = static_cast<int>(s.generalCards.size()) + s.todayDrawCardTimes;
    for (int i = 0; i < count; ++i) {
        s.generalCards.push_back(newCard(s, drawnGeneral(before + i)));
        drawn.push_back(s.generalCards.back().toJson());
        t.send("S2C_GENERAL_CARD_ADD", drawn.back());
    }
    // Raised after the price was computed, so the next request starts at the following price step.
    // The reply reports the new value.
    s.todayDrawCardTimes += count;
    t.send("S2C_GENERAL_CARD_DRAWED", {{"generalCards", drawn},
                                       {"nextGeneralCardInstId", s.nextGeneralCardInstId},
                                       {"todayDrawCardTimes", s.todayDrawCardTimes}});
}

// The card keeps its instance id and its other fields; only the static id and level change to
// those of the upgrade target. The client is told of this as a removal followed by an addition.
void strengthenGeneralRequest(const json& body, Turn& t) {
    const char* name = "C2S_STRENGTHEN_GENERAL_CARD";
    PlayerState& s = t.state;
    const auto v = valuesGenerals(body);
    GeneralCardState* card = v.empty() ? nullptr : s.generalCard(v[0]);
    if (!card) return t.refuse(name, "no such card");
    if (!card->free()) return t.refuse(name, "the card is busy");
    const json* row = general(card->staticId);
    const int target = row ? static_cast<int>(num(*row, "upgradeTarget")) : 0;
    if (!target || !general(target)) return t.refuse(name, "no upgrade target");
    const auto needs = itemList(row, "upgradeNeed");
    // The whole list is checked before anything is taken, so a shortage in the last item does not
    // cost the first ones.
    for (const auto& [id, count] : needs)
        if (s.itemCount(id) < count) return t.refuse(name, "not enough items");
    for (const auto& [id, count] : needs) changeGeneralItem(t, id, -count);
    // card points into generalCards, and the erase below shifts that vector. The copy keeps the
    // values for the messages and for the new card.
    const GeneralCardState before = *card;
    std::erase_if(s.generalCards, [&](const auto& c) { return c.instId == before.instId; });
    t.send("S2C_GENERAL_CARD_REMOVE", before.toJson());
    GeneralCardState after = before;
    after.staticId = target;
    after.level = static_cast<int>(num(*general(target), "level"));
    s.generalCards.push_back(after);
    t.send("S2C_GENERAL_CARD_ADD", after.toJson());
    t.send("S2C_GENERAL_CARD_STRENGTHENED", after.toJson());
}

// Quality 1 advances without items, as do values outside 2 to 4.
int itemsToAdvance(int quality) { return quality == 2 ? 10 : quality == 3 ? 20 : quality == 4 ? 40 : 0; }

void combineGeneralRequest(const json& body, Turn& t) {
    const char* name = "C2S_COMBINE_GENERAL_CARD";
    PlayerState& s = t.state;
    const auto ids = valuesGenerals(body);
    // The set drops repeated ids, so naming one card twice leaves fewer than six and is refused.
    if (ids.size() != 6 || std::set<int>(ids.begin(), ids.end()).size() != 6) return t.refuse(name, "needs six cards");
    int quality = 0;
    for (int id : ids) {
        const GeneralCardState* card = s.generalCard(id);
        if (!card || !card->free()) return t.refuse(name, "a card is missing or busy");
        const json* row = general(card->staticId);
        const int q = row ? static_cast<int>(num(*row, "quality")) : 0;
        // A card without a table row has q = 0 and fails here. Quality 5 is refused because
        // nothing lies above it; the first card sets the quality that the other five must match.
        if (q < 1 || q > 4 || (quality && q != quality)) return t.refuse(name, "the cards differ in quality");
        quality = q;
    }
    const auto& next = tables().codexByQuality;
    const auto made = next.find(quality + 1);
    if (made == next.end() || made->second.empty()) return t.refuse(name, "nothing of the next quality");
    // Held items are used first and gold covers the rest. Quality 3 needs 20: with 12 held, 12 are
    // used and the missing 8 cost 40 gold.
    const std::int64_t need = itemsToAdvance(quality), held = s.itemCount(kComposeItem);
    const std::int64_t used = std::min(need, held), price = (need - used) * kGoldPerComposeItem;
    if (s.gold() < price) return t.refuse(name, "not enough gold for the missing items");
    if (used > 0) changeGeneralItem(t, kComposeItem, -used);
    if (price > 0) spendGold(t, price);
    std::erase_if(s.generalCards,
                  [&](const auto& c) { return std::find(ids.begin(), ids.end(), c.instId) != ids.end(); });
    t.send("S2C_GENERAL_CARD_BATCH_REMOVE", {{"values", ids}});
    // The result depends on the sum of the instance ids, not on chance. Ids 1 to 6 add up to 21,
    // so with four candidates the pick is 21 % 4 = 1, the second one.
    int seed = 0;
    for (int id : ids) seed += id;
    s.generalCards.push_back(newCard(s, made->second[static_cast<std::size_t>(seed) % made->second.size()]));
    t.send("S2C_GENERAL_CARD_ADD", s.generalCards.back().toJson());
    t.send("S2C_GENERAL_CARD_COMPOSED", s.generalCards.back().toJson());
}

// Type 0 takes one card by instance id; kBatchByGeneral takes the free cards of one static id, up
// to kBatchCap. Both collect copies in gone, which outlive the erase and feed the replies.
void decomposeRequest(const json& body, Turn& t) {
    const char* name = "C2S_DECOMPOSE_GENERAL_CARD";
    PlayerState& s = t.state;
    const auto v = valuesGenerals(body);
    if (v.size() < 2) return t.refuse(name, "needs a type and a card or general");
    std::vector<GeneralCardState> gone;
    if (v[0] == 0) {
        const GeneralCardState* card = s.generalCard(v[1]);
        if (!card || !card->free()) return t.refuse(name, "no such free card");
        gone.push_back(*card);
    } else if (v[0] == kBatchByGeneral) {
        for (const GeneralCardState& card : s.generalCards)
            if (card.staticId == v[1] && card.free() && gone.size() < static_cast<std::size_t>(kBatchCap))
                gone.push_back(card);
        if (gone.empty()) return t.refuse(name, "no free card of that general");
    } else {
        return t.refuse(name, "unknown batch type");
    }
    // Yields are added up per item first, so an item given by several cards is changed and
    // reported once, with the total.
    std::map<int, std::int64_t> yield;
    for (const auto& card : gone)
        for (const auto& [id, count] : itemList(general(card.staticId), "resolve")) yield[id] += count;
    for (const auto& [id, count] : yield) changeGeneralItem(t, id, count);
    std::vector<int> ids;
    for (const auto& card : gone) ids.push_back(card.instId);
    std::erase_if(s.generalCards,
                  [&](const auto& c) { return std::find(ids.begin(), ids.end(), c.instId) != ids.end(); });
    if (v[0] == 0) {
        t.send("S2C_GENERAL_CARD_REMOVE", gone.front().toJson());
    } else {
        t.send("S2C_GENERAL_CARD_BATCH_REMOVE", {{"values", ids}});
    }
}

}  // namespace

GeneralsState GeneralsState::fromEnterGame(const json& c) {
    GeneralsState s;
    for (const json& card : recordList(c, "generalCards", "generalCards")) {
        GeneralCardState one;
        one.staticId = static_cast<int>(num(card, "staticId"));
        one.instId = static_cast<int>(num(card, "instId"));
        one.level = static_cast<int>(num(card, "level"));
        one.movingTroopUniqId = num(card, "movingTroopUniqId");
        // Usage stays empty when the record has none, and toJson then leaves it out again.
        if (card.contains("generalUsage") && card["generalUsage"].is_object())
            one.usage = static_cast<int>(num(card["generalUsage"], "usage"));
        one.secretaryBrief = static_cast<int>(num(card, "secretaryBrief"));
        s.generalCards.push_back(one);
    }
    if (c.contains("generalCards") && c["generalCards"].is_object()) {
        s.nextGeneralCardInstId = static_cast<int>(num(c["generalCards"], "nextGeneralCardInstId"));
        s.todayDrawCardTimes = static_cast<int>(num(c["generalCards"], "todayDrawCardTimes"));
    }
    // The counter must lie above every card held, or a new card would repeat an id. A stored
    // counter of 5 with a card numbered 9 becomes 10.
    for (const GeneralCardState& card : s.generalCards)
        s.nextGeneralCardInstId = std::max(s.nextGeneralCardInstId, card.instId + 1);
    return s;
}

// Writes the nested layout that fromEnterGame reads, so cards and both counters survive a round
// trip.
void GeneralsState::applyTo(json& c) const {
    json cards = json::array();
    for (const GeneralCardState& card : generalCards) cards.push_back(card.toJson());
    c["generalCards"] = {{"generalCards", std::move(cards)},
                         {"nextGeneralCardInstId", nextGeneralCardInstId},
                         {"todayDrawCardTimes", todayDrawCardTimes}};
}

// The pointer leads into the vector and is no longer good after a card is added or erased.
GeneralCardState* GeneralsState::generalCard(int instId) {
    return recordWith(generalCards, &GeneralCardState::instId, instId);
}

json GeneralCardState::toJson() const {
    json card = {
        {"staticId", staticId}, {"instId", instId}, {"level", level}, {"movingTroopUniqId", movingTroopUniqId}};
    // usage is optional: a value of 0 is still written, and only an empty one is left out.
    if (usage) card["generalUsage"] = {{"usage", *usage}};
    if (secretaryBrief) card["secretaryBrief"] = secretaryBrief;
    return card;
}

void registerGenerals(AreaHandlers& table) {
    table.on("C2S_DRAW_GENERAL_CARD", drawRequest);
    table.on("C2S_STRENGTHEN_GENERAL_CARD", strengthenGeneralRequest);
    table.on("C2S_COMBINE_GENERAL_CARD", combineGeneralRequest);
    table.on("C2S_DECOMPOSE_GENERAL_CARD", decomposeRequest);
}

}  // namespace testserver
