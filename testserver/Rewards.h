#pragma once
// What the server grants, in one place: mail attachments, VIP gift boxes, opened equipment boxes and card
// claims hand their rewards to grantRewards, which changes the player's state and queues the change messages
// the client's model follows.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace testserver {

struct Reward {
    enum class Kind {
        Item,
        Gold,
        Exp,
        Energy,
        Iron,
        Copper,
        Oil,
        Si,
        Diamond,
        Equip,
        Tank,
        Part,
        General,
        Silver,
        Prestige,
        SkillPoint
    };
    Kind kind = Kind::Item;
    int id = 0;  // items, equipment, tanks, parts and generals
    std::int64_t count = 0;
};

// A mail's reward record (protobuf JSON form): experience, silver, gold, energy and items {type, id, num}, the
// type one of the client's reward item kinds. Kinds this server keeps nothing of are left out with a log line.
std::vector<Reward> rewardsOfMail(const nlohmann::json& reward);
// A reward text of the data tables: entries joined by ",", each a kind, an id and a count joined by ":"
// ("item", "equip", "tank", "part", "general") or a kind and a count ("gold", "exp", "energy", "iron",
// "copper", "oil", "si", "diamond", "silver", "prestigeExp": the commander's rank experience). Broken or unknown entries are left out with a log line.
std::vector<Reward> rewardsOfText(const std::string& text);

// The equipment pieces the rewards add.
std::int64_t equipmentPieces(const std::vector<Reward>& rewards);
// Whether the player's equipment storage takes `pieces` more.
bool equipmentFits(const PlayerState& s, std::int64_t pieces);

// Grants the rewards in order: bag counts, new equipment, tanks at base, parts and general cards each with
// their own message; gold, experience, energy and the five resources with one message each at the end.
// An equipment, tank, part or general id without a data row is left out with a log line.
void grantRewards(Turn& t, const std::vector<Reward>& rewards);
// Experience gained: each level's "experience" of the level table ("levelConfigs" of humanLevelsConfig.json, row n for level n) is
// what leaves that level, up to the cap of the "openLv" table; every level reached is told (S2C_LEVELUP),
// then the experience left (S2C_EXPERIENCE_CHANGE).
void gainExperience(Turn& t, std::int64_t exp);
// A price paid in gold: bought gold goes first, then the given gold; each kind spent is told, and the
// spending goals count it.
void spendGold(Turn& t, std::int64_t price);
// The player's five resources as they stand (S2C_RESOURCE_CHANGED).
void sendResources(Turn& t);

}  // namespace testserver
