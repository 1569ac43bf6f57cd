#pragma once
// A staged, non-interactive world map on which the tutorial, the chapter stories and the opening comic play
// scripted cinematics: bases popping up, planes flying along dotted lines, explosions, a cloud pass and a
// flashing red frame, over the real map's terrain. It sends nothing and listens to nothing.
//
// GameWorldLayer::showGuideWorldLayer makes one through ViewHooks::stagedWorldMap; the opening comic makes its own
// with the fake flag. The cinematics guideAnimation99_1 to guideAnimation107 (runCinematic("10N")) are timed
// sequences on the map itself, its background and its planes. It shares the world map's geometry
// (WorldMapGeometry.h), each gid's frame name (MapBackGroundData::gidFrameNames) and the plane art by heading
// (TroopLines::kPlaneArt), but has its own terrain (GuideWorldMapBackground.h, a fixed region of 208 positions),
// march lines and planes (GuideMarchLines.h; a new plane on a used id replaces the old one).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "src/features/guide/GuideMarchLines.h"
#include "src/features/guide/GuideWorldMapBackground.h"
#include "src/core/world/WorldMapGeometry.h"

namespace korvane {

class GuideWorldLayer : public engine::Node {
public:
    static constexpr float groundLayerRotateAngleInDegree = 30;
    static constexpr int kOverlayZ = WorldMapGeometry::kMaxReserveLocalZOrder + 100;  // lines and planes
    static constexpr MapTile kWorldCenter{300, 300};
    static constexpr MapTile kFakeBase{50, 50};

    struct Tour {
        std::shared_ptr<std::vector<MapTile>> tiles;  // fills while the tour runs
        float saved = 0;                              // seconds saved by dropped stops
    };
    struct Fractions {
        double per1 = 0, per2 = 0, per3 = 0;
    };

    static std::shared_ptr<GuideWorldLayer> create(bool fake = false);
    explicit GuideWorldLayer(bool fake);

    void onEnter() override;

    // View.
    void gotoTile(int x, int y);
    void setWorldPosition(engine::Vec2 p);
    void moveToTile(int x, int y, float seconds, std::function<void()> done = nullptr);

    // Planes on lines; nothing for an id without a line.
    void showPlane(int id, double fraction);
    void runPlaneMove(int id, float seconds, double fraction, bool follow, std::function<void()> done = nullptr);
    void removePlane(int id);
    engine::Vec2 pointOnLine(int id, double fraction);

    void redFrameAction();
    void removeRedFrameAction();

    float guideAnimation99_1();
    void guideAnimation99_2();
    float guideAnimation100();
    float guideAnimation101();
    float guideAnimation102();
    float guideAnimation103();
    float guideAnimation104();
    float guideAnimation105();
    float guideAnimation106();
    float guideAnimation107();
    // The cinematic of that number ("100" to "107", "99_1", "99_2"): the seconds to wait; absent for an
    // unknown number.
    std::optional<float> runCinematic(const std::string& number);

    // Building blocks.
    engine::NodePtr createBuildingDirectlyAt(int type, int x, int y);
    void showBuildingWithAnimationAround(int x, int y, int kind);
    Tour createBuildAction(int x, int y, std::function<void()> done = nullptr, int kind = 1);
    void showBoomAt(int x, int y, int fuzz = 0);
    void bigBoomAtWorldCenter();
    void bigBoomAtSelfCity();
    void showCloudyAction();
    std::vector<MapTile> getRandomNodeNearby(int x, int y, int r, int count = 1) const;
    static Fractions getPercent(const GuideLinePainter::Line& line);
    // The own base's picture for a tutorial step.
    static std::string baseFrameForStep(int step);

    bool _fake = false;
    float width = 0, height = 0, halfWidth = 0, halfHeight = 0;
    int curTileX = -1, curTileY = -1;
    MapTile _playerBase;
    engine::NodePtr groundLayer;
    std::shared_ptr<GuideWorldMapBackground> mapBackground;
    std::shared_ptr<GuideLinePainter> guideLineRoot;
    std::shared_ptr<GuidePlanesNode> planesNode;
    engine::NodePtr _playerBaseImage;
    std::shared_ptr<std::vector<MapTile>> _buildPosList = std::make_shared<std::vector<MapTile>>();
    std::optional<std::vector<std::pair<int, MapTile>>> lineids;
    engine::NodePtr redAlertFrame;

private:
    void after(float seconds, std::function<void()> fn);
    void followGlide();
    void preloadResource();
    void flyLineAndDrop(int id, MapTile from, MapTile to, int color, float seconds, float delay = 0);
    void tourStop(std::shared_ptr<std::vector<MapTile>> stops, std::size_t index, int kind, std::function<void()> done);
    int glides_ = 0;
};

}  // namespace korvane
