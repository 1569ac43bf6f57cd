#pragma once
// The cross-server war's map, one of the game-world views: the map picture with its forts, the marches of the
// bound room as flowing lines and planes, and a side panel with the mini-map and the legion score list. It binds
// to one room at a time, follows that room's messages, opens the war screens by name and runs the choice of a
// troop move (move mode: only the troop's fort and its targets are shown, a tap on a target sends the move).
// GameWorldLayer::showCrossWarLayer makes it once and keeps it; init binds it to a room (the open-room request) and
// onPlayerExitCrossWarRoom unbinds it (the container calls it before the close-room request). Fort buttons
// (CrossWarMilitaryBase) stand where the layout's "crossWarMilitaryBase<id>" placeholders do; planes are placed
// every frame by the server's clock (serverNowMs), and fort taps compare the room's end with it too. Rules:
// CrossWarMap:: (CrossWarLayerRules.h). The screens over it reach it only through CrossWarMapPort
// (CrossWarTroopMapPort.h). Pictures: tools/art/crosswar_marks.py and res/art/catalog/crosswarmap.json; layouts:
// tools/gen_crosswar_layouts.py (the map) and tools/gen_crosswarscreens_layouts.py (the screens). The test
// server's side is testserver/areas/CrossWar.cpp, seeded from testserver/scenarios/crosswar.json.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/features/cross_war/CrossWarLayerRules.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ImageView;
class ScrollView;
}  // namespace engine::ui

namespace korvane {

class CrossWarLegionColorManager;
class CrossWarMilitaryBase;
class CrossWarPlaneController;
class CrossWarStrongholdList;
class CrossWarThumbnail;
class CrossWarTroopLinePainter;

class CrossWarLayer : public ViewClass<>, public CrossWarMapPort {
public:
    explicit CrossWarLayer(const engine::Value& args = {});
    ~CrossWarLayer() override;
    void onEnter() override;
    void onExit() override;

    // ---- what the war screens call ----
    // Binds the view to the room and opens it on the server; throws without a brief.
    void init(const proto::CrossRoomBriefProto* brief) override;
    void onPlayerExitCrossWarRoom();
    void enterNormalStatus();
    void enterMoveTroopStatus(int roomid, int fortId, std::int64_t troopId) override;
    void moveToCrossWarMilitaryBaseById(int fortId) override;
    const std::optional<proto::CrossRoomBriefProto>& getCrossWarRoomData() const override { return roomdata_; }
    // The holder record of the fort's button; null for an unknown fort or before its first brief.
    const proto::CrossRoomMapNodeBriefProto* fortBrief(int fortId) const override;
    std::optional<int> roomId() const { return roomid_; }

    // ---- the room's messages (the listeners call these; tests too) ----
    void onWholeMapBrief(const proto::CrossRoomWholeMapBriefProto& m);
    void onNodeChanged(const proto::CrossRoomMapNodeBriefsProto& m);
    void onTroopsChanged(const proto::CrossRoomMovingTroopsProto& m);
    void onTroopsList(const proto::CrossRoomMovingTroopsProto& m);
    void onRoomStatusChanged(const proto::CrossRoomBriefProto& m);

    // ---- taps ----
    void onFortTapped(int fortId);
    void onPlaneTapped(std::int64_t troopId);
    void switchSidePanel();
    void toggleScoreList();
    void openTroopList();
    void openNews();
    void openRules();

    // ---- what it shows (tests) ----
    bool inMoveMode() const { return status_ == "move troop"; }
    std::string_view status() const { return status_; }
    struct MoveChoice {
        int roomid = 0;
        int fromnodeid = 0;
        std::int64_t troopid = 0;
    };
    const std::optional<MoveChoice>& moveChoice() const { return move_; }
    const std::map<int, std::shared_ptr<CrossWarMilitaryBase>>& militaryBases() const { return bases_; }
    std::shared_ptr<CrossWarMilitaryBase> militaryBase(int fortId) const;
    const std::shared_ptr<CrossWarTroopLinePainter>& linePainter() const { return lines_; }
    const std::shared_ptr<CrossWarPlaneController>& planes() const { return planes_; }
    const std::shared_ptr<CrossWarThumbnail>& thumbnail() const { return thumbnail_; }
    const std::shared_ptr<CrossWarStrongholdList>& scoreList() const { return scoreList_; }
    const std::shared_ptr<engine::ui::ScrollView>& scroll() const { return scroll_; }
    const engine::NodePtr& sidePanel() const { return layNode_; }
    bool sidePanelShown() const { return isShow_; }
    bool scoreListShown() const { return scoreListShown_; }
    const std::vector<CrossWarMap::ScoreRow>& scoreRows() const { return scoreRows_; }
    // The scroll content's offset that centres the fort (where moveToCrossWarMilitaryBaseById moves it).
    std::optional<engine::Vec2> centringOffset(int fortId) const;

private:
    void buildForts();
    void buildSidePanel();
    void buildRulesButton();
    void foldBriefs(const google::protobuf::RepeatedPtrField<proto::CrossRoomMapNodeBriefProto>& briefs);
    void refreshScoreList();
    void applyMarches(const std::vector<CrossWarMap::March>& marches);
    void slidePanel(bool show);
    void onScrolled();
    void onBoxMoved(float fx, float fy);
    bool boundTo(int roomid) const { return roomid_ && *roomid_ == roomid; }

    void onWholeMapEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onNodeChangedEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onTroopsChangedEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onTroopsListEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onRoomStatusEvent(EventDispatcher&, const EventDispatcher::Args& a);

    std::string status_ = "normal";
    std::optional<proto::CrossRoomBriefProto> roomdata_;
    std::optional<int> roomid_;
    std::optional<CrossWarDataHelper::Statistics> statistics_;
    std::shared_ptr<CrossWarLegionColorManager> colors_;
    std::optional<MoveChoice> move_;
    std::vector<std::string> moveArrows_;

    std::shared_ptr<engine::ui::ScrollView> scroll_;
    engine::Size range_;  // scroll range per axis: content minus view
    std::map<int, std::shared_ptr<CrossWarMilitaryBase>> bases_;
    std::shared_ptr<CrossWarTroopLinePainter> lines_;
    std::shared_ptr<CrossWarPlaneController> planes_;
    engine::NodePtr layNode_;
    engine::Vec2 layNodeHome_;
    bool isShow_ = true;
    std::shared_ptr<CrossWarThumbnail> thumbnail_;
    std::shared_ptr<CrossWarStrongholdList> scoreList_;
    bool scoreListShown_ = true;
    std::shared_ptr<engine::ui::Button> switch_;
    std::shared_ptr<engine::ui::ImageView> switchArrow_;
    std::vector<CrossWarMap::ScoreRow> scoreRows_;
    Subscriptions events_;
};

}  // namespace korvane
