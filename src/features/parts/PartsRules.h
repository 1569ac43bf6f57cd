#pragma once
// The tank parts' rules that need no nodes: part details with their derived stats and score, the better-part
// mark and the best part of a slot, the shards and materials of the bag, resolve and evolution refunds, the
// upgrade rows and the checks every parts screen makes before it sends. Everything reads the player record and
// the data tables when called and returns copies; nothing here keeps a record of the model.
#include <array>
#include "src/core/app/TextIds.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane {
class Player;
}

namespace korvane::parts {

inline constexpr int COMMON_SHARD_ID = 11701;  // the universal part shard
inline constexpr int KEEP_MATERIAL_ID = 9112;  // the luck item of reinforcement
inline constexpr int EVERY_KEEP_MAT_ADD_RATE = 5;
// The four transform materials (needItem1..4, remouldItem1..4), then the guarantee item.
inline constexpr std::array<int, 5> TRANSFORM_MAT{9108, 9109, 9110, 9111, 9113};
inline constexpr int kGuaranteeItem = 9113, kGuaranteeCount = 5, kShardRefundItem = 9111;
inline constexpr int kMaxStar = 10, kEvolutionStar = 4, kEvolvingQuality = 4, kSlots = 8, kTankTypes = 4;
inline constexpr int kShardFilter = 0, kMaterialFilter = 4, kExchangeType = 100;
inline constexpr int kShardResolveMost = 100;
inline constexpr TextId kPartsClosedText = txt::home::TankPartsOpenLevel;
inline constexpr int kPartsOpenLevel = 18;

// A number or a numeric text of a row; anything else (absent included) is 0.
double number(const nlohmann::json& row, std::string_view key);
// A text of a row, a number written as its decimal text; "" when absent.
std::string text(const nlohmann::json& row, std::string_view key);
// The shortest decimal form with at most 14 significant digits ("5", "0.05", "12.5").
std::string numberText(double value);

// Pages of the parts screen show the tank types 2, 1, 3, 4; the mapping goes both ways.
int pageToTankType(int page);
int tankTypeToPage(int tankType);
// Name text of tank type 1 to 4 (1410 to 1413); 0 for any other.
int tankTypeNameText(int tankType);

struct Stats {
    double atk = 0, hp = 0, wreck = 0, def = 0;
    double score = 0;
};
// The derived stats of a part kind at a level and star, not rounded.
Stats statsOf(const nlohmann::json& row, int level, int star);

// A part record with its derived stats and its kind's row.
struct PartDetail {
    int instId = 0, staticId = 0, level = 0, star = 0, equippedPositionId = 0, experience = 0;
    double atkAdd = 0, hpAdd = 0, wreckAdd = 0, defAdd = 0, score = 0;
    int id = 0, tankType = 0, part = 0, quality = 1, isEffect = 0;
    std::string name, icon, evolutionTarget, needItems;
    const nlohmann::json* row = nullptr;  // the PartsConfig row
};

// A bag entry with its ItemConfig row.
struct ItemDetail {
    int id = 0;
    std::int64_t num = 0;
    std::string name, icon, desc, prop1;
    int iconbg = 1, isEffect = 0, type = 0, filterType = -1;
    double bagArrange = 0, extendProp = 0;
    std::string need;  // evolution costs only: the count asked for, as text
    const nlohmann::json* row = nullptr;
};
// The item detail of an item id with a count, from its ItemConfig row; none without a row.
std::optional<ItemDetail> itemDetail(int itemId, std::int64_t num);

struct Refund {
    std::string icon, name;
    double num = 0;
    int quality = 1;
};

namespace InfoHelper {

std::optional<PartDetail> getPartsDetail(const Player& p, int instId);
// Every part in list order (parts without a row are left out, with a log line).
std::vector<PartDetail> getPartsDetail(const Player& p);
std::vector<PartDetail> getFreeParts(const Player& p);

// The warehouse's walk of the parts list, a few records per step. The cursor is a position in the list as it
// stands at each step, so a list that changes between steps never leaves it pointing at a freed record; a
// screen that sees a change starts a new walk.
class FreePartsWalk {
public:
    // Walks up to `count` records (fitted or free), appending the free ones that have a row; returns whether
    // records are left.
    bool step(const Player& p, std::vector<PartDetail>& out, int count);
    bool done() const { return done_; }
    void restart() { next_ = 0, done_ = false; }

private:
    std::size_t next_ = 0;
    bool done_ = false;
};

// Every fitted part (position 1 to 8); order not significant.
std::vector<PartDetail> getEquippedParts(const Player& p);
std::optional<PartDetail> getEquippedParts(const Player& p, int slotid);
// The best part of a slot and the better-part mark both rely on the model's list order (the first of equals wins).
std::optional<PartDetail> getBestPartForSlot(const Player& p, int slotid, int tankType);
// With `origin`: whether a strictly better part of its type and slot stands before it. Without: whether any
// part of that type and slot exists.
bool isThereBetterPart(const Player& p, const PartDetail* origin, int part, int tankType);
std::optional<PartDetail> getEvolutionTargetPart(const PartDetail& part);

std::vector<ItemDetail> getPlayerShard(const Player& p);
std::optional<ItemDetail> getPlayerShard(const Player& p, int id);
std::vector<ItemDetail> getPartMaterial(const Player& p);
bool isShard(int id);
bool isMaterial(int id);

std::vector<Refund> getPartResolveRefunds(int part, int quality, int level, int star);
Refund getShardResolveRefunds(const ItemDetail& shard);
const nlohmann::json* getReinforceCfg(int part, int quality, int level);
const nlohmann::json* getTransformCfg(int part, int quality, int star);
std::vector<ItemDetail> getEvolutionNeed(int partKind);
std::vector<ItemDetail> getEvolutionRefund(int part, int quality, int star);
std::vector<ItemDetail> getEvolutionRefundByPartDetails(const PartDetail& part);

// The stats of a part that are not 0, in the order attack, defence, life, wreck; none when all are 0.
struct Addition {
    std::optional<double> atkAdd, defAdd, hpAdd, wreckAdd;
};
std::optional<Addition> getAddtiion(const PartDetail& part);
int getAddReinforceChanceForVip(const Player& p);

}  // namespace InfoHelper

// ---- checks of the screens, in the order the screens make them ----

// The opening level of a slot (PartsSlotConfig), 0 without a row.
int slotOpenLevel(int slot);
int playerLevel(const Player& p);

// Reinforcement: the bonus shown beside the rate, and the plus button's answer (none: one more is chosen).
int reinforceBonus(int rate, int luckChosen, int vipBonus);
std::optional<int> plusRefusal(const Player& p, int rate, int luckChosen);
std::optional<int> reinforceRefusal(const Player& p, const PartDetail& part, int luckChosen);
// Transformation: the refusal text, none when the request may go (with the guarantee count it carries).
std::optional<int> transformRefusal(const Player& p, const PartDetail& part, bool guarantee);
// Evolution: the tab's refusal (1428), and the short item's name text (the request goes when none).
bool canEvolve(const PartDetail& part);
std::optional<std::string> evolutionShortItem(const Player& p, const PartDetail& part);

// Shard resolve: the most one request resolves and the count the slider's percent chooses.
int shardResolveMost(std::int64_t owned);
int shardResolveCount(int percent, int most);
// Shard combine: what one combine needs (none when prop1 has no number in its second field).
std::optional<int> shardNeed(std::string_view prop1);
std::int64_t universalShards(const Player& p, int shardId);
struct CombineChoice {
    enum class Kind { Combine, AskUniversal, Venture } kind = Kind::Venture;
    int universalUsed = 0;  // AskUniversal: k
};
CombineChoice combineChoice(const Player& p, const ItemDetail& shard);

}  // namespace korvane::parts
