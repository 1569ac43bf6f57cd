#pragma once
// The war mini-map: every fort as a shape in its holder's colour, a box over the part of the map on screen that a
// drag or a tap moves (the map follows through "onBoxMoved"), the room's state with its countdown, and the buttons
// of the troop list, the score list and the war news. It asks the server nothing: the map view feeds it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/scene/Node.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
}  // namespace engine
namespace engine::ui {
class Button;
class DrawNode;
class ImageView;
class Text;
}  // namespace engine::ui

namespace korvane {

class CrossWarThumbnail : public engine::Node {
public:
    static constexpr float kStatusWidth = 180;
    static constexpr float kStatusInterval = 0.5f;

    // `shown`: the map's scroll view size; `content`: its scroll content size.
    static std::shared_ptr<CrossWarThumbnail> create(engine::Size shown, engine::Size content);
    CrossWarThumbnail(engine::Size shown, engine::Size content);

    // "button1Call", "button2Call", "button3Call" take no value; "onBoxMoved" the box centre's fractions.
    void registerButtonCall(const std::string& key, std::function<void()> call);
    void registerBoxMoved(std::function<void(float fx, float fy)> call) { boxMoved_ = std::move(call); }
    void setPBoxPosition(float fx, float fy);
    // A colour of the colour table (white: nobody holds the fort) or a 0xRRGGBB value; none changes nothing.
    using Colour = std::variant<Rgb, std::uint32_t>;
    void setNodeColor(int fortId, std::optional<Colour> colour);
    void updateRoomStatus(const proto::CrossRoomBriefProto& brief);
    void setBtnArrow(bool shown);

    // A touch on the mini-map itself, in its own coordinates (the listener calls these; tests too).
    void touchMoved(engine::Vec2 local);
    void touchEnded(engine::Vec2 local);

    void update(float dt) override;
    void onEnter() override;

    // The status line for a room brief at `serverSeconds`; empty for a state without a text.
    static std::string statusText(const proto::CrossRoomBriefProto& brief, std::int64_t serverSeconds);

    // ---- what it shows (tests) ----
    engine::Size size() const { return size_; }
    engine::Size boxSize() const { return boxSize_; }
    engine::Vec2 boxCentre() const { return boxCentre_; }
    engine::Vec2 boxMin() const;
    engine::Vec2 boxMax() const;
    engine::NodePtr mark(int fortId) const;
    const std::map<int, engine::NodePtr>& marks() const { return marks_; }
    const std::shared_ptr<engine::ui::Text>& statusLine() const { return status_; }
    engine::NodePtr button(int n) const;
    std::string arrowPicture() const { return arrowPicture_; }
    const std::optional<proto::CrossRoomBriefProto>& roomBrief() const { return room_; }

private:
    void addMarks();
    void addStatus();
    void addButtons();
    void moveBoxTo(engine::Vec2 local);
    void refreshStatus();
    void callButton(const std::string& key);
    void drawBox();

    engine::Size size_, boxSize_;
    engine::Vec2 boxCentre_;
    std::shared_ptr<engine::Sprite> background_;
    std::shared_ptr<engine::ui::DrawNode> box_;
    std::map<int, engine::NodePtr> marks_;
    std::shared_ptr<engine::ui::Text> status_;
    std::map<int, std::shared_ptr<engine::ui::Button>> buttons_;
    std::shared_ptr<engine::ui::ImageView> arrow_;
    std::string arrowPicture_ = "crosswarArrow1.png";
    std::map<std::string, std::function<void()>> calls_;
    std::function<void(float, float)> boxMoved_;
    std::optional<proto::CrossRoomBriefProto> room_;
    float sinceStatus_ = 0;
    bool statusDrawn_ = false;
    std::shared_ptr<engine::EventListenerTouchOneByOne> listener_;
};

}  // namespace korvane
