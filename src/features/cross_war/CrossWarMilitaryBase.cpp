/*
 * Builds a fort's widget in code and updates its holder board and cancel button afterwards. The
 * create call makes the object and then its children, whose places are worked out from the size of
 * the fort picture. Later briefs go through isTroopsDefend, which stores the record and redraws
 * the board from it. Taps are passed to callbacks that are looked up when the tap happens, so they
 * may be registered after creation.
 */
#include "src/features/cross_war/CrossWarMilitaryBase.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/core/model/Player.h"
#include "src/ui/Taps.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
constexpr TextId kCancelText = txt::common::Cancel;
constexpr TextId kHolderText = txt::crosswarmap::S;

std::int64_t ownGuildCrossWarMilitaryBase() {
    const auto& c = Player::instance().charInfo;
    return c ? c->guildid() : 0;
}

}  // namespace

// Building is a separate step after construction, so a fort made through the public constructor
// alone has no button, name or board; isTroopsDefend would then use a null board.
std::shared_ptr<CrossWarMilitaryBase> CrossWarMilitaryBase::create(const engine::Value& params) {
    if (!params.isRecord() || !params["id"].isNumber())
        throw std::invalid_argument("invalid params for create CrossWarMilitaryBase");
    auto b = std::make_shared<CrossWarMilitaryBase>(static_cast<int>(params["id"].asInt()));
    b->build();
    return b;
}

CrossWarMilitaryBase::CrossWarMilitaryBase(int fortId) : fortId_(fortId) {
    setName("crossWarMilitaryBase" + std::to_string(fortId));
    setTag(fortId);
}

// Kinds other than 2, 3 and 4, including unknown ones, share the default plate.
const char* CrossWarMilitaryBase::titleBackground(int fortType) {
    switch (fortType) {
        case 2: return "titlebglv.png";
        case 3: return "titlebglan.png";
        case 4: return "titlebgzi.png";
        default: return "titlebghui.png";
    }
}

// The button's size becomes the widget's size and the base for placing the plate and board, so the
// button has to be made first.
void CrossWarMilitaryBase::build() {
    const int type = CrossWarDataHelper::fortType(fortId_);
    const std::string picture = fmt::format("crossWarMilitaryBase{}.png", type);
    button_ = ui::Button::create(picture, picture, picture, ui::ImageSource::Frame);
    button_->setName("btnFort");
    const engine::Size size = button_->getContentSize();
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    button_->setPosition(size.width / 2, size.height / 2);
    button_->setSwallowTouches(true);
    korvane::onTap(*button_, [this] {
        if (clicked_) clicked_(fortId_);
    });
    addChild(button_);

    // The name over its kind's title plate, above the fort.
    name_ = ui::Text::create(CrossWarDataHelper::fortName(fortId_), "", 20);
    name_->setName("labName");
    name_->enableOutline({0, 0, 0, 255}, 2);
    const engine::Size text = name_->getContentSize();
    titleBg_ = ui::ImageView::create(titleBackground(type), ui::ImageSource::Frame);
    titleBg_->setName("titleBg");
    titleBg_->setScale9Enabled(true);
    // The plate leaves 24 units around the name but is at least 90 wide: a name 50 wide gets 90,
    // one 100 wide gets 124. The name must therefore be created and measured before the plate.
    titleBg_->setContentSize({std::max(text.width + 24, 90.0f), 30});
    titleBg_->setPosition(size.width / 2, size.height + 12);
    name_->setPosition(titleBg_->getContentSize().width / 2, 15);
    titleBg_->addChild(name_);
    addChild(titleBg_, 1);

    // The holder's board above the name, hidden until someone holds the fort.
    board_ = ui::ImageView::create("guildNameBox.png", ui::ImageSource::Frame);
    board_->setName("holderBoard");
    board_->setScale9Enabled(true);
    board_->setContentSize({kBoardWidth, kBoardHeight});
    // Stacked from the picture's top: 12 to the plate's centre, 15 for half the plate, 20 for half
    // the board and a gap of 2, so the board's centre sits 49 above the picture.
    board_->setPosition(size.width / 2, size.height + 12 + 15 + kBoardHeight / 2 + 2);
    auto icon = ui::ImageView::create("Army_Group.png", ui::ImageSource::Frame);
    icon->setName("icon");
    icon->setPosition(0, kBoardHeight / 2);
    board_->addChild(icon);
    boardText_ = ui::Text::create("", "", 18);
    boardText_->setName("labHolder");
    boardText_->enableOutline({0, 0, 0, 255}, 1);
    boardText_->setPosition(kBoardWidth / 2, kBoardHeight / 2);
    board_->addChild(boardText_);
    board_->setVisible(false);
    addChild(board_, 2);
}

// The brief is stored before the holder is checked, so guideInfo also reports a fort that has just
// become unheld.
void CrossWarMilitaryBase::isTroopsDefend(const proto::CrossRoomMapNodeBriefProto& brief) {
    guideInfo_ = brief;
    const std::int64_t holder = brief.lastwinnerguildid();
    if (holder <= 0) {
        board_->setVisible(false);
        return;
    }
    // A holder without a name is shown by its legion id, so the board is never blank for a held
    // fort.
    const std::string name = brief.lastwinnerguildname().empty() ? std::to_string(holder) : brief.lastwinnerguildname();
    boardText_->setString(TF(kHolderText, {engine::Value(name), engine::Value(brief.lastwinnerserverid())}).text());
    const std::int64_t own = ownGuildCrossWarMilitaryBase();
    // The frame is chosen again on every brief because the fort can pass between the own legion
    // and others. The check on own keeps a player without a legion from matching.
    board_->loadTexture(own > 0 && holder == own ? "guildNameBox2.png" : "guildNameBox.png", ui::ImageSource::Frame);
    // It widens for a long text and never narrows again.
    const float textWidth = boardText_->getContentSize().width;
    // The text needs 10 units free on each side: at the starting width of 160, a text 180 wide
    // exceeds 140 and widens the board to 200.
    engine::Size boardSize = board_->getContentSize();
    if (textWidth > boardSize.width - 20) {
        boardSize.width = textWidth + 20;
        board_->setContentSize(boardSize);
    }
    // Centred again each time, as the board may have been widened by this brief or an earlier one.
    boardText_->setPosition(boardSize.width / 2, boardSize.height / 2);
    board_->setVisible(true);
}

// A second call while the button is present does nothing, so entering move mode twice cannot stack
// two buttons.
void CrossWarMilitaryBase::showCancelMoveTroopButton() {
    if (cancelButton_) return;
    cancelButton_ = ui::Button::create("button4.png", "", "", ui::ImageSource::Frame);
    cancelButton_->setName("btnCancelMove");
    cancelButton_->setScale9Enabled(true);
    cancelButton_->setContentSize({120, 50});
    cancelButton_->setTitleText(TT(kCancelText).text());
    cancelButton_->setTitleFontSize(22);
    cancelButton_->setPosition(getContentSize().width / 2, -20);
    cancelButton_->setSwallowTouches(true);
    korvane::onTap(*cancelButton_, [this] {
        if (cancel_) cancel_(*this);
    });
    addChild(cancelButton_, 3);
}

// The button is held by both its parent and the member. Both must let go: the reset is also what
// allows showCancelMoveTroopButton to create a new one.
void CrossWarMilitaryBase::removeCancelMoveTroopButton() {
    if (!cancelButton_) return;
    cancelButton_->removeFromParent();
    cancelButton_.reset();
}

}  // namespace korvane
