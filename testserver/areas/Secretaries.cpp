// Secretaries: generals put into and taken out of their slots (the card's usage follows), and levels bought
// with bag items.
#include <algorithm>
#include <string>
#include <vector>

#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

// Slots count from 0 here, so 0 to 4 are valid, while the config columns count from 1.
constexpr int kSlots = 5;
constexpr int kTopLevel = 100;
constexpr int kUsageFree = 0, kUsageSecretary = 2;

// Entries that are not integers are dropped and later ones move up, so [1, "x", 2, 7] reads as
// three values and fails a check for four. A missing or non-array "values" gives an empty list,
// which callers catch by its size.
std::vector<int> intValues(const json& body) {
    std::vector<int> out;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array()) return out;
    for (const json& v : body["values"])
        if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

// A null row, a missing key and a non-number all read as 0, so callers can pass a lookup's result
// without checking it first.
std::int64_t fieldSecretaries(const json* row, const std::string& key) {
    if (!row) return 0;
    const auto it = row->find(key);
    return it != row->end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

json record(const SecretaryState& s) {
    json generals = json::array();
    for (const auto& [slot, card] : s.generals) generals.push_back({{"id", slot}, {"value", card}});
    return {{"id", s.id}, {"level", s.level}, {"generals", std::move(generals)}};
}

// Looks through every slot of every secretary, not just the one being changed, so a card can't be
// put into two places at once.
bool serves(const PlayerState& s, int card) {
    for (const SecretaryState& sec : s.secretaries)
        for (const auto& [slot, one] : sec.generals)
            if (one == card) return true;
    return false;
}

// [1, secretary, slot, card] puts the card into an open empty slot; [2, secretary, slot, card] takes it out.
void operateRequest(const json& body, Turn& t) {
    const char* name = "C2S_SECRETARY_GENERAL_OPERATE";
    PlayerState& s = t.state;
    const std::vector<int> v = intValues(body);
    if (v.size() < 4) return t.refuse(name, "needs an operation, a secretary, a slot and a card");
    const int op = v[0], slot = v[2], card = v[3];
    // This points at the stored record, so the slot changes below go straight into the player's
    // state.
    SecretaryState* sec = s.secretary(v[1]);
    if (!sec) return t.refuse(name, "no such secretary");
    if (slot < 0 || slot >= kSlots) return t.refuse(name, "no such slot");
    if (op == 1) {
        // Slot 0 is governed by "assistant1OpenLevel", slot 4 by "assistant5OpenLevel". A value of
        // 10 keeps the slot shut at level 9 and opens it at level 10. Without a config row the
        // requirement reads as 0.
        const json* config = GameData::instance().secretaryRow(sec->id);
        if (fieldSecretaries(config, "assistant" + std::to_string(slot + 1) + "OpenLevel") > sec->level)
            return t.refuse(name, "the slot is not open");
        // A taken slot is never overwritten, since the card in it would stay marked busy with no
        // slot pointing to it. It has to be taken out first.
        if (sec->generals.count(slot)) return t.refuse(name, "the slot is taken");
        GeneralCardState* general = s.generalCard(card);
        if (!general) return t.refuse(name, "no such card");
        if (serves(s, card)) return t.refuse(name, "the card serves a secretary");
        if (!general->free()) return t.refuse(name, "the card is busy");
        sec->generals[slot] = card;
        // The card is busy while it serves.
        general->secretaryBrief = sec->id;
        general->usage = kUsageSecretary;
        t.send("S2C_GENERAL_CARD_STATE_CHANGED", general->toJson());
    } else if (op == 2) {
        // The card must match the slot's content, so a request based on an outdated view can't
        // take out a different general.
        const auto it = sec->generals.find(slot);
        if (it == sec->generals.end() || it->second != card) return t.refuse(name, "the card is not in that slot");
        sec->generals.erase(it);
        // The slot is emptied even when the player no longer has the card; then there is no card
        // to free, and only the secretary's record is sent.
        if (GeneralCardState* general = s.generalCard(card)) {
            general->secretaryBrief = 0;
            general->usage = kUsageFree;
            t.send("S2C_GENERAL_CARD_STATE_CHANGED", general->toJson());
        }
    } else {
        return t.refuse(name, "no such operation");
    }
    t.send("S2C_SECRETARY_GENERAL_CHANGED", record(*sec));
}

// One entry of an upgrade's cost: the bag item and how many of it a single level takes.
struct Need {
    int item = 0;
    std::int64_t count = 0;
};
// "kind:item:count" entries joined by commas; false when one does not read.
bool needsOf(const std::string& list, std::vector<Need>& out) {
    std::size_t from = 0;
    while (from < list.size()) {
        // The last entry has no comma after it, so find gives npos and min turns that into the end
        // of the text. In "1:20:300,1:21:5" the entries end at 8 and 15, and the next start, 16,
        // ends the loop.
        const std::size_t to = std::min(list.find(',', from), list.size());
        const std::string entry = list.substr(from, to - from);
        from = to + 1;
        const auto a = entry.find(':');
        // A missing first colon carries npos over into b, so one test covers both colons. For
        // "1:20:300" a is 1 and b is 4, which gives item 20 and count 300; the kind before the
        // first colon is not looked at.
        const auto b = a == std::string::npos ? a : entry.find(':', a + 1);
        if (b == std::string::npos) return false;
        try {
            out.push_back({std::stoi(entry.substr(a + 1, b - a - 1)), std::stoll(entry.substr(b + 1))});
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// Everything that can refuse runs before the first item is taken, so a refused upgrade changes
// neither the level nor the item counts.
void upgradeRequest(const json& body, Turn& t) {
    const char* name = "C2S_UPGRADE_SECRETARY";
    PlayerState& s = t.state;
    const std::vector<int> v = intValues(body);
    SecretaryState* sec = v.empty() ? nullptr : s.secretary(v[0]);
    if (!sec) return t.refuse(name, "no such secretary");
    if (sec->level >= kTopLevel) return t.refuse(name, "at the top level");
    // The row is looked up by the level being left, so this must come before the level goes up.
    const json* row = GameData::instance().secretaryUpgradeRow(sec->id, sec->level);
    if (!row) return t.refuse(name, "no upgrade row");
    const auto it = row->find("upgradeNeed");
    std::vector<Need> needs;
    // A missing or non-text "upgradeNeed" becomes an empty list, which reads as no cost, while a
    // malformed one refuses the upgrade.
    if (!needsOf(it != row->end() && it->is_string() ? it->get<std::string>() : std::string(), needs))
        return t.refuse(name, "the cost does not read");
    // Checked in a loop of its own, because refusing halfway through the spending loop would leave
    // earlier items already paid.
    for (const Need& n : needs)
        if (s.items[n.item] < n.count) return t.refuse(name, "items short");
    for (const Need& n : needs) {
        s.items[n.item] -= n.count;
        t.send("S2C_ITEM_NUM_CHANGE", {{"id", n.item}, {"value", s.items[n.item]}});
    }
    ++sec->level;
    t.send("S2C_SECRETARY_UPGRADED", record(*sec));
}

// Adds a level-1 record for every secretary whose command-centre level is reached and that has none yet;
// the new records, in the table's order.
std::vector<const SecretaryState*> openReached(PlayerState& s) {
    // Ids are kept rather than pointers, because a later push_back may move the vector's elements
    // and leave earlier pointers dangling.
    std::vector<int> opened;
    for (const json& row : GameData::instance().rows("secretaryConfig")) {
        const int id = static_cast<int>(num(row, "id"));
        // The lookup also sees records added earlier in this loop, so an id listed twice in the
        // table still opens once.
        if (id <= 0 || s.secretary(id) || num(row, "reqCommandLevel") > s.commandCenterLevel()) continue;
        s.secretaries.push_back({id, 1, {}});
        opened.push_back(id);
    }
    std::vector<const SecretaryState*> out;
    for (int id : opened) out.push_back(s.secretary(id));
    return out;
}

}  // namespace

// Newly opened secretaries are announced with the same message as an upgrade, each carrying its
// level 1 and no generals.
void openSecretaries(Turn& t) {
    for (const SecretaryState* sec : openReached(t.state)) t.send("S2C_SECRETARY_UPGRADED", record(*sec));
}

SecretariesState SecretariesState::fromEnterGame(const json& c) {
    SecretariesState s;
    for (const json& one : recordList(c, "secretaries", "secretary")) {
        SecretaryState sec;
        sec.id = static_cast<int>(num(one, "id"));
        sec.level = static_cast<int>(num(one, "level"));
        // The check has to come first, since indexing a const json object with a missing key is
        // undefined.
        if (one.contains("generals"))
            for (const json& g : one["generals"])
                sec.generals[static_cast<int>(num(g, "id"))] = static_cast<int>(num(g, "value"));
        s.secretaries.push_back(sec);
    }
    return s;
}

// Writes the shape fromEnterGame reads, a "secretary" list inside "secretaries", and replaces
// whatever was stored under that key.
void SecretariesState::applyTo(json& c) const {
    json list = json::array();
    for (const SecretaryState& sec : secretaries) {
        json generals = json::array();
        for (const auto& [slot, card] : sec.generals) generals.push_back({{"id", slot}, {"value", card}});
        list.push_back({{"id", sec.id}, {"level", sec.level}, {"generals", std::move(generals)}});
    }
    c["secretaries"] = {{"secretary", std::move(list)}};
}

SecretaryState* SecretariesState::secretary(int id) { return recordWith(secretaries, &SecretaryState::id, id); }

void registerSecretaries(AreaHandlers& table) {
    table.on("C2S_SECRETARY_GENERAL_OPERATE", operateRequest);
    table.on("C2S_UPGRADE_SECRETARY", upgradeRequest);
    // Secretaries already within reach are opened before the list is written, so they arrive with
    // the enter-game data and need no message of their own.
    table.onSeed([](PlayerState& s, json& enterGameChar) {
        openReached(s);
        json list = json::array();
        for (const SecretaryState& sec : s.secretaries) list.push_back(record(sec));
        enterGameChar["secretaries"] = {{"secretary", std::move(list)}};
    });
}

}  // namespace testserver
