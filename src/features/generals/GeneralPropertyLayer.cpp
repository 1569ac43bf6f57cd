/*
 * Shows one general's picture and properties and leads on to levelling up, decomposing, sharing or
 * an action given by the opener. Openers adapt the finished card through the set methods, which
 * hide, move or retitle buttons. In batch mode the battle button opens the batch decompose popup
 * instead. The steps that go on to another screen or to the callback close the card, while a
 * refused step leaves it open.
 */
#include "src/features/generals/GeneralPropertyLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralDecomposeLayer.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ShareTo.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/GeneralPropertyLayer.h"

namespace korvane::generals {
namespace {

constexpr TextId kGeneralPropertyTitleText = txt::generals::General2, kAttackText = txt::generals::FirstStrike,
                 kPropertiesText = txt::generals::Properties, kResourceText = txt::generals::ResourceBonus;
constexpr TextId kGeneralPropertyLevelUpText = txt::generals::LevelUp, kDecomposeText = txt::generals::Decompose5,
                 kBattleText = txt::generals::Battle, kShareText = txt::generals::Share;
constexpr TextId kGeneralPropertyBatchText = txt::generals::Decompose4,
                 kGeneralPropertyNoFreeCardText = txt::generals::NoFreeCardGeneral,
                 kGeneralPropertyNoTargetText = txt::generals::GeneralCannotLevelledUp,
                 kSharedText = txt::generals::Shared;
constexpr float kPropertyGap = 30, kPosterX = 300, kPosterFoot = 295, kMiddleX = 300;
constexpr engine::Color4B kGeneralPropertyGreen{40, 229, 40, 255}, kGeneralPropertyGold{255, 215, 100, 255};

// Takes the id as a number or as a record with a numeric id; other arguments are logged and give
// 0. It runs in the initialiser list, so staticId_ is ready before the constructor body uses it.
std::int64_t staticIdOfGeneralProperty(const engine::Value& args) {
    if (args.isNumber()) return args.asInt();
    if (args.isRecord() && args["id"].isNumber()) return args["id"].asInt();
    engine::log().error("GeneralPropertyLayer: opened without a static id");
    return 0;
}

}  // namespace

GeneralPropertyLayer::GeneralPropertyLayer(const engine::Value& args)
    : ViewClass("GeneralPropertyLayer"), staticId_(staticIdOfGeneralProperty(args)) {
    const auto* row = generalRow(staticId_);
    // A missing row is only logged, and the card is still built.
    if (!row) engine::log().warn("GeneralPropertyLayer: no GeneralConfig row for general {}", staticId_);
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labTitle))
        t->setString(TT(kGeneralPropertyTitleText).text());
    const std::pair<NodeName, int> titles[] = {{nodes::GeneralPropertyLayer::btnLevelUp, kGeneralPropertyLevelUpText},
                                               {nodes::GeneralPropertyLayer::btnDecompose, kDecomposeText},
                                               {nodes::GeneralPropertyLayer::btnBattle, kBattleText},
                                               {nodes::GeneralPropertyLayer::btnShare, kShareText}};
    for (const auto& [name, id] : titles)
        if (auto b = child<engine::ui::Button>(name)) {
            b->setTitleText(TT(id).text());
            // Titles differ in length from language to language, so each is fitted to a width of
            // 124.
            UtilTools::btnTitleInWidth(b, 124);
        }

    auto root = child(nodes::GeneralPropertyLayer::root);
    picture_ = GeneralView::create(staticId_, true);
    if (root) root->addChild(picture_);
    // A poster was asked for, but the view may come without one, and the two are placed
    // differently. A poster stands with its foot at y 295: one 800 high is centred at 295 + 400 =
    // 695. A plain view goes to the marker node of the layout.
    if (picture_->isPoster()) {
        picture_->setPosition(kPosterX, kPosterFoot + picture_->getContentSize().height / 2);
    } else if (auto place = child(nodes::GeneralPropertyLayer::posGeneral)) {
        picture_->setPosition(place->getPosition());
    }
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labAttackName))
        t->setString(TT(kAttackText).text() + ":");
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labAttack)) {
        t->setString(textField(row, "FirstAttack"));
        t->setTextColor(kGeneralPropertyGreen);
        // The value follows the label's measured width, so the label must have its translated text
        // before this line runs.
        if (auto name = child(nodes::GeneralPropertyLayer::labAttackName))
            t->setPositionX(name->getPosition().x + name->getContentSize().width + 4);
    }
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labPropTitle))
        t->setString(TT(kPropertiesText).text());
    if (auto box = child(nodes::GeneralPropertyLayer::propBox)) {
        // Properties go down in steps of 30 from y 0, each value 8 to the right of its own name,
        // so the values do not form a column.
        float y = 0;
        for (const auto& line : InfoHelper::getGeneralPropertiesDescription(staticId_)) {
            auto name = engine::ui::Text::create(line.name, "", 22);
            name->setAnchorPoint({0, 0.5f});
            name->setPosition(0, y);
            name->setTextColor(kGeneralPropertyGold);
            name->setName("labPropName");
            box->addChild(name);
            auto value = engine::ui::Text::create(line.value, "", 22);
            value->setAnchorPoint({0, 0.5f});
            value->setPosition(name->getContentSize().width + 8, y);
            value->setTextColor(kGeneralPropertyGreen);
            value->setName("labPropValue");
            box->addChild(value);
            y -= kPropertyGap;
        }
    }
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labResName))
        t->setString(TT(kResourceText).text() + ":");
    if (auto t = child<engine::ui::Text>(nodes::GeneralPropertyLayer::labRes))
        t->setString(stringAutoWrap(textField(row, "resourceAdditionDesc"), 300));
    onTap(nodes::GeneralPropertyLayer::btnClose, &GeneralPropertyLayer::close);
    onTap(nodes::GeneralPropertyLayer::btnLevelUp, &GeneralPropertyLayer::openLevelUp);
    // The counts are read at the tap, so values set on the card after it was made are the ones
    // used. In single mode the number does not change the yield, which is that of one card.
    onTap(nodes::GeneralPropertyLayer::btnDecompose,
          [this] { openDecompose(false, generalTotalCount - generalOnTaskCount); });
    onTap(nodes::GeneralPropertyLayer::btnBattle, &GeneralPropertyLayer::sendToBattle);
    onTap(nodes::GeneralPropertyLayer::btnShare, &GeneralPropertyLayer::share);
}

// Makes the card read-only by hiding all four action buttons; the close button stays.
void GeneralPropertyLayer::setCannotOperate() {
    for (NodeName name : {nodes::GeneralPropertyLayer::btnLevelUp, nodes::GeneralPropertyLayer::btnDecompose,
                          nodes::GeneralPropertyLayer::btnBattle, nodes::GeneralPropertyLayer::btnShare})
        if (auto b = child(name)) b->setVisible(false);
}

// The battle button keeps its handler and gets a new title; sendToBattle looks at batch_ to choose
// what the tap does. The width has to be fitted again for the new text.
void GeneralPropertyLayer::setEnableBatchDecompose() {
    batch_ = true;
    if (auto b = child<engine::ui::Button>(nodes::GeneralPropertyLayer::btnBattle)) {
        b->setTitleText(TT(kGeneralPropertyBatchText).text());
        UtilTools::btnTitleInWidth(b, 124);
    }
}

void GeneralPropertyLayer::setStateInChoosingGeneral() {
    for (NodeName name : {nodes::GeneralPropertyLayer::btnLevelUp, nodes::GeneralPropertyLayer::btnDecompose,
                          nodes::GeneralPropertyLayer::btnShare})
        if (auto b = child(name)) b->setVisible(false);
    // With its neighbours hidden, the remaining button moves to x 300, the same x at which a
    // poster is centred.
    if (auto b = child(nodes::GeneralPropertyLayer::btnBattle)) b->setPositionX(kMiddleX);
}

void GeneralPropertyLayer::setBattleBtnEnable(bool enable) {
    if (auto b = child<engine::ui::Button>(nodes::GeneralPropertyLayer::btnBattle)) {
        // Touch and look are set together, so a button that takes no taps also looks switched off.
        b->setEnabled(enable);
        b->setBright(enable);
    }
}

void GeneralPropertyLayer::close() {
    // The share mask hangs on the parent, beside this card, so removing the card would leave it on
    // the screen. It has to go first, while getParent still gives the parent.
    if (auto mask = getParent() ? getParent()->getChildByName("shareMask") : nullptr) mask->removeFromParent();
    removeFromParent();
}

void GeneralPropertyLayer::openDecompose(bool batch, int available) {
    // The popup goes to the scene and not under this card, because close takes the card and its
    // children away right after.
    auto popup = std::make_shared<GeneralDecomposeLayer>(staticId_, batch, available);
    if (auto view = LayerManager::getCurrentScene())
        view->addChild(popup, LayerManager::kModalZOrder, "GeneralDecomposeLayer");
    close();
}

void GeneralPropertyLayer::share() {
    // Nothing is closed here: the card stays open under the share popup, and the notice follows
    // when that popup closes.
    ShareTo::openMasked(LayerManager::kModalZOrder,
                        [this](ShareTo& popup) {
                            if (auto button = child(nodes::GeneralPropertyLayer::btnShare)) {
                                // The popup is set 50 above the middle of the button's top edge.
                                // For a button of 160 by 60 that is (80, 110) in its own
                                // coordinates, turned into world coordinates because the popup is
                                // not its child.
                                const auto at = button->convertToWorldSpace(
                                    {button->getContentSize().width / 2, button->getContentSize().height + 50});
                                popup.setPosition(at);
                            }
                            popup.setSharedGeneral(staticId_, textField(generalRow(staticId_), "name"));
                        },
                        {.closed = [](std::optional<int>) { LayerManager::createNotice({TT(kSharedText)}); }});
}

void GeneralPropertyLayer::openLevelUp() {
    // Checked before anything opens, so a general that cannot go further gets a notice and keeps
    // its card.
    if (!InfoHelper::isGeneralCanStrengthen(staticId_)) {
        LayerManager::createNotice({TT(kGeneralPropertyNoTargetText)});
        return;
    }
    LayerManager::createLayer("GeneralLevelUpLayer", nullptr, engine::Value(staticId_));
    close();
}

void GeneralPropertyLayer::sendToBattle() {
    // With 12 cards of which 3 are on a task, 9 are available.
    const int available = generalTotalCount - generalOnTaskCount;
    if (batch_) {
        // The message box is a child of the card, which stays open beneath it.
        if (available <= 0) {
            MessageBox::Params params;
            params.str = engine::Value(kGeneralPropertyNoFreeCardText);
            addChild(MessageBox::create(std::move(params)), 10);
            return;
        }
        openDecompose(true, available);
        return;
    }
    // Without a callback the tap does nothing and the card stays open.
    if (!callback_) return;
    const auto card = PlayerRules::getFreeGeneralInstByStaticId(Player::instance(), static_cast<int>(staticId_));
    // close can release this object and callback_ with it, so the callback is copied and the card
    // looked up beforehand. After close the method uses its local values and no member.
    auto callback = callback_;
    close();
    // The callback gets the instance id of a free card, or an empty value when none is free, so it
    // must handle both.
    callback(card ? engine::Value(std::int64_t{card->instid()}) : engine::Value());
}

}  // namespace korvane::generals
