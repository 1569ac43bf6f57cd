// The requests of buildings, research and production.
#include "src/net/requests/BuildingRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// Only whether usingGold is set counts: a price of 50 selects the gold message id, but the 50
// itself is not sent. Both ids carry just the instance id.
void sendC2SStartUpgradeBuilding(int instid, const engine::Value& usingGold) {
    sendInt(isSet(usingGold) ? svr::C2S_BUILDING_START_UPGRADE_USING_GOLD : svr::C2S_BUILDING_START_UPGRADE, instid);
}
// Uses a message id of its own, distinct from the gold variant chosen by
// sendC2SStartUpgradeBuilding, although both carry a single instance id.
void sendC2SUpgradeBuildingUseGlod(int instId) { sendInt(svr::C2S_UPGRADE_BUILDING_USE_GOLD, instId); }
void sendC2SSpeedUpUpgradeBuilding(int instid) { sendInt(svr::C2S_BUILDING_SPEEDUP_UPGRADE, instid); }
void sendC2SCancelUpgradeBuilding(int instid) { sendInt(svr::C2S_BUILDING_CANCEL_UPGRADE, instid); }
void sendC2SRemoveBuilding(int instid) { sendInt(svr::C2S_BUILDING_REMOVE, instid); }
// The values are told apart only by their place in the list, and both are plain ints, so swapping
// them would still compile.
void sendC2SAddBuilding(int buildingType, int posid) { sendInts(svr::C2S_BUILDING_ADD, {buildingType, posid}); }
void sendC2SBuyBuildingWorker() { sendEmpty(svr::C2S_BUY_BUILDING_WORKER_COUNT); }
void sendC2SStartUpgradeTech(int techId) { sendInt(svr::C2S_TECH_START_UPGRADE, techId); }
void sendC2SCancelUpgradeTech(int techId) { sendInt(svr::C2S_TECH_CANCEL_UPGRADE, techId); }
void sendC2SSpeedUpUpgradeTech(int techId) { sendInt(svr::C2S_TECH_SPEEDUP_UPGRADE, techId); }
void sendC2SStartCreateTank(int tankid, int tankcount, int factoryInstId) {
    sendInts(svr::C2S_TANK_START_CREATE, {tankid, tankcount, factoryInstId});
}
// A running job is named by four values: tank, count, factory and start time. They go out as
// 64-bit numbers, unlike the ints of sendC2SStartCreateTank, so that the start time is not cut
// short.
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
// Carries the same four values in the same order as sendC2SSpeedUpUpgradeTank; only the message id
// separates cancelling from speeding up.
void sendC2SCancelUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime) {
    sendLongs(svr::C2S_TANK_CANCEL_UPGRADE, {tankid, tankcount, factoryInstId, opStartTime});
}
void sendC2SCreateItemBuild(int itemMadeId, int count) {
    sendInts(svr::C2S_BUFFITEM_START_CREATE, {itemMadeId, count});
}
// Item jobs have no factory, so the item and the start time alone name the job.
void sendC2SSpeedUpItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime) {
    sendLongs(svr::C2S_BUFFITEM_SPEEDUP_CREATE, {itemMadeId, opStartTime});
}
void sendC2SCancelItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime) {
    sendLongs(svr::C2S_BUFFITEM_CANCEL_CREATE, {itemMadeId, opStartTime});
}
void sendC2SUpgradeSecretary(int id) { sendInts(svr::C2S_UPGRADE_SECRETARY, {id}); }
// Adding and removing share one message id, and the leading number tells them apart: 1 adds, 2
// removes. Secretary 3, position 2 and general 57 give {1, 3, 2, 57} here.
void sendC2SSecretaryAddGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId) {
    // Must come before the optionals are dereferenced, since reading an empty one is undefined.
    // The caller gets no sign that nothing was sent.
    if (!secretaryId || !generalInstId) return;
    sendInts(svr::C2S_SECRETARY_GENERAL_OPERATE, {1, *secretaryId, posId, *generalInstId});
}
// The same list as for adding, but led by 2; the general has to be named here too, not just the
// position.
void sendC2SSecretaryRemoveGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId) {
    if (!secretaryId || !generalInstId) return;
    sendInts(svr::C2S_SECRETARY_GENERAL_OPERATE, {2, *secretaryId, posId, *generalInstId});
}

}  // namespace korvane::ProtoBuilder
