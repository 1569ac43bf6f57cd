#pragma once
// One static general drawn small: a card face (picture in its quality frame, the name on the quality plate)
// or a poster (the big picture with the plate over its foot). Not loaded from a layout file.
#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/ui/Widgets.h"

namespace korvane::generals {

// The picture button; it answers which general it shows.
class GeneralButton : public engine::ui::Button {
public:
    std::optional<std::int64_t> getGeneralStaticId() const { return staticId_; }
    void setGeneralStaticId(std::int64_t id) { staticId_ = id; }

private:
    std::optional<std::int64_t> staticId_;
};

class GeneralView : public engine::ui::Widget {
public:
    static constexpr const char* kButtonName = "GeneralView_BtnGaneral";
    static constexpr const char* kEmptyFrame = "generalQualityFrame1.png";

    GeneralView();
    static std::shared_ptr<GeneralView> create(std::optional<std::int64_t> staticId = std::nullopt,
                                               bool asPoster = false);

    void showGeneral(std::int64_t staticId);
    // The poster, or the card face when the row has no big picture.
    void showGeneralPoster(std::int64_t staticId);
    // Only the card frame of a quality (and its name plate when asked), at the card face's size.
    void showFrameOnly(int quality, bool withPlate);
    bool isPoster() const { return poster_; }
    std::optional<std::int64_t> staticId() const { return staticId_; }
    std::shared_ptr<GeneralButton> getGeneralBtn() const { return button_; }
    float getNamePanelWidth() const;
    void resetNamePanelPositionX(float x);
    void resetNamePanelPositionY(float y);

    std::shared_ptr<engine::ui::ImageView> frame() const { return frame_; }
    std::shared_ptr<engine::ui::ImageView> plate() const { return plate_; }
    std::shared_ptr<engine::ui::Text> nameLabel() const { return name_; }

private:
    void showName(const nlohmann::json& row);
    void placePlate();

    std::shared_ptr<engine::ui::ImageView> frame_, plate_;
    std::shared_ptr<GeneralButton> button_;
    std::shared_ptr<engine::ui::Text> name_;
    std::optional<std::int64_t> staticId_;
    bool poster_ = false;
};

// The card frame of a quality: "generalQuality" q ".png".
std::string generalFrameOf(std::int64_t quality);

}  // namespace korvane::generals
