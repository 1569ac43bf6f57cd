/*
 * Runs the recruit screen and the panel that turns up the drawn cards. A recruit tap is checked
 * against stored affordability marks, puts the gain popup queue to sleep and sends the draw
 * request; the server's answer takes its cards out of that queue, wakes it, refreshes prices and
 * marks, and only then fills the panel. The panel reads pay type, price and affordability back
 * from the recruit screen, and its go-on button calls the same recruit step again. Events are
 * subscribed on enter and cleared on exit, while the parade runs on its own schedule from
 * construction.
 */
#include "src/features/generals/GeneralRecruitLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/GeneralRecruitLayer.h"

namespace korvane::generals {
namespace {

constexpr TextId kGeneralRecruitTitleText = txt::generals::Recruit2, kSubtitleText = txt::generals::RecruitNewGenerals,
                 kDescText = txt::generals::GeneralsLeadTroopsBattle, kGoldBoxText = txt::generals::PayGold,
                 kDiamondBoxText = txt::generals::PayDiamonds;
constexpr TextId kOneText = txt::generals::Recruit1, kFiveText = txt::generals::Recruit5,
                 kGeneralRecruitQuitText = txt::login::Quit, kGoOnText = txt::generals::GoOn,
                 kAgainText1 = txt::generals::Recruit;
constexpr TextId kAgainText2 = txt::generals::More, kGeneralRecruitNoGoldText = txt::dialogs::NotEnoughGold,
                 kNoDiamondText = txt::generals::NotEnoughDiamonds;
// Speed is in units per second, and the margin is how far beyond each screen edge a poster starts
// and ends its crossing.
constexpr float kParadeSpeed = 200, kParadeY = 500, kParadeMargin = 150;
constexpr engine::Color4B kGeneralRecruitGreen{40, 229, 40, 255}, kGeneralRecruitRed{254, 0, 0, 255};

// Looked up afresh at each use and possibly null, so callers test the result before using it.
std::shared_ptr<GainPopupQueue> gains() { return LayerManager::registeredObject<GainPopupQueue>("EmergeController"); }

// Maps a pay type and count to a slot of marks_: gold for one is 0, gold for five 1, diamond for
// one 2, diamond for five 2 + 1 = 3. Any count other than 5 falls on the single-draw slot.
std::size_t markIndex(int payType, int count) {
    return (payType == GeneralRecruitLayer::kDiamond ? 2 : 0) + (count == 5 ? 1 : 0);
}

// Without character info the count is 0, so prices are worked out as for the day's first draw.
int drawsToday() {
    const auto& info = Player::instance().charInfo;
    return info ? info->generalcards().todaydrawcardtimes() : 0;
}

}  // namespace

// ---- the result panel ------------------------------------------------------------------------------------

DrawGeneralsShowLayer::DrawGeneralsShowLayer(GeneralRecruitLayer& owner) : owner_(owner) {}

// Must run once before showGenerals, which uses the cards, labels and buttons made here without
// null checks.
void DrawGeneralsShowLayer::build() {
    setName("RecruitResult");
    const auto screen = engine::Director::instance().getVisibleSize();
    setSize(screen);
    // Dark enough that the recruit screen's own buttons and the parade do not read through the result's.
    setBackgroundColor({0, 0, 0, 242});
    // While the panel is visible it takes the touches itself, so taps between its cards do not
    // reach the recruit screen underneath.
    setTouchEnabled(true);
    setSwallowTouches(true);
    // The five card views are made once, hidden, and reused for each draw; showGenerals only
    // changes what they show and where they stand.
    for (std::size_t i = 0; i < kCards; ++i) {
        cards_[i] = GeneralView::create();
        cards_[i]->setVisible(false);
        cards_[i]->getGeneralBtn()->addTouchEventListener([this, i](engine::ui::Widget*, engine::ui::TouchEventType t) {
            // Acts on the release of a touch, and only for a card that has been given a general.
            if (t != engine::ui::TouchEventType::Ended || !cards_[i]->staticId()) return;
            UtilTools::playSoundByName("click");
            // The card opened from here is for looking only, so its operations are switched off.
            // The cast gives null if the modal was not created or has another type, and then
            // nothing more is done.
            auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
                LayerManager::createModal("GeneralPropertyLayer", engine::Value(*cards_[i]->staticId())));
            if (card) card->setCannotOperate();
        });
        addChild(cards_[i]);
    }
    costIcon_ = engine::ui::ImageView::create("goldcoin.png");
    costIcon_->setSize({36, 36});
    costIcon_->setPosition(screen.width / 2 - 40, 200);
    addChild(costIcon_);
    cost_ = engine::ui::Text::create("", "", 26);
    cost_->setAnchorPoint({0, 0.5f});
    cost_->setPosition(screen.width / 2 - 15, 200);
    addChild(cost_);
    auto button = [this](const std::string& name, int text, float x) {
        auto b = engine::ui::Button::create("btn.png");
        b->setName(name);
        b->setTitleText(TT(text).text());
        b->setTitleFontSize(26);
        // "Recruit 5 more" and its translations stay inside the button.
        b->setTitleFitWidth(b->getContentSize().width - 20);
        b->setPosition(x, 120);
        addChild(b);
        return b;
    };
    quit_ = button("btnQuit", kGeneralRecruitQuitText, screen.width / 2 - 130);
    goOn_ = button("btnGoOn", kGoOnText, screen.width / 2 + 130);
    korvane::onTap(*quit_, [this] { setVisible(false); });
    korvane::onTap(*goOn_, [this] { tapGoOn(); });
}

// Fills the panel from one draw and restarts its animation. It reads price and affordability from
// the owner, so the owner's marks must be refreshed first, as onDrawn does.
void DrawGeneralsShowLayer::showGenerals(const std::vector<std::int64_t>& staticIds) {
    if (staticIds.size() > kCards)
        engine::log().warn("DrawGeneralsShowLayer: {} generals drawn, {} shown", staticIds.size(), kCards);
    // count_ is the number of cards on show and also the size of the next draw offered: seven ids
    // give 5, an empty list gives 0 and hides all the cards.
    count_ = static_cast<int>(std::min(staticIds.size(), kCards));
    goOn_->setTitleText(TT(kAgainText1).text() + std::to_string(count_) + TT(kAgainText2).text());
    const auto screen = getContentSize();
    const float cx = screen.width / 2, cy = screen.height / 2;
    // Three places in one row and two centred in the other, 200 apart; a single card takes the
    // middle of the screen instead.
    const engine::Vec2 five[kCards] = {
        {cx - 200, cy + 150}, {cx, cy + 150}, {cx + 200, cy + 150}, {cx - 100, cy - 150}, {cx + 100, cy - 150}};
    for (std::size_t i = 0; i < kCards; ++i) {
        auto& card = cards_[i];
        // The views are reused, so a turn still running from the previous draw has to stop before
        // the card is set edge-on again.
        card->stopAllActions();
        const bool on = static_cast<int>(i) < count_;
        card->setVisible(on);
        if (!on) continue;
        card->showGeneral(staticIds[i]);
        card->setPosition(count_ == 1 ? engine::Vec2{cx, cy} : five[i]);
        // At 90 degrees the card is edge-on and cannot be seen. Each card waits 0.1 s longer than
        // the one before and turns in 0.2 s, so the first is face up at 0.3 s and the fifth at 0.5
        // + 0.2 = 0.7 s.
        card->setRotation3D({0, 90, 0});
        card->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(i + 1)),
                                     engine::RotateTo::create(0.2f, engine::Vec3{0, 0, 0}),
                                     engine::CallFunc::create([] { UtilTools::playSoundByName("getItem"); })));
    }
    const int pay = owner_.payType();
    costIcon_->loadTexture(pay == GeneralRecruitLayer::kGold ? "goldcoin.png" : "jewel.png");
    // The size is set again after the texture changes, so that either currency's picture is 36 by
    // 36.
    costIcon_->setSize({36, 36});
    cost_->setString(UtilTools::resFormat(static_cast<double>(owner_.price(pay, count_))));
    cost_->setTextColor(owner_.enough(pay, count_) ? kGeneralRecruitGreen : kGeneralRecruitRed);
    // Go-on stays disabled and dimmed for kGoOnDelay, 0.7 s, which is when the fifth card has
    // finished turning.
    goOn_->setEnabled(false);
    goOn_->setBright(false);
    // Tag 1 marks the pending enable step. Without stopping the old one, a timer left from an
    // earlier draw could enable the button too soon.
    stopActionByTag(1);
    auto enable = engine::Sequence::create(engine::DelayTime::create(kGoOnDelay), engine::CallFunc::create([this] {
                                               goOn_->setEnabled(true);
                                               goOn_->setBright(true);
                                           }));
    enable->setTag(1);
    runAction(enable);
    setVisible(true);
}

// Compares the current balance with the current price instead of using the stored marks; recruit
// then makes its own check against the marks. When the balance is short, the panel stays open
// under the notice.
void DrawGeneralsShowLayer::tapGoOn() {
    const auto& player = Player::instance();
    const int pay = owner_.payType();
    const std::int64_t price = owner_.price(pay, count_);
    const std::int64_t have = pay == GeneralRecruitLayer::kGold ? PlayerRules::getGold(player)
                                                                : (player.charInfo ? player.charInfo->diamondres() : 0);
    if (have < price) {
        LayerManager::createNotice(
            {TT(pay == GeneralRecruitLayer::kGold ? kGeneralRecruitNoGoldText : kNoDiamondText)});
        return;
    }
    const int count = count_;
    // The panel hides before the request goes out and comes back through showGenerals when the
    // drawn cards arrive.
    setVisible(false);
    owner_.recruit(count);
}

// ---- the recruit screen ----------------------------------------------------------------------------------

GeneralRecruitLayer::GeneralRecruitLayer(const engine::Value&) : ViewClass("GeneralRecruitLayer") {
    // Each layout node is looked up by name and skipped if absent, so a layout lacking one of
    // these labels still opens.
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labTitle))
        t->setString(TT(kGeneralRecruitTitleText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labSubtitle))
        t->setString(TT(kSubtitleText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labDesc))
        t->setString(stringAutoWrap(TT(kDescText).text(), 600));
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labGoldBox)) t->setString(TT(kGoldBoxText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labDiamondBox))
        t->setString(TT(kDiamondBoxText).text());
    if (auto b = child<engine::ui::Button>(nodes::GeneralRecruitLayer::btnRecruit1))
        b->setTitleText(TT(kOneText).text());
    if (auto b = child<engine::ui::Button>(nodes::GeneralRecruitLayer::btnRecruit5))
        b->setTitleText(TT(kFiveText).text());
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbGold))
        box->addEventListener([this](engine::ui::CheckBox* b, auto) { onBox(b, false); });
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbDiamond))
        box->addEventListener([this](engine::ui::CheckBox* b, auto) { onBox(b, true); });
    onTap(nodes::GeneralRecruitLayer::btnClose, [] { LayerManager::removeLayer("GeneralRecruitLayer"); });
    // A tap on the title closes the screen only when titleTapCloses agrees for that button.
    onTap(nodes::GeneralRecruitLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::GeneralRecruitLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("GeneralRecruitLayer");
    });
    onTap(nodes::GeneralRecruitLayer::btnRecruit1, [this] { recruit(1); });
    onTap(nodes::GeneralRecruitLayer::btnRecruit5, [this] { recruit(5); });
    // The parade passes under the title, the close button and the price box.
    for (NodeName name : {nodes::GeneralRecruitLayer::btnTitle, nodes::GeneralRecruitLayer::btnClose,
                          nodes::GeneralRecruitLayer::proBox})
        if (auto n = child(name)) n->setLocalZOrder(10);
    // One panel serves the whole life of the screen. It is built before being added, starts
    // hidden, and sits at order 100, above the parade and the raised nodes.
    result_ = std::make_shared<DrawGeneralsShowLayer>(*this);
    result_->build();
    result_->setVisible(false);
    addChild(result_, 100);
    // The interval is the time a poster needs to travel one screen width, so posters follow each
    // other one width apart: on a screen 1000 wide, one every 1000 / 200 = 5 s. The first is
    // started directly instead of waiting out an interval.
    const float interval = engine::Director::instance().getVisibleSize().width / kParadeSpeed;
    tickParade();
    schedule([this](float) { tickParade(); }, "parade", interval);
}

// Covers a screen destroyed while a draw is still pending: asleep_ is cleared by both onDrawn and
// onExit, so it is set here only if neither has run since the request. Otherwise the popup queue
// would stay asleep after the screen is gone.
GeneralRecruitLayer::~GeneralRecruitLayer() {
    if (asleep_)
        if (auto g = gains()) g->forceResume();
}

// Each entry starts again from gold, whatever was chosen before, with the boxes, the pay type and
// the price panels set together so that they agree. Prices and marks are recomputed because
// changes made while the screen was off were not heard.
void GeneralRecruitLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GENERAL_CARD_DRAWED, &GeneralRecruitLayer::onDrawn, this);
    events_.on(svr::S2C_GOLD1_CHANGE, &GeneralRecruitLayer::onGold, this);
    events_.on(svr::S2C_GOLD2_CHANGE, &GeneralRecruitLayer::onGold, this);
    events_.on(svr::S2C_RESOURCE_CHANGED, &GeneralRecruitLayer::onResources, this);
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbGold)) box->setSelected(true);
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbDiamond)) box->setSelected(false);
    setPayType(kGold);
    refreshPrices();
}

void GeneralRecruitLayer::onExit() {
    // Once cleared, a draw reply that arrives after leaving no longer reaches onDrawn, so the
    // queue has to be woken here.
    events_.clear();
    if (auto g = gains()) g->forceResume();
    asleep_ = false;
    ViewClass::onExit();
}

// The price depends on today's draw count, so the same pay type and count can cost differently
// after a draw.
std::int64_t GeneralRecruitLayer::price(int payType, int count) const {
    return recruitPrice(payType, count, drawsToday());
}

// Returns the stored mark, which is only as fresh as the last refresh; a change of balance or draw
// count must be followed by refreshGoldMarks or refreshDiamondMarks.
bool GeneralRecruitLayer::enough(int payType, int count) const { return marks_[markIndex(payType, count)]; }

// Recomputes only the two gold slots, but recolours all four labels from whatever marks_ holds. A
// balance equal to the price counts as enough.
void GeneralRecruitLayer::refreshGoldMarks() {
    const auto gold = PlayerRules::getGold(Player::instance());
    marks_[0] = gold >= price(kGold, 1);
    marks_[1] = gold >= price(kGold, 5);
    colourMarks();
}

// The diamond counterpart, for slots 2 and 3; without character info the balance is taken as 0.
void GeneralRecruitLayer::refreshDiamondMarks() {
    const auto& info = Player::instance().charInfo;
    const std::int64_t diamond = info ? info->diamondres() : 0;
    marks_[2] = diamond >= price(kDiamond, 1);
    marks_[3] = diamond >= price(kDiamond, 5);
    colourMarks();
}

// The numbers paired with the labels are slots of marks_ and must keep the order that markIndex
// uses.
void GeneralRecruitLayer::colourMarks() {
    const std::pair<NodeName, std::size_t> labels[] = {{nodes::GeneralRecruitLayer::labGold1, 0},
                                                       {nodes::GeneralRecruitLayer::labGold5, 1},
                                                       {nodes::GeneralRecruitLayer::labDiamond1, 2},
                                                       {nodes::GeneralRecruitLayer::labDiamond5, 3}};
    for (const auto& [name, mark] : labels)
        if (auto t = child<engine::ui::Text>(name))
            t->setTextColor(marks_[mark] ? kGeneralRecruitGreen : kGeneralRecruitRed);
}

// Rewrites all four prices and then their marks. It has to run after each draw as well as on
// entry, since a draw can move the day's count and with it the price.
void GeneralRecruitLayer::refreshPrices() {
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labGold1))
        t->setString(std::to_string(price(kGold, 1)));
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labGold5))
        t->setString(std::to_string(price(kGold, 5)));
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labDiamond1))
        t->setString(UtilTools::resFormat(static_cast<double>(price(kDiamond, 1))));
    if (auto t = child<engine::ui::Text>(nodes::GeneralRecruitLayer::labDiamond5))
        t->setString(UtilTools::resFormat(static_cast<double>(price(kDiamond, 5))));
    // The marks follow the prices they compare against.
    refreshGoldMarks();
    refreshDiamondMarks();
}

// Changes the type and which price panel shows, but not the check boxes, so callers keep those in
// step. The marks need no refresh, as they cover both currencies at once.
void GeneralRecruitLayer::setPayType(int type) {
    payType_ = type;
    if (auto box = child(nodes::GeneralRecruitLayer::pnlGoldPrice)) box->setVisible(type == kGold);
    if (auto box = child(nodes::GeneralRecruitLayer::pnlDiamondPrice)) box->setVisible(type == kDiamond);
}

// Only a box that has become selected acts: it clears the other box and switches the pay type. A
// box being unselected leaves payType_ as it was.
void GeneralRecruitLayer::onBox(engine::ui::CheckBox* box, bool diamond) {
    if (!box || !box->isSelected()) return;
    UtilTools::playSoundByName("click");
    if (auto other = child<engine::ui::CheckBox>(diamond ? "cbGold" : "cbDiamond")) other->setSelected(false);
    setPayType(diamond ? kDiamond : kGold);
}

// Chooses diamond from code, with the same end state as ticking the diamond box but without the
// click sound.
void GeneralRecruitLayer::guideSetCheckBox2() {
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbGold)) box->setSelected(false);
    if (auto box = child<engine::ui::CheckBox>(nodes::GeneralRecruitLayer::cbDiamond)) box->setSelected(true);
    setPayType(kDiamond);
}

// Both the screen's buttons and the panel's go-on end up here. The panel passes the number of
// cards it showed, so counts other than 1 and 5 are turned away before any price is looked at.
void GeneralRecruitLayer::recruit(int count) {
    if (count != 1 && count != 5) {
        engine::log().warn("GeneralRecruitLayer: recruits 1 or 5, not {}", count);
        return;
    }
    if (!enough(payType_, count)) {
        LayerManager::createNotice({TT(payType_ == kGold ? kGeneralRecruitNoGoldText : kNoDiamondText)});
        return;
    }
    LayerManager::showLoading();
    // The queue sleeps before the request is sent, so the drawn cards do not pop up as ordinary
    // gains ahead of the result panel. asleep_ records that this screen owes it a wake-up.
    if (auto g = gains()) g->forceSleep();
    asleep_ = true;
    ProtoBuilder::sendC2SDrawGeneralCard(payType_, count);
}

// Finishes what recruit began. An event with no arguments or with another message type gives an
// empty list, yet the queue is still woken and the loading cover removed.
void GeneralRecruitLayer::onDrawn(EventDispatcher&, const EventDispatcher::Args& a) {
    std::vector<std::int64_t> drawn;
    auto gainQueue = gains();
    if (!a.empty())
        if (auto message = a[0].messageAs<proto::GeneralCardsProto>())
            for (const auto& card : message->generalcards()) {
                // Each drawn card is taken out of the queue while it still sleeps; if it were
                // resumed first, it could announce the same cards that the panel is about to show.
                if (gainQueue) gainQueue->removeGeneralInfo(card);
                drawn.push_back(card.staticid());
            }
    if (gainQueue) gainQueue->forceResume();
    asleep_ = false;
    LayerManager::removeLoading();
    // Must come before showGenerals, which colours the cost of the next draw from the marks set
    // here.
    refreshPrices();
    result_->showGenerals(drawn);
}

// Picks a general other than the last one, so none crosses twice running: the first pick has five
// choices, later ones four.
void GeneralRecruitLayer::tickParade() {
    std::vector<std::int64_t> choices;
    for (auto id : kParade)
        if (id != lastParade_) choices.push_back(id);
    const auto pick =
        choices[static_cast<std::size_t>(engine::Random::uniform(0, static_cast<std::int64_t>(choices.size()) - 1))];
    // Recorded before the row is checked, so a general without a row still counts as paraded and
    // leaves a gap until the next tick.
    lastParade_ = pick;
    paraded_.push_back(pick);
    if (!generalRow(pick)) return;
    const auto screen = engine::Director::instance().getVisibleSize();
    auto poster = GeneralView::create(pick, true);
    poster->setName("parade");
    poster->setPosition(screen.width + kParadeMargin, kParadeY);
    // From one margin right of the screen to one margin left of it: on a screen 1000 wide that is
    // 1300, or 6.5 s at speed 200, after which the poster removes itself. That outlasts the 5 s
    // interval, so two posters can be under way at once.
    const float distance = screen.width + 2 * kParadeMargin;
    poster->runAction(engine::Sequence::create(
        engine::MoveTo::create(distance / kParadeSpeed, {-kParadeMargin, kParadeY}), engine::RemoveSelf::create()));
    // Beside the layout's nodes, so that those raised above the parade stay above it.
    if (auto root = getResourceNode()) {
        root->addChild(poster, 1);
    } else {
        addChild(poster, 1);
    }
}

}  // namespace korvane::generals
