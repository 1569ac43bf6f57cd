/*
 * Works out slot sizes, troop line-ups and the best free general from the player record.
 * getMaxUnitCountPerSlot gives the cap that both troop builders share: one fills positions
 * greedily by combat power, the other cuts the stacks into slot-sized chunks and keeps the six
 * with the greatest load. Generals are filtered by isGeneralFree, then ranked by quality and by
 * the power PowerHelper gives them on one common tank. Nothing here changes the record, and
 * without a character record each query returns its empty value.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::PlayerRules {

namespace {

// The tank every general is ranked on.
constexpr int kGeneralRankTank = 100207;

// Units added per prosperity step; the index is the step, 0 to 10, so the table needs exactly one
// entry more than the highest step.
constexpr std::array<int, 11> kProsperityPart{0, 5, 10, 15, 25, 35, 45, 60, 75, 90, 110};

// A tank without a property row counts as load 0, so its chunks sort behind those that carry
// something.
int loadOf(int tankId) {
    const auto* tank = tableRows<TankPropertyConfigRow>().of(GConfig::getTankProperty(tankId));
    return tank ? static_cast<int>(tank->load) : 0;
}

// The fixed ranking tank, or the first tank row when the data lack it.
int generalRankTank() {
    if (GConfig::getTankProperty(kGeneralRankTank)) return kGeneralRankTank;
    const auto* first = tableRows<TankPropertyConfigRow>().byPosition(1);
    if (!first) return kGeneralRankTank;
    engine::log().warn("TankPropertyConfig has no tank {}; generals are ranked on its first row", kGeneralRankTank);
    return static_cast<int>(first->id);
}

}  // namespace

// Sum of a leadership part, a level part and a prosperity part, the first two rounded up
// separately. Leadership 10, level 20 and prosperity 1300 give ceil(21.47) = 22, ceil(58.14) = 59
// and step 2 = 10, together 91.
int getMaxUnitCountPerSlot(const Player& p) {
    if (!p.charInfo) return 0;
    const double l = p.charInfo->leadershiplevel();
    const double v = p.charInfo->lv();
    const int leadership = static_cast<int>(std::ceil(1.677 * l + 0.047 * l * l));
    const int level = static_cast<int>(std::ceil(3.54 + 0.73 * v + 0.1 * v * v));
    // The clamp keeps the index inside the table: prosperity of 6000 and more stays at step 10.
    const int step = std::clamp(p.charInfo->curprosperity() / 600, 0, 10);
    return leadership + level + kProsperityPart[static_cast<std::size_t>(step)];
}

// Greedy choice: each round takes the free position and stack with the greatest power for the
// units that fit, then lowers that stack. With a cap of 50, 50 tanks of power 6 (300) go before 20
// tanks of power 10 (200). A stack of 80 can fill one position with 50 and a later one with 30.
std::vector<AutoTroopUnit> getMaxPowerTroopFromBase(const Player& p) {
    std::vector<AutoTroopUnit> troop;
    if (!p.charInfo) return troop;
    const int n = getMaxUnitCountPerSlot(p);
    const auto& stacks = p.charInfo->tanksatbase().tanks();
    struct Candidate {
        int stack;
        int position;
        double power;
    };
    std::vector<Candidate> candidates;
    std::vector<int> available;
    const PowerHelper power(p);
    for (int i = 0; i < stacks.size(); ++i) {
        available.push_back(stacks[i].count());
        // Power is taken for a single unit at each position, because the equipment worn there
        // changes it; the rounds below multiply it by the usable count.
        for (int position = 1; position <= 6; ++position)
            candidates.push_back({i, position, power.getFullPower(stacks[i].id(), 1, std::nullopt, position)});
    }
    // Stable: equal power and position keep the stacks' list order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.power != b.power) return a.power > b.power;
        return a.position < b.position;
    });
    // Indexed by position 1 to 6; entry 0 stays unused.
    std::array<bool, 7> filled{};
    while (troop.size() < 6) {
        const Candidate* best = nullptr;
        double bestValue = 0;
        int bestUsable = 0;
        for (const auto& c : candidates) {
            if (filled[static_cast<std::size_t>(c.position)]) continue;
            const int usable = std::min(available[static_cast<std::size_t>(c.stack)], n);
            const double value = c.power * usable;
            // Strictly greater, so a tie goes to the earlier candidate, the one with the higher
            // unit power and then the lower position. A value of 0 never wins, which ends the
            // outer loop once the stacks are used up.
            if (value > bestValue) {
                best = &c;
                bestValue = value;
                bestUsable = usable;
            }
        }
        if (!best) break;
        filled[static_cast<std::size_t>(best->position)] = true;
        auto& left = available[static_cast<std::size_t>(best->stack)];
        left = std::max(0, left - bestUsable);
        // Positions count from 1 in PowerHelper but slots from 0 in the result.
        troop.push_back({best->position - 1, stacks[best->stack].id(), bestUsable});
    }
    return troop;
}

std::vector<AutoTroopUnit> getMaxLoadTroopFromBase(const Player& p) {
    std::vector<AutoTroopUnit> troop;
    if (!p.charInfo) return troop;
    const int n = getMaxUnitCountPerSlot(p);
    struct Chunk {
        int tank;
        int count;
        double value;
    };
    std::vector<Chunk> chunks;
    for (const auto& stack : p.charInfo->tanksatbase().tanks()) {
        const int load = loadOf(stack.id());
        int left = stack.count();
        // A stack of 120 with a cap of 50 becomes chunks of 50, 50 and 20. The test of n keeps the
        // loop from running forever on a cap of 0, where left would not shrink.
        while (n > 0 && left >= n) {
            chunks.push_back({stack.id(), n, static_cast<double>(load) * n});
            left -= n;
        }
        if (left > 0) chunks.push_back({stack.id(), left, static_cast<double>(load) * left});
    }
    // Stable: chunks of equal load keep the stacks' order.
    std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.value > b.value; });
    const auto taken = std::min<std::size_t>(6, chunks.size());
    // Slots are numbered in order of load, so slot 0 holds the greatest; fewer than six chunks
    // give a shorter troop.
    for (std::size_t i = 0; i < taken; ++i) troop.push_back({static_cast<int>(i), chunks[i].tank, chunks[i].count});
    return troop;
}

// A usage of Free settles it. Otherwise the card is free only if it is linked to neither a moving
// troop nor a secretary post.
bool isGeneralFree(const proto::GeneralCardProto& card) {
    if (card.has_generalusage() && card.generalusage().usage() == mdl::GeneralCardUsage::Free) return true;
    return card.movingtroopuniqid() == 0 && card.secretarybrief() == 0;
}

// Quality outranks power: a free card of quality 5 wins over one of quality 4 however strong that
// is. Cards without a config row are passed over, and with no candidate left both result fields
// stay -1.
BestGeneral getBestGeneral(const Player& p) {
    if (!p.charInfo) return {};
    struct Match {
        const proto::GeneralCardProto* card;
        int quality;
        double power = 0;
    };
    // The matches point at cards inside the record, which must not change while they are in use.
    std::vector<Match> matches;
    const auto& generals = tableRows<GeneralConfigRow>();
    for (const auto& card : p.charInfo->generalcards().generalcards()) {
        if (!isGeneralFree(card)) continue;
        if (const auto* row = generals.byKey(std::int64_t{card.staticid()}))
            matches.push_back({&card, static_cast<int>(row->quality)});
    }
    if (matches.empty()) return {};
    const int top = std::max_element(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
                        return a.quality < b.quality;
                    })->quality;
    // Dropping the lower qualities first means power is worked out only for cards that can still
    // win.
    std::erase_if(matches, [&](const Match& m) { return m.quality != top; });
    const PowerHelper power(p);
    const int tank = generalRankTank();
    for (auto& m : matches) m.power = power.getGeneralPower(tank, 1, {m.card->staticid(), m.card->level()});
    // Stable: equal power keeps the card list's order.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.power > b.power; });
    return {matches.front().card->instid(), matches.front().card->level()};
}

std::vector<proto::GeneralCardProto> getGeneralsInfoByStaticId(const Player& p, int staticId) {
    std::vector<proto::GeneralCardProto> cards;
    if (!p.charInfo) return cards;
    // The presence check keeps a card with no static id from matching a search for 0, the protobuf
    // default.
    for (const auto& card : p.charInfo->generalcards().generalcards())
        if (card.has_staticid() && card.staticid() == staticId) cards.push_back(card);
    return cards;
}

std::optional<proto::GeneralCardProto> getFreeGeneralInstByStaticId(const Player& p, int staticId) {
    if (!p.charInfo) return std::nullopt;
    for (const auto& card : p.charInfo->generalcards().generalcards())
        if (card.has_staticid() && card.staticid() == staticId && isGeneralFree(card)) return card;
    return std::nullopt;
}

// The pointer leads into the record's own list, so it must not be kept across a change of that
// list; null when no troop has the id.
const proto::MovingTroopProto* getTroopFromUniqid(const Player& p, std::int64_t uniqid) {
    if (!p.charInfo) return nullptr;
    for (const auto& troop : p.charInfo->movingtroopsqueue().movingtroops())
        if (troop.uniqid() == uniqid) return &troop;
    return nullptr;
}

int getTankNumAtBase(const Player& p, int tankId) {
    if (!p.charInfo) return 0;
    for (const auto& stack : p.charInfo->tanksatbase().tanks())
        if (stack.id() == tankId) return stack.count();
    return 0;
}

}  // namespace korvane::PlayerRules
