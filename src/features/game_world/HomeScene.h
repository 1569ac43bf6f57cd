#pragma once
// The top scene once the player is in the world: it opens the game-world container on the inner base, keeps
// the tip buttons in step with marching troops, incoming attacks and castle buffs, decides whether the
// novice guide runs, ticks the start-up popup queue, restarts the background music on a timer and shows the
// super-castle war notice once a server day per stage.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SpriteFrame.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/game_world/TipButtonsStack.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::game_world {

class HomeScene : public ViewBase {
public:
    static constexpr float kMusicSeconds = 300;
    static constexpr const char* kMusic = "backgroundmusic2.mp3";

    HomeScene();
    // The scene made last is the main scene every view reaches (the heads-up display takes `tipButtons`
    // from it); it stays so after the scene exits, until the next one is made.
    static std::shared_ptr<HomeScene> create();
    static std::shared_ptr<HomeScene> current();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // The music starts again after 10 more seconds of music time.
    HomeScene& startMusicTimer() {
        musicUpdater_ = kMusicSeconds - 10;
        return *this;
    }
    std::shared_ptr<TipButtonsStack> tipButtons;
    // The incoming troops of the last answer to the attack button (none when it was empty or absent).
    std::vector<std::shared_ptr<proto::MovingTroopProto>> attackInfo;

    void updateTime();
    void statusChanges();
    void attackIsComing();
    void refreshTipButtons();
    void checkForQuestGuide();
    void showEmpireMainBldgNotice(int status, int lastWinnerGuildId);
    // The tip buttons' actions: the marching troops' page, the troops coming at the base (asked of the server),
    // the castle's bonus, the legion's defence.
    void openMarchingTroops();
    void askComingAttacks();
    void openCastleBonus();
    void openLegionDefence();
    // A main scene whose views cannot be built (a damaged layout): a box names the file and leads back to
    // the login scene, over the empty scene.
    void offerWayBack(const std::string& error);

    float musicCounter() const { return musicUpdater_; }
    // What plays: music and effects go through these so that they can be checked.
    std::function<void(const std::string&)> playMusic;
    std::function<void()> stopMusic;
    std::function<void(const std::string&)> playSound;

private:
    engine::NodePtr makeTipButton(const std::string& key, const std::string& icon, float iconScale,
                                  void (HomeScene::*action)());
    float timeUpdater_ = 0;
    float musicUpdater_ = kMusicSeconds;
    Subscriptions events_;
};

// The troop the march button shows: from the first non-empty group by type and status, the one that ends first.
const proto::MovingTroopProto* getMarchButtonShowTroopData(
    const google::protobuf::RepeatedPtrField<proto::MovingTroopProto>& troops);

}  // namespace korvane::game_world
