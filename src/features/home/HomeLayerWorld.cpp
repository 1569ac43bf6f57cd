// The heads-up display's world tools: the coordinate pad and its keypad, the nearby finder, the dominion
// areas, the castle-war board and the cross-war button.
#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/home_boards/LegionWarDescription.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/app/ViewLang.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/MainMenu.h"

namespace korvane {

namespace {

using engine::ui::Text;

// Marks the arrow's endless animation so that showArrowAction can tell whether it already runs.
constexpr int kArrowAnimationTag = 100;
const engine::Color4B kWhite{255, 255, 255, 255};
const engine::Color4B kHomeLayerWorldGreen{CLR::GREEN.r, CLR::GREEN.g, CLR::GREEN.b, 255};

// District of the player's own base, or none while no character data is loaded. The battle picture
// and the help text both depend on it, so both must cope with the empty result.
std::optional<int> baseDistrict() {
    const auto& c = Player::instance().charInfo;
    if (!c) return std::nullopt;
    return UtilTools::getPositionDistrictId(c->basex(), c->basey());
}

}  // namespace

// ---- coordinate pad -------------------------------------------------------------------------------------

void HomeLayer::startTyping(engine::Vec2 inPad) {
    // The clear key hides the label being edited, so it is shown again before another field can
    // take over; otherwise the coordinate left behind would stay invisible.
    if (labPos) labPos->setVisible(true);
    const float top = engine::Director::instance().getVisibleSize().height;
    auto keypad = child(nodes::MainMenu::nodeCalc);
    auto panel = child(nodes::MainMenu::imgBg);
    // Makes one label the target of the keypad: the former target turns white again, the new one
    // turns green, and the panel moves to the x given for that field. If the label, the keypad or
    // the panel is missing, nothing changes, so labPos never points to a field without a keypad to
    // go with it.
    auto pick = [&](const char* label, float x) {
        auto l = child<Text>(label);
        if (!l || !keypad || !panel) return;
        if (labPos && labPos != l) labPos->setTextColor(kWhite);
        labPos = l;
        panel->setPosition(x, top - 230);
        l->setTextColor(kHomeLayerWorldGreen);
        keypad->setVisible(true);
    };
    // The fields are fixed rectangles in the pad's own coordinates. A touch at (300, 50) lies
    // within x 266 to 368 and y 36 to 74 and picks labX; (420, 50) picks labY; (380, 50) falls in
    // the gap between them and picks nothing.
    if (engine::Rect(266, 36, 102, 38).containsPoint(inPad)) {
        pick("labX", 498);
    } else if (engine::Rect(396, 36, 102, 38).containsPoint(inPad)) {
        pick("labY", 262);
    }
}

// The pad starts at the own base, so "Go to" without typing goes home rather than to tile 0/0; a move of
// the base while a coordinate is typed leaves the typing alone.
void HomeLayer::showBaseCoordinates() {
    const auto& c = Player::instance().charInfo;
    if (!c) return;
    auto keypad = child(nodes::MainMenu::nodeCalc);
    if (keypad && keypad->isVisible()) return;
    if (auto x = child<Text>(nodes::MainMenu::labX)) x->setString(std::to_string(c->basex()));
    if (auto y = child<Text>(nodes::MainMenu::labY)) y->setString(std::to_string(c->basey()));
}

// Applies one key, named by its button, to the field chosen in startTyping. Keys are ignored while
// the keypad is hidden or before a field was chosen. numString holds the number typed so far, and
// the label is rewritten from it after each accepted digit.
void HomeLayer::keyTapped(const std::string& name) {
    auto keypad = child(nodes::MainMenu::nodeCalc);
    if (!keypad || !keypad->isVisible() || !labPos) return;
    if (name == "btnClear") {
        // Only the typed number is reset; the label is hidden with its old text still in it. The
        // next accepted digit replaces that text and shows the label, while closing the keypad
        // first brings the old text back.
        numString = 0;
        labPos->setVisible(false);
    } else if (name == "btnBack") {
        // Seven-character names ending in a digit are digit keys, and the character at index 6 is
        // the value. "btnBack" has seven characters too, but it is handled before the digit test.
        closeKeypad();
    } else if (name.size() == 7 && name[6] >= '0' && name[6] <= '9') {
        const auto next = HomeRules::typeDigit(numString, name[6] - '0');
        // A refused digit leaves both numString and the label as they were, so the player can go
        // on from the last accepted number.
        if (!next) {
            LayerManager::createNotice({TT(txt::homelayer::CoordinateThreeDigits599), "word", shared_from_this()});
            return;
        }
        labPos->setVisible(true);
        numString = *next;
        labPos->setString(std::to_string(numString));
    }
}

// Ends typing for the back key as well as for a touch outside the panel. The label keeps its
// coordinate and only loses its highlight, while numString returns to 0 so that the next field
// starts with an empty number.
void HomeLayer::closeKeypad() {
    if (auto keypad = child(nodes::MainMenu::nodeCalc)) keypad->setVisible(false);
    if (labPos) {
        labPos->setVisible(true);
        labPos->setTextColor(kWhite);
    }
    numString = 0;
}

// Lets a touch outside the open panel close the keypad. The listener is bound to the keypad node,
// which therefore has to exist in the layout before this is called.
void HomeLayer::installKeypadListener() {
    auto keypad = child(nodes::MainMenu::nodeCalc);
    if (!keypad) return;
    auto listener = engine::EventListenerTouchOneByOne::create();
    // The callbacks are stored in the listener itself, so capturing it by shared pointer would
    // form a cycle and it would never be released.
    std::weak_ptr<engine::EventListenerTouchOneByOne> weak = listener;
    listener->onTouchBegan = [this, weak](engine::Touch& t, engine::Event&) {
        auto keypad = child(nodes::MainMenu::nodeCalc);
        auto panel = child(nodes::MainMenu::imgBg);
        if (!keypad || !keypad->isVisible() || !panel) return false;
        const auto at = panel->convertScreenToNodeSpace(t.getLocation());
        const auto s = panel->getContentSize();
        // Touches inside the panel are declined so that the digit keys beneath still receive them.
        if (engine::Rect(0, 0, s.width, s.height).containsPoint(at)) return false;
        // Swallowing is switched on just for the touch that closes the keypad, so that it does not
        // also press whatever lies under it; onTouchEnded switches it off again.
        if (auto l = weak.lock()) l->setSwallowTouches(true);
        return true;
    };
    listener->onTouchEnded = [this, weak](engine::Touch&, engine::Event&) {
        runGuarded("HomeLayer keypad", [this] { closeKeypad(); });
        if (auto l = weak.lock()) l->setSwallowTouches(false);
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, keypad.get());
}

// ---- nearby finder and dominion areas -------------------------------------------------------------------

void HomeLayer::showNearByPopup() {
    auto view = LayerManager::getCurrentScene();
    if (!view) return;
    // An existing finder is shown again instead of being created twice. The lookup goes by name,
    // which is why the new popup is given exactly this name below.
    if (auto old = view->getChildByName("NearbyLayer")) {
        old->setVisible(true);
        return;
    }
    auto popup = LayerManager::createModal("NearbyLayer");
    if (popup) popup->setName("NearbyLayer");
}

void HomeLayer::switchDominionAreaVisible() {
    // A reference to the shared flag, so the assignment below is what stores the new state. If the
    // changeDominionAreaVisible callback is set, its result decides the state; without it the flag
    // is simply flipped.
    auto& shown = dominionAreasShown();
    shown = changeDominionAreaVisible ? changeDominionAreaVisible() : !shown;
    auto b = child(nodes::MainMenu::btnDominionArea);
    auto icon = b ? std::dynamic_pointer_cast<engine::ui::ImageView>(b->getChildByName("icon")) : nullptr;
    if (icon) icon->loadTexture(ViewLang::getTex(shown ? "dominionVisible.png" : "dominionVisible2.png"));
}

// ---- castle-war board -----------------------------------------------------------------------------------

void HomeLayer::buildCastleWarBoard() {
    const auto visible = engine::Director::instance().getVisibleSize();
    auto& w = castleWarBoard;
    w.board = engine::ui::Layout::create();
    w.board->setName("castleWarBoard");
    w.board->setContentSize({417, 220});
    w.board->setBackgroundImage(ViewLang::getTex("boardOutline1.png"));
    w.board->setBackgroundImageScale9Enabled(true);
    w.board->setTouchEnabled(true);
    // The anchor is the middle of the right edge, so the board sits flush against the right side
    // of the screen. Children are placed in the unscaled 417 x 220 area; at scale 0.5 the board
    // covers 208.5 x 110.
    w.board->setAnchorPoint({1, 0.5f});
    w.board->setPosition(visible.width, visible.height / 2 + 65);
    w.board->setScale(0.5f);
    w.buttonBattle = engine::ui::Button::create(ViewLang::getTex("empireFirstArea.png"));
    w.buttonBattle->setName("buttonBattle");
    w.buttonBattle->setTouchEnabled(true);
    w.buttonBattle->setPosition(215, 137);
    tapOn(*w.buttonBattle, [this] { openDominionWar(); });
    w.board->addChild(w.buttonBattle);
    w.buttonInfo = engine::ui::ImageView::create("button3.png");
    w.buttonInfo->setName("buttonInfo");
    // Fully transparent but touch-enabled: the widget serves as a tap area and shows no picture of
    // its own.
    w.buttonInfo->setOpacity(0);
    w.buttonInfo->setScale(0.8f);
    w.buttonInfo->setTouchEnabled(true);
    w.buttonInfo->setPosition(417.0f / 2 + 20, 35);
    tapOn(*w.buttonInfo, [this] { showHelpText(); });
    w.board->addChild(w.buttonInfo);
    w.switchButton = engine::ui::ImageView::create("button_switch.png");
    w.switchButton->setName("switchButton");
    w.switchButton->setOpacity(0);
    w.switchButton->setRotation(-90);
    w.switchButton->setTouchEnabled(true);
    w.switchButton->setPosition(15, 100);
    tapOn(*w.switchButton, nullptr);  // only clicks
    w.board->addChild(w.switchButton);
    w.arrow = engine::Sprite::createWithSpriteFrameName("goldArrowFrame1.png", {20, 30});
    w.arrow->setName("arrow");
    w.arrow->setPosition(15, 120);
    w.board->addChild(w.arrow);
    R->addChild(w.board, 10);
    // With the war disabled the board is hidden before the district picture is chosen or the arrow
    // starts moving.
    if (!castleWarEnabled) {
        w.board->setVisible(false);
        return;
    }
    refreshBattleButtonView();
    const auto& c = Player::instance().charInfo;
    if (c && c->lv() >= HomeRules::kArrowLevel) showArrowAction();
}

// Puts the picture of the base's district on the battle button. Without character data, or for a
// district outside 1 to 9, the current picture stays, which at first is the one set when the
// button was created.
void HomeLayer::refreshBattleButtonView() {
    const auto d = baseDistrict();
    const auto look = d ? HomeRules::districtLook(*d) : std::nullopt;
    if (!look || !castleWarBoard.buttonBattle) return;
    const auto tex = ViewLang::getTex(look->picture);
    castleWarBoard.buttonBattle->loadTextureNormal(tex);
    // Pressed and disabled states get the same picture, so the button does not fall back to
    // another district's image when touched.
    castleWarBoard.buttonBattle->loadTexturePressed(tex);
    castleWarBoard.buttonBattle->loadTextureDisabled(tex);
}

void HomeLayer::showArrowAction() {
    auto& arrow = castleWarBoard.arrow;
    // The tag check makes repeated calls harmless: a second loop is not stacked on a running one.
    if (!arrow || arrow->getActionByTag(kArrowAnimationTag)) return;
    std::vector<std::string> frames;
    // The frames run up to 3 and back to 1, so the loop joins without a jump.
    for (int i : {1, 2, 3, 2, 1}) frames.push_back("goldArrowFrame" + std::to_string(i) + ".png");
    // An endless loop, so the display still comes to rest (and is drawn at the rest pace) while it plays.
    auto loop = engine::RepeatForever::create(engine::Sequence::create(frameAnimation(frames, 0.1f)));
    loop->setTag(kArrowAnimationTag);
    arrow->runAction(loop);
}

void HomeLayer::stopArrowAction() {
    auto& arrow = castleWarBoard.arrow;
    if (!arrow) return;
    arrow->stopAllActions();
    // The animation may have been halted on frame 2 or 3, so the resting frame is put back.
    if (auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName("goldArrowFrame1.png"))
        arrow->setSpriteFrame(frame);
}

// Slides an open board towards the right edge. The flag changes as soon as the slide starts, not
// when it ends, so a repeated call returns at once; openSelf works the same way in the other
// direction.
void HomeLayer::foldSelf() {
    auto& w = castleWarBoard;
    if (!w.board || !w.isOpen) return;
    const auto visible = engine::Director::instance().getVisibleSize();
    w.board->runAction(engine::MoveTo::create(0.1f, {visible.width - 20, visible.height / 2}));
    w.isOpen = false;
}

void HomeLayer::openSelf() {
    auto& w = castleWarBoard;
    if (!w.board || w.isOpen) return;
    const auto visible = engine::Director::instance().getVisibleSize();
    w.board->runAction(engine::MoveTo::create(0.1f, {640 - w.board->getContentSize().width, visible.height / 2}));
    w.isOpen = true;
}

// The static lives outside the layer objects, so the choice outlasts a rebuilt heads-up display
// and is shared by its instances. It starts as shown and is not saved beyond the running program.
bool& HomeLayer::dominionAreasShown() {
    static bool shown = true;
    return shown;
}

void HomeLayer::showHelpText() {
    // The help module formats copies; the shared text entries keep their own form for every other reader.
    LegionWarDescription::show(baseDistrict());
}

// ---- cross-war button -----------------------------------------------------------------------------------

void HomeLayer::buildCrossWarButton() {
    const auto visible = engine::Director::instance().getVisibleSize();
    btnCrossWar = engine::Node::create();
    btnCrossWar->setName("btnCrossWarNode");
    // Under the shop, in the inner column: the outer column of activity icons and the tip buttons below it
    // keep the right edge, and the badge lay over "Events" there.
    engine::Vec2 at(visible.width - 146, 0.36f * visible.height);
    // The shop's bounding box is in its parent's coordinates, and the holder is added to R, so the
    // box is usable only when the shop is a direct child of R. With a lower edge at 400 the badge
    // is centred at y 364; otherwise the fallback position holds.
    if (auto shop = child(nodes::MainMenu::btnShop); shop && shop->getParent() == R.get()) {
        const auto box = shop->getBoundingBox();
        at = {box.midX(), box.minY() - 36};
    }
    btnCrossWar->setPosition(at);
    const auto tex = ViewLang::getTex("crosswIcon.png");
    auto b = engine::ui::Button::create(tex, tex, tex);
    b->setName("btnCrossWar");
    b->setTouchEnabled(true);
    b->setScale(0.65f);
    // Grows to 0.75 and shrinks back to 0.65, one second each way. It starts from the scale set
    // just above, so the first pass does not jump.
    b->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(1, 0.75f), engine::ScaleTo::create(1, 0.65f))));
    tapOn(*b, [this] { openCrossWarRooms(); });
    btnCrossWar->addChild(b);
    R->addChild(btnCrossWar, 10);
    const auto& c = Player::instance().charInfo;
    // Sets the first visibility through the same path as later status changes; without character
    // data the war counts as closed.
    onCrossWarBtnStatusChanged(c ? c->crosswaractive() : mdl::CrossWarStatus::CLOSED);
}

// Does nothing before buildCrossWarButton has run. The button is found by the name given there, so
// the two names must stay equal.
void HomeLayer::onCrossWarBtnStatusChanged(int status) {
    if (!btnCrossWar) return;
    if (auto b = btnCrossWar->getChildByName("btnCrossWar")) b->setVisible(status != mdl::CrossWarStatus::CLOSED);
}

}  // namespace korvane
