#pragma once
// The game server's own state of each player, so that requests are answered as the game's server would.
//
// - PlayerState is seeded from the first enter-game record the scenario sends for an account (resources,
//   gold, VIP level, builder seats, buildings with their levels and upgrade times). Later enter-game
//   records of that account are patched from it, so a reconnect sees what was spent and built.
//   Each area keeps its part of the state in a struct of its own that reads and writes its fields of the
//   record (fromEnterGame, applyTo; defined in the area's file); PlayerState::eachRecordPart lists the parts.
// - AreaHandlers is the table of request handlers, filled once by area (testserver/areas/<Area>.cpp, each
//   with a register<Area> function listed in AreaHandlers::all()). A handler reads the request's body,
//   changes the state and queues its answers on the Turn; a refusal queues the refusal message the game
//   sends for it, and where there is none the server logs the fault and sends the empty acknowledgement
//   (S2C_ACK), so that the client's wait mask never runs out on it.
//   A handler goes before the scenario's own rules for its request; requests without a handler keep the
//   scenario's answer, and tests/testserver/RequestCoverageTest.cpp reads the client's senders and fails on a
//   request a screen sends that has neither. A new area adds its file to testserver/CMakeLists.txt and its line
//   to AreaHandlers::all().
// - Timers: an area also registers when its next job ends (nextDue) and what happens then (runDue);
//   the server arms one timer per account for the earliest end and pushes what runDue queues (an upgrade's
//   finished message, the day roll of areas/DayRoll.cpp at the server's day start).
// - After every enter-game record the server sends what the areas' onEnterGame hooks queue.
//
// Everything here runs on the server thread.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Scenario.h"

namespace testserver {

// The record of a list whose `field` is `id` (the state's lists are small and kept in the record's order), null
// when none.
template <class Record>
Record* recordWith(std::vector<Record>& list, int Record::*field, int id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.*field == id; });
    return it == list.end() ? nullptr : &*it;
}

struct BuildingState {
    int id = 0;  // building type
    int instId = 0;
    int level = 0;
    int positionId = 0;
    std::int64_t startMs = 0;  // both 0: no upgrade runs
    std::int64_t endMs = 0;
    std::int64_t spentIron = 0, spentOil = 0, spentCopper = 0;  // of the running upgrade, given back on cancel

    bool upgrading() const { return startMs != 0 && endMs != 0; }
};

// One equipment item of the player.
struct EquipState {
    int id = 0;  // static id
    int instId = 0;
    int level = 1;
    int star = 0;
    int experience = 0;
    int starExp = 0;
    int position = 0;  // 0 in storage, 1 to 6 worn by that troop position
};

// A tank production (refit false) or refit job, and what it took (given back on cancel).
struct TankJobState {
    int tankId = 0, count = 0, factoryInstId = 0;
    bool refit = false;
    std::int64_t startMs = 0, endMs = 0;
    int sourceTankId = 0;  // refit: the type used, one per tank
    std::int64_t spentIron = 0, spentOil = 0, spentCopper = 0, spentSi = 0;
};

struct ItemJobState {
    int itemMadeId = 0, count = 0;
    std::int64_t startMs = 0, endMs = 0;
    int materialId = 0;
    std::int64_t spentMaterial = 0, spentDiamond = 0;
};

struct GeneralCardState {
    int staticId = 0;
    int instId = 0;
    int level = 1;
    std::int64_t movingTroopUniqId = 0;
    std::optional<int> usage;  // absent: no usage record
    int secretaryBrief = 0;

    // The free rule: usage Free wins; else free while with no troop and no secretary.
    bool free() const { return usage == 0 || (movingTroopUniqId == 0 && secretaryBrief == 0); }
    nlohmann::json toJson() const;
};

// The account's mailbox (testserver/areas/Mail.cpp), seeded from the scenario's "mailbox" record.
struct MailState {
    std::vector<nlohmann::json> mails;      // {mailId, type, subtype, status, time, extraParam1, extraParam2, content}
    std::vector<nlohmann::json> players;    // the other players a name search finds: {playerId, name, level, photo}
    std::vector<nlohmann::json> favorites;  // map bookmarks in MapFavoriteProto's JSON form
    std::vector<nlohmann::json> sent;       // every mail the player sent: {title, description, receipts}
    std::map<int, std::vector<nlohmann::json>> delivered;  // mails sent to other players, by player id
    std::set<std::int64_t> shared;                         // the player's reports shared into chat, by mail id
    std::vector<nlohmann::json> othersShared;  // other players' reports shared into chat (full mail records)
    // The counts last told the client, by box (total, unread): a count is told again only when it changed,
    // since screens ask for their lists again on every count they are told.
    std::map<int, std::pair<int, int>> told;
    int cid = 0;
    std::string name;
    std::int64_t nextId = 1;
};

// Army and troops (testserver/areas/Army.cpp): tanks at base and damaged, troops on the march and
// coming at the base, standing troops; records in protobuf's JSON form.
struct ArmyState {
    std::int64_t cid = 0;
    std::string name;
    int photo = 0;
    int baseX = 0, baseY = 0;
    int energy = 0;
    std::vector<std::pair<int, std::int64_t>> tanksAtBase, tanksToRepair;  // tank id, count
    std::vector<nlohmann::json> movingTroops;                              // MovingTroopProto
    std::vector<nlohmann::json> staticTroops;                              // StaticTroopProto, one per type
    std::vector<nlohmann::json> incoming;  // MovingTroopProto of enemies marching on the base (a test fills it)
    std::int64_t nextUniqid = 9001;

    static ArmyState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    std::int64_t tanksAt(int tankId) const;
};

// The world map (testserver/areas/World.cpp): the mines and NPC city seeded around the base on the first map
// request, the castles' holders, the tiles bases left; the base's tile is the army's, the other players'
// bases are theirs in MailState::players ("x", "y", "prosperity", "totalProsperity", "guildId", ...); the
// player's own prosperity is the commander's.
struct WorldState {
    bool seeded = false;
    std::vector<nlohmann::json> nodes;  // MapNodeProto in JSON form
    std::vector<int> castleHolders;     // legion id by castle id - 1, 0 for none
    std::vector<std::pair<int, int>> freed;
    // Other players' troops: the one holding a mine, by its tile ({ownerid, senderName, level, units}), and the
    // garrisons of their bases as their battles left them, by player id (units); a base not fought yet has the
    // garrison of its owner's level.
    std::map<std::pair<int, int>, nlohmann::json> heldMines;
    std::map<std::int64_t, nlohmann::json> garrisons;
};

// Friends, blessings and the black list (testserver/areas/Social.cpp), in protobuf's JSON form, seeded from
// the enter-game record and written back into later ones.
struct SocialState {
    nlohmann::json relation = {{"concerns", nlohmann::json::array()},
                               {"followers", nlohmann::json::array()},
                               {"friends", nlohmann::json::array()}};
    nlohmann::json blessings = {
        {"given", nlohmann::json::array()}, {"received", nlohmann::json::array()}, {"gotCount", 0}, {"sentCount", 0}};
    nlohmann::json blackList = {{"blockedPlayers", nlohmann::json::array()}};
    // The legions the scenario names, as their public records (GuildBriefInfoProto's JSON form).
    nlohmann::json legions = nlohmann::json::array();
    static SocialState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};
// The player's own legion (testserver/areas/Legion.cpp, LegionMembers.cpp): its record in GuildFullInfoProto's
// JSON form (members and join requests in its "detail"), null while the player is in none; and when the player
// last left a legion (ms), for the wait before the next one.
struct LegionState {
    nlohmann::json full;
    std::int64_t leftAtMs = 0;
    std::int64_t maxPower = 0;  // the player's power, which a legion's join condition asks for
    bool powerTold = false;     // the figure is the server's own (areas/Power.cpp): a change of it is pushed
    // Writes the legion's id and the time of leaving into an enter-game record.
    void applyTo(nlohmann::json& enterGameChar) const;
};
struct SecretaryState {
    int id = 0;
    int level = 0;
    std::map<int, int> generals;  // slot 0 to 4 -> general card instance id
};

struct TechState {
    int id = 0;
    int level = 0;
    std::int64_t startMs = 0, endMs = 0;  // both 0: no research runs; a start after now waits in the queue
    std::int64_t spent[5] = {};           // iron, oil, copper, silicon, diamond of the running research

    bool researching() const { return startMs != 0 && endMs != 0; }
};

// Tank parts (testserver/areas/Parts.cpp): the player's parts in the enter-game record's order, and the
// reinforcement attempts so far (they decide, in turn, which attempts below a sure chance succeed).
struct PartsState {
    struct Part {
        int instId = 0, staticId = 0, level = 0, star = 0, position = 0;
        nlohmann::json toJson() const;
    };
    std::vector<Part> parts;
    int nextInstId = 1;
    int attempts = 0;

    static PartsState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    Part* find(int instId);
};

// The commander page (testserver/areas/Commander.cpp): rank, leadership, prosperity, rank experience, the
// day's energy purchases, portrait, name and skills.
struct CommanderState {
    std::string name;
    int photo = 0, subphoto = 0;
    int militaryRank = 0, leadershipLevel = 0;
    int curProsperity = 0, totalProsperity = 0;
    int rankExp = 0, lastIncreaseRankDay = 0;
    int buyEnergyCount = 0, lastBuyEnergyDay = 0;
    std::map<int, int> skills;    // skill id -> level
    double leadershipLuck = 0.5;  // success chances summed (from a half); an upgrade succeeds each time it passes 1

    static CommanderState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The ladder arena (testserver/areas/Arena.cpp): points, yesterday's place and reward, tokens, the ladder.
struct ArenaState {
    std::int64_t points = 0;
    int yesterdayRank = 99999999;  // counted from 0; 99999999: not ranked
    int canClaim = 0;
    int token = 0, boughtToday = 0;
    int ownRank = 0;           // the player's place on the ladder, from 0
    std::map<int, int> ranks;  // other players' places by player id
    static ArenaState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The normal activities (testserver/areas/Activities.cpp), seeded around the account's first enter-game: the
// briefs in NormalActivityBriefProto's JSON form, each activity's steps ({id, type, title, value1 goal, gotten,
// gold}) and the gift codes redeemed.
struct ActivityState {
    bool seeded = false;
    std::vector<nlohmann::json> briefs;
    std::map<int, std::vector<nlohmann::json>> items;
    std::vector<std::string> coupons;
};

// The campaign (testserver/areas/Campaign.cpp): the chapter records in ChapterProto's JSON form, one per chapter
// entered.
struct CampaignState {
    std::vector<nlohmann::json> chapters;
    static CampaignState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    nlohmann::json* chapter(int id);
};

// Sign-in gifts and the growth fund (testserver/areas/SignIn.cpp): the record's sign-in block and growth fund,
// seeded from the enter-game record and written back into later ones.
struct SignInState {
    int consecutiveNum = 0, consecutiveFlag = 0;  // flag: bit d - 1 set when day d's gift was claimed
    int cumulativeNum = 0, cumulativeRewardNum = 0;
    std::int64_t fundBoughtMs = 0;  // 0: not bought
    std::vector<int> fundClaimed;   // command-centre levels claimed, in claim order
    int lastSignDay = 0;            // server day of the last sign-in; 0 before the first enter-game

    static SignInState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The legion's hall, science and store (testserver/areas/LegionEconomy.cpp): the player's two legion
// currencies and donation records (GuildMemberContribRecordProto's JSON form, one per target: 0 the hall, else
// a technology id), seeded from the enter-game record and written back into later ones. The legion's level,
// experience, buildings and technologies are its record, `LegionState::full`.
struct LegionEconomyState {
    std::int64_t contribution = 0, warContribution = 0;
    nlohmann::json records = nlohmann::json::array();
    static LegionEconomyState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The legion's welfare, item hand-out and news (testserver/areas/LegionWelfare.cpp).
struct LegionWelfareState {
    bool seeded = false;                // the sample stock and logs are made on first use
    std::map<int, std::int64_t> stock;  // the legion's items: item id -> count
    int lastClaimDay = 0;               // server day of the player's last welfare claim
    nlohmann::json military = nlohmann::json::array(), civil = nlohmann::json::array();  // oldest first
    bool militaryUnread = false, civilUnread = false;  // news the player has not asked for since they came

    static LegionWelfareState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The dominion map: castle holders, marches on the map, incoming attacks (testserver/areas/Dominion.cpp).
// Seeded from the scenario's "dominion" record; marches and attacks end at their end times (a march to a
// castle then turns home and ends again, an attack arrives and leaves the list).
struct DominionState {
    std::optional<int> moveToken;                // the free base move (FreeMoveBaseStatus); absent: none known
    std::vector<nlohmann::json> marches;         // TroopLineProto of the legion's members to and from castles
    std::vector<nlohmann::json> incoming;        // MovingTroopProto of hostile troops on the legion's castles
    std::map<int, std::int64_t> npcAttackSince;  // castle id -> when its NPC attack stages began (ms)
    std::int64_t nextUniqid = 70001;

    // Writes the free move's state into an enter-game record.
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The world's clock (testserver/areas/Clock.cpp): every tick the stores grow by their yields, up to their
// capacity, and energy comes back; the record's timed buffs (their ends by buff id) raise the yields. The
// rates and whether the clock is held come from the scenario's "clock" record; a held clock grows nothing
// (tests hold it, and run it forward by moving `grownAtMs` back).
struct ClockState {
    std::map<int, std::int64_t> buffEnds;  // buff id -> end (ms)
    bool held = false;
    std::int64_t tickMs = 60'000;
    std::int64_t energyEveryMs = 360'000;  // one energy point back each; 0: none
    int energyMax = 100;                   // energy comes back up to this
    std::int64_t grownAtMs = 0;            // the stores' last growth; 0 before the first enter-game
    std::int64_t energyAtMs = 0;
    std::int64_t prosperityEveryMs = 0;  // one prosperity point back each, up to the maximum; 0: none
    std::int64_t prosperityAtMs = 0;
    double carry[5] = {};  // parts of a unit grown, kept for the next tick

    static ClockState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    // What the record does not carry (the clock's times and rates), for a store of the state.
    nlohmann::json toJson() const;
    void readJson(const nlohmann::json& saved);
};

// The other side (testserver/areas/Neighbours.cpp): the scenario's neighbours march on the player's base from
// time to time ("neighbours": {"firstAttackAfterMs", "everyMs", "seed", "held"}); the garrison fights them
// when they arrive. The random draws follow the seed, so a scenario's attacks come in the same order.
struct NeighbourState {
    bool held = false;
    std::int64_t nextAttackMs = 0;  // 0: none planned
    std::int64_t everyMs = 0;       // 0: one attack only
    std::uint64_t random = 0;       // the generator's state
    int attacks = 0;                // attacks so far

    nlohmann::json toJson() const;
    void readJson(const nlohmann::json& saved);
};

// Limited sale packs, goal lists and the online gift (testserver/areas/Sales.cpp); their briefs and items live
// in ActivityState with the others.
struct SaleState {
    bool seeded = false;
    std::int64_t goldSpent = 0;  // every gold paid: the spending list's progress
    std::int64_t enteredMs = 0;  // the last enter-game: the online gift counts from it
};

// The daily slot, the 3x3 slot and treasure search (testserver/areas/Slots.cpp): the day of the last daily spin
// and each machine's result until it is claimed, the free treasure draws and the day they were last given back.
struct SlotState {
    int lastSpinDailySlotDay = 0;
    std::vector<int> dailyResult;             // the three symbols of today's spin until claimed
    std::map<int, std::vector<int>> pending;  // 3x3 slot kind -> the three symbols of a spin not claimed yet
    int freeTreasureDraws = 0;
    int lastFreeDrawDay = 0;  // server day the free draws were last given back; 0 before the first enter-game

    static SlotState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The castle war (testserver/areas/CastleWars.cpp): every castle's state record (EmpireMainBldgNodeProto, with
// the troops in its two levy slots), made from the world's holders on first use.
struct CastleWarState {
    bool seeded = false;
    std::map<int, nlohmann::json> castles;  // castle id -> its state record
    // The troops holding each castle other than the player's own (MovingTroopProto in JSON form, status 7): the
    // holding legion's, or the castle's NPC defenders while nobody holds it; made on first use, then as the
    // battles leave them.
    std::map<int, std::vector<nlohmann::json>> garrisons;
    std::set<std::int64_t> busyLevies;  // troops sent into a levy slot that was taken

    // Writes the super castle's record into an enter-game record once it exists.
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The cross-server war (testserver/areas/CrossWar.cpp): the season (the enter-game record's crossWarActive, or
// the scenario's "crossWar" record), the rooms (CrossRoomBriefProto's JSON form), each room's fort holders, the
// troops in the rooms (MovingTroopProto's JSON form with their "roomid"), the rooms' news and the room the player
// has open. Seeded from the scenario's "crossWar" record.
struct CrossWarState {
    struct Legion {
        std::string name;
        int serverId = 0;
        int colorid = 0;
    };
    bool known = false;   // the enter-game record or the scenario named the season
    bool seeded = false;  // the scenario has a war: the season is pushed after each enter-game record
    int status = 0;       // CrossWarStatus
    int serverId = 1;     // the player's own game server
    std::vector<nlohmann::json> rooms;
    std::map<int, std::map<int, std::int64_t>> holders;  // room -> fort -> legion (0 none)
    std::map<int, std::set<int>> fallen;                 // room -> forts whose own garrison is gone
    std::map<std::int64_t, Legion> legions;              // the legions of the war, by id
    std::vector<nlohmann::json> troops;
    std::map<int, std::vector<nlohmann::json>> news;  // room -> GuildNewsInfoProto, oldest first
    std::optional<int> openRoom;
    std::int64_t nextUniqid = 80001;

    static CrossWarState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The parts of the state that the areas and tests name on the state itself (`s.iron`, `s.buildings`): each is a
// base of PlayerState and is read from and written into the enter-game record by its own area.

// The record's own fields that every area spends from or raises (testserver/Rewards.cpp grants them): the five
// resources, gold, silver, level, experience and rank level.
struct CoreState {
    std::int64_t iron = 0, copper = 0, oil = 0, si = 0, diamond = 0;
    std::int64_t gold1 = 0, gold2 = 0;  // gold1 bought, goes first
    std::int64_t exp = 0, silver = 0;
    int level = 1;
    int rankLv = 0;

    std::int64_t gold() const { return gold1 + gold2; }
    static CoreState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// The base's buildings and builder seats (testserver/areas/Buildings.cpp).
struct BuildingsState {
    int workerSeats = 0;
    std::vector<BuildingState> buildings;

    static BuildingsState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    BuildingState* building(int instId);
    const BuildingState* buildingAt(int type, int positionId) const;
    int busyWorkers() const;
    int commandCenterLevel() const;
    int newInstId() const;
    int buildingLevel(int type) const;  // of the first building of that type, 0 without one
};

// Research (testserver/areas/Research.cpp): the technologies, and the level of the one that shortens build times.
struct ResearchState {
    int buildingRefine = 0;
    std::vector<TechState> techs;

    static ResearchState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    TechState* tech(int id);
};

// The secretaries (testserver/areas/Secretaries.cpp).
struct SecretariesState {
    std::vector<SecretaryState> secretaries;

    static SecretariesState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    SecretaryState* secretary(int id);
};

// The guides (testserver/areas/Guides.cpp): the finished sub-guides and the novice tutorial's phase.
struct GuideState {
    std::vector<int> finishedSubguides;  // in the order they were finished
    std::optional<int> guideStep;        // the novice tutorial's phase due; absent when the record has none

    static GuideState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// Equipment (testserver/areas/Equipment.cpp): the items, the storage's size, and the draws: each box's last-draw
// time (ms; green, blue, purple) and the purple box's counter.
struct EquipmentState {
    std::vector<EquipState> equips;
    int maxEquipCount = 0;
    std::int64_t lastEquipBoxDrawMs[3] = {0, 0, 0};
    int canGetPurpleEquipCount = 0;

    static EquipmentState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    EquipState* equip(int instId);
};

// Shop, bag, VIP and store purchases (testserver/areas/Shop.cpp); the bag is the one every area spends from and
// grants to.
struct ShopState {
    std::map<int, std::int64_t> items;  // item id -> count held (none of 0)
    int vip = 0;
    int vipExp = 0;
    std::vector<int> freeGifts, discountGifts;  // VIP levels whose box was taken
    int paidRMB = 0;
    std::map<int, std::int64_t> purchases;  // product counter -> times bought
    struct Card {
        int buyDay = 0, expireDay = 0, lastClaimedDay = 0;
    };
    Card monthlyCard, weeklyCard;

    static ShopState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    std::int64_t itemCount(int itemId) const;
    void setItemCount(int itemId, std::int64_t count);  // 0 or less drops the entry
};

// The factories' jobs (testserver/areas/Production.cpp).
struct ProductionState {
    std::vector<TankJobState> tankJobs;
    std::vector<ItemJobState> itemJobs;

    static ProductionState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

// Generals (testserver/areas/Generals.cpp): the cards in the client's order, the next instance id and today's
// draws.
struct GeneralsState {
    std::vector<GeneralCardState> generalCards;
    int nextGeneralCardInstId = 1;
    int todayDrawCardTimes = 0;

    static GeneralsState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
    GeneralCardState* generalCard(int instId);
};

// Tasks (testserver/areas/Tasks.cpp): the quest records in the enter-game record's JSON form, the day's activity
// and the story chapter.
struct TaskState {
    nlohmann::json quests = nlohmann::json::array(), storyQuests = nlohmann::json::array();
    nlohmann::json storyChapterStatus;  // {"id", "value"}; null when the record has none
    int dailyPoints = 0, dailyBoxes = 0;

    static TaskState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;
};

struct PlayerState : CoreState,
                     BuildingsState,
                     ResearchState,
                     SecretariesState,
                     GuideState,
                     EquipmentState,
                     ShopState,
                     ProductionState,
                     GeneralsState,
                     TaskState {
    MailState mail;
    ArmyState army;
    WorldState world;
    ArenaState arena;
    SocialState social;
    LegionState legion;
    int rolledDay = 0;  // the server day whose daily counts the state holds; 0 before the first enter-game
    PartsState parts;
    CommanderState commander;
    ActivityState activities;
    CampaignState campaign;
    SignInState signIn;
    LegionEconomyState legionEconomy;
    LegionWelfareState legionWelfare;
    DominionState dominion;
    SaleState sales;
    SlotState slots;
    CastleWarState castleWar;
    CrossWarState crossWar;
    ClockState clock;
    NeighbourState neighbours;

    // Reads every part from the record (protobuf JSON form), and writes every part's fields over a record.
    static PlayerState fromEnterGame(const nlohmann::json& enterGameChar);
    void applyTo(nlohmann::json& enterGameChar) const;

    int tanks(int tankId) const;  // at base (the army's stock)

private:
    // Every part that the enter-game record carries: a part reads it with its fromEnterGame and writes it with
    // its applyTo (one of the two where its seed or its handlers do the other). A new area's part goes here.
    template <class Self, class F>
    static void eachRecordPart(Self& s, F&& f) {
        f(part<CoreState>(s));
        f(part<BuildingsState>(s));
        f(part<ResearchState>(s));
        f(part<SecretariesState>(s));
        f(part<GuideState>(s));
        f(part<EquipmentState>(s));
        f(part<ShopState>(s));
        f(part<ProductionState>(s));
        f(part<GeneralsState>(s));
        f(part<TaskState>(s));
        f(s.army);
        f(s.arena);
        f(s.social);
        f(s.legion);
        f(s.parts);
        f(s.commander);
        f(s.campaign);
        f(s.signIn);
        f(s.legionEconomy);
        f(s.legionWelfare);
        f(s.dominion);
        f(s.slots);
        f(s.castleWar);
        f(s.crossWar);
        f(s.clock);
    }
    template <class Part, class Self>
    static auto& part(Self& s) {
        if constexpr (std::is_const_v<Self>) return static_cast<const Part&>(s);
        else return static_cast<Part&>(s);
    }
};

// A record's whole-number field, 0 when it is absent or no number (protobuf's JSON form writes 64-bit numbers as
// text).
std::int64_t num(const nlohmann::json& record, const char* key);
// A data row's number, also when the table writes it as text; 0 when it is absent or no number.
double realNum(const nlohmann::json& row, const char* key);
// A data row's text field, empty when it is absent or no text.
std::string rowText(const nlohmann::json& row, const char* key);
// A record's repeated field inside one of its blocks (record[block][field], as protobuf's JSON form nests a
// list message), empty when either is absent or of another kind.
const nlohmann::json& recordList(const nlohmann::json& record, const char* block, const char* field);
// A sample table row's number field, `fallback` when it is absent or no number (a row's text is not read).
std::int64_t tableNumber(const nlohmann::json& row, const char* key, std::int64_t fallback = 0);
// A request's IntValueProto "value" (none when absent) and IntValuesProto "values", each read as `num` reads a
// field: 64-bit numbers may come as strings, anything else reads 0.
std::optional<std::int64_t> bodyValue(const nlohmann::json& body);
std::vector<std::int64_t> bodyValues(const nlohmann::json& body);

// The client's sample data tables (res/configEN), read once.
class GameData {
public:
    static const GameData& instance();
    // The upgrade row from `level` to the next; null at the top level or for an unknown type.
    const nlohmann::json* upgradeRow(int type, int level) const;
    // A secretary's "secretaryConfig" row, and its "secretaryUpgrade" row at a level (found by its type).
    const nlohmann::json* secretaryRow(int id) const;
    const nlohmann::json* secretaryUpgradeRow(int id, int level) const;
    // The research row of a technology from `level` to the next; null at the top level.
    const nlohmann::json* techUpgradeRow(int tech, int level) const;
    // The rows of a sample table by its name, read on first use; empty (with a log line) when unread.
    const nlohmann::json& rows(const std::string& table) const;
    // The first row of a sample table whose `key` is `id` (read as `num` reads it), null when none.
    const nlohmann::json* row(const std::string& table, const char* key, std::int64_t id) const;

private:
    GameData();  // reads the tables with lookups of their own
    std::map<std::pair<int, int>, nlohmann::json> upgrades_;
    mutable std::mutex tablesMutex_;
    mutable std::map<std::string, nlohmann::json> tables_;  // nodes stay put: references remain valid
    std::map<int, nlohmann::json> secretaries_;
    std::map<std::pair<int, int>, nlohmann::json> secretaryUpgrades_;
    std::map<std::pair<int, int>, nlohmann::json> techUpgrades_;
};

// One request or timer turn of one account: the state, the time, and the answers queued in order.
struct Turn {
    Turn(PlayerState& s, std::int64_t now, std::vector<ScenarioMessage> queued = {})
        : state(s), nowMs(now), out(std::move(queued)) {}
    PlayerState& state;
    std::int64_t nowMs = 0;
    std::vector<ScenarioMessage> out;

    void send(std::string message, nlohmann::json body = nullptr) {
        out.push_back(ScenarioMessage{std::move(message), std::move(body)});
    }
    // Logs why a request is refused. A refusal that queued no message of its own is a fault of this server
    // (the client's checks let the request go out); the server logs it as such and acknowledges it, so that
    // the client's wait mask comes off.
    void refuse(const std::string& request, const std::string& why);
    std::vector<std::string> refusals;  // "<request>: <why>", in order
};

class AreaHandlers {
public:
    using Handler = std::function<void(const nlohmann::json& body, Turn&)>;
    using NextDue = std::function<std::optional<std::int64_t>(const PlayerState&)>;
    using RunDue = std::function<void(Turn&)>;

    // Every area's handlers, registered on first use.
    static const AreaHandlers& all();

    void on(const std::string& request, Handler handler);  // the request's name of the id table
    void onTime(NextDue next, RunDue run);
    // What an area sends right after every enter-game record (what the display shows from the start).
    void onEnterGame(RunDue run);
    // What an area settles in a new account's state before its first enter-game record goes out, written into
    // that record as well (quest progress the buildings already meet, the secretaries the command centre opens).
    using Seed = std::function<void(PlayerState&, nlohmann::json& enterGameChar)>;
    void onSeed(Seed seed);
    void seeded(PlayerState& state, nlohmann::json& enterGameChar) const;
    // What an area settles after every request's and timer's turn (the power figure the turn changed).
    void onSettle(RunDue settle);
    void settle(Turn& turn) const;

    const Handler* find(const std::string& request) const;
    std::optional<std::int64_t> nextDue(const PlayerState& state) const;
    void runDue(Turn& turn) const;
    void enteredGame(Turn& turn) const;

private:
    std::map<std::string, Handler> handlers_;
    std::vector<std::pair<NextDue, RunDue>> timers_;
    std::vector<RunDue> enterGame_;
    std::vector<Seed> seeds_;
    std::vector<RunDue> settles_;
};

void registerBuildings(AreaHandlers& table);
// Speed-up items (used from the bag or bought and used, areas/Shop.cpp) shorten a running job by their time,
// with the speed-up message; a job that reaches its end finishes at once and the queue behind it moves up.
// Each is false, changing nothing, when there is no such job: a building upgrade by instance id
// (areas/Buildings.cpp), a research by technology id (areas/Research.cpp), a tank or refit job by its start
// time (areas/Production.cpp).
bool shortenBuilding(Turn& t, std::int64_t instId, std::int64_t ms);
bool shortenResearch(Turn& t, std::int64_t techId, std::int64_t ms);
bool shortenTankJob(Turn& t, std::int64_t startMs, std::int64_t ms);
// A march speed-up takes a share of the march's leg off a normal troop on its way out or home
// (areas/Army.cpp).
bool shortenMarch(Turn& t, std::int64_t uniqid, double share);
// Adds to (or takes from) a tank type's stack in a list of stacks (the army's tanks at base or to repair); a stack
// at 0 or below leaves the list (areas/Army.cpp).
void changeTankStack(std::vector<std::pair<int, std::int64_t>>& stacks, int tankId, std::int64_t change);
bool troopMarching(const PlayerState& s, std::int64_t uniqid);
bool buildingUpgrading(const PlayerState& s, std::int64_t instId);
bool researching(const PlayerState& s, std::int64_t techId);
bool tankJobAt(const PlayerState& s, std::int64_t startMs);
// The speed-up items' part of C2S_BUY_AND_USE_ITEM: true when the item is one (then answered or refused here).
bool buyAndUseSpeedup(const std::vector<std::int64_t>& values, Turn& turn);
void registerGuides(AreaHandlers& table);
void registerEquipment(AreaHandlers& table);
void registerShop(AreaHandlers& table);
void registerProduction(AreaHandlers& table);
void registerGenerals(AreaHandlers& table);
void registerMail(AreaHandlers& table);
// A new account's mailbox from the scenario's "mailbox" record (placeholders already filled) and the
// enter-game record.
void seedMail(PlayerState& state, const nlohmann::json& mailbox, const nlohmann::json& enterGameChar);
void registerArmy(AreaHandlers& table);
void registerSecretaries(AreaHandlers& table);
// Opens every secretary whose command-centre level is reached (S2C_SECRETARY_UPGRADED with its new record);
// the building area calls it when a building gains a level (areas/Secretaries.cpp).
void openSecretaries(Turn& t);
void registerResearch(AreaHandlers& table);
void registerTasks(AreaHandlers& table);
// Brings the quests that count buildings of a type to the state's buildings and pushes each one that changed
// (S2C_QUEST_PROGRESS_CHANGED); the building area calls it when a building of that type gains a level
// (areas/Tasks.cpp).
void countQuests(Turn& t, int buildingType);
// The server's day number at `nowMs`: days since the epoch at UTC+8, the server's day start.
int serverDay(std::int64_t nowMs);
// The day roll at the server's day start (areas/DayRoll.cpp).
void registerDayRoll(AreaHandlers& table);
void registerParts(AreaHandlers& table);
void registerCommander(AreaHandlers& table);
void registerWorld(AreaHandlers& table);
// The castle holders a scenario names ("castleHolders": castle id to legion id) as the account's first state.
void seedCastleHolders(PlayerState& state, const nlohmann::json& holders);
void registerArena(AreaHandlers& table);
// The own legion's members and rules (areas/LegionMembers.cpp); the legion rename is the rename item's use,
// which C2S_USE_ITEM_2's handler hands over when isLegionRename says so.
void registerLegionMembers(AreaHandlers& table);
bool isLegionRename(const nlohmann::json& body);
void renameLegion(const nlohmann::json& body, Turn& turn);
// A battle report to replay (BattleResultProto in protobuf's JSON form): six units a side, three rounds.
nlohmann::json sampleBattleReport();
// The arena points shop's part of C2S_BUY_ITEM: true when the reference names a points good (then answered
// or refused here).
bool buyArenaGood(std::int64_t refId, std::int64_t count, Turn& turn);
void registerSocial(AreaHandlers& table);
void registerCampaign(AreaHandlers& table);
// Every legion a scenario names, one record each: its "legions" first, then the bodies of its legion brief
// answers, its legion name lists and the guilds of its mailbox's players.
nlohmann::json scenarioLegions(const Scenario& scenario);
void registerActivities(AreaHandlers& table);
void registerLegion(AreaHandlers& table);
// The own legion's record a scenario answers the full-info request with (null when none), and the seed of
// the state from it and the first enter-game record.
nlohmann::json scenarioOwnLegion(const Scenario& scenario);
void seedLegion(PlayerState& state, const nlohmann::json& ownLegion, const nlohmann::json& enterGameChar);
void registerSignIn(AreaHandlers& table);
void registerLegionEconomy(AreaHandlers& table);
// The legion store's part of C2S_BUY_ITEM: true when the reference names a legion store good (then answered or
// refused here).
bool buyLegionGood(std::int64_t refId, std::int64_t count, Turn& turn);
void registerLegionWelfare(AreaHandlers& table);
// The dominion map's marches, incoming attacks, attack stages and the base relocations (areas/Dominion.cpp).
void registerDominion(AreaHandlers& table);
// A new account's dominion from the scenario's "dominion" record (placeholders already filled) and the
// enter-game record; run after the legion's seed, whose record learns of the attacks coming.
void seedDominion(PlayerState& state, const nlohmann::json& dominion, const nlohmann::json& enterGameChar);
// Where the relocation item puts the base: a free tile of a district that suits the player's level; none when
// no such tile is found.
std::optional<std::pair<int, int>> relocationTile(const PlayerState& state, std::int64_t nowMs);
// A castle's attack stage and the troops marching on it, written into its node detail (MapNodeDetailProto).
void dominionNodeDetail(Turn& t, int castleId, nlohmann::json& detail);
// The world's base move (areas/World.cpp): whether a tile is on the map and free for a base, and the move
// itself (the tile left becomes free space; S2C_PLAYER_BASE_MOVED follows). Paying is the caller's.
bool baseTileFree(const PlayerState& state, int x, int y);
// The mine or NPC city the world keeps at a tile (seeded first); null for none.
const nlohmann::json* worldNode(PlayerState& state, int x, int y);
void moveBase(Turn& t, int x, int y);
// A march that reached its target (areas/World.cpp): a battle at another player's base, at a mine another
// player holds or at a castle (castleArrival, areas/CastleWars.cpp), the notice of an empty tile. True when it
// set the troop's next leg (home, holding, or all dead: status 6); false leaves the troop to gather at a free
// mine or to turn home.
bool marchArrived(Turn& t, nlohmann::json& troop);
bool castleArrival(Turn& t, nlohmann::json& troop, int castleId);
// A levy troop whose stay at its castle ended takes the levy it gathered (the castle row's rate of its slot at
// the castle's attack stage, within its load), leaves its slot and files the levy's mail (areas/CastleWars.cpp).
void castleStayOver(Turn& t, nlohmann::json& troop);
// A troop's next leg home from its target, as long as its march out took (areas/World.cpp).
void sendTroopHome(nlohmann::json& troop);
// The world map node type of a castle (20 the super castle, 23 to 25 by the castle's type; 0 for no castle).
int castleNodeType(int castleId);
// The garrison a base of another player keeps at a level, and sends half of on a march (areas/World.cpp).
nlohmann::json levelGarrison(std::int64_t level);
// A player's power as the player's card and the arena's list show it (areas/World.cpp).
std::int64_t otherPlayerPower(const nlohmann::json& player);
// Files a mail in the player's own box and tells the box's count (areas/Mail.cpp); gives the mail its id.
void fileMail(Turn& t, nlohmann::json mail);
// A mail for another player of the world (their box is kept, not read, here).
void deliverMail(PlayerState& state, std::int64_t playerId, nlohmann::json mail);
void registerSlots(AreaHandlers& table);
// The normal activities' seed (areas/Activities.cpp, which seeds the sales' too) and one activity's item list
// as sent (null without its brief).
void seedActivities(PlayerState& state, std::int64_t nowMs);
nlohmann::json activityItemList(const PlayerState& state, int id, std::int64_t nowMs);
// Another player this world knows (areas/Social.cpp): the mailbox's roster, the own legion's members, the
// relation lists; in the roster's form ({playerId, name, level, photo, inGame, ...}); none for an unknown id.
std::optional<nlohmann::json> knownOtherPlayer(PlayerState& state, std::int64_t id);
// A player's value on a ranking board (areas/Social.cpp); board 2 is the combat power.
std::int64_t rankingValue(const PlayerState& state, std::int64_t board);
// The sale packs and goal lists of areas/Sales.cpp: their seed, the progress of its goal lists (none for other
// activities), and a store pack's bill: whether it may be paid (refused with a log line otherwise) and the
// pack's delivery after the shop credited the purchase.
void seedSales(PlayerState& state, std::int64_t nowMs);
std::optional<std::int64_t> saleProgress(const PlayerState& state, int id, std::int64_t nowMs);
bool salePackBillable(int activityId, std::int64_t packNumber, Turn& turn);
void deliverSalePack(int activityId, Turn& turn);
// Pushes the running sales (S2C_SALE_ACTIVITIES) and the online gift (S2C_ONLINE_ACTIVITY).
void pushSales(Turn& turn);
void registerSales(AreaHandlers& table);
// The legion box's count (areas/LegionWarMail.cpp), sent with the mailbox's other counts.
void sendLegionWarMailCount(Turn& t);
// A box's count (S2C_MAIL_NUM_CHANGE) when it differs from the one last told (areas/Mail.cpp).
void tellMailCount(Turn& t, int box, int total, int unread);
// The castle war's states, phases and pushes (areas/CastleWars.cpp), and its first state from the world's
// holders (a new account's, so that its first enter-game record carries the super castle's record).
void registerCastleWars(AreaHandlers& table);
void seedCastleWar(PlayerState& state, std::int64_t nowMs, const nlohmann::json& enterGameChar);
// A castle's state, garrison and levy troops, written into its node detail (MapNodeDetailProto).
void castleWarNodeDetail(Turn& t, int castleId, nlohmann::json& detail);
// A troop sent with a levy slot (0 or 1) takes that slot of the own legion's castle at its target.
void castleLevySent(Turn& t, const nlohmann::json& troop, std::int64_t slot);
// A troop sent home out of a levy slot frees it (S2C_RETURN_GUILD_TROOP_SUCCEED); true when the troop is not
// the player's own, so that nothing more is to be done.
bool castleLevyRecall(Turn& t, std::int64_t uniqid);
// The brief of the own legion, which the castle panels ask for when it holds a castle.
std::optional<nlohmann::json> castleWarGuildBrief(const PlayerState& state, std::int64_t guildId);
// The cross-server war's rooms, forts, troops and news (areas/CrossWar.cpp); a new account's war from the
// scenario's "crossWar" record (placeholders already filled), run after the legion's seed; and the war battle
// mails' own field of a mail list's brief.
void registerCrossWar(AreaHandlers& table);
// The world's clock (areas/Clock.cpp): a new account's clock from the scenario's "clock" record; a store's
// yield per hour and capacity as the warehouse shows them (resource 1 iron, 2 copper, 3 oil, 4 silicon,
// 5 diamond); the growth up to the turn's time, pushed when a store changed.
void registerClock(AreaHandlers& table);
void seedClock(PlayerState& state, const nlohmann::json& clock, std::int64_t nowMs);
// New accounts start with their clock and their neighbours held (the flow tests' setting; off by default).
void holdNewClocks(bool held);
double yieldPerHour(const PlayerState& state, int resource, std::int64_t nowMs);
double storeCapacity(const PlayerState& state, int resource);
void growStores(Turn& t);
// The player's power (areas/Power.cpp): every tank the player fields at its base and on the march at its base,
// technology, skill and part power, and the strongest troop those tanks make with its equipment and best
// general; settlePower pushes it when it changed.
void registerPower(AreaHandlers& table);
std::int64_t playerPower(const PlayerState& state);
void settlePower(Turn& t);
// The other side (areas/Neighbours.cpp): a new account's neighbours from the scenario's "neighbours" record.
void registerNeighbours(AreaHandlers& table);
void seedNeighbours(PlayerState& state, const nlohmann::json& neighbours, std::int64_t nowMs);
void seedCrossWar(PlayerState& state, const nlohmann::json& crossWar, const nlohmann::json& enterGameChar);
void crossWarMailBrief(const nlohmann::json& mail, nlohmann::json& brief);

}  // namespace testserver
