/*
 * Turns typed calls into request messages and hands their bytes to a transport. A typical request
 * fills a protobuf body in one of the small send helpers and passes through sendBody, which
 * refuses incomplete bodies, then sendMessageWrapper, which raises the screen mask, and last
 * sendWithoutWrapper, which picks the transport. Requests without a body join at
 * sendMessageWrapper. The transport and the check counter share one process-wide state, and reset
 * clears the former, so a custom transport has to be set after it.
 */
#include "src/server/ProtoBuilder.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/model/KorvaneConstants.h"
#include "src/model/Player.h"
#include "src/server/ScreenPort.h"

namespace korvane::ProtoBuilder {
namespace {

// The request mask lifts with any message from the server, or after this long.
constexpr float kAckMaskSeconds = 5.0f;

using namespace korvane::proto;

// An empty transport means the native one is used. The loaded flag tells whether counter has
// received its starting value, so the initial zero is never the base of a check flag.
struct State {
    Transport transport;
    std::int64_t counter = 0;
    bool loaded = false;
};

// The object is built on the first call, so it does not depend on the order in which other globals
// are initialised.
State& state() {
    static State s;
    return s;
}

// The body stays optional down to this point, which keeps a request with no body distinct from one
// whose body serialises to zero bytes.
void defaultTransport(int msgid, std::optional<std::string_view> body) { native::msg().SendMessage(msgid, body); }

std::string_view requestName(int msgid) {
    return korvane::proto::messageName(msgid, korvane::proto::Direction::Request);
}

// Goes round sendBody because there is nothing to check or serialise, but the mask is still
// raised.
void sendEmpty(int msgid) { sendMessageWrapper(msgid); }

void sendInt(int msgid, int value) {
    IntValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

// The body is a bare list, so the meaning of each number rests on its position alone, and callers
// must keep the order in which they build it. An empty list is not filtered out: it still goes out
// as a request with a body.
void sendInts(int msgid, const std::vector<int>& values) {
    IntValuesProto m;
    m.mutable_values()->Add(values.begin(), values.end());
    sendBody(msgid, m);
}

void sendLong(int msgid, std::int64_t value) {
    LongValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

// A list holds one number type. When a single member needs 64 bits, the whole list travels as
// longs, which is why some callers take 64-bit counts and ids.
void sendLongs(int msgid, const std::vector<std::int64_t>& values) {
    LongValuesProto m;
    m.mutable_values()->Add(values.begin(), values.end());
    sendBody(msgid, m);
}

void sendString(int msgid, const std::string& value) {
    StringValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

// Pairs a 32-bit id with a 64-bit value in named fields, so large counts need no list of longs.
void sendVariable(int msgid, int id, std::int64_t value) {
    VariableValueProto m;
    m.set_id(id);
    m.set_value(value);
    sendBody(msgid, m);
}

// Each food becomes a submessage of its own with only its equipinstid set. Order and duplicates
// are kept as given.
void sendEquipFoods(int msgid, int target, const std::vector<int>& foods) {
    EquipFoodsProto m;
    m.set_equipinstid(target);
    for (int food : foods) m.add_fooditems()->set_equipinstid(food);
    sendBody(msgid, m);
}

// A flag argument: absent and false are off, anything else (a gold price, 0 included) is on.
bool isSet(const engine::Value& v) { return !v.isNull() && !(v.isBool() && !v.asBool()); }

// A player id given as a whole number (a whole real counts); anything else is refused.
std::optional<int> wholeNumber(const engine::Value& v) {
    // An integer is narrowed to int here, since player ids travel as 32-bit values.
    if (v.isInteger()) return static_cast<int>(v.asInt());
    // The round trip through a 64-bit integer drops any fraction, so equality proves the number
    // whole: 42.0 becomes 42 and compares equal, while 42.5 also becomes 42 and is refused.
    if (v.isReal() && v.asReal() == static_cast<double>(static_cast<std::int64_t>(v.asReal())))
        return static_cast<int>(v.asReal());
    // Null and any other value that is neither integer nor real end up here too.
    return std::nullopt;
}

// A refused id leaves only a debug line: nothing is sent, no mask goes up and the caller gets no
// sign of it.
void sendGuardedSocial(int msgid, const engine::Value& id, const char* refusal) {
    if (auto pid = wholeNumber(id)) {
        sendInt(msgid, *pid);
    } else {
        engine::log().debug("{}", refusal);
    }
}

// Takes leading by value because the troop block is appended to it. The request is then one flat
// list: the caller's own numbers first, the block after them.
void sendTroop(int msgid, std::vector<int> leading, const Troop& troop, const TroopGeneral& general,
               bool withBenefitSlot, std::optional<int> benefitSlot) {
    appendTroopBlock(leading, troop, general, withBenefitSlot, benefitSlot);
    sendInts(msgid, leading);
}

}  // namespace

// Passing an empty transport brings back the native one, since sendWithoutWrapper tests it on
// every call.
void setTransport(Transport transport) { state().transport = std::move(transport); }

// Can be called any number of times; only the first call draws a start, so the flags already given
// out are not followed by a fresh random sequence.
void load() {
    State& s = state();
    if (s.loaded) return;
    s.counter = engine::Random::uniform(1, kIntMax);
    s.loaded = true;
}

// Puts the state back to a known start, even after load has run. With counterStart 100 the next
// getCheckFlag returns 101, because the counter is raised before it is read.
void reset(std::optional<std::int64_t> counterStart) {
    State& s = state();
    s.transport = nullptr;
    // The argument of value_or is evaluated in any case, so a random number is drawn even when
    // counterStart is given, which moves the generator on by one draw.
    s.counter = counterStart.value_or(engine::Random::uniform(1, kIntMax));
    // Without this the next getCheckFlag would go through load and replace the chosen start with a
    // random one.
    s.loaded = true;
}

// The last step of every request, masked or not. Called directly, it sends without blocking the
// screen.
void sendWithoutWrapper(int msgid, std::optional<std::string_view> buffer) {
    State& s = state();
    if (s.transport) {
        s.transport(msgid, buffer);
    } else {
        defaultTransport(msgid, buffer);
    }
}

void sendMessageWrapper(int msgid, std::optional<std::string_view> buffer) {
    // The mask goes up before the bytes leave. With a transport that answers inside the call, the
    // reverse order would raise the mask after the reply that was meant to lift it.
    ScreenPort::instance().mask(kAckMaskSeconds, "ack");
    sendWithoutWrapper(msgid, buffer);
}

// True means the bytes were handed to the transport, not that the server received them. The
// helpers and request functions here drop the result, so a refused request shows only in the error
// log.
bool sendBody(int msgid, const google::protobuf::Message& body) {
    std::string bytes;
    // Required fields are tested before serialising so that the log can name the missing ones.
    // Both refusals return before the mask is raised, so the screen is not blocked waiting for a
    // reply to a request that never left.
    if (!body.IsInitialized()) {
        engine::log().error("request {} ({}) not sent: {} lacks {}", requestName(msgid), msgid,
                            body.GetTypeName(), body.InitializationErrorString());
        return false;
    }
    if (!body.SerializeToString(&bytes)) {
        engine::log().error("request {} ({}) not sent: {} does not serialise", requestName(msgid), msgid,
                            body.GetTypeName());
        return false;
    }
    // The view points into the local string, which is gone once this function returns; a transport
    // that needs the body later has to copy it.
    sendMessageWrapper(msgid, bytes);
    return true;
}

// Each call yields the next number: a counter at 41 gives 42, then 43. The counter is 64 bits
// wide, so a random start close to kIntMax does not wrap, but the flag may then be larger than
// kIntMax and must not be stored in an int.
std::int64_t getCheckFlag() {
    load();
    return ++state().counter;
}

// Writes the unit count, three numbers per unit, then the general. Units {1, 101, 50} and {3, 102,
// 20} with general 7 at level 5 and benefit slot 4 give 2, 1, 101, 50, 3, 102, 20, 7, 5, 4.
// Without withBenefitSlot the list stops after the 5. An empty troop gives a count of 0, followed
// directly by the general.
void appendTroopBlock(std::vector<int>& values, const Troop& troop, const TroopGeneral& general, bool withBenefitSlot,
                      std::optional<int> benefitSlot) {
    // The count comes first because it is the only thing that tells a reader where the triples end
    // and the general begins.
    values.push_back(static_cast<int>(troop.size()));
    for (const TroopUnit& unit : troop) {
        values.push_back(unit.slotid);
        values.push_back(unit.tankid);
        values.push_back(unit.tankcount);
    }
    values.push_back(general.staticid);
    // An absent slot is not simply left off: in the example above the list would end in 7 and the
    // null marker, so the general's level is not sent at all.
    if (withBenefitSlot && !benefitSlot) {
        values.push_back(KVC::benefitSlotNull);  // in the level's place; the list ends here
        return;
    }
    values.push_back(general.level);
    // Here benefitSlot holds a value whenever the flag is set, as the empty case has already
    // returned.
    if (withBenefitSlot) values.push_back(*benefitSlot);
}

// ---- buildings, research and production ----

void sendC2SStartUpgradeBuilding(int instid, const engine::Value& usingGold) {
    // The choice of paying with gold lies in the message id alone; the body is the same. A
    // usingGold of 0 counts as set and selects the gold request, while null or false selects the
    // plain one.
    sendInt(isSet(usingGold) ? svr::C2S_BUILDING_START_UPGRADE_USING_GOLD : svr::C2S_BUILDING_START_UPGRADE, instid);
}
void sendC2SUpgradeBuildingUseGlod(int instId) { sendInt(svr::C2S_UPGRADE_BUILDING_USE_GOLD, instId); }
void sendC2SSpeedUpUpgradeBuilding(int instid) { sendInt(svr::C2S_BUILDING_SPEEDUP_UPGRADE, instid); }
void sendC2SCancelUpgradeBuilding(int instid) { sendInt(svr::C2S_BUILDING_CANCEL_UPGRADE, instid); }
void sendC2SRemoveBuilding(int instid) { sendInt(svr::C2S_BUILDING_REMOVE, instid); }
void sendC2SAddBuilding(int buildingType, int posid) { sendInts(svr::C2S_BUILDING_ADD, {buildingType, posid}); }
void sendC2SBuyBuildingWorker() { sendEmpty(svr::C2S_BUY_BUILDING_WORKER_COUNT); }
void sendC2SStartUpgradeTech(int techId) { sendInt(svr::C2S_TECH_START_UPGRADE, techId); }
void sendC2SCancelUpgradeTech(int techId) { sendInt(svr::C2S_TECH_CANCEL_UPGRADE, techId); }
void sendC2SSpeedUpUpgradeTech(int techId) { sendInt(svr::C2S_TECH_SPEEDUP_UPGRADE, techId); }
void sendC2SStartCreateTank(int tankid, int tankcount, int factoryInstId) {
    sendInts(svr::C2S_TANK_START_CREATE, {tankid, tankcount, factoryInstId});
}
// The body has no job number: tank, count, factory and start time together are all it says about
// the job. The cancel and upgrade variants use the same four values in the same order.
void sendC2SSpeedUpCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime) {
    sendLongs(svr::C2S_TANK_SPEEDUP_CREATE, {tankid, tankcount, factoryInstId, opStartTime});
}
void sendC2SCancelCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                             std::int64_t opStartTime) {
    sendLongs(svr::C2S_TANK_CANCEL_CREATE, {tankid, tankcount, factoryInstId, opStartTime});
}
void sendC2SStartUpgradeTank(int producedTankId, int tankcount, int factoryInstId) {
    sendInts(svr::C2S_TANK_START_UPGRADE, {producedTankId, tankcount, factoryInstId});
}
void sendC2SSpeedUpUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                               std::int64_t opStartTime) {
    sendLongs(svr::C2S_TANK_SPEEDUP_UPGRADE, {tankid, tankcount, factoryInstId, opStartTime});
}
void sendC2SCancelUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime) {
    sendLongs(svr::C2S_TANK_CANCEL_UPGRADE, {tankid, tankcount, factoryInstId, opStartTime});
}
void sendC2SCreateItemBuild(int itemMadeId, int count) { sendInts(svr::C2S_BUFFITEM_START_CREATE, {itemMadeId, count}); }
void sendC2SSpeedUpItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime) {
    sendLongs(svr::C2S_BUFFITEM_SPEEDUP_CREATE, {itemMadeId, opStartTime});
}
void sendC2SCancelItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime) {
    sendLongs(svr::C2S_BUFFITEM_CANCEL_CREATE, {itemMadeId, opStartTime});
}
// A single id still travels in the list body. IntValuesProto and IntValueProto are different
// types, so replacing this with sendInt would change the body sent under this id.
void sendC2SUpgradeSecretary(int id) { sendInts(svr::C2S_UPGRADE_SECRETARY, {id}); }
// Adding and removing share one message id and differ in the first number, 1 here and 2 for
// removal. If either optional id is absent, the call ends silently: no request, no mask, no log
// line.
void sendC2SSecretaryAddGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId) {
    if (!secretaryId || !generalInstId) return;
    sendInts(svr::C2S_SECRETARY_GENERAL_OPERATE, {1, *secretaryId, posId, *generalInstId});
}
void sendC2SSecretaryRemoveGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId) {
    if (!secretaryId || !generalInstId) return;
    sendInts(svr::C2S_SECRETARY_GENERAL_OPERATE, {2, *secretaryId, posId, *generalInstId});
}

// ---- troops, world map, campaign and arena ----

void sendC2SGetMapAreaInfo(int x, int y) { sendInts(svr::C2S_MAP_GET_AREA_INFO, {x, y}); }
// Sends the same id and body as sendC2SGetMapAreaInfo but calls the transport step directly, so
// neither the mask nor the checks of sendBody apply.
void sendC2SGetMapAreaInfoWithoutWrapper(int x, int y) {
    IntValuesProto m;
    m.add_values(x);
    m.add_values(y);
    // The temporary string lives until the end of this full expression, so the view stays valid
    // for the length of the call and no longer.
    sendWithoutWrapper(svr::C2S_MAP_GET_AREA_INFO, m.SerializeAsString());  // no mask: the map scrolls freely
}
void sendC2SGetNodeDetailedInfo(int x, int y) { sendInts(svr::C2S_MAP_GET_NODE_FULL_INFO, {x, y}); }
void sendC2SGetMapNearByNodes(int centerx, int centery) { sendInts(svr::C2S_MAP_GET_NEARBY_NODES, {centerx, centery}); }
void sendC2SGetMapNodeSpyReport(int x, int y) { sendInts(svr::C2S_MAP_SPY_NODE, {x, y}); }
// The target's x and y stand before the troop block. The benefit slot is part of this request's
// layout, so an absent one is written as the null marker.
void sendC2SSendTroopToNode(int x, int y, const Troop& troop, const TroopGeneral& general,
                            std::optional<int> benefitSlot) {
    sendTroop(svr::C2S_MAP_SEND_TROOP_2_NODE, {x, y}, troop, general, true, benefitSlot);
}
void sendC2SSpeedUpTroop(std::int64_t troopid) { sendLong(svr::C2S_MAP_SPEEDUP_TROOP_MOVE, troopid); }
void sendC2SReturnTroopNow(std::int64_t troopid) { sendLong(svr::C2S_MAP_RETURN_TROOP_NOW, troopid); }
void sendC2SGetTroopLine(std::int64_t uniqid) { sendLong(svr::C2S_GET_TROOP_LINE, uniqid); }
// The layout has no benefit slot, so the list ends with the general's level.
void sendC2SSetStaticTroopTemplate(int staticTroopType, const Troop& troop, const TroopGeneral& general) {
    sendTroop(svr::C2S_SET_STATIC_TROOP, {staticTroopType}, troop, general, false, std::nullopt);
}
// The list holds only integers, so the flag goes as 1 or 0.
void sendC2SRepairTank(int tankid, bool usegold) { sendInts(svr::C2S_REPAIR_TANK, {tankid, usegold ? 1 : 0}); }
void sendC2SMovePlayerBase(int newx, int newy) { sendInts(svr::C2S_MOVE_BASE_TO, {newx, newy}); }
void sendC2SFreeMoveBase() { sendEmpty(svr::C2S_USE_MOVE_BASE_TOKEN); }
void sendC2SGetComingAttackTroops() { sendEmpty(svr::C2S_GET_COMING_ATTACK_TROOPS); }
// There is nothing to say, yet an int body of 0 is sent. Other requests without arguments use
// sendEmpty and carry no body, so check which form an id uses before copying a neighbour.
void sendC2SGetFavoriteList() { sendInt(svr::C2S_GET_FAVORITES, 0); }
void sendC2SAddOrUpdateFavorite(int x, int y, int tag) { sendInts(svr::C2S_ADD_2_FAVORITE, {x, y, tag}); }
void sendC2SRemoveFromFavorite(int x, int y) { sendInts(svr::C2S_REMOVE_FROM_FAVORITE, {x, y}); }
// Two numbers precede the troop block, the instance and the skip flag as 1 or 0, so the unit count
// is the third value.
void sendC2SEnterInstance(int instanceid, bool skipViewBattle, const Troop& troop, const TroopGeneral& general) {
    sendTroop(svr::C2S_ENTER_INSTANCE, {instanceid, skipViewBattle ? 1 : 0}, troop, general, false, std::nullopt);
}
void sendC2SClaimChapterStarReward(int chapterid, int starType) {
    sendInts(svr::C2S_CHAPTER_CLAIM_STAR_REWARD, {chapterid, starType});
}
void sendC2SChapterBuyEnterTime(int chapterId) { sendInts(svr::C2S_CHAPTER_BUY_ENTER_TIME, {chapterId}); }
void sendC2SGetLadderPvPOpponent() { sendInt(svr::C2S_GET_LADDER_PVP_OPPONENT, 0); }
void sendC2SStartLadderPVPBattle(int targetPlayerId, int targetPlayerPvPRank) {
    sendInts(svr::C2S_START_LADDER_PVP_BATTLE, {targetPlayerId, targetPlayerPvPRank});
}
void sendC2SBuyPVPToken(int numToBuy) { sendInt(svr::C2S_BUY_TOKEN, numToBuy); }
void sendC2SGetPvPLadderSelfInfo() { sendInt(svr::C2S_GET_PVP_LADDER_SELFINFO, 0); }
void sendC2SClaimDailyPvPLadderPoint() { sendInt(svr::C2S_CLAIM_DAILY_PVP_LADDER_POINT, 0); }
void sendC2SGetBaseDefenseTroop() { sendEmpty(svr::C2S_GET_BASE_DEFENSE_TROOP); }

// ---- items, shop, VIP and activities ----

void sendC2SBuyItem(int refId, std::int64_t itemcount) { sendVariable(svr::C2S_BUY_ITEM, refId, itemcount); }
// The length of the list shows whether there is a target: item 30 used twice gives 30, 2, and with
// target 900 it gives 30, 2, 900. A target of 0 is present and is therefore sent.
void sendC2SUseItem(std::int64_t itemid, std::int64_t useCount, std::optional<std::int64_t> target) {
    std::vector<std::int64_t> values{itemid, useCount};
    if (target) values.push_back(*target);
    sendLongs(svr::C2S_USE_ITEM, values);
}
// An absent useCount is filled with 1 rather than left out, because the target must stay in fourth
// place: 5, 30, no count and target 900 give 5, 30, 1, 900.
void sendC2SBuyAndUseItem(std::int64_t refId, std::int64_t itemId, std::optional<std::int64_t> useCount,
                          std::optional<std::int64_t> target) {
    std::vector<std::int64_t> values{refId, itemId, useCount.value_or(1)};
    if (target) values.push_back(*target);
    sendLongs(svr::C2S_BUY_AND_USE_ITEM, values);
}
void sendC2SUseItem2(int itemid, int useCount, const std::string& newName) {
    UseItemProto m;
    m.set_itemid(itemid);
    m.set_count(useCount);
    m.set_newname(newName);
    sendBody(svr::C2S_USE_ITEM_2, m);
}
void sendC2SBuyVipBox(int refId) { sendInt(svr::C2S_BUY_VIP_BOX, refId); }
void sendC2SBuyEnergy() { sendInt(svr::C2S_BUY_ENERGY, 0); }
// One message id covers both forms. An absent productid sends no body, whereas an empty string is
// still a value and sends a string body.
void sendC2SGetBill(const std::optional<std::string>& productid) {
    if (productid) {
        sendString(svr::C2S_GET_BILL, *productid);
    } else {
        sendEmpty(svr::C2S_GET_BILL);
    }
}
void sendC2SGetCoupon(const std::string& couponString) { sendString(svr::C2S_GET_COUPON, couponString); }
void sendC2SNormalActivityGetList() { sendEmpty(svr::C2S_NORMAL_ACTIVITY_GET_LIST); }
void sendC2SNormalActivityGetItemList(int activityId) { sendInt(svr::C2S_NORMAL_ACTIVITY_GET_ITEM_LIST, activityId); }
void sendC2SNormalActivityGetReward(int activityId, std::int64_t itemId) {
    sendVariable(svr::C2S_NORMAL_ACTIVITY_GET_REWARD, activityId, itemId);
}
// An empty list would ask for nothing and still raise the mask, so it is dropped here; sendInts
// itself would send it.
void sendC2SNormalBatchActivityItems(const std::vector<int>& ids) {
    if (ids.empty()) return;
    sendInts(svr::C2S_NORMAL_GET_ACTIVITIES_ITEM_LIST_BATCH, ids);
}
void sendC2SBuyLimitedTimeGiftPack(int id) { sendInts(svr::C2S_BUY_LIMITED_TIME_GIFTPACK, {id}); }
void sendC2SSpinDailySlot() { sendEmpty(svr::C2S_SPIN_DAILY_SLOT); }
void sendC2SClaimDailySlotReward() { sendEmpty(svr::C2S_CLAIM_DAILY_SLOT); }
void sendC2SSpin3X3Slot(int slotId) { sendInt(svr::C2S_SPIN_3X3_SLOT, slotId); }
void sendC2SClaim3X3SlotReward(int slotId) { sendInt(svr::C2S_CLAIM_3X3_SLOT, slotId); }
void sendC2SDrawTreasureBox(int drawType, int useGold) { sendInts(svr::C2S_DRAW_TREASURE_ITEM, {drawType, useGold}); }
void sendC2SBuyGrowthFund() { sendEmpty(svr::C2S_BUY_GROWTH_FUND); }
void sendC2SGetGrowthFunReward(int lv) { sendInt(svr::C2S_GET_GROWTH_FUND_REWARD, lv); }
void sendC2SClaimMonthlyCard() { sendEmpty(svr::C2S_CLAIM_MONTHLY_CARD); }
void sendC2SClaimWeeklyCard() { sendEmpty(svr::C2S_CLAIM_WEEKLY_CARD); }
void sendC2SClaimCumulativeSignReward() { sendEmpty(svr::C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD); }
void sendC2SClaimConsecutiveSignReward(int day) { sendInt(svr::C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD, day); }
void sendC2SGetGrowthFundRewardSucceed() { sendEmpty(svr::C2S_GET_GROWTH_FUND_REWARD_SUCCEED); }

// ---- equipment, tank parts, generals and commander ----

void sendC2SDressEquip(int equipInstId, int positionId) { sendInts(svr::C2S_DRESS_EQUIP, {equipInstId, positionId}); }
void sendC2SUndressEquip(int equipInstId) { sendInt(svr::C2S_UNDRESS_EQUIP, equipInstId); }
void sendC2SAutoDressEquip4Position(int positionId) { sendInt(svr::C2S_AUTO_DRESS_EQUIP_4_TROOP, positionId); }
void sendC2SStrengthenEquip(int equipInstId, const std::vector<int>& foodEquipInstIds) {
    sendEquipFoods(svr::C2S_EQUIP_STRENGTHEN, equipInstId, foodEquipInstIds);
}
// Borrows the strengthening body: the target is fixed at 0 and the pieces to sell take the place
// of the foods.
void sendC2SSellEquip(const std::vector<int>& equipInstIds) { sendEquipFoods(svr::C2S_SELL_EQUIP, 0, equipInstIds); }
void sendC2SDrawEquip(int boxQuality, int count) { sendInts(svr::C2S_DRAW_EQUIP, {boxQuality, count}); }
void sendC2SBuyEquipMaxCount() { sendEmpty(svr::C2S_BUY_EQUIP_MAX_COUNT); }
void sendC2SCombineEquipment(int itemid) { sendInts(svr::C2S_COMBINE_EQUIPMENT, {itemid}); }
void sendC2SDressSparePart(int instId) { sendInt(svr::C2S_SPAREPART_DRESS, instId); }
void sendC2SUnDressSparePart(int instId) { sendInt(svr::C2S_SPAREPART_UNDRESS, instId); }
void sendC2SStrengthenSparePart(int instId, int rememberMetalCount) {
    sendInts(svr::C2S_SPAREPART_STRENGTHEN, {instId, rememberMetalCount});
}
void sendC2SIncreaseStarSparePart(int instId, int guaranteePlanCount) {
    sendInts(svr::C2S_SPAREPART_INCREASE_STAR, {instId, guaranteePlanCount});
}
void sendC2STransformSparePart(int instId) { sendInt(svr::C2S_SPAREPART_TRANSFORM, instId); }
void sendC2SDecomposeSparePart(int instId) { sendInt(svr::C2S_SPAREPART_DECOMPOSE_PART, instId); }
void sendC2SDecomposeSpareShard(int shardItemId, int count2Decompose) {
    sendInts(svr::C2S_SPAREPART_DECOMPOSE_SHARD, {shardItemId, count2Decompose});
}
void sendC2SCombineSparePart(int shardItemId, bool useUniversalShard) {
    sendInts(svr::C2S_SPAREPART_COMBINE, {shardItemId, useUniversalShard ? 1 : 0});
}
void sendC2SDrawGeneralCard(int drawType, int count) { sendInts(svr::C2S_DRAW_GENERAL_CARD, {drawType, count}); }
// The leading 0 marks a single card, so the second number is a card instance. The batch request
// below uses the same message id and puts its own type there.
void sendC2SDecomposeGeneralCard(int instId) { sendInts(svr::C2S_DECOMPOSE_GENERAL_CARD, {0, instId}); }
// A batchType of 0 would build exactly the single-card request, and the second number would then
// stand where the instance id does.
void sendC2SBatchDecomposeGeneralCard(int batchType, int qualityOrStaticId) {
    sendInts(svr::C2S_DECOMPOSE_GENERAL_CARD, {batchType, qualityOrStaticId});
}
void sendC2SStrengthenGeneralCard(int instId) { sendInts(svr::C2S_STRENGTHEN_GENERAL_CARD, {instId}); }
void sendC2SComposeGeneralCard(const std::vector<int>& generalCardInstIds) {
    sendInts(svr::C2S_COMBINE_GENERAL_CARD, generalCardInstIds);
}
void sendC2SUpgradePlayerSkill(int skillid, int usingGold) { sendInts(svr::C2S_PLAYERSKILL_UPGRADE, {skillid, usingGold}); }
void sendC2SUpgradeMilitaryRank() { sendInt(svr::C2S_UPGRADE_MILITARY_RANK, 0); }
void sendC2SUpgradeLeadershipLevel() { sendInt(svr::C2S_UPGRADE_LEADERSHIP_LEVEL, 0); }
void sendC2SIncreaseRankExp(int incrType) { sendInt(svr::C2S_INCREASE_RANK_EXP, incrType); }
void sendC2SRecoverProsperity() { sendEmpty(svr::C2S_RECOVER_PROSPERITY); }
void sendC2SChangePhoto(int photo, int subphoto) { sendInts(svr::C2S_CHANGE_PHOTO, {photo, subphoto}); }
void sendC2SChangeName(const std::string& name) { sendString(svr::C2S_CHANGE_NAME, name); }

// ---- mail, chat, friends and rankings ----

void sendC2SGetMailList(std::optional<int> boxid) { sendInt(svr::C2S_MAIL_GET_LIST, boxid.value_or(1)); }
void sendC2SGetMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_INFO, mailid); }
void sendC2SGetMailReward(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_REWARD, mailid); }
void sendC2SRemoveMail(std::int64_t mailid) { sendLong(svr::C2S_MAIL_REMOVE, mailid); }
void sendC2SBatchDeleteMails(const std::vector<int>& mailTypes2Remove) {
    sendInts(svr::C2S_MAIL_BATCH_REMOVE, mailTypes2Remove);
}
// The result tells whether receivers were cut off, not whether the mail went out: false means that
// the whole list fitted, even if sendBody refused the message.
bool sendC2SSendMail(const std::vector<int>& receiverids, const std::string& title, const std::string& descript) {
    SendMailProto m;
    m.set_title(title);
    m.set_description(descript);
    // Receivers beyond the limit are dropped from the end, so order matters. With one more than
    // kMailReceiversMax, kept equals the limit, the last receiver is left out and the function
    // returns true.
    const std::size_t kept = std::min(receiverids.size(), kMailReceiversMax);
    m.mutable_receipts()->Add(receiverids.begin(), receiverids.begin() + static_cast<std::ptrdiff_t>(kept));
    const bool cut = kept < receiverids.size();
    if (cut)
        engine::log().warn("mail sent to the first {} of {} receivers; the others were left out", kept,
                           receiverids.size());
    sendBody(svr::C2S_SEND_MAIL, m);
    return cut;
}
void sendC2SShareMailReport(std::int64_t mailid) { sendLong(svr::C2S_SHARE_MAIL_REPORT, mailid); }
void sendC2SGetSharedMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GET_SHARED_MAIL_REPORT, mailid); }
void sendC2SGetGlobalPVPHistoryList() { sendEmpty(svr::C2S_GLOBAL_PVP_GET_LIST); }
void sendC2SGetGlobalPVPMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GLOBAL_PVP_GET_INFO, mailid); }
void sendC2STalk(int channelType, const std::string& chatMsg, int targetPlayerId) {
    C2STalkProto m;
    m.set_channeltype(channelType);
    m.set_msg(chatMsg);
    m.set_playerid(targetPlayerId);
    sendBody(svr::C2S_TALK, m);
}
void sendC2SAdd2BlockList(int playerid, int level, int playerIcon, const std::string& name) {
    BlockedPlayerProto m;
    m.set_playerid(playerid);
    m.set_level(level);
    m.set_playericon(playerIcon);
    m.set_name(name);
    sendBody(svr::C2S_ADD_2_BLACKLIST, m);
}
void sendC2SRemoveFromBlackList(int playerid) { sendInt(svr::C2S_REMOVE_FROM_BLACKLIST, playerid); }
void sendC2SGetRelation() { sendEmpty(svr::C2S_GET_RELATION_INFO); }
// Does its own check instead of using sendGuardedSocial, because the cool-down must start only
// when the id was accepted.
void sendC2SSocialAddConcern(const engine::Value& targetPlayerId) {
    if (!wholeNumber(targetPlayerId)) {
        engine::log().debug("there is some error about targetPlayerId");
        return;
    }
    sendInt(svr::C2S_SOCIAL_ADD_CONCERN, *wholeNumber(targetPlayerId));
    Player& player = Player::instance();
    // Set right after sending, without waiting for an answer: at server time 1000 the stored value
    // is 1001.
    player.serverCoolDownTime.addConcernCoolDown = player.getServerTime() + 1;
}
void sendC2SSocialRemoveConcern(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_REMOVE_CONCERN, targetPlayerId, "there is some error about targetPlayerId");
}
void sendC2SSocialDenyConcern(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_DENY_CONCERN, targetPlayerId, "there is some error about targetPlayerId");
}
void sendC2SSocialBless(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_BLESS, targetPlayerId, "param error");
}
void sendC2SSocialGetBless(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_GET_BLESS, targetPlayerId, "param error");
}
void sendC2SSocialBlessBatch() { sendEmpty(svr::C2S_SOCIAL_BLESS_BATCH); }
void sendC2SSocialGetBlessBatch() { sendEmpty(svr::C2S_SOCIAL_GET_BLESS_BATCH); }
void sendC2SSearchPlayerByName(const std::string& name, bool isExactMatch) {
    SearchPlayerByNameProto m;
    m.set_name(name);
    m.set_isexactmatch(isExactMatch);
    sendBody(svr::C2S_SEARCH_PLAYER_BY_NAME, m);
}
void sendC2SGetOtherPlayerInfo(int playerid) { sendInt(svr::C2S_LOOKAT_OTHERPLAYERINFO, playerid); }
void sendC2SGetRankingList(int rankListType, int startPos, int count) {
    sendInts(svr::C2S_GET_RANKING_LIST, {rankListType, startPos, count});
}
void sendC2SGetBlackList() { sendEmpty(svr::C2S_GET_BLACKLIST); }
void sendC2SSocialOtherPlayerInfo(int playerid) { sendInt(svr::C2S_SOCIAL_OTHERPLAYERINFO, playerid); }
void sendC2SSocialConcernNote(int playerid) { sendInt(svr::C2S_SOCIAL_CONCERN_NOTE, playerid); }

// ---- legion and legion wars ----

void sendC2SCreateGuild(const std::string& name, int joinType, int createType) {
    CreateGuildProto m;
    m.set_name(name);
    m.set_jointype(joinType);
    m.set_createtype(createType);
    sendBody(svr::C2S_CREATE_GUILD, m);
}
void sendC2SJoinGuild(int guildid) { sendInt(svr::C2S_JOIN_GUILD, guildid); }
// The argument is ignored and 0 is sent, whichever guild id the caller passes.
void sendC2SQuitGuild(int) { sendInt(svr::C2S_QUIT_GUILD, 0); }
// The leading 0 is fixed, so the caller's start position is the second number and the count the
// third.
void sendC2SGetGuildRankingListByPower(int startPos, int count) {
    sendInts(svr::C2S_GET_GUILD_RANKING_LIST, {0, startPos, count});
}
void sendC2SGetGuildBriefInfo(int guildId) { sendInt(svr::C2S_GET_GUILD_BRIEF_INFO, guildId); }
void sendC2SSeekGuildName(const std::vector<int>& guildids) { sendInts(svr::C2S_SEEK_GUILD_NAME, guildids); }
void sendC2SGetSelfGuildFullInfo() { sendInt(svr::C2S_GET_SELF_GUILD_FULL_INFO, 0); }
void sendC2SGetGuildMilitaryInfo() { sendInt(svr::C2S_GUILD_GET_MILITARY_INFO, 0); }
void sendC2SGetGuildCivilianInfo() { sendInt(svr::C2S_GUILD_GET_CIVILIAN_INFO, 0); }
void sendC2SGuildUpgradeBuilding(int bldgType) { sendInt(svr::C2S_GUILD_UPGRADE_BLDG, bldgType); }
void sendC2SMakeGuildContrib(int targetType, int materialType) {
    sendInts(svr::C2S_GUILD_MAKE_CONTRIB, {targetType, materialType});
}
void sendC2SClaimGuildWelfareReward() { sendEmpty(svr::C2S_CLAIM_GUILD_WELFARE); }
void sendC2SGetGuildItems() { sendInt(svr::C2S_GUILD_GET_GUILD_ITEMS, 0); }
// The leading 1 is fixed and shifts the caller's values by one place: player 50, item 30 and count
// 2 go out as 1, 50, 30, 2.
void sendC2SGuildLeaderTransferItem(int targetPlayerId, int itemid, int itemcount) {
    sendInts(svr::C2S_GUILD_LEADER_TRANSFER_STUFF, {1, targetPlayerId, itemid, itemcount});
}
void sendC2SProcessGuildJoinRequest(int targetPlayerId, int denyOrAccept) {
    sendInts(svr::C2S_GUILD_PROCESS_JOIN_REQUEST, {targetPlayerId, denyOrAccept});
}
void sendC2SModifyGuildJoinType(int joinType, int joinReqLevel, int joinReqMaxPower) {
    sendInts(svr::C2S_GUILD_MODIFY_JOIN_TYPE, {joinType, joinReqLevel, joinReqMaxPower});
}
void sendC2SUpdateGuildAnnounce(const std::string& s) { sendString(svr::C2S_UPDATE_GUILD_ANNOUNCE, s); }
void sendC2SRemoveGuildMember(int targetPlayerId) { sendInt(svr::C2S_GUILD_REMOVE_MEMBER, targetPlayerId); }
// Raising and lowering a rank share one message id; the first number tells them apart, 0 for
// raising and 1 for lowering.
void sendC2SIncreaseGuildRank(int targetId) { sendInts(svr::C2S_GUILD_RANK_OPERATION, {0, targetId}); }
void sendC2SDecreaseGuildRank(int targetId) { sendInts(svr::C2S_GUILD_RANK_OPERATION, {1, targetId}); }
void sendC2SGuildLeaderTransation(int targetId) { sendInt(svr::C2S_GUILD_LEADER_TRANSATION, targetId); }
void sendC2SQuestBecomeLeader() { sendEmpty(svr::C2S_QUEST_GUILD_BECOME_LEADER); }
void sendC2SGetEmpireOccupiedInfo() { sendEmpty(svr::C2S_GET_EMPIRE_OCCUPIED_INFO); }
void sendC2SGetEmpireTroopsOnMap() { sendEmpty(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP); }
void sendC2SGetGuildComingAttackTroops() { sendEmpty(svr::C2S_GET_GUILD_COMING_ATTACK_TROOPS); }
void sendC2SGetAllGuildContribRecords() { sendEmpty(svr::C2S_GET_ALL_GUILD_CONTRIB_RECORDS); }

// ---- character, guide, tasks and client state ----

void sendC2SCreateChar(const std::string& name, int sex) {
    CreateCharProto m;
    m.set_name(name);
    // The sex argument travels in the body's job field.
    m.set_job(sex);
    sendBody(svr::C2S_CREATECHAR, m);
}
void sendC2SGuideFinished(int stepid) { sendInt(svr::C2S_GUIDE_NEXT, stepid); }
void sendC2SGuideChapterTalkFinished(int id, int flag) { sendInts(svr::C2S_GUIDE_CHAPTER_TALK_FINISHED, {id, flag}); }
// An id that is not a whole number is dropped without even a log line, unlike in the social
// requests. The story quest request below behaves the same way.
void sendC2SSubguideFinished(const engine::Value& id) {
    if (auto n = wholeNumber(id)) sendInt(svr::C2S_SUBGUIDE_FINISHED, *n);
}
void sendC2SSubmitStoryQuest(const engine::Value& id) {
    if (auto n = wholeNumber(id)) sendInt(svr::C2S_SUBMIT_STORY_QUEST, *n);
}
void sendC2SClaimQuestReward(int questId) { sendInt(svr::C2S_QUEST_CLAIM_REWARD, questId); }
void sendC2SClaimDailyQuestGift(int giftIndex) { sendInt(svr::C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT, giftIndex); }
void sendClientEnterBackground() { sendEmpty(svr::C2S_CLIENT_ENTER_BACKGROUND); }
void sendClientEnterForeground() { sendEmpty(svr::C2S_CLIENT_ENTER_FOREGROUND); }
void sendClientEnterGameSucceeded() { sendEmpty(svr::C2S_CLIENT_ENTERGAME_SUCCEEDED); }
void sendTestCommand(const std::string& command) { sendString(svr::C2S_TEST, command); }

// ---- cross-server war ----

void sendC2SGetCrossRoomList(std::optional<int> flag) {
    std::vector<int> values;
    if (flag) values.push_back(*flag);
    // Without a flag the list is empty, but the request still goes out with a body.
    sendInts(svr::C2S_CROSS_GET_ROOM_LIST, values);
}
void sendC2SOpenCrossWarRoom(int roomid) { sendInt(svr::C2S_CROSS_OPEN_ROOM, roomid); }
void sendC2SCloseCrossWarRoom() { sendEmpty(svr::C2S_CROSS_CLOSE_ROOM); }
void sendC2SGetCrossRoomNodeFullInfo(int roomId, int nodeIndex) {
    sendInts(svr::C2S_CROSS_GET_ROOM_NODE_INFO, {roomId, nodeIndex});
}
void sendC2SCrossRoomGetMilitaryInfo(int roomid) { sendInt(svr::C2S_CROSS_ROOM_GET_MILITARY_INFO, roomid); }
// The node index comes before the room here, while sendC2SGetCrossRoomNodeFullInfo puts the room
// first; both are plain ints, so a swap would compile unnoticed.
void sendC2SSendTroopToCrossEdgeNode(int edgeNodeIndex, int roomid, const Troop& troop, const TroopGeneral& general,
                                     std::optional<int> benefitSlot) {
    sendTroop(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE, {edgeNodeIndex, roomid}, troop, general, true, benefitSlot);
}
void sendC2SMoveTroopToCrossInternalNode(std::int64_t fromEdgeNodeIndex, std::int64_t toNodeIndex,
                                         std::int64_t roomid, std::int64_t troopUniqId) {
    sendLongs(svr::C2S_CROSS_MOVE_TROOP_2_NODE, {fromEdgeNodeIndex, toNodeIndex, roomid, troopUniqId});
}
// What follows room and tag depends on the tag. For room 7, tag 1 with cid 5001 gives 7, 1, 5001;
// tag 2 puts the guild id there; tag 4 repeats the room as 7, 4, 7; tag 8 appends uniqidlist, so
// 11 and 12 give 7, 8, 11, 12. The list is ignored for the other tags.
std::int64_t sendC2SGetCrossTroopsList(std::int64_t roomId, int tag, const std::vector<std::int64_t>& uniqidlist) {
    // The values look like bits but cannot be combined: 3 is refused. The throw comes before
    // anything is sent.
    if (tag != 1 && tag != 2 && tag != 4 && tag != 8)
        throw std::invalid_argument("ProtoBuilder:sendC2SGetCrossTroopsList param tag=" + std::to_string(tag));
    std::vector<std::int64_t> values{roomId, tag};
    if (tag == 1 || tag == 2) {
        const auto& record = Player::instance().charInfo;
        // Only tags 1 and 2 read the player record, so the other two work without it.
        if (!record) throw std::logic_error("ProtoBuilder:sendC2SGetCrossTroopsList needs the player record");
        values.push_back(tag == 1 ? record->cid() : record->guildid());
    } else if (tag == 4) {
        values.push_back(roomId);
    } else {
        values.insert(values.end(), uniqidlist.begin(), uniqidlist.end());
    }
    sendLongs(svr::C2S_CROSS_GET_TROOPS_LIST, values);
    // The flag is not part of the message. It is a fresh number for the caller to keep, and a call
    // that throws uses none up.
    return getCheckFlag();
}
void sendC2SGetCrossRoomMapBriefInfo(int roomId) { sendInt(svr::C2S_CROSS_GET_ROOM_MAP_BRIEF_INFO, roomId); }
void sendC2SRequestCrossWarStatus() { sendEmpty(svr::C2S_CROSS_REQUEST_WAR_STATUS); }

}  // namespace korvane::ProtoBuilder
