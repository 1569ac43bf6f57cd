/*
 * Runs a treasure draw on two pages of boxes, normal and expert, each under a cover. tapSearch
 * decides whether the draw is free or paid and lifts the cover; tapBox then sends the draw, asking
 * first when it costs gold. The answer goes through onDrawResult to receiveItem, which opens the
 * tapped box, fills the others with decoys and flies the prize to the reward panel. confirmReward
 * closes the boxes and puts the cover back. drawType_, useGold_ and btnTag_ carry the player's
 * choices between these steps.
 */
#include "src/features/slots/FindLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/FindLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using Treasure::kExpert;
using Treasure::kNormal;

constexpr TextId kFindTitle = txt::slots::TreasureSearch, kTabNormal = txt::army::Normal,
                 kTabExpert = txt::slots::Expert, kSay1 = txt::slots::CommanderNineBoxesLie,
                 kSay2 = txt::slots::PickOneTreasureYours, kSay3 = txt::slots::GoodLuck,
                 kTipNormal = txt::slots::SearchOpensOneBox, kGot = txt::slots::Found,
                 kTipExpert = txt::slots::ExpertBoxesHoldRarer, kFreeLine = txt::slots::FreeDrawsPerSearch,
                 kAskNormal = txt::slots::Spend15GoldOpen, kAskExpert = txt::slots::Spend45GoldOpen,
                 kSure = txt::common::OK;
constexpr float kTabWidth = 90, kSayWidth = 400, kFreeLineWidth = 600;
// showGold passes this flag to updateString to renew the free draw count, which buildPage gives as
// the second value of the free line.
constexpr const char* kFreeFlag = "2";
// In the coordinates of the page's board, since the flying copy is added as the board's child.
const engine::Vec2 kFlyTo{310, 303};

using viewnodes::under;

// Read from the player's record on each call; without a record there are no free draws.
std::int64_t freeDraws() {
    const auto& c = Player::instance().charInfo;
    return c ? c->freetreasuredrawtimes() : 0;
}

std::int64_t playerLevel() {
    const auto& c = Player::instance().charInfo;
    return c ? c->lv() : 0;
}

// Takes a null row, and gives an empty string for it as well as for a row whose "rewards" is
// missing or not a string.
std::string rewardsOf(const nlohmann::json* row) {
    if (!row) return {};
    const auto it = row->find("rewards");
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

using viewnodes::show;

// Normal page: tank icons 0.6, others 0.8; expert page: 0.8 and 1.
float tankScaleOf(int type) { return type == kExpert ? 0.8f : 0.6f; }
float plainScaleOf(int type) { return type == kExpert ? 1.0f : 0.8f; }

// A quality without a background of its own gets the white frame.
std::string frameOf(std::int64_t quality) { return std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")); }

}  // namespace

FindLayer::FindLayer(const engine::Value&) : ViewBase("FindLayer.csb") {
    if (auto t = child<ui::Text>(nodes::FindLayer::labTitle)) t->setString(TT(kFindTitle).text());
    auto normal = child<ui::Button>(nodes::FindLayer::btnNormal);
    auto expert = child<ui::Button>(nodes::FindLayer::btnExpert);
    if (normal) normal->setTitleText(TT(kTabNormal).text());
    if (expert) expert->setTitleText(TT(kTabExpert).text());
    if (normal) UtilTools::btnTitleInWidth(normal, kTabWidth);
    if (expert) UtilTools::btnTitleInWidth(expert, kTabWidth);
    if (normal && expert) ViewsHelper::labelBtnSwitch(*normal, {normal.get(), expert.get()});
    // Both pages are built up front, so a tab tap later just changes what is visible.
    buildPage(kNormal);
    buildPage(kExpert);
    show(pages_[0].root, true);
    show(pages_[1].root, false);
    show(child(nodes::FindLayer::pnlReward), false);
    // Needs the pages built, because it sets the titles of the search buttons that buildPage
    // looked up.
    changeBtnDisplay();

    if (auto b = child<ui::Button>(nodes::FindLayer::btnClose))
        korvane::onTap(*b, [] { LayerManager::removeLayer("FindLayer"); });
    // The handler belongs to the button it points to, so a plain pointer is enough; an owning one
    // would make the button keep itself alive.
    if (auto b = child<ui::Button>(nodes::FindLayer::btnTitle))
        korvane::onTap(*b, [title = b.get()] {
            if (titleTapCloses(*title)) LayerManager::removeLayer("FindLayer");
        });
    if (normal) korvane::onTap(*normal, [this] { tapTab(kNormal); });
    if (expert) korvane::onTap(*expert, [this] { tapTab(kExpert); });
    // The OK button of the reward panel ends a draw: confirmReward is what unlocks the tabs and
    // resets the boxes.
    if (auto b = child<ui::Button>(nodes::FindLayer::btnSure)) {
        b->setTitleText(TT(kSure).text());
        korvane::onTap(*b, [this] { confirmReward(); });
    }
}

// Looks up the nodes of one page, stores them in its Page record for the other methods and
// attaches the taps. A page missing from the layout is logged and its record stays without nodes.
void FindLayer::buildPage(int type) {
    Page& page = pageOf(type);
    page.root = child(type == kNormal ? nodes::FindLayer::pageNormal : nodes::FindLayer::pageExpert);
    if (!page.root) {
        engine::log().warn("FindLayer: the layout has no page {}", type);
        return;
    }
    const bool english = UtilTools::language() == "en";
    const std::pair<NodeName, int> lines[] = {
        {nodes::FindLayer::labSay1, kSay1}, {nodes::FindLayer::labSay2, kSay2}, {nodes::FindLayer::labSay3, kSay3}};
    // Used for English alone: the lines rise by 30, 22 and 6, which widens the first gap by 8 and
    // the second by 16, and the bubble becomes 1.2 times as tall.
    const float raise[] = {30, 22, 6};
    for (std::size_t i = 0; i < 3; ++i)
        if (auto label = under<ui::Text>(page.root, lines[i].first)) {
            if (i == 0) label->setWrapWidth(kSayWidth);
            label->setString(TT(lines[i].second).text());
            if (english) label->setPosition({label->getPosition().x, label->getPosition().y + raise[i]});
        }
    if (english)
        if (auto bubble = under<engine::Node>(page.root, nodes::FindLayer::imgBubble))
            bubble->setScaleY(bubble->getScaleY() * 1.2f);
    if (auto tip = under<ui::Text>(page.root, nodes::FindLayer::labTip))
        tip->setString(TT(type == kNormal ? kTipNormal : kTipExpert).text());

    page.board = under<engine::Node>(page.root, nodes::FindLayer::imgFBg);
    page.cover = under<engine::Node>(page.root, nodes::FindLayer::imgCover);
    // Boxes are numbered from 1 in node names, tags and btnTag_, but from 0 in page.boxes: box 1
    // is "btnBox_1" and boxes[0].
    for (int n = 1; n <= Treasure::kBoxes; ++n) {
        Box& box = page.boxes[static_cast<std::size_t>(n - 1)];
        box.button = under<ui::Button>(page.board, "btnBox_" + std::to_string(n));
        box.icon = under<ui::ImageView>(page.board, "item_" + std::to_string(n));
        box.frame = under<ui::ImageView>(page.board, "itemBg_" + std::to_string(n));
        show(box.icon, false);
        show(box.frame, false);
        // The icon and frame are already hidden by now, so a box without a button just takes no
        // taps.
        if (!box.button) continue;
        box.button->setName(type == kNormal ? "NormalBox" : "ExpertBox");
        box.button->setTag(n);
        // The handler keeps both page and box number, as the two pages use the same numbers for
        // their boxes.
        korvane::onTap(*box.button, [this, type, n] { tapBox(type, n); });
    }
    page.find = under<ui::Button>(page.cover, nodes::FindLayer::btnFind);
    if (page.find) {
        page.find->setTag(type);
        korvane::onTap(*page.find, [this, type] { tapSearch(type); });
    }
    if (page.cover) {
        StyledRichText::Options options;
        options.size = {kFreeLineWidth, 40};
        page.freeLine = StyledRichText::create(options);
        page.freeLine->setName("freeLine");
        page.freeLine->setAnchorPoint({0.5f, 0.5f});
        page.freeLine->setHorizontalAlignment(1);
        // The whole text is set once here; afterwards showGold replaces just the draw count in it.
        page.freeLine->showStringSimpleStyle(TF(kFreeLine, {Treasure::freeCost(type), freeDraws()}).text(),
                                             {"0@@color=YELLOW,size=24"});
        const auto size = page.cover->getContentSize();
        // Centred across the cover, at 60 percent of its height.
        page.freeLine->setPosition(size.width / 2, size.height * 0.6f);
        page.cover->addChild(page.freeLine);
    }
    if (auto gold = under<ui::Text>(page.root, nodes::FindLayer::labGold))
        gold->setString(std::to_string(PlayerRules::getGold(Player::instance())));
}

void FindLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_DRAW_TREASURE_ITEM, &FindLayer::onDrawResult, this);
}

void FindLayer::onExit() {
    // The draw answer is dropped from here on, so it cannot start the reveal on a layer that has
    // left the scene.
    events_.clear();
    ViewBase::onExit();
}

// Both pages are updated together because they draw on the same count of free draws: a search on
// one can change whether the other shows a price.
void FindLayer::changeBtnDisplay() {
    const std::int64_t f = freeDraws();
    for (int type : {kNormal, kExpert}) {
        Page& page = pageOf(type);
        const auto look = Treasure::searchButton(type, f);
        if (page.find) page.find->setTitleText(TT(look.text).text());
        show(under<engine::Node>(page.cover, nodes::FindLayer::imgGoldIcon), look.priceShown);
        show(under<engine::Node>(page.cover, nodes::FindLayer::labPrice), look.priceShown);
    }
}

void FindLayer::showGold() {
    const std::string gold = std::to_string(PlayerRules::getGold(Player::instance()));
    // Each page has its own gold label and free line, so both are renewed, including those of the
    // hidden page.
    for (auto& page : pages_) {
        if (auto label = under<ui::Text>(page.root, nodes::FindLayer::labGold)) label->setString(gold);
        if (page.freeLine) page.freeLine->updateString(kFreeFlag, freeDraws());
    }
}

// The first half of a draw: it fixes the page type and the way of paying, which sendDraw sends
// once a box is chosen. Nothing goes to the server yet.
void FindLayer::tapSearch(int type) {
    drawType_ = type;
    switch (Treasure::searchStep(type, freeDraws(), PlayerRules::getGold(Player::instance()))) {
        case Treasure::Search::Free: useGold_ = 0; break;
        case Treasure::Search::Paid: useGold_ = 1; break;
        // Returns before the cover is lifted, so the boxes stay out of reach while the gold is
        // short.
        case Treasure::Search::GoldShort:
            LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
            return;
    }
    // Lifting the cover is what allows box taps; tapBox checks for it.
    show(pageOf(type).cover, false);
}

void FindLayer::tapBox(int type, int box) {
    Page& page = pageOf(type);
    // Boxes take taps only on the visible page once a search press has uncovered it.
    if (type != visibleType() || !page.cover || page.cover->isVisible()) return;
    // A free draw goes out at once. A paid one first asks with the page's own price text, and the
    // box stays untouched if the player does not agree.
    if (useGold_ == 0) {
        sendDraw(box);
        return;
    }
    MessageBox::Params ask;
    ask.str = engine::Value(TT(type == kNormal ? kAskNormal : kAskExpert).text());
    ask.btnVisible = true;
    // The popup's callback holds the layer weakly: it does not keep the layer alive, and it sends
    // nothing once the layer is gone.
    ask.sureCall = [self = std::weak_ptr<engine::Node>(shared_from_this()), this, box] {
        if (self.lock()) sendDraw(box);
    };
    auto popup = MessageBox::create(std::move(ask));
    popup->setName("Popup11");
    addChild(popup, 30);
}

// The box number is not part of the request. It is kept in btnTag_ so that the answer can open the
// box the player tapped.
void FindLayer::sendDraw(int box) {
    btnTag_ = box;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDrawTreasureBox(drawType_, useGold_);
    // The tabs stay locked until confirmReward, because the answer is drawn on the visible page
    // and a switch in between would put it on the wrong one.
    enableTabs(false);
}

void FindLayer::enableTabs(bool on) {
    for (NodeName name : {nodes::FindLayer::btnNormal, nodes::FindLayer::btnExpert})
        if (auto tab = child<ui::Button>(name)) {
            tab->setEnabled(on);
            tab->setBright(on);
        }
    // The chosen tab stays untouchable.
    if (on) {
        auto normal = child<ui::Button>(nodes::FindLayer::btnNormal);
        auto expert = child<ui::Button>(nodes::FindLayer::btnExpert);
        auto chosen = visibleType() == kNormal ? normal : expert;
        if (normal && expert && chosen) ViewsHelper::labelBtnSwitch(*chosen, {normal.get(), expert.get()});
    }
}

void FindLayer::tapTab(int type) {
    auto normal = child<ui::Button>(nodes::FindLayer::btnNormal);
    auto expert = child<ui::Button>(nodes::FindLayer::btnExpert);
    auto chosen = type == kNormal ? normal : expert;
    if (normal && expert && chosen) ViewsHelper::labelBtnSwitch(*chosen, {normal.get(), expert.get()});
    Page& shown = pageOf(type);
    show(shown.root, true);
    // The cover goes back on with each switch, so a search pressed earlier on this page must be
    // pressed again before a box can be opened.
    show(shown.cover, true);
    show(pageOf(type == kNormal ? kExpert : kNormal).root, false);
    pageType_ = type == kNormal ? "normal" : "expert";
}

void FindLayer::onDrawResult(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    receiveItem(static_cast<int>(args[0].asInt()));
}

// Handles the won row's id. Gold and free draws are read again from the player's record, so both
// pages show the values after the draw, and the search buttons follow the new count.
void FindLayer::receiveItem(int rowId) {
    LayerManager::removeLoading();
    showGold();
    changeUIByValue(rowId);
    changeBtnDisplay();
}

// Gives each box its table row and reward, then draws them and starts the prize's flight. The won
// row goes to the box in btnTag_, and decoys chosen by page type and player level go to the rest.
void FindLayer::changeUIByValue(int rowId) {
    const int type = visibleType();
    Page& page = pageOf(type);
    const auto picks = Treasure::decoys(type, playerLevel(), decoyRandom_);
    std::size_t next = 0;
    for (int n = 1; n <= Treasure::kBoxes; ++n) {
        Box& box = page.boxes[static_cast<std::size_t>(n - 1)];
        // Decoys are used in box order, skipping the tapped one: with box 4 tapped, picks 0 to 2
        // go to boxes 1 to 3 and pick 3 goes to box 5. When the picks run out, the remaining boxes
        // get null.
        box.data = n == btnTag_ ? Treasure::rowById(rowId) : next < picks.size() ? picks[next++] : nullptr;
        box.info = box.data ? Treasure::rewardOf(rewardsOf(box.data)) : std::nullopt;
        if (box.data && !box.info)
            engine::log().warn("FindLayer: the reward '{}' of row {} shows nothing", rewardsOf(box.data),
                               box.data->value("id", 0));
    }
    // Comes after the loop, since it draws from the info just stored in the boxes.
    setItemsByInfo(page, tankScaleOf(type), plainScaleOf(type));
    const auto& won = page.boxes[static_cast<std::size_t>(btnTag_ - 1)];
    if (!won.data) engine::log().warn("FindLayer: the won row {} is not in the table", rowId);
    if (won.info) {
        setItemInfo(*won.info);
        itemAction(page, *won.info);
    } else {
        // A prize that cannot be displayed still opens the panel, because its OK button is the way
        // to unlock the tabs and go on.
        show(child(nodes::FindLayer::pnlReward), true);
    }
}

void FindLayer::setItemsByInfo(Page& page, float tankScale, float plainScale) {
    for (int n = 1; n <= Treasure::kBoxes; ++n) {
        Box& box = page.boxes[static_cast<std::size_t>(n - 1)];
        // The tapped box keeps its button, now with the open picture, and shows no icon or frame
        // of its own: the flying copy shows the prize.
        if (n == btnTag_) {
            if (box.button) {
                box.button->loadTextureNormal("boxOpen.png", ui::ImageSource::Frame);
                // The button is disabled just below, so the disabled picture has to be the open
                // box too.
                box.button->loadTextureDisabled("boxOpen.png", ui::ImageSource::Frame);
                box.button->setEnabled(false);
            }
            show(box.icon, false);
            show(box.frame, false);
            if (box.icon) box.icon->setScale(plainScale);
            continue;
        }
        // The other boxes lose their buttons, so that the decoy's frame and icon show in their
        // place.
        show(box.button, false);
        if (!box.info) continue;  // an empty pool leaves the box empty
        if (box.frame) {
            box.frame->loadTexture(frameOf(box.info->quality), ui::ImageSource::Frame);
            box.frame->setVisible(true);
            if (box.info->effect) UtilTools::addEffectByType(static_cast<int>(box.info->quality), box.frame);
        }
        if (box.icon) {
            box.icon->loadTexture(box.info->icon, ui::ImageSource::Frame);
            // A tank icon is drawn smaller than other icons: 0.6 against 0.8 on the normal page,
            // 0.8 against 1 on the expert page.
            box.icon->setScale(box.info->tank() ? tankScale : plainScale);
            box.icon->setVisible(true);
        }
    }
}

// Fills the reward panel while it is still hidden; itemAction shows it afterwards. The panel is
// shared by both pages and reused for each draw, so its name, frame, icon and count are set anew.
void FindLayer::setItemInfo(const Treasure::Reward& reward) {
    auto panel = child(nodes::FindLayer::pnlReward);
    auto name = under<ui::Text>(panel, nodes::FindLayer::labName);
    if (name) {
        name->setString(reward.name);
        const Rgb c = UtilTools::TankQuality(reward.quality).value_or(CLR::WHITE);
        name->setTextColor({c.r, c.g, c.b, 255});
    }
    auto frame = under<ui::ImageView>(panel, nodes::FindLayer::itemBg);
    if (frame) {
        frame->loadTexture(frameOf(reward.quality), ui::ImageSource::Frame);
        // The call without a type comes first, so that the glow of an earlier prize does not stay
        // on the reused frame.
        UtilTools::addEffectByType(std::nullopt, frame);
        if (reward.effect) UtilTools::addEffectByType(static_cast<int>(reward.quality), frame);
    }
    if (auto icon = under<ui::ImageView>(panel, nodes::FindLayer::itemIcon)) {
        icon->loadTexture(reward.icon, ui::ImageSource::Frame);
        icon->setScale(reward.tank() ? 0.8f : 1.0f);
    }
    auto count = under<ui::Text>(panel, nodes::FindLayer::labCount);
    if (count) count->setString("x" + std::to_string(reward.count));
    auto got = under<ui::Text>(panel, nodes::FindLayer::labGet);
    if (got) got->setString(TT(kGot).text());
    // Places the two side labels around the name, so it must follow setting the name's text, which
    // decides its width. For a centred name at x 200 and 100 wide at scale 1, half is 50: the left
    // label ends at 140 and the count starts at 260.
    if (name) {
        const auto at = name->getPosition();
        const float half = name->getContentSize().width * name->getScaleX() / 2;
        if (got) {
            got->setAnchorPoint({1, 0.5f});
            got->setPosition({at.x - half - 10, at.y});
        }
        if (count) {
            count->setAnchorPoint({0, 0.5f});
            count->setPosition({at.x + half + 10, at.y});
        }
    }
}

// Flies a framed copy of the prize from the tapped box to kFlyTo and then opens the reward panel.
// Without a board or a button there is no starting point, so the panel opens at once.
void FindLayer::itemAction(Page& page, const Treasure::Reward& reward) {
    const Box& won = page.boxes[static_cast<std::size_t>(btnTag_ - 1)];
    if (!page.board || !won.button) {
        show(child(nodes::FindLayer::pnlReward), true);
        return;
    }
    auto copy = ui::ImageView::create(frameOf(reward.quality), ui::ImageSource::Frame);
    copy->setName("flyCopy");
    auto icon = ui::ImageView::create(reward.icon, ui::ImageSource::Frame);
    const auto size = copy->getContentSize();
    // The icon is a child of the frame, so it is centred by the frame's own size and moves and
    // scales along with it.
    icon->setPosition(size.width / 2, size.height / 2);
    if (reward.tank()) icon->setScale(0.8f);
    copy->addChild(icon);
    if (reward.effect) UtilTools::addEffectByType(static_cast<int>(reward.quality), copy);
    copy->setPosition(won.button->getPosition());
    copy->setScale(0.5f);
    page.board->addChild(copy, 10);
    std::weak_ptr<engine::Node> self = shared_from_this();
    // The callback is held by an action that runs on the copy itself, so it refers to the copy
    // weakly; an owning pointer would tie the two together in a cycle.
    std::weak_ptr<engine::Node> flying = copy;
    // This runs alongside the move below. Growing from 0.5 to 1.1 takes 0.8 seconds, the same as
    // the flight, so the copy reaches its largest size on arrival.
    copy->runAction(engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.1f), engine::ScaleTo::create(0.2f, 1)));
    auto arrived = engine::CallFunc::create([self, flying, this] {
        // The layer may be gone by the time the flight ends, so its members are used only after
        // this check.
        if (!self.lock()) return;
        if (auto c = flying.lock()) c->removeFromParent();
        show(child(nodes::FindLayer::pnlReward), true);
    });
    copy->runAction(engine::Sequence::create(engine::MoveTo::create(0.8f, kFlyTo), arrived));
}

// Puts the page back to its state before the search: panel hidden, tabs unlocked, boxes closed and
// covered. The next draw therefore starts with a new press of the search button.
void FindLayer::confirmReward() {
    show(child(nodes::FindLayer::pnlReward), false);
    enableTabs(true);
    const int type = visibleType();
    Page& page = pageOf(type);
    show(page.cover, true);
    const float plain = plainScaleOf(type);
    for (int n = 1; n <= Treasure::kBoxes; ++n) {
        Box& box = page.boxes[static_cast<std::size_t>(n - 1)];
        show(box.icon, false);
        show(box.frame, false);
        // Undoes what setItemsByInfo did: the tapped box had its pictures changed and was
        // disabled, while the others had their buttons hidden.
        if (n == btnTag_) {
            if (box.button) {
                box.button->loadTextureNormal("boxClose.png", ui::ImageSource::Frame);
                box.button->loadTextureDisabled("boxClose.png", ui::ImageSource::Frame);
                box.button->setEnabled(true);
            }
            continue;
        }
        show(box.button, true);
        // Takes the decoy's glow off the frame, which is used again for the next draw.
        if (box.frame) UtilTools::addEffectByType(std::nullopt, box.frame);
        if (box.icon) box.icon->setScale(plain);
    }
}

}  // namespace korvane
