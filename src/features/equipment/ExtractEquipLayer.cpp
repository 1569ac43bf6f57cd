/*
 * Offers three draw boxes as cards, one in the middle and two at the sides. A swipe or a tap on a
 * side card turns them, and the box in the middle is the one a single draw opens. isFree_ belongs
 * to that middle box, so computeFree has to run before showButton after each change of the middle;
 * counting_ marks the boxes whose countdown tick updates once a second. Both draws check storage
 * room and gold, then send a request, and the event that answers opens the result screen and
 * refreshes this one.
 */
#include "src/features/equipment/ExtractEquipLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/ExtractEquipLayer.h"
#include "src/net/requests/EquipmentRequests.h"

namespace korvane {
namespace {

using EquipStore::DrawBox;

constexpr TextId kExtractEquipTitleText = txt::equipment::Draw, kGreenTitle = txt::equipstore::GreenBox,
                 kBlueTitle = txt::equipstore::BlueBox, kPurpleTitle = txt::equipstore::PurpleBox,
                 kTip = txt::equipstore::DropChance, kLookText = txt::equipstore::MyEquipment,
                 kWhiteWord = txt::equipstore::White, kGoldText = txt::equipstore::Gold,
                 kFreeOnce = txt::equipstore::FreeDraw, kPayOnce = txt::equipstore::DrawOnce,
                 kNineText = txt::equipstore::Draw9;
// kTurnSeconds times both the cards' movement and the delay that ends the turn, so the two stay
// together. kSwipe is the sideways distance a touch must exceed to count as a swipe and not a tap.
constexpr float kTurnSeconds = 0.3f, kSideScale = 0.8f, kExtractEquipLabelWidth = 200, kSwipe = 5;
constexpr float kAreaW = 180, kAreaH = 300;

const char* cardName(DrawBox box) {
    switch (box) {
        case DrawBox::Green: return "cardGreen";
        case DrawBox::Blue: return "cardBlue";
        case DrawBox::Purple: return "cardPurple";
    }
    // Reached only by a value outside the enum; the switch covers the three boxes.
    return "";
}

// Both gold amounts count as one purse; without character data the player has 0.
std::int64_t goldExtractEquip(const Player& p) { return p.charInfo ? p.charInfo->gold1() + p.charInfo->gold2() : 0; }

// Shrinks a text that is too wide and never enlarges it: 250 wide in a width of 200 gets scale
// 0.8. A shorter text goes back to 1, which undoes an earlier shrink, so this must follow each new
// string.
void fit(engine::ui::Text& t, float width) {
    const float w = t.getContentSize().width;
    t.setScale(w > width ? width / w : 1.0f);
}

}  // namespace

ExtractEquipLayer::ExtractEquipLayer(const engine::Value& args) : ViewClass("ExtractEquipLayer") {
    if (args.isRecord() && args["func"].isCallable()) func_ = args["func"];
    // Looks below root when one is given, else in the whole screen; a name that is not found or is
    // no text is skipped.
    auto setText = [this](engine::Node* root, const char* name, const std::string& text) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root ? root->findChildByName(name) : child(name));
        if (t) t->setString(text);
    };
    setText(nullptr, "labTitle", TT(kExtractEquipTitleText).text());
    setText(nullptr, "labGoldCaption", TT(kGoldText).text());
    if (auto b = child<engine::ui::Button>(nodes::ExtractEquipLayer::btnLook)) b->setTitleText(TT(kLookText).text());
    if (auto b = child<engine::ui::Button>(nodes::ExtractEquipLayer::btnNine)) b->setTitleText(TT(kNineText).text());
    // The nine draw is fixed to the purple box, so its price does not depend on the middle card.
    setText(nullptr, "labNinePrice", std::to_string(EquipStore::kNineCount * EquipStore::drawPrice(DrawBox::Purple)));
    for (const auto& [box, title] : {std::pair{DrawBox::Green, kGreenTitle}, std::pair{DrawBox::Blue, kBlueTitle},
                                     std::pair{DrawBox::Purple, kPurpleTitle}}) {
        auto c = card(box);
        if (!c) continue;
        setText(c.get(), "labName", TT(title).text());
        setText(c.get(), "labTip", TT(kTip).text());
    }
    // Left, middle and right spots are where green, purple and blue stand at opening.
    const DrawBox order[3] = {DrawBox::Green, DrawBox::Purple, DrawBox::Blue};
    // The spots are saved once, before any card moves; turn uses them as targets, whichever card
    // is there.
    for (int i = 0; i < 3; ++i)
        if (auto c = card(order[i])) spots_[static_cast<std::size_t>(i)] = c->getPosition();
    if (auto green = card(DrawBox::Green)) {
        const auto size = green->getContentSize();
        // Rounded to one decimal, so a scale of 0.79 counts as 0.8.
        const float s = std::round(green->getScale() * 10) / 10;
        const engine::Vec2 half{size.width / 2 * s, size.height / 2 * s};
        const engine::Vec2 l = green->getParent() ? green->getParent()->convertToScreenSpace(spots_[0]) : spots_[0];
        const engine::Vec2 r = green->getParent() ? green->getParent()->convertToScreenSpace(spots_[2]) : spots_[2];
        // The tap areas start at the lower corner of the side cards, taking the spot as the card's
        // centre, but have a fixed size. A card 200 wide at scale 0.8 has a half width of 80, so a
        // spot at x 300 gives an area from 220 to 400. They are in screen space because swipe
        // compares them with touch positions.
        leftArea_ = {l.x - half.x, l.y - half.y, kAreaW, kAreaH};
        rightArea_ = {r.x - half.x, r.y - half.y, kAreaW, kAreaH};
    }
    if (auto touch = child<engine::ui::Widget>(nodes::ExtractEquipLayer::pnlTouch)) {
        touch->setTouchEnabled(true);
        touch->addTouchEventListener([this](engine::ui::Widget* w, engine::ui::TouchEventType type) {
            // Judged when the touch ends, since the start and end points together tell a swipe
            // from a tap.
            if (type == engine::ui::TouchEventType::Ended) swipe(w->getTouchBeganPosition(), w->getTouchEndPosition());
        });
    }
    showWords();
    onTap(nodes::ExtractEquipLayer::btnClose, [] { LayerManager::removeLayer("ExtractEquipLayer"); });
    onTap(nodes::ExtractEquipLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::ExtractEquipLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("ExtractEquipLayer");
    });
    onTap(nodes::ExtractEquipLayer::btnOnce, &ExtractEquipLayer::drawOnce);
    onTap(nodes::ExtractEquipLayer::btnNine, &ExtractEquipLayer::drawNine);
    onTap(nodes::ExtractEquipLayer::btnLook, [this] {
        // The new layer goes beside this one under the same parent, or gets null when this layer
        // has none.
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        LayerManager::createLayer("EquipLayer", parent, engine::Value::record({}));
    });
    const auto& p = Player::instance();
    if (auto t = child<engine::ui::Text>(nodes::ExtractEquipLayer::labPurpleCount))
        t->setString(std::to_string(p.charInfo ? p.charInfo->cangetpurpleequipcount() : 0));
    showGold();
    // All three are computed before showButton: this fills the free labels, decides which boxes
    // count down and sets isFree_ from the middle one.
    for (DrawBox box : {DrawBox::Green, DrawBox::Blue, DrawBox::Purple}) computeFree(box);
    showButton();
    schedule([this](float) { tick(); }, "countdown", 1.0f);
}

engine::NodePtr ExtractEquipLayer::card(DrawBox box) const { return child(cardName(box)); }

// The colour words on the boxes and the caption beside the purple counter are word images of the run's
// language; in English the white word is a plain label.
void ExtractEquipLayer::showWords() {
    struct Word {
        const char* node;
        const char* tw;
        const char* en;
    };
    static constexpr Word kWords[] = {{"imgWord_green", "green_tw.png", "green_en.png"},
                                      {"imgWord_blue", "blue_tw.png", "blue_en.png"},
                                      {"imgWord_purple", "purple_tw.png", "purple_en.png"},
                                      {"imgPurpleCaption", "productAgain_tw.png", "productAgain_en.png"}};
    const std::string& lang = UtilTools::language();
    // In any other language the images stay as the layout has them.
    if (lang != "tw" && lang != "en") return;
    enumerateChildren([&](engine::Node& n) {
        for (const Word& w : kWords)
            if (n.getName() == w.node)
                if (auto* image = dynamic_cast<engine::ui::ImageView*>(&n))
                    image->loadTexture(lang == "tw" ? w.tw : w.en);
        // English has no image for the white word: the picture is hidden and the label takes its
        // place.
        if (lang == "en" && n.getName() == "imgWord_white") n.setVisible(false);
        if (lang == "en" && n.getName() == "labWhite")
            if (auto* label = dynamic_cast<engine::ui::Text*>(&n)) {
                label->setString(TT(kWhiteWord).text());
                label->setVisible(true);
            }
        return true;
    });
}

// Gives an empty string when the card or its label is absent.
std::string ExtractEquipLayer::freeText(DrawBox box) const {
    auto c = card(box);
    auto t = c ? viewnodes::under<engine::ui::Text>(c, nodes::ExtractEquipLayer::labFree) : nullptr;
    return t ? t->getString() : std::string();
}

void ExtractEquipLayer::computeFree(DrawBox box) {
    const auto s = EquipStore::freeState(Player::instance(), box);
    // Indexed by the box's wire value, 1 to 3, so the array needs a slot 3. A box that is free now
    // has no time to count down.
    counting_[static_cast<std::size_t>(box)] = !s.free;
    if (auto c = card(box))
        if (auto t = viewnodes::under<engine::ui::Text>(c, nodes::ExtractEquipLayer::labFree)) {
            t->setString(EquipStore::freeLabel(s));
            fit(*t, kExtractEquipLabelWidth);
        }
    // The other two boxes update their own labels but must not change what the draw button offers.
    if (box == middle()) isFree_ = s.free;
}

// Shows isFree_ as it stands and does not work it out, so computeFree for the middle box goes
// first. When the draw is free, the price and its gold icon are hidden.
void ExtractEquipLayer::showButton() {
    const DrawBox box = middle();
    if (auto b = child<engine::ui::Button>(nodes::ExtractEquipLayer::btnOnce))
        b->setTitleText(TT(isFree_ ? kFreeOnce : kPayOnce).text());
    if (auto t = child<engine::ui::Text>(nodes::ExtractEquipLayer::labOncePrice)) {
        t->setString(std::to_string(EquipStore::drawPrice(box)));
        t->setVisible(!isFree_);
    }
    if (auto i = child(nodes::ExtractEquipLayer::imgOnceGold)) i->setVisible(!isFree_);
    // The nine draw opens purple boxes, so its button, price and icon appear only while purple is
    // in the middle.
    for (const char* name : {"btnNine", "labNinePrice", "imgNineGold"})
        if (auto n = child(name)) n->setVisible(box == DrawBox::Purple);
}

void ExtractEquipLayer::showGold() {
    if (auto t = child<engine::ui::Text>(nodes::ExtractEquipLayer::labGold))
        t->setString(std::to_string(goldExtractEquip(Player::instance())));
}

// Updates the boxes that are still counting down. When one becomes free its count stops, and if it
// is in the middle the button changes to the free draw at once.
void ExtractEquipLayer::tick() {
    const auto& p = Player::instance();
    for (DrawBox box : {DrawBox::Green, DrawBox::Blue, DrawBox::Purple}) {
        if (!counting_[static_cast<std::size_t>(box)]) continue;
        const auto s = EquipStore::freeState(p, box);
        auto c = card(box);
        auto t = c ? viewnodes::under<engine::ui::Text>(c, nodes::ExtractEquipLayer::labFree) : nullptr;
        if (t) {
            t->setString(EquipStore::freeLabel(s.free ? s : s));
            fit(*t, kExtractEquipLabelWidth);
        }
        if (!s.free) continue;
        counting_[static_cast<std::size_t>(box)] = false;
        if (box == middle()) {
            isFree_ = true;
            showButton();
        }
    }
}

void ExtractEquipLayer::swipe(engine::Vec2 from, engine::Vec2 to) {
    const float height = engine::Director::instance().getVisibleSize().height;
    // Ignores touches that start near the screen's edges: with a height of 1136, y must lie from
    // 300 to 936.
    if (from.y < 300 || from.y > height - 200) return;
    UtilTools::playSoundByName("click");
    // Positive when the finger moves left: from x 400 to 380 gives 20, more than kSwipe, and turns
    // left.
    const float dx = from.x - to.x;
    if (dx > kSwipe) return turn(true);
    if (dx < -kSwipe) return turn(false);
    // A move of 5 or less is a tap. Tapping the left card turns right, which brings that card to
    // the middle, and the right card the other way round.
    if (leftArea_.containsPoint(to)) turn(false);
    else if (rightArea_.containsPoint(to)) turn(true);
}

void ExtractEquipLayer::turn(bool left) {
    // A second turn during the movement would send cards off from halfway positions and with
    // midIndex_ not yet changed.
    if (turning_) return;
    turning_ = true;
    const DrawBox mid = middle();
    // With purple in the middle at index 0, a left turn brings in index 1, blue, and index -1,
    // green, crosses over. midIndex_ is never wrapped and can fall below zero, so boxAt must
    // accept negative values.
    const DrawBox arriving = EquipStore::boxAt(midIndex_ + (left ? 1 : -1));
    const DrawBox third = EquipStore::boxAt(midIndex_ + (left ? -1 : 1));
    // Left turn: the right card comes in, the middle goes left and the left card crosses to the right.
    const auto leaveSpot = spots_[left ? 0 : 2];
    const auto thirdSpot = spots_[left ? 2 : 0];
    // Moves and scales one card at the same time. The order z puts the arriving card in front at 3
    // and the crossing one at the back at 1, so it passes behind the others; side cards get the
    // shade.
    auto move = [](const engine::NodePtr& n, engine::Vec2 to, float scale, int z, bool shade) {
        if (!n) return;
        n->setLocalZOrder(z);
        if (auto s = viewnodes::under(n, nodes::ExtractEquipLayer::imgShade)) s->setVisible(shade);
        n->runAction(engine::Spawn::create(engine::MoveTo::create(kTurnSeconds, to),
                                           engine::ScaleTo::create(kTurnSeconds, scale)));
    };
    move(card(arriving), spots_[1], 1.0f, 3, false);
    move(card(mid), leaveSpot, kSideScale, 2, true);
    move(card(third), thirdSpot, kSideScale, 1, true);
    // Up and back in twice 0.15 seconds, the same 0.3 seconds the cards take.
    if (auto clamp = child(nodes::ExtractEquipLayer::imgClamp))
        clamp->runAction(engine::Sequence::create(engine::MoveBy::create(0.15f, {0, 100}),
                                                  engine::MoveBy::create(0.15f, {0, -100})));
    // The middle changes only when the movement is over, so until then middle() still names the
    // old box. The index is moved first, because computeFree and showButton both ask for the new
    // middle.
    runAction(engine::Sequence::create(engine::DelayTime::create(kTurnSeconds), engine::CallFunc::create([this, left] {
                                           midIndex_ += left ? 1 : -1;
                                           turning_ = false;
                                           computeFree(middle());
                                           showButton();
                                       })));
}

void ExtractEquipLayer::drawOnce() {
    // During a turn the card arriving in the middle is not yet the one middle() returns, so a draw
    // would open the wrong box.
    if (turning_) return;
    const auto& p = Player::instance();
    // Room in the storage comes before gold, and the text says why the draw is refused. The cast
    // to void lets the notice be shown and the method left in one statement.
    if (const auto full = EquipRules::storageFullText(p, 1))
        return void(LayerManager::createNotice(LayerManager::Notice(TT(*full))));
    const DrawBox box = middle();
    // A free draw needs no gold. Otherwise the sum of both gold amounts must reach the price of
    // the middle box; an equal amount is enough.
    if (!isFree_ && goldExtractEquip(p) < EquipStore::drawPrice(box))
        return void(LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({})));
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDrawEquip(static_cast<int>(box), 1);
}

// Draws nine from the purple box with no free case: there must be room for nine items and gold for
// nine times the price.
void ExtractEquipLayer::drawNine() {
    const auto& p = Player::instance();
    if (const auto full = EquipRules::storageFullText(p, EquipStore::kNineCount))
        return void(LayerManager::createNotice(LayerManager::Notice(TT(*full))));
    if (goldExtractEquip(p) < EquipStore::kNineCount * EquipStore::drawPrice(DrawBox::Purple))
        return void(LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({})));
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDrawEquip(static_cast<int>(DrawBox::Purple), EquipStore::kNineCount);
}

void ExtractEquipLayer::onEnter() {
    ViewClass::onEnter();
    // The handler is bound to this object and is removed again in onExit.
    events_.on(svr::S2C_EQUIP_DRAWED, &ExtractEquipLayer::onDrawed, this);
}

void ExtractEquipLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void ExtractEquipLayer::onDrawed(EventDispatcher&, const EventDispatcher::Args& args) {
    LayerManager::removeLoading();
    engine::ValueList drawn;
    // Without a list as first argument the result screen opens with no items.
    if (!args.empty() && args[0].isList()) drawn = args[0].asList();
    auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
    const std::string box = EquipStore::boxName(middle());
    LayerManager::createLayer(
        "ReceiveEquipLayer", parent,
        engine::Value::record({{"type", engine::Value(box)}, {"eInfo", engine::Value(std::move(drawn))}}));
    // A draw can change the gold, the free time and the purple counter, so they are read again
    // from the player record; computeFree again goes before showButton.
    showGold();
    computeFree(middle());
    showButton();
    const auto& p = Player::instance();
    if (auto t = child<engine::ui::Text>(nodes::ExtractEquipLayer::labPurpleCount))
        t->setString(std::to_string(p.charInfo ? p.charInfo->cangetpurpleequipcount() : 0));
    // The opener is told last, when this screen already shows the new state.
    func_.call();
}

}  // namespace korvane
