#pragma once
// The castle war's map: the nine districts with their castle holders and territories in the holders'
// colours (the overview), and one district at a time with its 10 x 10 grid, castles and their attack
// stages, the marches to and from castles and the bases (the district view). A tap there centres the world
// map on a castle or a tile and closes all screens. Once per run it offers to move a base that stands in a
// district unsuited to the player's level. In the animation mode (a guide's) it only plays its tour.
// The overview's district frames are the layout's "area_N" over the projection of their tiles, 3 x 3 territory
// cells each; march lines are flowing dots. The legions' colours are stored under _KK("guild2Color"). Node-free rules
// are dominion:: functions (DominionRules.h); layout: tools/gen_dominion_layouts.py; pictures:
// tools/art/dominion.py. The test server's side is testserver/areas/Dominion.cpp, seeded from the scenario's
// "dominion" record ("marches", "incoming", "npcAttacks"); an open dominion map hears of a castle whose march
// ended through S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/features/dominion/DominionRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine {
class Sprite;
class SpriteBatchNode;
}  // namespace engine
namespace engine::ui {
class Button;
class ImageView;
class ScrollView;
class Text;
class Widget;
}  // namespace engine::ui

namespace korvane {

class DominionWar : public ViewClass<> {
public:
    explicit DominionWar(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onLanguageChanged() override;

    void gotoNineDistrict();
    void showDistrict(int id);
    // Plays the guide's tour of the districts; returns the seconds the guide waits.
    int runGuideAnimation108();

    // ---- what the views show ----
    bool animationMode() const { return animation_; }
    int currentDistrict() const { return district_; }
    bool territoryShown() const { return dominionVisible_; }
    bool castlesShown() const { return isBuildingVisible_; }
    // The colour map of this opening: legion id to colour.
    const std::map<int, int>& colours() const { return guild2Color_; }
    // Legion id to district to the castle places it holds there.
    const std::map<int, std::map<int, std::vector<int>>>& occupiedStatus() const { return curOccupiedStatus_; }
    // The overview cell mask of a district frame (cell 1 to 9) and its frame.
    engine::NodePtr overviewCell(int district, int cell) const;
    engine::NodePtr frame(int district) const;
    engine::NodePtr gridCell(int n) const;  // 1 to 100
    // The overview's castle mark and the district view's castle symbol of a castle; null when not made.
    engine::NodePtr castleMark(int castleId) const;
    engine::NodePtr castleSymbol(int castleId) const;
    std::string stageText(int castleId) const;
    // The outline pieces of grid cell n.
    std::vector<engine::NodePtr> outline(int n) const;
    struct Line {
        dominion::LinePlan plan;
        std::vector<std::shared_ptr<engine::Sprite>> dots;
        std::vector<engine::Vec2> at;
    };
    const std::map<dominion::LineKey, Line>& lines() const { return districtLines_; }
    // The bubbles: the overview's own base and members, and the district view's.
    engine::NodePtr ownBubble() const { return ownBubble_; }
    engine::NodePtr leaderBubble() const { return leaderBubble_; }
    // In the order they were added (falling y).
    const std::vector<engine::NodePtr>& memberBubbles() const { return memberBubbles_; }
    const std::vector<engine::NodePtr>& districtBubbles() const { return districtBubbles_; }

    // ---- touches (the layout's widgets call these; tests too) ----
    // A touch on a district frame, in the frame's own coordinates.
    void frameTouchBegan(int district, engine::Vec2 at);
    void frameTouchEnded(int district, engine::Vec2 at);
    void frameTouchCancelled(int district);
    // A tap on the district image, in the image's coordinates.
    void tapDistrict(engine::Vec2 at);
    void tapCastle(int castleId);
    void toggleTerritory();
    void toggleFrames();
    void toggleCastles();
    // The move-base check, as the first normal opening runs it.
    void locationCheck();

    // ---- server messages ----
    void onGetEmpireTroops(const std::vector<const proto::TroopLineProto*>& lines);
    void onGetMapNodeFullInfo(const proto::MapNodeDetailProto& detail);
    void refreshDistrictBubble();
    void onBroadcastChangedEmpireNodeIds();
    void placeOverviewBubbles();

private:
    struct Mark {
        int castleId = 0;
        std::shared_ptr<engine::ui::ImageView> symbol;
        std::shared_ptr<engine::ui::Text> label, stage;
        engine::NodePtr title;
    };
    void buildOverview();
    void buildDistrictView();
    void init();
    void drawOverviewTerritory();
    void drawDistrictTerritory();
    void makeDistrictCastles();
    void clearDistrict();
    // The district view sets its legion icon a little apart from the box; the overview's touches it.
    engine::NodePtr makeTitle(int guildId, float scale, float iconGap = 0);
    void setTitle(const std::string& text);
    void setToggleIcon(const std::string& button, const std::string& texture);
    void goTo(int x, int y);
    void saveColours() const;
    std::map<int, int> storedColours() const;
    void onTroopsEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onBaseMovedEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onGuildMemberEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onBroadcastEvent(EventDispatcher&, const EventDispatcher::Args& a);
    void onNodeEvent(EventDispatcher&, const EventDispatcher::Args& a);

    bool animation_ = false;
    bool dominionVisible_ = true;
    bool isBuildingVisible_ = true;
    bool territoryDrawn_ = false;
    bool updating_ = false;
    int district_ = 0;
    std::map<int, std::map<int, std::vector<int>>> curOccupiedStatus_;
    std::map<int, std::map<int, unsigned>> placeSets_;  // legion -> district -> place bits
    std::vector<engine::NodePtr> visibleBigTile_;
    std::map<int, int> guild2Color_;

    std::shared_ptr<engine::ui::ScrollView> scroll_, scroll2_;
    std::shared_ptr<engine::ui::ImageView> subArea_;
    engine::NodePtr dim_, ownBubble_, leaderBubble_;
    std::vector<engine::NodePtr> memberBubbles_, districtBubbles_;
    std::map<int, std::shared_ptr<engine::ui::ImageView>> frames_;
    std::map<int, std::vector<engine::NodePtr>> cells_;  // district -> cells 1 to 9
    std::map<int, bool> pressed_;
    std::map<int, engine::Vec2> pressedAt_;
    std::map<int, Mark> overviewMarks_;
    std::vector<Mark> districtMarks_;
    std::vector<engine::NodePtr> gridCells_;  // cells 1 to 100
    std::map<int, std::vector<engine::NodePtr>> outlines_;
    engine::NodePtr dotLayer_;
    std::shared_ptr<engine::SpriteBatchNode> dotBatch_;
    std::vector<proto::TroopLineProto> empireLineData_;
    std::map<dominion::LineKey, Line> districtLines_;
    Subscriptions events_;
};

}  // namespace korvane
