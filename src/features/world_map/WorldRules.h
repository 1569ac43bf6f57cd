#pragma once
// The world map view's node-free rules: picture names from server numbers, march-line colours, the tap and
// fling tests, the glide, the perspective of the tilted ground, the base arrow's outline, spy prices and the
// bars of the cards and castles. The view and the cards call these; tests check them without nodes.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Types.h"
#include "src/core/world/WorldMapGeometry.h"

namespace korvane::world_map {

constexpr int kWorldTiles = 600;
constexpr int kCellReach = 9;  // cells farther than this from the current tile lose their display
constexpr int kNodesPerFrame = 10;
constexpr int kLinesPerFrame = 2;
constexpr int kTitlesPerFrame = 2;
constexpr int kDragRequestTiles = 2;   // a drag asks for a new area this far from the request centre
constexpr int kGlideRequestTiles = 3;  // a glide, this far
constexpr float kTapTolerance = 15;
constexpr float kMinFlingPress = 0.016f;
constexpr float kMaxGlideSpeed = 2500;
constexpr float kGlideAcceleration = -800;
constexpr float kBounceFactor = 2.5f;
constexpr int kMaxEdgeNotices = 3;
constexpr float kGroundTilt = 30;  // degrees the ground leans back
constexpr float kArrowTilt = 15;   // degrees of the base arrow's ground outline
constexpr int kBaseMoveItem = 9103;
constexpr int kBaseMovePrice = 88;
constexpr int kSuperCastleKey = 300300;
constexpr int kOccupationCountDownSeconds = 600;

inline bool onMap(int x, int y) { return x >= 0 && y >= 0 && x < kWorldTiles && y < kWorldTiles; }
// The key of a tile on the map (also the castle table's key); every tile off the map gets kOffMapKey, which
// no cell and no castle has.
constexpr int kOffMapKey = -1;
inline int cellKey(int x, int y) { return onMap(x, y) ? x * 1000 + y : kOffMapKey; }

// Base pictures by level: 1-20 stage 2 ... 81 and above stage 6.
int baseStage(int level);
// Mine pictures by level: 1-20 band 0, 21-40 band 1, 41 and above band 2.
int mineBand(int level);
// "worldIron%d.png" ... by mine kind; empty for a kind that is not a mine.
std::string mineFrame(int nodeType, int band);
// The name text of a mine kind (iron 1703 ... diamond 1702); 0 for any other kind.
int mineNameText(int nodeType);
// "WorldPlayer0N.png" for a stage 1 to 6; the stage-2 picture for anything else.
std::string basePicture(int stage);
// The base picture by level alone, or by level and prosperity: the ruined look below 250 prosperity and
// 41 % of the maximum.
std::string worldPlayerPicture(int level, std::optional<int> prosperity = {}, std::optional<int> total = {});
// The head pictures of a stored head number: 9 shows 0, the rest one up.
int realPhotoId(int photo);
// "headGift1.png" to "headGift9.png"; none for other ids.
std::optional<std::string> subPhoto(int id);

// Crystal price of spying on a base or scouting a mine of level L.
int spyCost(int level);

// March lines: 1 own, 2 own legion, 3 stranger, 4 NPC.
int lineColor(int linePlayerId, int lineGuildId, int ownId, int ownGuildId);
// True: drawn from start to target; false: from target to start; none: not drawn.
std::optional<bool> lineRunsOut(int status);
// Where a march is drawn from: `kTakeOffClearance` map px from the tile it leaves toward the other end (at most a
// third of a short march), so that its plane and first dots clear the picture standing on that tile.
constexpr double kTakeOffClearance = 130;
MapPoint takeOffPoint(MapPoint from, MapPoint to);

// A touch is a tap while it moved at most 15 points on each axis.
bool isTap(engine::Vec2 start, engine::Vec2 end);

// The perspective of the tilted ground: eye distance Z before the screen's centre, the ground through the
// screen's bottom edge leaning back by `tilt` degrees.
struct GroundProjection {
    float width = 640, height = 960, eye = 831.384f, tilt = kGroundTilt;
    // Screen point to the ground layer's point under it.
    engine::Vec2 screenToGround(engine::Vec2 screen) const;
    // The ground layer's point to where it is seen.
    engine::Vec2 groundToScreen(engine::Vec2 ground) const;
    // The factor of a screen row (the same rule above and below the centre).
    double rowFactor(float screenY) const;
};

// A glide after a touch: start speed (capped), unit direction, signed acceleration.
struct Glide {
    float speed = 0;
    engine::Vec2 dir;
    float acceleration = kGlideAcceleration;
    float elapsed = 0;
    bool running = false;

    // None for a press too short to glide.
    static std::optional<Glide> start(engine::Vec2 from, engine::Vec2 to, float pressSeconds);
    // The distance covered in the next step of dt seconds; none when the speed has run out (and it stops).
    std::optional<float> step(float dt);
    // The edge turns the glide back and brakes it harder.
    void bounce();
    // Seconds until the speed reaches 0 at the current acceleration.
    float duration() const { return acceleration < 0 ? speed / -acceleration : 0; }
};

// The crossing point of segments p1-p2 and p3-p4 when both parameters lie in [0, 1].
std::optional<engine::Vec2> segmentIntersect(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4);

// Where the base arrow stands: the screen point, its rotation and the distance number; none when the base lies
// inside the outline. `mapPos` is the background's position, `basePoint` the base's map-plane point.
struct ArrowPlace {
    engine::Vec2 at;
    float rotation = 0;
    double distance = 0;
};
std::optional<ArrowPlace> arrowPlace(const GroundProjection& perspective, engine::Vec2 mapPos, engine::Vec2 basePoint,
                                     double tilesAway);

// The base arrow's box kept off the heads-up display's controls: the shift toward `centre`, in steps of a
// twentieth of the way, after which `box` overlaps none of `keepClear`; none when the box is clear already or
// half the way does not free it (the arrow then stays on its outline).
engine::Vec2 shiftClearOf(const engine::Rect& box, engine::Vec2 centre, const std::vector<engine::Rect>& keepClear);

// Prosperity bars: the nearby list (green above 0.8, yellow above 0.41) and the player card (red below 0.1,
// yellow below 0.3); a maximum of 0 shows the bar empty.
double prosperityRatio(double current, double total);
std::string nearbyBarImage(double ratio);
std::string cardBarImage(double ratio);

// A timer bar between two times (ms), seen at server second `now`: where it starts, how long it fills and
// what its label counts down from.
struct BarRun {
    float startScale = 1;
    float waitSeconds = 0;  // stays at startScale this long (a start in the future)
    float fillSeconds = 0;
    int labelSeconds = 0;  // 0: "00:00"
};
BarRun runFromTo(double startMs, double endMs, double now);
// The tribute bar: cd ms left of a hold of `holdSeconds` (1 when 0 or less).
BarRun tributeRun(std::optional<double> tributeCdMs, int holdSeconds);

}  // namespace korvane::world_map
