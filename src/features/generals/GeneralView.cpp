/*
 * Draws one general as a card face, a poster or a bare quality frame, using the same four children
 * each time: frame, picture button, name plate and name label. The constructor makes them once;
 * each show call then swaps textures, toggles visibility and resizes the view. The calls that take
 * a static id look up its config row, and showName fills name and plate from it. placePlate has to
 * follow setSize, because it centres on the view's current width.
 */
#include "src/features/generals/GeneralView.h"

#include "engine/core/Log.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/generals/GeneralInfo.h"

namespace korvane::generals {
namespace {

// Pictures are drawn at these sizes whatever their files measure.
constexpr engine::Size kFaceSize{150, 200}, kPictureSize{120, 160}, kPlateSize{140, 32};
constexpr float kNameWidth = 100;

}  // namespace

std::string generalFrameOf(std::int64_t quality) { return "generalQuality" + std::to_string(quality) + ".png"; }

// All four children go in at the same default z-order, so the order of adding stacks them: name
// over plate over picture over frame. Button and plate stay hidden until a show call has a texture
// for them.
GeneralView::GeneralView() {
    setSize({200, 300});
    setAnchorPoint({0.5f, 0.5f});
    frame_ = engine::ui::ImageView::create(kEmptyFrame);
    frame_->setSize({200, 300});
    frame_->setPosition(100, 150);
    addChild(frame_);
    button_ = std::make_shared<GeneralButton>();
    button_->setName(kButtonName);
    button_->setTouchEnabled(true);
    button_->setSwallowTouches(false);
    button_->setPosition(100, 150);
    button_->setVisible(false);
    addChild(button_);
    plate_ = engine::ui::ImageView::create();
    plate_->setVisible(false);
    addChild(plate_);
    name_ = engine::ui::Text::create("", "", 22);
    addChild(name_);
}

std::shared_ptr<GeneralView> GeneralView::create(std::optional<std::int64_t> staticId, bool asPoster) {
    auto view = std::make_shared<GeneralView>();
    if (staticId) asPoster ? view->showGeneralPoster(*staticId) : view->showGeneral(*staticId);
    return view;
}

// A quality with no plate texture hides the plate, so a reused view does not keep the previous
// general's plate behind the new name.
void GeneralView::showName(const nlohmann::json& row) {
    name_->setString(textField(&row, "name"));
    name_->setTextColor({255, 255, 255, 255});
    UtilTools::scaleInWidth(name_, kNameWidth);
    const auto quality = intField(&row, "quality", 1);
    if (const auto plate = UtilTools::GeneralQuality2NameOutTex(quality)) {
        plate_->loadTexture(std::string(*plate));
        plate_->setSize(kPlateSize);
        plate_->setVisible(true);
    } else {
        plate_->setVisible(false);
    }
}

// The name sits 2 above the plate's y, and resetNamePanelPositionY keeps that gap.
void GeneralView::placePlate() {
    const auto size = getContentSize();
    plate_->setPosition(size.width / 2, 5);
    name_->setPosition(size.width / 2, 7);
}

void GeneralView::showGeneral(std::int64_t staticId) {
    // An unknown id returns before anything is touched, so the view keeps what it showed.
    const auto* row = generalRow(staticId);
    if (!row) {
        engine::log().warn("GeneralView: no GeneralConfig row for {}", staticId);
        return;
    }
    const auto icon = textField(row, "icon");
    button_->loadTextures(icon, icon, icon);
    // 120 by 160 centred in the 150 by 200 face leaves 15 on each side and 20 above and below for
    // the frame.
    button_->setSize(kPictureSize);
    button_->setVisible(true);
    button_->setGeneralStaticId(staticId);
    showName(*row);
    frame_->loadTexture(generalFrameOf(intField(row, "quality", 1)));
    frame_->setSize(kFaceSize);
    frame_->setVisible(true);
    setSize(kFaceSize);
    frame_->setPosition(kFaceSize.width / 2, kFaceSize.height / 2);
    button_->setPosition(kFaceSize.width / 2, kFaceSize.height / 2);
    placePlate();
    staticId_ = staticId;
}

void GeneralView::showGeneralPoster(std::int64_t staticId) {
    const auto* row = generalRow(staticId);
    const auto big = textField(row, "bigIcon");
    if (big.empty()) return showGeneral(staticId);
    button_->loadTextures(big, big, big);
    // The picture sets the button's size, and the view then copies it, so the textures must be
    // loaded before getContentSize is read.
    button_->setSizeFollowsContent(true);
    button_->setVisible(true);
    button_->setGeneralStaticId(staticId);
    showName(*row);
    const auto size = button_->getContentSize();
    setSize(size);
    button_->setPosition(size.width / 2, size.height / 2);
    frame_->setVisible(false);
    placePlate();
    poster_ = true;
    staticId_ = staticId;
}

void GeneralView::showFrameOnly(int quality, bool withPlate) {
    frame_->loadTexture(generalFrameOf(quality));
    frame_->setSize(kFaceSize);
    frame_->setVisible(true);
    setSize(kFaceSize);
    frame_->setPosition(kFaceSize.width / 2, kFaceSize.height / 2);
    button_->setVisible(false);
    button_->setPosition(kFaceSize.width / 2, kFaceSize.height / 2);
    name_->setString("");
    const auto plate = UtilTools::GeneralQuality2NameOutTex(quality);
    // The plate needs both the caller's wish and a texture for this quality; either one missing
    // hides it.
    plate_->setVisible(withPlate && plate.has_value());
    if (withPlate && plate) {
        plate_->loadTexture(std::string(*plate));
        plate_->setSize(kPlateSize);
    }
    placePlate();
}

float GeneralView::getNamePanelWidth() const { return plate_->getContentSize().width; }

void GeneralView::resetNamePanelPositionX(float x) {
    plate_->setPositionX(x);
    name_->setPositionX(x);
}

void GeneralView::resetNamePanelPositionY(float y) {
    plate_->setPositionY(y);
    name_->setPositionY(y + 2);
}

}  // namespace korvane::generals
