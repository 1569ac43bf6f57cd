/*
 * Shows a general beside the one it can become, with the items this costs, and sends the request
 * for one free card. show is the centre: it refills both panels and the need boxes and sets
 * shown_, needs_ and enough_, which levelUp relies on at the tap. When the success message
 * arrives, onStrengthened calls show with the id it carries, so the screen moves on to the new
 * general without being opened again.
 */
#include "src/features/generals/GeneralLevelUpLayer.h"

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralView.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/GeneralLevelUpLayer.h"
#include "src/net/requests/EquipmentRequests.h"

namespace korvane::generals {
namespace {

constexpr TextId kGeneralLevelUpTitleText = txt::generals::GeneralLevelUp, kNeedText = txt::command::NeededNextLevel,
                 kGeneralLevelUpQuitText = txt::login::Back, kLevelUpText = txt::command::Upgrade,
                 kSkillText = txt::generals::Skill;
constexpr TextId kNoSkillText = txt::generals::NoneText, kItemsShortText = txt::generals::NotEnoughItemsLevel,
                 kGeneralLevelUpNoFreeCardText = txt::generals::GeneralBusyTroopSecretary,
                 kNoTargetText = txt::generals::GeneralCannotLevelledUp;
constexpr TextId kGeneralLevelUpDoneText = txt::generals::LevelledUp;
constexpr float kLineGap = 30, kGeneralLevelUpItemSize = 90;
constexpr engine::Color4B kGeneralLevelUpGreen{40, 229, 40, 255}, kGeneralLevelUpRed{254, 0, 0, 255},
    kGold{255, 215, 100, 255};

// Anything other than a number or a record with a numeric id is logged and gives 0, with which the
// screen is still built.
std::int64_t staticIdOf(const engine::Value& args) {
    if (args.isNumber()) return args.asInt();
    if (args.isRecord() && args["id"].isNumber()) return args["id"].asInt();
    engine::log().error("GeneralLevelUpLayer: opened without a static id");
    return 0;
}

// Everything made for one showing is a child of these holders, so a new showing clears it at once.
engine::NodePtr holder(engine::Node& parent, const std::string& name) {
    // The old holder goes before the new one is added under the same name, so a lookup by name
    // finds one holder. A caller that only wants to clear can ignore the result and leaves an
    // empty holder behind.
    if (auto old = parent.getChildByName(name)) old->removeFromParent();
    auto node = engine::Node::create();
    parent.addChild(node, 1, name);
    return node;
}

// Draws a name at the left edge and its value 6 to the right of the name's measured width, so
// names of any length fit. An empty value draws the name alone, as the skill and resource lines
// do.
engine::NodePtr line(engine::Node& parent, const std::string& name, const std::string& value, float y,
                     engine::Color4B nameColour, engine::Color4B valueColour) {
    auto n = engine::ui::Text::create(name, "", 20);
    n->setAnchorPoint({0, 0.5f});
    n->setPosition(0, y);
    n->setTextColor(nameColour);
    parent.addChild(n);
    if (!value.empty()) {
        auto v = engine::ui::Text::create(value, "", 20);
        v->setAnchorPoint({0, 0.5f});
        v->setPosition(n->getContentSize().width + 6, y);
        v->setTextColor(valueColour);
        parent.addChild(v);
    }
    return n;
}

}  // namespace

GeneralLevelUpLayer::GeneralLevelUpLayer(const engine::Value& args) : ViewClass("GeneralLevelUpLayer") {
    if (auto t = child<engine::ui::Text>(nodes::GeneralLevelUpLayer::labTitle))
        t->setString(TT(kGeneralLevelUpTitleText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralLevelUpLayer::labNeedTitle)) t->setString(TT(kNeedText).text());
    if (auto b = child<engine::ui::Button>(nodes::GeneralLevelUpLayer::btnQuit))
        b->setTitleText(TT(kGeneralLevelUpQuitText).text());
    if (auto b = child<engine::ui::Button>(nodes::GeneralLevelUpLayer::btnLevelUp))
        b->setTitleText(TT(kLevelUpText).text());
    // The second level-up button sends without the checks; it stays hidden.
    if (auto b = child(nodes::GeneralLevelUpLayer::btnLevelUpNow)) b->setVisible(false);
    onTap(nodes::GeneralLevelUpLayer::btnClose, [] { LayerManager::removeLayer("GeneralLevelUpLayer"); });
    onTap(nodes::GeneralLevelUpLayer::btnQuit, [] { LayerManager::removeLayer("GeneralLevelUpLayer"); });
    onTap(nodes::GeneralLevelUpLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::GeneralLevelUpLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("GeneralLevelUpLayer");
    });
    onTap(nodes::GeneralLevelUpLayer::btnLevelUp, &GeneralLevelUpLayer::levelUp);
    // The wiring above is done once, while show runs again after each success and so must replace
    // whatever it drew before.
    show(staticIdOf(args));
}

void GeneralLevelUpLayer::onEnter() {
    ViewClass::onEnter();
    // The handler is subscribed while the layer is on the stage; onExit clears it, so no message
    // reaches a removed screen.
    events_.on(svr::S2C_GENERAL_CARD_STRENGTHENED, &GeneralLevelUpLayer::onStrengthened, this);
}

void GeneralLevelUpLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

bool GeneralLevelUpLayer::targetShown() const {
    auto panel = child(nodes::GeneralLevelUpLayer::pnlTarget);
    // A missing panel counts as no target shown.
    return panel && panel->isVisible();
}

// Draws one general into the named panel. show uses it for both sides, so everything is placed
// from the size of the panel at hand.
void GeneralLevelUpLayer::fillPanel(const std::string& panelName, std::int64_t staticId) {
    auto panel = child(panelName);
    if (!panel) return;
    auto content = holder(*panel, "content");
    const auto* row = generalRow(staticId);
    auto view = GeneralView::create(staticId);
    view->setScale(0.8f);
    view->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height - 100);
    content->addChild(view);
    // The card's plate already names the general; what changes from panel to panel is the level.
    std::string title = textField(row, "name");
    // The level is added when the row has one: level 5 ends the title with "Lv.5", and without a
    // level the name stands alone.
    if (const auto level = textField(row, "level"); !level.empty()) title += "  Lv." + level;
    auto name = engine::ui::Text::create(title, "", 24);
    name->setName("labName");
    name->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height - 200);
    content->addChild(name);
    auto lines = engine::Node::create();
    lines->setPosition(20, panel->getContentSize().height - 240);
    content->addChild(lines);
    // y runs downwards from the top of the list: three properties take 0, -30 and -60, the skill
    // line -90 and the resource line -120.
    float y = 0;
    for (const auto& p : InfoHelper::getGeneralPropertiesDescription(staticId)) {
        line(*lines, p.name, p.value, y, kGold, kGeneralLevelUpGreen);
        y -= kLineGap;
    }
    // Without a skill the "none" text stands alone; otherwise label and skill name are joined into
    // one text of one colour.
    const auto skill = textField(row, "skillName");
    line(*lines, skill.empty() ? TT(kNoSkillText).text() : TT(kSkillText).text() + skill, "", y, kGold,
         kGeneralLevelUpGreen);
    y -= kLineGap;
    if (const auto low = textField(row, "resourceAdditionLowDesc"); !low.empty())
        line(*lines, low, "", y, kGeneralLevelUpGreen, kGeneralLevelUpGreen);
}

void GeneralLevelUpLayer::show(std::int64_t staticId) {
    shown_ = staticId;
    // The reset comes before the early return below. A general without a target thus has no needs
    // and counts as having enough items, and levelUp leaves the refusal to its later checks.
    needs_.clear();
    enough_ = true;
    fillPanel("pnlCurrent", staticId);
    const auto* row = generalRow(staticId);
    const auto target = intField(row, "upgradeTarget", 0);
    // A target id counts only when it also has a row, as the right panel is drawn from that row.
    const bool hasTarget = target != 0 && generalRow(target) != nullptr;
    if (auto panel = child(nodes::GeneralLevelUpLayer::pnlTarget)) panel->setVisible(hasTarget);
    auto box = child(nodes::GeneralLevelUpLayer::needBox);
    if (box) box->setVisible(hasTarget);
    if (!hasTarget) {
        // Puts an empty holder in place of the old one, so no need cells of the previous general
        // remain in the hidden box.
        if (box) holder(*box, "items");
        return;
    }
    fillPanel("pnlTarget", target);
    if (!box) return;
    auto items = holder(*box, "items");
    const auto list = parseItemList(textField(row, "upgradeNeed"));
    // Centres the cells on the box: three items start one gap of 150 left of the middle and stand
    // at -150, 0 and +150 from it.
    const float left = box->getContentSize().width / 2 - kItemGap * static_cast<float>(list.size() - 1) / 2;
    const auto& player = Player::instance();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& need = list[i];
        const std::int64_t held = PlayerRules::getItemNum(player, need.itemId);
        // The held count is stored as read here, and the same number decides enough_ and the
        // colour below, so the three agree.
        needs_.push_back({need, held});
        // One short item is enough to clear the flag, and no later item sets it again: with 9 held
        // of 10 needed the whole level-up is refused.
        if (held < need.count) enough_ = false;
        const auto* item = GCfg("ItemConfig").byKey(std::int64_t{need.itemId});
        // The cell is drawn even without an item row, so the player still sees the counts.
        if (!item) engine::log().warn("GeneralLevelUpLayer: no ItemConfig row for item {}", need.itemId);
        auto cell = engine::Node::create();
        cell->setPosition(left + kItemGap * static_cast<float>(i), 90);
        const auto quality = intField(item, "iconbg", 1);
        auto frame = engine::ui::ImageView::create(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")));
        frame->setSize({kGeneralLevelUpItemSize, kGeneralLevelUpItemSize});
        cell->addChild(frame);
        auto icon = engine::ui::ImageView::create(textField(item, "icon"));
        icon->setSize({kGeneralLevelUpItemSize - 14, kGeneralLevelUpItemSize - 14});
        cell->addChild(icon);
        auto name = engine::ui::Text::create(textField(item, "name"), "", 20);
        name->setPosition(0, -62);
        UtilTools::scaleInWidth(name, 140);
        cell->addChild(name);
        // The needed count ends at x 0 and the held count begins there, so "10/" and "9" meet at
        // the slash whatever their widths. They are two texts because only the held count changes
        // colour.
        auto needed = engine::ui::Text::create(std::to_string(need.count) + "/", "", 20);
        needed->setAnchorPoint({1, 0.5f});
        needed->setPosition(0, -88);
        cell->addChild(needed);
        auto have = engine::ui::Text::create(std::to_string(held), "", 20);
        have->setName("labHeld");
        have->setAnchorPoint({0, 0.5f});
        have->setPosition(0, -88);
        have->setTextColor(held >= need.count ? kGeneralLevelUpGreen : kGeneralLevelUpRed);
        cell->addChild(have);
        items->addChild(cell);
    }
}

void GeneralLevelUpLayer::levelUp() {
    // The checks go from items to a free card to a target, and the first that fails shows its
    // notice and sends nothing. The cast to void lets a void method return on the same line,
    // dropping the result of the call.
    if (!enough_) return static_cast<void>(LayerManager::createNotice({TT(kItemsShortText)}));
    // The card is looked up at the tap and not when the screen was drawn, so one that became busy
    // in between is not used.
    const auto card = PlayerRules::getFreeGeneralInstByStaticId(Player::instance(), static_cast<int>(shown_));
    if (!card) return static_cast<void>(LayerManager::createNotice({TT(kGeneralLevelUpNoFreeCardText)}));
    if (!InfoHelper::isGeneralCanStrengthen(shown_))
        return static_cast<void>(LayerManager::createNotice({TT(kNoTargetText)}));
    LayerManager::showLoading();
    ProtoBuilder::sendC2SStrengthenGeneralCard(card->instid());
    // Stays off until onStrengthened, so a second tap cannot send another request before the
    // answer.
    if (auto b = child<engine::ui::Button>(nodes::GeneralLevelUpLayer::btnLevelUp)) b->setEnabled(false);
}

void GeneralLevelUpLayer::onStrengthened(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    // The first argument is the static id to show next. show also reads the held items again, so
    // the needs are those of the following level. Without arguments the panels stay as they are.
    if (!a.empty()) show(a[0].asInt());
    LayerManager::createNotice({TT(kGeneralLevelUpDoneText)});
    if (auto b = child<engine::ui::Button>(nodes::GeneralLevelUpLayer::btnLevelUp)) b->setEnabled(true);
}

}  // namespace korvane::generals
