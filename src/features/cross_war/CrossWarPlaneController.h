#pragma once
// The war map's planes: one plane group per troop on its way, flying from the march's start point to its end
// in step with its start and end times on the server clock (milliseconds), pictured by its heading. A tap on
// a plane reports the troop it stands for.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
}  // namespace engine

namespace korvane {

class CrossWarPlaneController : public engine::Node {
public:
    static constexpr float kPlaneScale = 0.5f;

    struct Plane {
        std::shared_ptr<engine::Sprite> node;
        engine::Vec2 from, to, vector;
        std::int64_t startTime = 0, endTime = 0, duration = 0;  // ms
        std::int64_t troopId = 0;
        int sector = 1;
    };

    static std::shared_ptr<CrossWarPlaneController> create();
    CrossWarPlaneController();
    ~CrossWarPlaneController() override;

    // Makes, places and keeps a plane under `id`; the caller sets its troop id.
    Plane& newPlane(engine::Vec2 from, engine::Vec2 to, std::int64_t startTime, std::int64_t endTime,
                    const std::string& id);
    void removePlane(const std::string& id);
    void removeAll();
    Plane* getPlane(const std::string& id);
    const std::map<std::string, Plane>& planes() const { return planes_; }
    void registerPlaneTouchedCallback(std::function<void(std::int64_t troopId)> call) { touched_ = std::move(call); }

    // The clock the planes fly by, in milliseconds; the server's by default (tests set their own).
    void setClock(std::function<double()> nowMs) { clock_ = std::move(nowMs); }
    void update(float dt) override;
    void onEnter() override;

    // Where a march stands at `nowMs`: its start before its start time, its end after its end time.
    static engine::Vec2 placeAt(engine::Vec2 from, engine::Vec2 to, double startMs, double endMs, double nowMs);
    // The device clock in milliseconds moved by the server's offset.
    static double serverNowMs();
    // The plane art row (1 to 8) of a march from `from` to `to`, and its picture number and mirroring.
    static int sectorOf(engine::Vec2 from, engine::Vec2 to);
    static int pictureOf(int sector);
    static bool mirroredIn(int sector);

private:
    void place(Plane& p) const;
    std::string planeAt(engine::Vec2 worldPoint) const;

    std::map<std::string, Plane> planes_;
    std::function<void(std::int64_t)> touched_;
    std::function<double()> clock_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> listener_;
    std::string pressed_;
};

}  // namespace korvane
