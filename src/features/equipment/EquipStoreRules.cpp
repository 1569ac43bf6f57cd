/*
 * Works out the data behind the equipment screens: ordered item lists, experience amounts, a
 * running choice of ids, and when and at what price a box can be drawn. Nothing is cached: the
 * player functions read the record on each call, and config fields come through intField. The
 * strengthening screen takes fodderList, hands it with a Choice to tickBox and sends a batch cut
 * by Choice::first. againTerms builds on freeState, freeLabel and drawPrice.
 */
#include "src/features/equipment/EquipStoreRules.h"

#include <algorithm>
#include <cmath>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"

namespace korvane::EquipStore {
namespace {

using EquipRules::Item;
using nlohmann::json;

int intField(const json& row, const char* field) {
    // A missing or non-numeric field reads as 0; a fraction is cut toward zero, so 12.9 gives 12.
    const auto it = row.find(field);
    return it != row.end() && it->is_number() ? static_cast<int>(it->get<double>()) : 0;
}

int quality(const Item& i) { return i.row ? EquipRules::qualityOf(*i.row).value_or(0) : 0; }

// Indexed by quality minus 1. Each name is the prefix of a column in equipsExpConfig, so the order
// must follow the quality numbers.
constexpr const char* kColours[] = {"White", "Green", "Blue", "Purple", "Orange", "Red", "Black", "Diamond"};

const json* expRow(int level) {
    for (const json& row : GConfig::getConfig("equipsExpConfig"))
        if (intField(row, "equiplevel") == level) return &row;
    return nullptr;
}

int expField(int quality, int level, const char* suffix) {
    // The range check keeps the index inside the eight names. Quality 3 with the suffix "EquipExp"
    // reads the column "BlueEquipExp".
    if (quality < 1 || quality > 8) return 0;
    const json* row = expRow(level);
    return row ? intField(*row, (std::string(kColours[quality - 1]) + suffix).c_str()) : 0;
}

std::vector<Item> stored(const Player& p) {
    std::vector<Item> out;
    for (const Item& i : EquipRules::items(p))
        if (i.position == 0) out.push_back(i);
    return out;
}

}  // namespace

bool isExpCard(const json& row) { return intField(row, "equipBuffType") == kExpCard; }
int sellPrice(const json& row) { return intField(row, "sellPrice"); }
int expGrow(const json& row) { return intField(row, "EquipsExpGrow"); }

std::vector<Item> storageList(const Player& p) {
    auto all = stored(p);
    std::vector<Item> gear, cards;
    for (const Item& i : all) (isExpCard(*i.row) ? cards : gear).push_back(i);
    auto high = [](const Item& a, const Item& b) { return quality(a) > quality(b); };
    // The stable sort keeps the player's order among equal qualities: 2, 4, 2 becomes 4, 2, 2 with
    // the two 2s still in their old order.
    std::stable_sort(gear.begin(), gear.end(), high);
    std::stable_sort(cards.begin(), cards.end(), high);
    gear.insert(gear.end(), cards.begin(), cards.end());
    return gear;
}

std::vector<Item> fodderList(const Player& p, int target) {
    std::vector<Item> gear, cards;
    for (const Item& i : stored(p))
        if (i.instId != target) (isExpCard(*i.row) ? cards : gear).push_back(i);
    auto low = [](const Item& a, const Item& b) { return quality(a) < quality(b); };
    std::stable_sort(gear.begin(), gear.end(), low);
    std::stable_sort(cards.begin(), cards.end(), low);
    // The all box adds ids in this order and strengthening sends the earliest chosen, so from an
    // empty choice cards and low qualities go first when more than one batch is ticked.
    cards.insert(cards.end(), gear.begin(), gear.end());
    return cards;
}

int fodderExp(const Item& item) {
    if (!item.row) return 0;
    if (isExpCard(*item.row)) return expGrow(*item.row);
    return expField(quality(item), item.level, "EquipEatedExp");
}

int needExp(int quality, int level) { return expField(quality, level, "EquipExp"); }

int experienceOf(const Player& p, int instId) {
    if (!p.charInfo) return 0;
    for (const auto& e : p.charInfo->equips().equips())
        if (e.instid() == instId) return e.experience();
    return 0;
}

std::string counterText(const Player& p) {
    // Counts worn items too, since no position is checked; without a character record the text is
    // 0/0.
    const int owned = p.charInfo ? p.charInfo->equips().equips_size() : 0;
    const int most = p.charInfo ? p.charInfo->maxequipcount() : 0;
    return std::to_string(owned) + "/" + std::to_string(most);
}

bool Choice::has(int id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }
void Choice::add(int id) {
    if (!has(id)) ids_.push_back(id);
}
void Choice::remove(int id) { ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end()); }
std::vector<int> Choice::first(std::size_t n) const {
    // The min keeps the end iterator inside the vector: 130 ids cut at 100 give the 100 added
    // first, 30 ids give all 30.
    return {ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(std::min(n, ids_.size()))};
}

void tickBox(QuickBoxes& boxes, Box box, bool on, Choice& choice, const std::vector<Item>& list) {
    auto chooseQuality = [&](int q) {
        for (const Item& i : list)
            if (quality(i) == q) choice.add(i.instId);
    };
    auto releaseIf = [&](auto keep) {
        // Takes out listed items the predicate rejects, including ones ticked by hand; a chosen id
        // that is not in the list stays.
        for (const Item& i : list)
            if (!keep(i)) choice.remove(i.instId);
    };
    switch (box) {
        case Box::White:
        case Box::Green: {
            const int q = box == Box::White ? 1 : 2;
            (box == Box::White ? boxes.white : boxes.green) = on;
            if (on) chooseQuality(q);
            else releaseIf([q](const Item& i) { return quality(i) != q; });
            break;
        }
        case Box::All:
            boxes.all = on;
            if (on) {
                for (const Item& i : list) choice.add(i.instId);
            } else if (boxes.white != boxes.green) {
                // With exactly one colour box on, that quality stays chosen and the other listed
                // items are released.
                const int q = boxes.white ? 1 : 2;
                releaseIf([q](const Item& i) { return quality(i) == q; });
            } else {
                choice.clear();
            }
            if (!on) boxes.white = boxes.green = false;
            break;
    }
}

const char* boxName(DrawBox box) {
    switch (box) {
        case DrawBox::Green: return "green";
        case DrawBox::Blue: return "blue";
        case DrawBox::Purple: return "purple";
    }
    return "";
}

std::optional<DrawBox> boxByName(const std::string& name) {
    for (DrawBox b : {DrawBox::Green, DrawBox::Blue, DrawBox::Purple})
        if (name == boxName(b)) return b;
    return std::nullopt;
}

int freeInterval(DrawBox box) {
    switch (box) {
        case DrawBox::Green: return UtilTools::timeInterval::timeGreen;
        case DrawBox::Blue: return UtilTools::timeInterval::timeBlue;
        case DrawBox::Purple: return UtilTools::timeInterval::timePurple;
    }
    // The fallback must not be 0, as freeState divides by the result.
    return 1;
}

int drawPrice(DrawBox box) {
    switch (box) {
        case DrawBox::Green: return KVC::takeEquipCost1;
        case DrawBox::Blue: return KVC::takeEquipCost2;
        case DrawBox::Purple: return KVC::takeEquipCost3;
    }
    return 0;
}

std::int64_t lastDrawMs(const Player& p, DrawBox box) {
    if (!p.charInfo) return 0;
    switch (box) {
        case DrawBox::Green: return p.charInfo->lastequipbox1drawtime();
        case DrawBox::Blue: return p.charInfo->lastequipbox2drawtime();
        case DrawBox::Purple: return p.charInfo->lastequipbox3drawtime();
    }
    return 0;
}

FreeState freeState(DrawBox box, std::int64_t nowSeconds, std::int64_t lastMs) {
    const double elapsed = static_cast<double>(nowSeconds) - static_cast<double>(lastMs) / 1000.0;
    const double ratio = elapsed / freeInterval(box);
    FreeState s;
    if (std::floor(ratio) >= 1) {
        s.free = true;
        // Only the green box saves up free draws, to a limit of 5. With an interval of 600 and
        // 1500 seconds elapsed, the ratio 2.5 gives green 2 and the other boxes 1.
        s.count = box == DrawBox::Green ? (ratio >= 5 ? 5 : static_cast<int>(std::floor(ratio))) : 1;
    } else {
        // Rounded up, so a wait of 0.5 seconds shows as 1 and not as 0 while the draw is not free
        // yet.
        s.remaining = static_cast<std::int64_t>(std::ceil(freeInterval(box) - elapsed));
    }
    return s;
}

FreeState freeState(const Player& p, DrawBox box) { return freeState(box, p.getServerTime(), lastDrawMs(p, box)); }

std::string freeLabel(const FreeState& s) {
    if (s.free) return TT(txt::equipstore::Free).text() + std::to_string(s.count);
    return UtilTools::formatTimeAsHour(static_cast<double>(s.remaining)) + TT(txt::equipstore::UntilFree).text();
}

DrawBox boxAt(int midIndex) {
    // Adding 3 brings negative indices into range: -1 % 3 is -1 in C++, which becomes 2, the green
    // box.
    switch (((midIndex % 3) + 3) % 3) {
        case 0: return DrawBox::Purple;
        case 1: return DrawBox::Blue;
        default: return DrawBox::Green;
    }
}

AgainTerms againTerms(const Player& p, DrawBox box, std::size_t drawn) {
    AgainTerms t;
    // After a draw of several from the purple box, another nine are offered at nine times the
    // single price; returning here leaves free false even when a free draw is due.
    if (box == DrawBox::Purple && drawn > 1) {
        t.price = kNineCount * drawPrice(box);
        t.count = kNineCount;
        t.label = std::to_string(t.price);
        return t;
    }
    const FreeState s = freeState(p, box);
    t.free = s.free;
    t.price = s.free ? 0 : drawPrice(box);
    t.label = s.free ? freeLabel(s) : std::to_string(t.price);
    return t;
}

}  // namespace korvane::EquipStore
