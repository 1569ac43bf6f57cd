/*
 * Builds the monthly and weekly card popups from one class; the two subclasses differ only in the
 * layout file and the weekly flag they pass. The constructor sets the texts, decides whether the
 * popup may claim, then fills the reward cells and leaves them hidden. Entering the scene fades
 * those cells in and pops the confirm button. A tap on that button sends the claim unless the
 * popup is view-only, then runs the exit function and removes the popup.
 */
#include "src/features/activities/PopGetCardReward.h"

#include <iterator>

#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/layout_nodes/PopGetMonthlyCardReward.h"
#include "src/ui/layout_nodes/PopGetWeeklyCardReward.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

// Widest a reward text may be drawn, in the units Label::measure returns; showCells scales
// anything wider down to it.
constexpr float kNameWidth = 108;

// Entry i fills the node named "cell" plus i + 1, so the order here is the order on screen. The
// amounts are finished strings and are shown as written.
constexpr PopGetCardReward::Cell kMonthly[] = {{"jinbi1.png", txt::things::Gold, "120"}};
constexpr PopGetCardReward::Cell kWeekly[] = {{"Itemtong.png", txt::things::Copper, "3.09k"},
                                              {"Itemtie.png", txt::things::Iron, "6.18k"},
                                              {"Itemyou.png", txt::things::Oil, "4.63k"},
                                              {"Itemgui.png", txt::things::Silicon, "1.55k"},
                                              {"Itembaoshi.png", txt::things::DiamondMine, "1.55k"}};

}  // namespace

// The title and the button are looked up by the weekly node names for both layouts. Each lookup is
// checked, so a layout without one of them only goes without that text.
PopGetCardReward::PopGetCardReward(const std::string& layout, bool weekly) : ViewBase(layout), weekly_(weekly) {
    auto title = child<ui::Text>(nodes::PopGetWeeklyCardReward::labTitle);
    auto confirm = child<ui::Button>(nodes::PopGetWeeklyCardReward::btnConfirm);
    if (!weekly) {
        if (title) title->setString(TT(txt::activityhub::MonthlyCard).text());
        if (confirm) confirm->setTitleText(TT(txt::task::Claim).text());
    } else {
        if (title) title->setString(TT(txt::worldview::Cooperate).text());
        // Only "claimed" and "invalid" make the weekly popup view-only; with another status it
        // keeps viewOnly_ false and confirm() sends the claim.
        const std::string status = PlayerRules::getWeeklyCardStatus(Player::instance());
        if (status == "claimed") {
            viewOnly_ = true;
            if (confirm) {
                auto note = ui::Text::create(TT(txt::activityhub::ClaimedTodayComeBack).text(), "", 28);
                note->setName("labClaimed");
                note->setTextColor({CLR::RED.r, CLR::RED.g, CLR::RED.b, 255});
                const auto at = confirm->getPosition();
                note->setPosition({at.x, at.y + 80});
                // The note goes to the button's parent because its position, 80 above the button,
                // is taken from the button's own coordinates there.
                if (auto parent = confirm->getParent()) parent->addChild(note);
                confirm->setTitleText(TT(txt::settings::TurnOff).text());
            }
        } else if (status == "invalid") {
            viewOnly_ = true;
            if (title) title->setString(TT(txt::activityhub::WeeklyCardNotActive).text());
            if (confirm) confirm->setTitleText(TT(txt::settings::TurnOff).text());
        }
    }
    showCells();
    onTap(weekly ? nodes::PopGetWeeklyCardReward::btnConfirm : nodes::PopGetMonthlyCardReward::btnConfirm,
          &PopGetCardReward::confirm);
}

void PopGetCardReward::showCells() {
    const auto* cells = weekly_ ? kWeekly : kMonthly;
    const std::size_t n = weekly_ ? std::size(kWeekly) : std::size(kMonthly);
    for (std::size_t i = 0; i < n; ++i) {
        auto cell = child<ui::Widget>("cell" + std::to_string(i + 1));
        // A cell the layout lacks is skipped and the others are still filled.
        if (!cell) continue;
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(cell->findChildByName("imgIcon")))
            icon->loadTexture(cells[i].icon, ui::ImageSource::Frame);
        if (auto name = std::dynamic_pointer_cast<ui::Text>(cell->findChildByName("labName"))) {
            name->setString(TT(cells[i].text).text() + (weekly_ ? ":" : "") + cells[i].amount);
            // Long names shrink to their cell.
            const float width = engine::Label::measure(name->getString(), name->getFontSize()).width;
            // A text measured at 135 gets the scale 108 / 135 = 0.8; one of 108 or less keeps its
            // scale.
            if (width > kNameWidth) name->setScale(kNameWidth / width);
        }
        cell->setVisible(false);
        // The opacity of 50 also marks the cell for onEnter(), which animates only cells with
        // exactly this value. Change both together, or the cells stay hidden.
        cell->setOpacity(50);
    }
}

void PopGetCardReward::onEnter() {
    ViewBase::onEnter();
    // Five covers the longer weekly set; names without a node are passed over.
    for (int i = 1; i <= 5; ++i)
        if (auto cell = child<ui::Widget>("cell" + std::to_string(i)); cell && cell->getOpacity() == 50)
            cell->runAction(engine::Sequence::create(engine::Show::create(), engine::FadeIn::create(0.2f)));
    if (auto confirm = child<ui::Button>(nodes::PopGetMonthlyCardReward::btnConfirm)) {
        // From a tenth of its size the button grows to full height at half width, then to full
        // width, each step taking 0.1 seconds.
        confirm->setScale(0.1f);
        confirm->runAction(
            engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.5f, 1), engine::ScaleTo::create(0.1f, 1)));
    }
}

void PopGetCardReward::confirm() {
    auto self = shared_from_this();  // alive until the tap is handled
    if (!viewOnly_) {
        if (weekly_) ProtoBuilder::sendC2SClaimWeeklyCard();
        else ProtoBuilder::sendC2SClaimMonthlyCard();
    }
    // The exit function runs in view-only mode too, and before the popup leaves its parent.
    if (exit_) exit_();
    removeFromParent();
}

PopGetMonthlyCardReward::PopGetMonthlyCardReward(const engine::Value&)
    : PopGetCardReward("PopGetMonthlyCardReward.csb", false) {}

PopGetWeeklyCardReward::PopGetWeeklyCardReward(const engine::Value&)
    : PopGetCardReward("PopGetWeeklyCardReward.csb", true) {}

}  // namespace korvane
