#pragma once
// The mission info popup: the tapped mission's name, the enemy troop with its power, the reward text, the
// skip-battle box and the two ways on (challenge and sweep), both through the army screen. It sends nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class Player;
class StyledRichText;
class TroopsView;

class MissionInfoPopup : public ViewClass<> {
public:
    // `mission`: the mission's row of the data table InstanceConfig.
    explicit MissionInfoPopup(const engine::Value& mission);

    // Three stars on the mission and a VIP level of at least the sweep level.
    static bool sweepAllowed(const Player& p, std::int64_t chapterId, std::int64_t instanceId);
    // The enemy's six slots from the columns "tank0" to "tank5" ("tank id*count"); a column without a tank id
    // gives no unit.
    static std::vector<proto::TroopUnitProto> enemyTroop(const engine::Value& mission);
    // The reward text as rich-text markup, its experience and reward words coloured by the language's rules.
    static std::string markRewards(const std::string& description, const std::string& language);
    // The skip-battle setting of the signed-in account on the selected server.
    static std::string skipBattleKey();

    bool canSweep() const { return canSweep_; }
    const engine::Value& mission() const { return mission_; }
    TroopsView* troopsView() const { return troops_.get(); }
    StyledRichText* rewardText() const { return reward_.get(); }

protected:
    void sweepMission();

private:
    void fill();
    void fillEnemyAndReward();
    void bindSkipBox();
    void openArmy(bool sweep);
    void close();

    engine::Value mission_;
    bool canSweep_ = false;
    std::shared_ptr<TroopsView> troops_;
    std::shared_ptr<StyledRichText> reward_;
};

}  // namespace korvane
