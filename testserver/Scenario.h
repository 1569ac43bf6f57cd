#pragma once
// What the game server answers. A scenario file (JSON):
//
// {
//   "requests": {
//     "C2S_LOGIN": [
//       {"when": {"hasCharacter": false}, "reply": [{"message": "S2C_NOCHARRET"}]},
//       {"reply": [{"message": "S2C_ENTERGAMERET", "body": {"enterGameChar": {"cid": "${cid}"}}}]}
//     ],
//     "C2S_CREATECHAR": [{"action": "createCharacter", "reply": [...]}]
//   },
//   "push": [{"message": "S2C_REALTIME", "afterMs": 0, "everyMs": 30000}],
//   "templates": {"enterGame": {"message": "S2C_ENTERGAMERET", "body": {...}}},
//   "mailbox": {"mails": [...], "players": [...], "favorites": [...]},
//   "legions": [{"guildId": 12, "name": "Iron", "level": 3, ...}],
//   "dominion": {"marches": [...], "incoming": [...], "npcAttacks": {"36": "${now-700000}"}},
//   "clock": {"tickMs": 60000, "energyEveryMs": 360000},
//   "neighbours": {"firstAttackAfterMs": 600000, "everyMs": 1800000, "seed": 7}
// }
//
// A reply or push entry {"template": "enterGame"} stands for that message of "templates".
// For each request the first rule whose "when" holds answers; a request without a matching rule gets no
// answer. Bodies are in protobuf's JSON form; the texts "${cid}", "${name}", "${passport}", "${now}"
// (milliseconds) and "${today}" (the server day) stand for the logged-in account's values; "${now+N}" and "${now-N}" are N ms after or
// before now. "push" messages go to every logged-in connection after "afterMs" and then every "everyMs"
// (when given). A file may start from another scenario file of its folder, {"extends": "default.json", ...}:
// its own keys are merged over that file's (objects key by key; arrays and values replace).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Accounts.h"

namespace testserver {

struct ScenarioMessage {
    std::string message;  // an S2C_ name of the id table
    nlohmann::json body;  // null: no body
};

struct ScenarioRule {
    std::optional<bool> hasCharacter;
    std::string action;  // "" or "createCharacter"
    std::vector<ScenarioMessage> reply;
};

struct ScenarioPush {
    ScenarioMessage message;
    int afterMs = 0;
    int everyMs = 0;  // 0: once
};

struct Scenario {
    std::map<std::string, std::vector<ScenarioRule>> requests;
    std::vector<ScenarioPush> push;
    nlohmann::json mailbox;  // "mailbox": a new account's mail (testserver/areas/Mail.cpp); null for none
    nlohmann::json legions;  // "legions": legions' public records (testserver/areas/Social.cpp); null for none
    // "dominion": marches on castles, attacks on the legion, NPC attack stages (areas/Dominion.cpp); null for none
    nlohmann::json dominion;
    // "castleHolders": castle id (as text) to the holding legion's id (testserver/areas/World.cpp); null for none
    nlohmann::json castleHolders;
    // "crossWar": the war season, rooms, fort holders, troops, news and battle mails (areas/CrossWar.cpp); null for none
    nlohmann::json crossWar;
    // "clock": the world clock's rates {"tickMs", "energyEveryMs", "energyMax", "prosperityEveryMs", "held"}
    // (areas/Clock.cpp); null: defaults
    nlohmann::json clock;
    // "neighbours": the other side's attacks {"firstAttackAfterMs", "everyMs", "seed", "held"} (areas/Neighbours.cpp);
    // null for none
    nlohmann::json neighbours;

    // Throw std::runtime_error naming what is wrong (unknown message names, bad shapes).
    static Scenario parse(const nlohmann::json& doc);
    static Scenario load(const std::filesystem::path& file);
    static std::filesystem::path defaultFile();  // testserver/scenarios/default.json of the source tree
};

// Serialises a scenario message for the given account. Throws std::runtime_error when the body does not
// convert to the message's type.
struct EncodedMessage {
    int id = 0;
    std::string body;
};
EncodedMessage encodeScenarioMessage(const ScenarioMessage& m, const std::optional<Account>& account);
// Replaces the account's placeholders ("${cid}", "${now+N}", ...) in a body, as encoding does.
void substituteScenarioBody(nlohmann::json& body, const std::optional<Account>& account);

}  // namespace testserver
