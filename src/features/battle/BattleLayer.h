#pragma once
// The battle playback: replays one battle report on a screen split by a diagonal, side A's units in the lower
// left half and side B's in the upper right half. An intro shows both generals; then the units settle and the
// attacks play at the report's start times; skip ends the replay at any time; the result screen follows.
// Every timed step of the playback itself runs on the playback node (skip cancels them by their keys).
// The two halves are engine::ClippingPolygonNodes (engine/scene/RenderNodes.h): every quad under one is cut to the
// polygon on the CPU and drawn as triangles, so the split screen costs no render target. The playback always
// ends: after the last action's hits, one action length after a last action without hits, or as soon as the units
// settle when there are no actions; a report without a usable fighter goes straight to its end (BattleReport.h).
// Without an envelope (the bare S2C_PVEBATTLERESULT report) a tap closes the playback after its end. Layouts of
// the battle (units, shots, fly-outs, strikes, intro, result): tools/gen_battle_layouts.py.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/features/battle/BattleReport.h"
#include "src/features/battle/TankFighter.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class BattleLayer : public ViewClass<> {
public:
    static constexpr float kEndDelay = 0.3f;
    static constexpr float kBattleMusicDelay = 17.0f;

    // {battle (a BattleResultProto message or none), instanceBattleReport (the envelope or none),
    //  info {attacker {name}, defender {name}}}.
    explicit BattleLayer(const engine::Value& args = {});
    ~BattleLayer() override;

    void registOnBattleEnded(std::function<void()> func) { onBattleEnded_ = std::move(func); }
    void shakeRootNode(bool bLeft);
    void onTankEnteredBattleGround(TankFighter& unit);
    TankFighter* getTankFighterByPosId(int posid) const;
    // Requests the end; the first request wins.
    void onBattleEnded();
    void skip();

    engine::Node* leftRoot() const { return leftRoot_.get(); }
    engine::Node* rightRoot() const { return rightRoot_.get(); }
    const battle::Reading& reading() const { return reading_; }
    bool battleEnded() const { return battleEnded_; }
    bool finished() const { return finished_; }
    int readyTanksNum() const { return readyTanksNum_; }
    engine::ui::Button* skipBtn() const { return skipBtn_.get(); }
    const std::map<int, std::unique_ptr<TankFighter>>& aTanks() const { return aTanks_; }
    const std::map<int, std::unique_ptr<TankFighter>>& bTanks() const { return bTanks_; }
    // The first-strike mark: true for the left side (ties included).
    static bool leftStrikesFirst(int leftValue, int rightValue) { return rightValue <= leftValue; }
    // The separator's turn in degrees for a window (atan((H - 2 * 7/24 H) / W)).
    static float separatorDegrees(engine::Size window);

    void onEnter() override;
    void onExit() override;

private:
    void buildPicture();
    void buildSea(engine::Node* half, bool sideA);
    void buildClouds(engine::Node* half, bool sideA);
    void buildTitle();
    void createTanks();
    void playGeneralAnimation();
    void clearIntroSlots(engine::Node& root);
    // Each side general's poster or card in the intro; their first-strike values, left side first.
    std::array<int, 2> placeIntroGenerals(engine::Node& root);
    void markIntroFirstStrike(engine::Node& root, const std::array<int, 2>& first);
    void showGeneralHead();
    void startBattle();
    void playBattleRounds();
    void fireAction(std::size_t index);
    void finish();
    void openResult();
    void later(const std::string& key, float seconds, std::function<void()> step);
    void closeAfterEnd();

    engine::Value envelope_;  // the report envelope for the result screen, or null
    engine::Value info_;
    std::shared_ptr<proto::BattleResultProto> report_;
    battle::Reading reading_;
    std::map<int, std::unique_ptr<TankFighter>> aTanks_, bTanks_;
    engine::NodePtr leftRoot_, rightRoot_, intro_;
    std::shared_ptr<engine::ui::Button> skipBtn_;
    std::vector<std::string> pendingSteps_;  // keys of the playback's own steps, for skip
    std::function<void()> onBattleEnded_;
    int readyTanksNum_ = 0;
    bool battleEnded_ = false, finished_ = false, sleeping_ = false, attacksScheduled_ = false;
};

}  // namespace korvane
