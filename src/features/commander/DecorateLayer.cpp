/*
 * Fills the four boost offers once in the constructor and sends the one the player picks. The row
 * number drives everything: offer k carries flag k - 1, and that flag indexes the experience
 * table, goes through the refusal check and is sent to the server. A tap runs buy(), which either
 * shows a notice or sends the request and puts up the loading screen. The success event ends in
 * decorateSucceeded(), which takes the loading screen down and redraws the buttons from the
 * player's stored boost day.
 */
#include "src/features/commander/DecorateLayer.h"

#include <fmt/format.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/CommanderRules.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/DecorateLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kDecorateTitle = txt::personalinfo::Boost, kTip = txt::personalinfo::BuyRankExperienceOnce,
                 kRankExp = txt::things::RankExperience;

// Gives null for a null node, a missing child or a child that is no Text, so callers test the
// result and a layout without that label is simply skipped.
std::shared_ptr<ui::Text> textDecorate(const engine::NodePtr& node, const std::string& name) {
    return std::dynamic_pointer_cast<ui::Text>(node ? node->findChildByName(name) : nullptr);
}

}  // namespace

DecorateLayer::DecorateLayer(const engine::Value&) : ViewClass("DecorateLayer") {
    if (auto t = child<ui::Text>(nodes::DecorateLayer::labPageTitle)) t->setString(TT(kDecorateTitle).text());
    if (auto t = child<ui::Text>(nodes::DecorateLayer::labTip)) t->setString(stringAutoWrap(TT(kTip).text(), 600));
    const auto close = [] { LayerManager::removeLayer("DecorateLayer"); };
    if (auto b = child<ui::Widget>(nodes::DecorateLayer::btnClose)) korvane::onTap(*b, [close] { close(); });
    // The title closes the screen only when the touch has ended and titleTapCloses accepts it, so
    // the raw touch listener is used here in place of onTap.
    if (auto b = child<ui::Widget>(nodes::DecorateLayer::btnTitle))
        b->addTouchEventListener([close](ui::Widget* w, ui::TouchEventType t) {
            if (t == ui::TouchEventType::Ended && titleTapCloses(*w)) close();
        });
    const bool english = UtilTools::language() == "en";
    using namespace txt::personalinfo;
    // Both tables are in offer order and must stay in step with commander::kBoostExp. Offer 3, for
    // example, has flag 2, the name StaffCourse, 400 experience and the text Costs40Gold.
    constexpr TextId kOfferNames[] = {Drill, FieldExercise, StaffCourse, WarCollege};
    constexpr TextId kOfferCosts[] = {Costs1000Diamonds, Costs10Gold, Costs40Gold, Costs100Gold};
    for (int k = 1; k <= 4; ++k) {
        auto row = child("offer" + std::to_string(k));
        if (!row) continue;
        const int flag = k - 1;
        row->setTag(flag);  // the offer's flag
        auto title = textDecorate(row, "labTitle");
        if (title) {
            title->setString(TT(kOfferNames[k - 1]).text());
            // The offer number doubles as the quality number for the colour, and below for the
            // frame picture. An unknown quality falls back to white.
            const auto colour = UtilTools::TankQuality(k).value_or(CLR::WHITE);
            title->setTextColor(engine::Color4B(colour.r, colour.g, colour.b));
        }
        if (auto exp = textDecorate(row, "labExp")) {
            exp->setString(fmt::format("({}{})", commander::kBoostExp[flag], TT(kRankExp).text()));
            exp->setTextColor(engine::Color4B(CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b));
            // In English the experience text goes on its own line under the title: same x, lowered
            // by the title's height, with the anchor at the left edge. In other languages it
            // follows the title on the same line.
            if (title && english) {
                exp->setAnchorPoint({0, 0.5f});
                exp->setPosition(title->getPosition().x, title->getPosition().y - title->getContentSize().height);
            } else if (title) {
                // This runs after both strings are set, because the position depends on the
                // title's final width.
                UtilTools::resetLabelPos(title, exp);
            }
        }
        if (auto cost = textDecorate(row, "labCost")) cost->setString(TT(kOfferCosts[k - 1]).text());
        if (auto frame = std::dynamic_pointer_cast<ui::ImageView>(row->findChildByName("imgFrame"))) {
            if (auto bg = UtilTools::ItemBg(k)) frame->loadTexture(std::string(*bg), ui::ImageSource::Frame);
            if (k == 4)
                UtilTools::addEffectByType(UtilTools::EffectType::PURPLE_EFFECT, frame->getChildByName("imgIcon"));
        }
        if (auto b = std::dynamic_pointer_cast<ui::Button>(row->findChildByName("btnBuy"))) {
            b->setTitleText(TT(kDecorateTitle).text());
            korvane::onTap(*b, [this, flag] { buy(flag); });
        }
    }
}

void DecorateLayer::onEnter() {
    ViewClass::onEnter();
    // Subscribed on entering and cleared in onExit, so the handler isn't called on a screen that
    // has left the scene.
    events_.on(svr::S2C_RANK_EXPERIENCE_CHANGE, &DecorateLayer::decorateSucceeded, this);
    updateList();
}

void DecorateLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void DecorateLayer::updateList() {
    const auto& c = Player::instance().charInfo;
    // Without a character record the offers are greyed. Otherwise a stored day of 41 on server day
    // 42 opens them, and a stored day of 42 keeps them grey until the day changes.
    const bool open = c && c->lastincreaserankday() < Player::instance().getServerDay();
    // Only the brightness changes; the tap handler stays in place, so a tap on a greyed button
    // still reaches buy(), which answers with the reason.
    for (int k = 1; k <= 4; ++k)
        if (auto row = child("offer" + std::to_string(k)))
            if (auto b = std::dynamic_pointer_cast<ui::Button>(row->findChildByName("btnBuy"))) b->setBright(open);
}

void DecorateLayer::buy(int flag) {
    const auto& p = Player::instance();
    const auto& c = p.charInfo;
    if (!c) return;
    // The result is a text id, or 0 to go on. It is worked out from the model at the moment of the
    // tap, so it doesn't depend on how the buttons were last drawn.
    const int refusal = commander::boostRefusal(flag, c->ranklv(), GConfig::getPrestigeLvLmt(),
                                                c->lastincreaserankday(), p.getServerDay(), c->diamondres(),
                                                PlayerRules::getGold(p));
    // The day refusal shows over this screen, the others over the scene.
    if (refusal == 273)
        return void(LayerManager::createNotice(
            {TT(txt::personalinfo::BoostedRankExperienceToday), "word", shared_from_this()}));
    if (refusal) return void(LayerManager::createNotice({TT(refusal)}));
    // Nothing in the model is changed here. The loading screen stays up until decorateSucceeded()
    // removes it.
    ProtoBuilder::sendC2SIncreaseRankExp(flag);
    LayerManager::showLoading();
}

void DecorateLayer::decorateSucceeded(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice({TT(txt::personalinfo::RankExperienceGained), "word", shared_from_this()});
    updateList();
}

}  // namespace korvane
