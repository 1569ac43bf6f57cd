#pragma once
// The senders of buildings, research and production.
// Bodies in BuildingRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <cstdint>
#include <optional>

#include "engine/core/Value.h"
#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

// `usingGold`: false or absent for the plain upgrade; anything else (a gold price, 0 included) for gold.
void sendC2SStartUpgradeBuilding(int instid, const engine::Value& usingGold = false);
void sendC2SUpgradeBuildingUseGlod(int instId);
void sendC2SSpeedUpUpgradeBuilding(int instid);
void sendC2SCancelUpgradeBuilding(int instid);
void sendC2SRemoveBuilding(int instid);
void sendC2SAddBuilding(int buildingType, int posid);
void sendC2SBuyBuildingWorker();
void sendC2SStartUpgradeTech(int techId);
void sendC2SCancelUpgradeTech(int techId);
void sendC2SSpeedUpUpgradeTech(int techId);
void sendC2SStartCreateTank(int tankid, int tankcount, int factoryInstId);
void sendC2SSpeedUpCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime);
void sendC2SCancelCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                             std::int64_t opStartTime);
void sendC2SStartUpgradeTank(int producedTankId, int tankcount, int factoryInstId);
void sendC2SSpeedUpUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                               std::int64_t opStartTime);
void sendC2SCancelUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime);
void sendC2SCreateItemBuild(int itemMadeId, int count);
void sendC2SSpeedUpItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime);
void sendC2SCancelItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime);
void sendC2SUpgradeSecretary(int id);
// Nothing is sent while the secretary or the general is absent.
void sendC2SSecretaryAddGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId);
void sendC2SSecretaryRemoveGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId);

}  // namespace korvane::ProtoBuilder
