#pragma once
// One fort on the war map: its picture by kind, its name, and once held the holding legion and its server on a
// board above the name. In move mode the starting fort carries the cancel button. Taps go to registered calls.
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Value.h"
#include "engine/ui/Widget.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace engine::ui {
class Button;
class ImageView;
class Text;
}  // namespace engine::ui

namespace korvane {

class CrossWarMilitaryBase : public engine::ui::Widget {
public:
    static constexpr float kBoardWidth = 160;
    static constexpr float kBoardHeight = 40;

    // {id = fort id}; throws std::invalid_argument without one.
    static std::shared_ptr<CrossWarMilitaryBase> create(const engine::Value& params);
    explicit CrossWarMilitaryBase(int fortId);

    int fortId() const { return fortId_; }
    void registerClickedCall(std::function<void(int fortId)> call) { clicked_ = std::move(call); }
    void registerCancelMoveTroopButton(std::function<void(CrossWarMilitaryBase&)> call) { cancel_ = std::move(call); }
    void showCancelMoveTroopButton();
    void removeCancelMoveTroopButton();
    // Keeps the brief as the holder record and shows the holder's board while someone holds the fort.
    void isTroopsDefend(const proto::CrossRoomMapNodeBriefProto& brief);

    // The last brief of this fort; empty before the first.
    const std::optional<proto::CrossRoomMapNodeBriefProto>& guideInfo() const { return guideInfo_; }
    // ---- parts (tests) ----
    const std::shared_ptr<engine::ui::Button>& button() const { return button_; }
    const std::shared_ptr<engine::ui::ImageView>& board() const { return board_; }
    const std::shared_ptr<engine::ui::Text>& boardText() const { return boardText_; }
    const std::shared_ptr<engine::ui::Text>& nameLabel() const { return name_; }
    const std::shared_ptr<engine::ui::Button>& cancelButton() const { return cancelButton_; }

    static const char* titleBackground(int fortType);

private:
    void build();
    int fortId_;
    std::function<void(int)> clicked_;
    std::function<void(CrossWarMilitaryBase&)> cancel_;
    std::optional<proto::CrossRoomMapNodeBriefProto> guideInfo_;
    std::shared_ptr<engine::ui::Button> button_, cancelButton_;
    std::shared_ptr<engine::ui::ImageView> board_, titleBg_;
    std::shared_ptr<engine::ui::Text> boardText_, name_;
};

}  // namespace korvane
