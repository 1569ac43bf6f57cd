/*
 * Builds the home display from the MainMenu layout and keeps it in step with the player's data.
 * Construction binds the controls, makes the extra nodes and sorts them into five groups; changeUI
 * then shows the group that belongs to a view and hides the others. A tap bound here passes
 * through tapOn, whose beginTap runs before the control's own action. From onEnter to onExit,
 * events refresh only the badge, label or count they concern. Data that changes off stage is not
 * followed, so onEnter refreshes much of the display before it registers the listeners.
 */
#include "src/features/home/HomeLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/TaskGuide.h"
#include "src/ui/LayerManager.h"
#include "src/ui/widgets/FieldBubble.h"
#include "src/ui/ViewHooks.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/features/social/SocialityLayer.h"
#include "src/core/app/ViewLang.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/layout_nodes/MainMenu.h"
#include "src/ui/layout_nodes/SocialityLayer.h"

namespace korvane {

namespace {

using engine::ui::Button;
using engine::ui::ImageView;
using engine::ui::Text;

// The bottom row, in order.
constexpr HomeLayer::WordImage kRow[] = {
    {"btnPoints", "emigrated_word.png", "emigrated_word_en.png", "emigrated_word_tw.png"},
    {"btnGeneral", "generalSymbol_word_cn.png", "generalSymbol_word_en.png", "generalSymbol_word_tw.png"},
    {"btnEquip", "equipment_word.png", "equipment_word_en.png", "equipment_word_tw.png"},
    {"btnArmy", "plane_word.png", "plane_word_en.png", "plane_word_tw.png"},
    {"btnMail", "newmail_word.png", "newmail_word_en.png", "newmail_word_tw.png"},
    {"btnPackage", "warehouse_word.png", "warehouse_word_en.png", "warehouse_word_tw.png"},
    {"btnTask", "task_word.png", "task_word_en.png", "task_word_tw.png"},
    {"btnFriends", "social_word.png", "social_word_en.png", "social_word_tw.png"},
    {"btnBuffer", "buffer_word.png", "buffer_word_en.png", "buffer_word_tw.png"},
    {"btnRanking", "ranking_word.png", "ranking_word_en.png", "ranking_word_tw.png"},
    {"btnSetting", "setting_word.png", "setting_word_en.png", "setting_word_tw.png"},
    {"btnHelp", "help_word.png", "help_word_en.png", "help_word_tw.png"},
};

// Scene buttons: the word image's child and its pictures for "cn", "en", "tw".
struct SceneButton {
    NodeName name;
    const char* child;
    const char* cn;
    // There is no field for "tw" here: loadWordImages passes the "cn" picture for it. The bottom
    // row's kRow carries all three.
    const char* en;
};
constexpr SceneButton kSceneButtons[] = {
    {nodes::MainMenu::btnBase, "Image_27", "word_base.png", "word_base_en.png"},
    {nodes::MainMenu::btnOutSide, "Image_3", "word_outside.png", "word_outside_en.png"},
    {nodes::MainMenu::btnWorld, "Image_2", "word_world.png", "word_world_en.png"},
    {nodes::MainMenu::btnLeaveLegoin, "Image_3", "word_back.png", "word_back_en.png"},
};

// Groups are built from layout lookups that may find nothing, so null entries are normal and
// skipped. A node may stand in several groups, so the last call that touches it decides whether it
// shows.
void setGroupVisible(const HomeLayer::Group& group, bool on) {
    for (const auto& n : group)
        if (n) n->setVisible(on);
}

// Level 0 while no character data is there, which counts as a low level: tests against
// LITTLE_HELPER_HIDE_LV then keep the little helper shown.
int playerLevelHome() {
    const auto& c = Player::instance().charInfo;
    return c ? c->lv() : 0;
}

// A language other than these three gives an empty string. setImgLanguage and setBtnLanguage take
// that as "keep the picture the layout has", so an empty result must not reach a texture load.
std::string languagePick(const std::string& cn, const std::string& en, const std::string& tw) {
    const auto& lang = UtilTools::language();
    if (lang == "cn") return cn;
    if (lang == "en") return en;
    if (lang == "tw") return tw;
    return {};
}

// The little helper just above the bars (`barsTop`), with its bubble beside it on the same lower edge
// (showLittleHelperBubble): at the left edge, or beside the queue column when the column's lowest button comes
// down that far (a short screen). Both then clear the bars and stay low, off the base's buildings.
void placeLittleHelper(engine::Node& helper, float barsTop, const engine::Node* lowestQueueButton) {
    constexpr float kGap = 4;
    const auto size = helper.getContentSize();
    const auto anchor = helper.getAnchorPoint();
    // The edges are worked out for the helper's lower left corner; the anchor is added only at the
    // end. With barsTop 308 the lower edge is 312.
    const float bottom = barsTop + kGap;
    float left = kGap;
    // The column is in the way when its lowest button reaches below the helper's top plus the gap.
    // For a helper 60 high with its lower edge at 312, that is a button whose lower edge is under
    // 376. A hidden or absent button leaves the helper at the left edge.
    if (lowestQueueButton && lowestQueueButton->isVisible() &&
        lowestQueueButton->getBoundingBox().minY() < bottom + size.height + kGap)
        left = lowestQueueButton->getBoundingBox().maxX() + kGap;
    // setPosition places the anchor point, so the corner is shifted by the anchor's share of the
    // size: left 4, width 60 and anchor 0.5 give x = 34.
    helper.setPosition(left + size.width * anchor.x, bottom + size.height * anchor.y);
}

// The queue buttons' shine.
void addButtonShiningHome() {
    // Eight frames, 0 to 7, at 0.05 s each make a pass of 0.4 s; two loops make the shine last 0.8
    // s. It is stored in the shared cache under a name, so users fetch it by "buttonShining".
    std::vector<std::string> frames;
    for (int i = 0; i <= 7; ++i) frames.push_back("BtnEffectShining" + std::to_string(i) + ".png");
    engine::AnimationCache::instance().addAnimation(engine::Animate::animationFromFrameNames(frames, 0.05f, 2),
                                                    "buttonShining");
}

// Screens open over the game-world container.
engine::NodePtr openOverGameWorld(const std::string& screen, engine::Value args = engine::Value::record({})) {
    // The default argument is an empty record, not an empty value. Callers that pass
    // engine::Value() or a plain value do so on purpose, so don't fold the two forms into one.
    return LayerManager::createLayer(screen, LayerManager::live("GameWorldLayer"), args);
}

}  // namespace

// The order of the steps matters. keepLayoutFields comes first because later steps use the nodes
// it stores, castleWarEnabled is set before formGroups chooses by it, and formGroups follows
// buildTaskGuideBars because it copies the pointers to the bars.
HomeLayer::HomeLayer(engine::NodePtr tipButtons) : ViewBase("MainMenu.csb") {
    setName("homeLayer");
    // Sounds go through this function member, so it can be replaced or emptied from outside;
    // callers here test it before use.
    playSound = [](const std::string& role) { playSoundByName(role); };
    castleWarEnabled = Global.isCastleEmpireWarOpen;
    addButtonShiningHome();
    keepLayoutFields();
    bindControls();

    buildActivityIcons();
    buildQueueButtons();
    setProduceCount();
    setTechingCount();
    setCreatingPlaneCount();
    setBuildingsCount();
    buildBottomRow();
    refreshArmyBadge();
    equipCountChange();
    loadWordImages();
    // The two legion buttons belong to groups 4 and 5, so they start hidden and appear only when
    // changeUI turns to the legion or the cross-server war.
    if (auto legion = child(nodes::MainMenu::btnLegoinInfo)) legion->setVisible(false);
    if (auto leave = child(nodes::MainMenu::btnLeaveLegoin)) leave->setVisible(false);
    prosperityChange();
    headChange();
    onVipChanged();
    updateMaxPower();
    updateGold();
    showNameAndLevel();
    buildChatLine();
    // Dot 1 is the base view's, matching the "btnWorld" case of changeUI.
    setPageDots(1);
    buildDecorations();
    buildTaskGuideBars();
    buildCastleWarBoard();
    buildCrossWarButton();
    installKeypadListener();
    showBaseCoordinates();
    hideLimitedSale();
    // The groups hold the node pointers of this moment. A control created later is not shown or
    // hidden by changeUI unless it is also put into a group.
    formGroups(tipButtons);
    // Without the castle war the world view offers no dominion areas either.
    if (auto dominion = child(nodes::MainMenu::btnDominionArea); dominion && !castleWarEnabled)
        dominion->setVisible(false);

    setEquipDrawCount();
    setTreasureCount();
    setCountOfCumulative();
    setCountOfContinueLogin();
    onLanguageChanged();
}

// ---- construction ---------------------------------------------------------------------------------------

void HomeLayer::keepLayoutFields() {
    R = getResourceNode();
    // Construction stops here without a layout root, so a finished HomeLayer has one. Single
    // controls may still be missing, and code that uses them tests for null.
    if (!R) throw std::runtime_error("MainMenu.csb: no layout root");
    // The world map's coordinate pad stands over the map's far tiles: its backdrop lets them and their names
    // show through, its buttons and boxes stay solid.
    if (auto pad = child(nodes::MainMenu::imgSearchBg)) pad->setCascadeOpacityEnabled(false);
    // These are lasting copies of lookups for the class's other methods; a node the layout lacks
    // leaves its pointer null.
    btnBase = child(nodes::MainMenu::btnBase);
    btnOutSide = child(nodes::MainMenu::btnOutSide);
    btnWorld = child(nodes::MainMenu::btnWorld);
    btnHead = child(nodes::MainMenu::btnHead);
    btnWarehouse = child(nodes::MainMenu::btnWarehouse);
    imgMainChatBg = child(nodes::MainMenu::imgMainChatBg);
    lvBtnView = child<engine::ui::ListView>(nodes::MainMenu::lvBtnView);
}

// The shop's, the scene buttons', the power's, the gold's, the little helper's and the world rules' words.
void HomeLayer::loadWordImages() {
    // The shop and the scene buttons have no "tw" picture of their own, so the "cn" one is passed
    // again. An empty string there would leave whatever picture the layout holds.
    setBtnLanguage(child(nodes::MainMenu::btnShop), "market.png", "market_en.png", "market.png");
    for (const auto& s : kSceneButtons)
        if (auto b = child(s.name)) setImgLanguage(b->getChildByName(s.child), s.cn, s.en, s.cn);
    setImgLanguage(child(nodes::MainMenu::imgFighting), "fighting.png", "fighting_en.png", "fighting_tw.png");
    setImgLanguage(child(nodes::MainMenu::imgCoins), "getCoin.png", "getCoin_en.png", "getCoin_tw.png");
    // Unlike the images above, these two words know only English and a default, so a language
    // outside the three still gets a picture.
    if (auto w = child(nodes::MainMenu::imgHelperWord))
        std::static_pointer_cast<ImageView>(w)->loadTexture(UtilTools::language() == "en" ? "icon_help_word_en.png"
                                                                                          : "icon_help_word.png");
    if (auto w = child(nodes::MainMenu::imgWorldIntroduce))
        std::static_pointer_cast<ImageView>(w)->loadTexture(UtilTools::language() == "en" ? "icon_rules_word_en.png"
                                                                                          : "icon_rules_word.png");
}

void HomeLayer::showNameAndLevel() {
    auto c = Player::instance().charInfo;
    // Without character data both texts keep what they show.
    if (!c) return;
    auto name = child<Text>(nodes::MainMenu::labName);
    auto level = child<Text>(nodes::MainMenu::labLevel);
    // The size is chosen from the name alone and given to the level too, so the two texts stay the
    // same size.
    const int size = HomeRules::nameFontSize(c->name());
    if (name) {
        name->setString(c->name());
        name->setFontSize(static_cast<float>(size));
    }
    if (level) {
        level->setString(UtilTools::levelText(c->lv()));
        level->setFontSize(static_cast<float>(size));
    }
}

// Stacks the bars upwards from the chat line and raises barsTop as it goes, so the helper ends
// above whatever was built. With the chat's top at 160 the quest bar is centred at y 194, the
// story bar fills 228 to 308, and the helper's lower edge is 312. In other languages no bars are
// made and the helper stands just above the chat line.
void HomeLayer::buildTaskGuideBars() {
    const auto& lang = UtilTools::language();
    constexpr float kGap = 4, kQuestBar = 60, kStoryBar = 80;
    auto helper = child(nodes::MainMenu::btnLittleHelper);
    auto chat = child(nodes::MainMenu::imgMainChatBg);
    // 160 stands in for the chat line's upper edge when the layout has no chat line.
    float barsTop = chat ? chat->getBoundingBox().maxY() : 160;  // what the helper keeps clear
    if (lang == "cn" || lang == "en") {
        // The task-guide bars, each in a holder of its own at its fold button's middle, from the left edge: the
        // quest bar just above the chat line, the story bar above it, both ending short of the tip column. The
        // little helper goes above them (placeLittleHelper), so that its bubble covers neither. They share the
        // helper's parent, whose space is the screen's.
        engine::Node* holders = helper && helper->getParent() ? helper->getParent() : this;
        // The bars are added to the same parent at order 1, so 2 keeps the helper drawn in front
        // of them.
        if (helper) helper->setLocalZOrder(2);
        const float chatTop = barsTop;
        taskGuideBar = engine::Node::create();
        taskGuideBar->setName("taskGuideBar");
        // The holder's position is the middle of a square of kQuestBar at the left edge, hence the
        // half sizes: x = 4 + 30 = 34.
        taskGuideBar->setPosition(kGap + kQuestBar / 2, chatTop + kGap + kQuestBar / 2);
        holders->addChild(taskGuideBar, 1);
        taskGuideBar->addChild(std::make_shared<TaskGuide>());
        // Two gaps: one between the chat line and the quest bar, one between the quest bar and the
        // story bar.
        const float storyBottom = chatTop + 2 * kGap + kQuestBar;
        storyTaskGuideBar = engine::Node::create();
        storyTaskGuideBar->setName("storyTaskGuideBar");
        storyTaskGuideBar->setPosition(kGap + kStoryBar / 2, storyBottom + kStoryBar / 2);
        holders->addChild(storyTaskGuideBar, 1);
        storyTaskGuideBar->addChild(std::make_shared<TaskGuide>(engine::Value::record({{"isStory", true}})));
        barsTop = storyBottom + kStoryBar;
    }
    // This runs after the bars are placed, because barsTop has its final value only now. The
    // builder button is passed as the lowest of the queue column.
    if (helper) placeLittleHelper(*helper, barsTop, child(nodes::MainMenu::btnVipBuilding).get());
}

void HomeLayer::buildBottomRow() {
    for (const auto& r : kRow) {
        auto b = node(r.name);
        if (!b) {
            // A missing button costs only itself: the rest of the row is still built. btnNames may
            // then be shorter than kRow, so look its entries up by name, as takeAttentionOfButton
            // does, and not by their index in kRow.
            engine::log().warn("MainMenu.csb: no bottom-row button {}", r.name);
            continue;
        }
        btnNames.push_back(b);
        setImgLanguage(b->getChildByName("word"), r.cn, r.en, r.tw);
    }
    if (lvBtnView) {
        // The kind of scroll event doesn't matter: any of them may have moved the list, so each
        // one recomputes the arrows.
        lvBtnView->addEventListener(
            [this](engine::ui::ScrollView*, engine::ui::ScrollView::EventType) { refreshScrollArrows(); });
    }
    // No scroll event has come yet, so the arrows are set once by hand to match the list's
    // starting position.
    refreshScrollArrows();
    onUpdateHeadBtnInfo();
    refreshMailBadge();
    refreshItemBadge();
    refreshTaskBadge();
    refreshFriendsBadge();
}

void HomeLayer::refreshScrollArrows() {
    if (!lvBtnView) return;
    // The rule gets the full content width, the width of the window onto it and the content's
    // current offset; from these it decides for each side whether an arrow shows.
    const auto a = HomeRules::scrollArrows(lvBtnView->getInnerContainerSize().width, lvBtnView->getContentSize().width,
                                           lvBtnView->getInnerContainerPosition().x);
    if (auto right = child(nodes::MainMenu::btnToRight)) right->setVisible(a.right);
    if (auto left = child(nodes::MainMenu::btnToLeft)) left->setVisible(a.left);
}

void HomeLayer::buildDecorations() {
    // Two dots on each scene button that swap pictures every half second.
    for (const auto& s : kSceneButtons) {
        auto b = child(s.name);
        if (!b) continue;
        for (int i = 0; i < 2; ++i) {
            auto dot = decoration(i == 0 ? "dotLight2.png" : "dotDark2.png");
            dot->setName(i == 0 ? "dotA" : "dotB");
            // The two dots stand 8 to the left and 8 to the right of the button's middle, so 16
            // apart, and exchange these places later.
            dot->setPosition(b->getContentSize().width / 2 - 8 + 16 * static_cast<float>(i), 6);
            b->addChild(dot, 3);
        }
        // A plain pointer is enough because the button runs the action itself. A shared pointer in
        // the callback would make the button hold itself and never be freed.
        auto* raw = b.get();
        auto swap = engine::CallFunc::create([raw] {
            // The dots are looked up by name at each swap, so the swap does nothing if one of them
            // has been removed.
            auto a = std::dynamic_pointer_cast<engine::Sprite>(raw->getChildByName("dotA"));
            auto d = std::dynamic_pointer_cast<engine::Sprite>(raw->getChildByName("dotB"));
            if (!a || !d) return;
            const auto pa = a->getPosition();
            a->setPosition(d->getPosition());
            d->setPosition(pa);
        });
        b->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::DelayTime::create(0.5f), swap)));
    }
    // The running light along the bottom bar.
    auto bottom = child(nodes::MainMenu::imgBottom);
    if (!bottom) return;
    constexpr int kDots = 26;
    std::vector<engine::Node*> dots;
    for (int i = 1; i <= kDots; ++i) {
        auto dot = decoration("dotLight1.png");
        // Each dot is 5 percent fainter than the one before it: the first has opacity 255, the
        // second 242, the 26th about 70. The first dot sets off first, so the brightest leads and
        // the tail fades out.
        dot->setOpacity(static_cast<std::uint8_t>(255 * std::pow(0.95, i - 1)));
        dot->setPosition(180, 102);
        // A dot stays hidden at the start point until its first step, otherwise all 26 would lie
        // there in a heap.
        dot->setVisible(false);
        bottom->addChild(dot, 2);
        dots.push_back(dot.get());
    }
    // The count of dots under way is shared because the callback needs it to last from one call to
    // the next.
    auto moving = std::make_shared<int>(0);
    bottom->schedule(
        [dots, moving](float) {
            // One more dot sets off at each tick until all are moving. With a step of 10 per tick,
            // neighbours stay 10 apart without any spacing being stored.
            if (*moving < static_cast<int>(dots.size())) ++*moving;
            for (int i = 0; i < *moving; ++i) {
                auto* d = dots[static_cast<std::size_t>(i)];
                float x = d->getPosition().x + 10;
                // Past 640 a dot goes back to 180 unseen and shows again on its next step, at 190.
                // From 180 it takes 46 steps to reach 640 and the 47th sends it back, so a round
                // lasts 47 ticks of 0.05 s, about 2.35 s. The dots wrap at the same points, so
                // their spacing holds.
                if (x > 640) {
                    d->setVisible(false);
                    x = 180;
                } else if (x > 180) {
                    d->setVisible(true);
                }
                d->setPositionX(x);
            }
        },
        "runningLight", 0.05f);
}

void HomeLayer::formGroups(const engine::NodePtr& tipButtons) {
    auto n = [this](NodeName name) { return child(name); };
    // The outside view. Several controls, such as btnWarehouse and tipButtons, also stand in other
    // groups; that overlap is why changeUI must hide before it shows.
    UIgroup1 = {n(nodes::MainMenu::btnOutSide),
                n(nodes::MainMenu::imgBoomBg),
                n(nodes::MainMenu::imgHeadBg),
                n(nodes::MainMenu::btnHead),
                n(nodes::MainMenu::btnVip),
                n(nodes::MainMenu::btnFighting),
                n(nodes::MainMenu::btnCoins),
                n(nodes::MainMenu::btnWarehouse),
                n(nodes::MainMenu::btnWorldIntroduce),
                btnCrossWar,
                tipButtons};
    if (castleWarEnabled) {
        // The world view while the castle war is open, which adds its board and the dominion
        // button to the map tools.
        UIgroup2 = {n(nodes::MainMenu::btnWorld),
                    n(nodes::MainMenu::imgSearchBg),
                    n(nodes::MainMenu::btnFind),
                    n(nodes::MainMenu::btnWarehouse),
                    n(nodes::MainMenu::btnWorldIntroduce),
                    castleWarBoard.board,
                    n(nodes::MainMenu::btnDominionArea),
                    btnCrossWar,
                    tipButtons};
    } else {
        // Without the castle war btnDominionArea is left out, so changeUI never shows it again
        // after the constructor has hidden it. The tip buttons are left out as well and stay
        // hidden in the world view.
        UIgroup2 = {n(nodes::MainMenu::btnWorld),          n(nodes::MainMenu::imgSearchBg),
                    n(nodes::MainMenu::btnFind),           n(nodes::MainMenu::btnWarehouse),
                    n(nodes::MainMenu::btnWorldIntroduce), btnCrossWar};
    }
    // The base view, the fullest of the five. The task-guide bars are null in languages that have
    // none, which setGroupVisible allows.
    UIgroup3 = {n(nodes::MainMenu::imgBoomBg),
                n(nodes::MainMenu::imgHeadBg),
                n(nodes::MainMenu::btnHead),
                n(nodes::MainMenu::btnVip),
                n(nodes::MainMenu::btnFighting),
                n(nodes::MainMenu::btnCoins),
                n(nodes::MainMenu::btnWarehouse),
                n(nodes::MainMenu::btnShop),
                n(nodes::MainMenu::btnBase),
                n(nodes::MainMenu::btnLittleHelper),
                n(nodes::MainMenu::activityListRoot),
                taskGuideBar,
                storyTaskGuideBar};
    // The queue buttons are appended from btnArray as it is now, so it must be filled before
    // formGroups runs.
    for (const auto& b : btnArray) UIgroup3.push_back(b);
    UIgroup3.push_back(n(nodes::MainMenu::limitedSaleParent));
    // The sign-in reward and gift-code icons stand beside the activity column, so they go with it: in the other
    // views they would lie over the world tools, the legion's buildings and the war's score list.
    UIgroup3.push_back(n(nodes::MainMenu::btnFirstPay));
    UIgroup3.push_back(n(nodes::MainMenu::btnCDKey));
    UIgroup3.push_back(btnCrossWar);
    UIgroup3.push_back(tipButtons);
    UIgroup4 = {
        n(nodes::MainMenu::imgBoomBg),    n(nodes::MainMenu::imgHeadBg),     n(nodes::MainMenu::btnHead),
        n(nodes::MainMenu::btnVip),       n(nodes::MainMenu::btnFighting),   n(nodes::MainMenu::btnCoins),
        n(nodes::MainMenu::btnWarehouse), n(nodes::MainMenu::btnLegoinInfo), n(nodes::MainMenu::btnLeaveLegoin)};
    // The cross-server war keeps only the way back. Its one button is also in group 4, so hiding
    // group 4 clears this group too.
    UIgroup5 = {n(nodes::MainMenu::btnLeaveLegoin)};
}

void HomeLayer::setPageDots(int lit) {
    auto dots = child(nodes::MainMenu::pro_page_dot);
    if (!dots) return;
    // Exactly one dot is lit for 1, 2 or 3; any other number puts out all three.
    for (int i = 1; i <= 3; ++i)
        if (auto d = dots->getChildByName("dot" + std::to_string(i))) d->setVisible(i == lit);
}

// ---- view switching -------------------------------------------------------------------------------------

void HomeLayer::changeUI(const std::string& uiType) {
    shutChannelSelection();
    auto dots = child(nodes::MainMenu::pro_page_dot);
    auto sound = [this](const char* role) {
        if (playSound) playSound(role);
    };
    // uiType is named after the scene button that leads to a view, not after the view: "btnWorld"
    // leads to the base, so it shows group 3 with btnBase in it. In the same way "btnBase" shows
    // the outside view and "btnOutSide" the world view. An unknown type only shuts the channel
    // selection.
    if (uiType == "btnWorld") {
        sound("electricPower");
        // Hide first, then show. btnHead, for example, is in groups 1, 3 and 4, so showing group 3
        // before hiding the others would leave it hidden.
        for (auto* g : {&UIgroup1, &UIgroup2, &UIgroup4}) setGroupVisible(*g, false);
        setGroupVisible(UIgroup3, true);
        // Showing group 3 has just turned the little helper on, so the level test must come after
        // it to hide the helper again for higher levels.
        if (auto helper = child(nodes::MainMenu::btnLittleHelper))
            helper->setVisible(playerLevelHome() <= HomeRules::LITTLE_HELPER_HIDE_LV);
        if (dots) dots->setVisible(true);
        setPageDots(1);
    } else if (uiType == "btnBase") {
        sound("building");
        for (auto* g : {&UIgroup2, &UIgroup3, &UIgroup4}) setGroupVisible(*g, false);
        setGroupVisible(UIgroup1, true);
        if (dots) dots->setVisible(true);
        setPageDots(2);
    } else if (uiType == "btnOutSide") {
        sound("selectTarget");
        for (auto* g : {&UIgroup1, &UIgroup3, &UIgroup4}) setGroupVisible(*g, false);
        setGroupVisible(UIgroup2, true);
        if (dots) dots->setVisible(true);
        setPageDots(3);
    } else if (uiType == "legoin") {
        for (auto* g : {&UIgroup1, &UIgroup2, &UIgroup3}) setGroupVisible(*g, false);
        setGroupVisible(UIgroup4, true);
        if (dots) dots->setVisible(false);
    } else if (uiType == "crossWar") {
        for (auto* g : {&UIgroup1, &UIgroup2, &UIgroup3, &UIgroup4}) setGroupVisible(*g, false);
        setGroupVisible(UIgroup5, true);
    }
}

// ---- taps -----------------------------------------------------------------------------------------------

engine::NodePtr HomeLayer::crossWarView() const {
    // Null when the game world is not live or holds no such view. Callers can cast the result
    // directly, since casting a null pointer gives null.
    auto gw = std::dynamic_pointer_cast<GameWorldViews>(LayerManager::live("GameWorldLayer"));
    return gw ? gw->view(SceneType::kCrossWar) : nullptr;
}

void HomeLayer::switchScene(SceneType type, bool tips) {
    auto v = LayerManager::changeScene(type);
    // The tips are shown on the view that changeScene returns, so nothing follows when it returns
    // none.
    if (tips && v && showEnterTips) showEnterTips(v);
}

// Every control of the display ends a troop-move choice on the war map first, then clicks; its action follows.
void HomeLayer::beginTap() {
    // This does something only while the cross-server war view exists and is a CrossWarLayer. It
    // runs before the control's action, so the action never starts in the middle of a troop-move
    // choice.
    if (auto map = std::dynamic_pointer_cast<CrossWarLayer>(crossWarView())) map->enterNormalStatus();
    if (playSound) playSound("click");
}

// The tap's built-in click is turned off because beginTap plays one itself through playSound; with
// both, each tap would click twice. An empty action is allowed and gives a control that only
// clicks.
void HomeLayer::tapOn(NodeName node, std::function<void()> action) {
    onTap(node,
          [this, action = std::move(action)] {
              beginTap();
              if (action) action();
          },
          {.clickSound = false});
}

// Lets bindControls name a method directly; it goes through the overload above, so beginTap still
// runs first.
void HomeLayer::tapOn(NodeName node, void (HomeLayer::*action)()) {
    tapOn(node, [this, action] { (this->*action)(); });
}

// For a widget already at hand instead of a layout name. Its handler follows the same steps as the
// named one, so change both together.
void HomeLayer::tapOn(engine::ui::Widget& made, std::function<void()> action) {
    // The namespace is spelled out because inside the class a plain onTap finds the member, which
    // takes a node name.
    korvane::onTap(made,
                   [this, action = std::move(action)] {
                       beginTap();
                       if (action) action();
                   },
                   {.clickSound = false});
}

void HomeLayer::bindControls() {
    namespace n = nodes::MainMenu;
    // The scene button names the view it stands in and leads on to the next one: base, outside, world, base.
    tapOn(n::btnBase, &HomeLayer::toOutSideView);
    tapOn(n::btnOutSide, &HomeLayer::toWorldView);
    tapOn(n::btnWorld, &HomeLayer::toBaseView);
    tapOn(n::btnLeaveLegoin, &HomeLayer::leaveToBaseView);
    tapOn(n::btnLegoinInfo, &HomeLayer::openLegionInfo);

    // Screens opened with an empty record.
    struct Opens {
        NodeName node;
        const char* screen;
    };
    static constexpr Opens kOpens[] = {
        {n::btnPoints, "ChapterLayer"},      {n::btnMail, "MailLayer"},
        {n::btnPackage, "PackageLayer"},     {n::btnTask, "TaskLayer"},
        {n::btnFriends, "SocialityLayer"},   {n::btnBuffer, "BufferLayer"},
        {n::btnRanking, "RankingLayer"},     {n::btnSetting, "SettingLayer"},
        {n::btnFighting, "FightPowerLayer"}, {n::btnCoins, "BuyCoinLayer"},
        {n::btnWarehouse, "WarehouseLayer"}, {n::btnLoginDays, "OpenServiceLayer"},
        {n::btnActivity, "ActivityLayer"},   {n::btnGetEquip, "ExtractEquipLayer"},
        {n::btnSearch, "FindLayer"},         {n::btnFirstPay, "ContinueLayer"},
        {n::btnShop, "ShopLayer"},
    };
    // The lambda copies only the pointer to the screen's name. That name is a string literal, so
    // it stays valid long after this loop.
    for (const auto& o : kOpens) tapOn(o.node, [screen = o.screen] { openOverGameWorld(screen); });
    tapOn(n::btnGeneral, &HomeLayer::openMilitarySchool);
    tapOn(n::btnEquip, &HomeLayer::openEquipment);
    tapOn(n::btnArmy, &HomeLayer::openArmy);
    tapOn(n::btnHelp, &HomeLayer::openHelpPage);
    tapOn(n::btnHead, &HomeLayer::openPersonalInfo);
    tapOn(n::btnVip, &HomeLayer::openVip);
    tapOn(n::btnCDKey, &HomeLayer::openGiftCode);

    // The button is captured by value, since the loop variable is gone when the tap comes.
    // openQueue gets the button's layout name and tells the queues apart by it.
    for (auto queue : {n::btnTools, n::btnTeach, n::btnTanks, n::btnNormalBuilding})
        tapOn(queue, [this, queue] { openQueue(std::string(queue.name)); });
    tapOn(n::btnVipBuilding, &HomeLayer::buyBuilder);
    tapOn(n::btnOnlineGift, &HomeLayer::tapOnlineGift);
    tapOn(n::btnLimitedSale, &HomeLayer::tapLimitedSale);
    // The activity column's scroll marks and the activity centre only click.
    for (auto inert : {n::btnUp, n::btnDown, n::btnActivityCenter}) tapOn(inert, [] {});

    tapOn(n::btnChatChannel, &HomeLayer::toggleChannelSelection);
    tapOn(n::imgMainChatBg, &HomeLayer::openChat);
    tapOn(n::btnLittleHelper, &HomeLayer::openLittleHelper);

    // The pad is bound as a widget because its action needs the touch point, turned into the pad's
    // own coordinates so that startTyping can find what was touched. If the node is missing or no
    // widget, nothing is bound.
    if (auto* pad = dynamic_cast<engine::ui::Widget*>(child(n::imgSearchBg).get()))
        tapOn(*pad, [this, pad] { startTyping(pad->convertScreenToNodeSpace(pad->getTouchEndPosition())); });
    // All the keys share one handler and are told apart by their layout name, so renaming a key in
    // the layout also changes what keyTapped receives.
    for (auto key : {n::btnNum0, n::btnNum1, n::btnNum2, n::btnNum3, n::btnNum4, n::btnNum5, n::btnNum6, n::btnNum7,
                     n::btnNum8, n::btnNum9, n::btnClear, n::btnBack})
        tapOn(key, [this, key] { keyTapped(std::string(key.name)); });
    tapOn(n::btnSeek, &HomeLayer::gotoTypedTile);
    tapOn(n::btnCurPos, &HomeLayer::gotoOwnBase);
    tapOn(n::btnCollect, &HomeLayer::openCollectedTiles);
    tapOn(n::btnFind, &HomeLayer::showNearByPopup);
    tapOn(n::btnDominionArea, &HomeLayer::switchDominionAreaVisible);
    tapOn(n::btnWorldIntroduce, &HomeLayer::introduceView);
    // "Panel_4" takes touches without swallowing them and does nothing, not even click.
}

void HomeLayer::toOutSideView() { switchScene(SceneType::kOutSide, true); }
void HomeLayer::toWorldView() { switchScene(SceneType::kWorld, true); }
void HomeLayer::toBaseView() { switchScene(SceneType::kBase, true); }
// The same base view as toBaseView, but without the tips on entry.
void HomeLayer::leaveToBaseView() { switchScene(SceneType::kBase, false); }

void HomeLayer::openLegionInfo() {
    auto& guild = Player::instance().guildInfo;
    // The screen opens only when the full data is already there. Otherwise this tap just asks the
    // server for it and opens nothing; a tap after the answer does.
    if (guild.fullInfo()) {
        openOverGameWorld("LegoinInfoLayer");
    } else {
        guild.requestSelfGuildFullInfo();
    }
}

void HomeLayer::openMilitarySchool() {
    auto school = openOverGameWorld("MilitarySchoolLayer", engine::Value());
    // The cast gives null if no screen was made or if it is another kind of page, and the help
    // button is then skipped.
    if (auto page = std::dynamic_pointer_cast<FullScreenPageBase>(school)) page->showHelpButton();
}

void HomeLayer::openEquipment() {
    // The callback is handed to another screen and may outlive this layer. The weak pointer
    // neither keeps the layer alive nor dangles: once the layer is gone, lock gives null and the
    // refresh does nothing.
    std::weak_ptr<engine::Node> self = shared_from_this();
    auto refresh = engine::Value(engine::ValueCallable([self](const engine::ValueList&) {
        if (auto hud = std::static_pointer_cast<HomeLayer>(self.lock())) hud->equipCountChange();
        return engine::Value();
    }));
    openOverGameWorld("EquipLayer", engine::Value::record({{"func", refresh}}));
}

void HomeLayer::openArmy() {
    auto& frames = engine::SpriteFrameCache::instance();
    // The sheets are loaded before the screen is created, so their frames are in the cache when it
    // is built. Sheets already loaded are not read again.
    for (const char* sheet : {"PlaneImage.plist", "troopsUI.plist", "HomeLayerUI.plist", "EquipmentUI.plist"})
        if (!frames.isSheetLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
    openOverGameWorld("ArmyLayer");
}

void HomeLayer::openHelpPage() {
    const auto& lang = UtilTools::language();
    // The "cn" page has no prefix; other languages put theirs in front, so "en" opens
    // "en_help.html".
    openOverGameWorld("HtmlView", engine::Value(lang == "cn" ? std::string("help.html") : lang + "_help.html"));
}

void HomeLayer::openPersonalInfo() {
    LayerManager::createLayerWithProtection("PersonalInfoLayer", LayerManager::live("GameWorldLayer"),
                                            engine::Value::record({}));
}

void HomeLayer::openVip() { openOverGameWorld("VipLayer", engine::Value()); }
void HomeLayer::openGiftCode() { LayerManager::createModal("CDKeyLayer", engine::Value::record({})); }
void HomeLayer::openLittleHelper() { LayerManager::createModal("PopupLittleHelper"); }
void HomeLayer::openDominionWar() { openOverGameWorld("DominionWar", engine::Value()); }
void HomeLayer::openCrossWarRooms() { openOverGameWorld("CrossWarSelectRoom", engine::Value(true)); }

void HomeLayer::toggleChannelSelection() {
    if (channelSelection) {
        shutChannelSelection();
    } else {
        showChannelSelection();
    }
}

void HomeLayer::chooseChannel(int channel) {
    // The filter changes before the chat line is refreshed, so the line shown and the button's
    // label both follow the new channel.
    channelFilterId = channel;
    setLatestChatMsg();
    auto button = child(nodes::MainMenu::btnChatChannel);
    if (auto t = std::dynamic_pointer_cast<Text>(button ? button->getChildByName("txt") : nullptr))
        t->setString(channelName(channelFilterId));
}

void HomeLayer::gotoTypedTile() {
    auto x = child<Text>(nodes::MainMenu::labX), y = child<Text>(nodes::MainMenu::labY);
    try {
        // std::stoi throws on text that doesn't start with a number, such as an empty box, and on
        // a number too large for int; both end in the log line below. That line can read x and y
        // freely, because nothing here throws before both have been tested.
        if (gotoTile && x && y) gotoTile(std::stoi(x->getString()), std::stoi(y->getString()));
    } catch (const std::exception&) {
        engine::log().info("HomeLayer: the coordinates \"{}\", \"{}\" are no tile", x->getString(), y->getString());
    }
}

void HomeLayer::gotoOwnBase() {
    // Does nothing until the character data has arrived, since the base's coordinates come from
    // it.
    if (const auto& c = Player::instance().charInfo; c && gotoTile) gotoTile(c->basex(), c->basey());
}

void HomeLayer::openCollectedTiles() {
    if (auto social = std::dynamic_pointer_cast<SocialityLayer>(openOverGameWorld("SocialityLayer")))
        social->switchToPage(3);
}

// The world view's rules, or the outside view's guide: whichever of the two shows.
void HomeLayer::introduceView() {
    auto gw = std::dynamic_pointer_cast<GameWorldViews>(LayerManager::live("GameWorldLayer"));
    auto world = gw ? gw->view(SceneType::kWorld) : nullptr;
    auto outside = gw ? gw->view(SceneType::kOutSide) : nullptr;
    // The world view is tested first and wins if both are visible. When neither is, the tap does
    // nothing beyond its click.
    if (world && world->isVisible()) {
        LayerManager::createModal("PopWorldIntroduce");
    } else if (outside && outside->isVisible()) {
        ViewHooks::instance().runGuide("OutSide");
    }
}

// ---- attention mark and languages -----------------------------------------------------------------------

engine::NodePtr HomeLayer::takeAttentionOfButton(const std::string& name) {
    // Later matches replace earlier ones: first the btns list, then the bottom row, then the
    // special names. An unknown name leaves this null, and the method then returns null without
    // drawing a mark.
    engine::NodePtr found;
    for (const auto& b : btns)
        if (b->getName() == name) found = b;
    for (const auto& b : btnNames)
        if (b->getName() == name) found = b;
    if (name == "btnFirstPay" || name == "btnHead" || name == "btnFind") found = node(name);
    bool chat = false;
    if (name == "btnTalking") {
        // The chat line has no button called "btnTalking", so its background stands in, and the
        // mark gets a fixed place instead of the background's middle.
        found = imgMainChatBg;
        chat = true;
    }
    // The activity button is taken by its position in btns, so the order of that list matters
    // here.
    if (name == "btnActivity" && btns.size() > 1) found = btns[1];
    if (!found) return nullptr;
    auto mark = engine::Sprite::createWithSpriteFrameName("GuideSelect.png", {80, 80});
    mark->setName("attentionMark");
    const auto& size = found->getContentSize();
    // The mark is a child of this layer, not of the button, so the button's middle goes through
    // world space into the layer's own. This holds wherever the button sits in the layout, also
    // inside a scrolled list.
    mark->setPosition(chat ? engine::Vec2(320, 140)
                           : convertToNodeSpace(found->convertToWorldSpace({size.width / 2, size.height / 2})));
    addChild(mark, 50);
    // The mark turns twice in one second and then removes itself, so callers have nothing to clean
    // up.
    mark->runAction(engine::Sequence::create(engine::RotateBy::create(1, 720), engine::RemoveSelf::create()));
    return found;
}

void HomeLayer::setImgLanguage(const engine::NodePtr& image, const std::string& cn, const std::string& en,
                               const std::string& tw) {
    auto img = std::dynamic_pointer_cast<ImageView>(image);
    const auto file = languagePick(cn, en, tw);
    // A missing image, a node of another type or an unknown language leaves the picture as it is.
    if (img && !file.empty()) img->loadTexture(file);
}

std::shared_ptr<engine::Sprite> HomeLayer::decoration(const std::string& frame) {
    if (engine::SpriteFrameCache::instance().getSpriteFrameByName(frame))
        return engine::Sprite::createWithSpriteFrameName(frame);
    // A missing frame gives an empty sprite instead of null, so callers can name, place and add
    // the result without a test.
    return engine::Sprite::create();
}

engine::FiniteActionPtr HomeLayer::frameAnimation(const std::vector<std::string>& frames, float delay, unsigned loops) {
    auto anim = engine::Animate::animationFromFrameNames(frames, delay, loops);
    // When none of the frames is found, a pause of the same length takes the animation's place, so
    // sequences built on it keep their timing: 8 names at 0.05 s and 2 loops wait 0.8 s.
    if (anim->frames.empty()) return engine::DelayTime::create(delay * static_cast<float>(frames.size() * loops));
    return engine::Animate::create(anim);
}

void HomeLayer::setBtnLanguage(const engine::NodePtr& button, const std::string& cn, const std::string& en,
                               const std::string& tw) {
    auto b = std::dynamic_pointer_cast<Button>(button);
    const auto file = languagePick(cn, en, tw);
    if (!b || file.empty()) return;
    // All three states get the same picture; otherwise a pressed or disabled button would fall
    // back to the layout's word in another language.
    b->loadTextureNormal(file);
    b->loadTexturePressed(file);
    b->loadTextureDisabled(file);
}

void HomeLayer::onLanguageChanged() {
    auto load = [this](NodeName parent, const char* image, const char* tex) {
        auto p = child(parent);
        // A missing button or inner image is passed over, so each of the loads below stands alone.
        auto img = p ? std::dynamic_pointer_cast<ImageView>(p->getChildByName(image)) : nullptr;
        if (img) img->loadTexture(ViewLang::getTex(tex));
    };
    namespace n = nodes::MainMenu;
    load(n::btnCurPos, "imgcur", "w_curpos.png");
    load(n::btnCollect, "imgColl", "w_collect.png");
    load(n::btnSeek, "imgtele", "w_tele.png");
    load(n::btnFind, "imgglass", "w_glasses.png");
    load(n::btnDominionArea, "icon", "dominionVisible.png");
}

void HomeLayer::onEnterForeground(double) { onOnlineActivity(); }

// ---- scene entry and listeners --------------------------------------------------------------------------

void HomeLayer::onEnter() {
    ViewBase::onEnter();
    updateMaxPower();
    updateResource();
    onUpdateHeadBtnInfo();
    setLatestChatMsg();
    refreshTaskBadge();
    refreshMailBadge();
    refreshItemBadge();
    refreshFriendsBadge();
    // The listeners are added after the refreshes above, and onExit removes them, so each entry
    // starts from an empty set.
    registerListeners(true);
    if (playerLevelHome() <= HomeRules::LITTLE_HELPER_HIDE_LV) showLittleHelperBubble();
    scheduleOnce(
        [this](float) {
            // The castle is checked when the half second is over, not on entry, so guild data that
            // arrives in between still counts.
            if (!Player::instance().guildInfo.getOccupiedCastle()) switchDominionAreaVisible();
        },
        "dominionAreas", 0.5f);
    // The timer first fires after a second, so this direct call fills the buttons at once.
    updateQuickButtons();
    schedule([this](float) { updateQuickButtons(); }, "quickButtons", 1);
}

void HomeLayer::onEnterTransitionDidFinish() {
    ViewBase::onEnterTransitionDidFinish();
    onSaleActivities();
    onOnlineActivity();
    onActivityRewardCountChanged();
}

void HomeLayer::onExit() {
    // The listeners go first, so no event can reach the layer while it is being taken down.
    registerListeners(false);
    onlineGiftWait_.reset();
    ViewBase::onExit();
}

void HomeLayer::registerListeners(bool on) {
    // Switching off drops every listener at once, so a new one added to events_ in a follow method
    // needs no matching removal here.
    if (!on) return events_.clear();
    followCharacter();
    followJobs();
    followActivities();
}

// The head, the currencies and the badges of the bottom row.
void HomeLayer::followCharacter() {
    auto& e = events_;
    e.onEach<svr::S2C_EXPERIENCE_CHANGE, svr::S2C_ENERGY_CHANGE>(&HomeLayer::onUpdateHeadBtnInfo, this);
    e.on<svr::S2C_RESOURCE_CHANGED>(
        "HomeLayer",
        [this] {
            updateResource();
            // One message can change both the resources and the gold, so both displays are
            // refreshed.
            updateGold();
        },
        this);
    e.on<svr::S2C_MAX_POWER_CHANGED>(&HomeLayer::updateMaxPower, this);
    e.onEach<svr::S2C_GOLD1_CHANGE, svr::S2C_GOLD2_CHANGE>(&HomeLayer::updateGold, this);
    e.on<GlobalTable::EventChatUnreadNumChange>(
        "HomeLayer",
        [this] {
            // Once before the next frame for all the messages of a frame: a flood of long lines would
            // otherwise decode and measure each one, three times with the chat open.
            if (chatLineDue_) return;
            // The flag is set before scheduling and cleared before the line is rebuilt, so a
            // message that arrives during the rebuild can ask for another one. Ten messages in one
            // frame lead to one rebuild.
            chatLineDue_ = true;
            scheduleOnce(
                [this](float) {
                    chatLineDue_ = false;
                    setLatestChatMsg();
                },
                "latestChatMsg", 0);
        },
        this);
    e.on<svr::S2C_PHOTO_CHANGED>(&HomeLayer::headChange, this);
    e.onEach<svr::S2C_TROOP_STATUS_CHANGED, svr::S2C_TROOP_SENT_OUT, svr::S2C_REPAIR_TANK_COUNT_CHANGED>(
        &HomeLayer::refreshArmyBadge, this);
    e.on<svr::S2C_LEVELUP>(&HomeLayer::onLevelup, this);
    e.onEach<svr::S2C_QUEST_ADD_LIST, svr::S2C_QUEST_PROGRESS_CHANGED, svr::S2C_QUEST_REWARD_CLAIMED>(
        &HomeLayer::refreshTaskBadge, this);
    e.on<svr::S2C_MAIL_NUM_CHANGE>(
        "HomeLayer",
        [this](const proto::MailNumProto& counts) {
            // Only mailboxes 1 to 3 count towards the badge; changes in others are ignored.
            if (counts.mailboxid() >= 1 && counts.mailboxid() <= 3) refreshMailBadge();
        },
        this);
    e.on<svr::S2C_MAIL_LIST>(&HomeLayer::refreshMailBadge, this);
    e.on<svr::S2C_ITEM_NUM_CHANGE>(&HomeLayer::refreshItemBadge, this);
    e.on<svr::S2C_PLAYER_PROSPERITY_CHANGED>(&HomeLayer::prosperityChange, this);
    e.on<svr::S2C_VIP_CHANGE>(&HomeLayer::onVipChanged, this);  // the label and the shine
    e.on<svr::S2C_PLAYER_BASE_MOVED>(
        "HomeLayer",
        [this] {
            // A moved base changes the battle button as well as the coordinates shown, so both are
            // refreshed.
            refreshBattleButtonView();
            showBaseCoordinates();
        },
        this);
    e.onEach<svr::S2C_RELATION_INFO, svr::S2C_CONCERNS_INFO, svr::S2C_SOCIAL_NEW_FOLLOWER,
             svr::S2C_SOCIAL_REMOVE_FOLLOWER>(&HomeLayer::refreshFriendsBadge, this);
    e.on<svr::S2C_NAME_CHANGED>(
        "HomeLayer",
        [this](int status, const std::string& name) {
            if (status != 0) return;
            if (auto label = child<Text>(nodes::SocialityLayer::labName)) label->setString(name);
        },
        this);
}

// The queue buttons' counts: building, research, production.
void HomeLayer::followJobs() {
    auto& e = events_;
    e.on<svr::S2C_BUY_BUILDING_WORKER_COUNT>(
        "HomeLayer",
        [this] {
            // The loading cover is removed before the notice and the new counts, so the result of
            // the purchase is not shown beneath it.
            LayerManager::removeLoading();
            LayerManager::createNotice({TT(txt::homelayer::BuildingQueueBought), "word", shared_from_this()});
            setBuildingsCount();
            refreshBtnArrayAndBtnBuild();
        },
        this);
    e.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(
        "HomeLayer",
        [this](std::int64_t building) {
            LayerManager::createNotice({TT(txt::homelayer::BuildingUpgradeFinished)});
            setBuildingsCount();
            // Only an upgrade of building 1 brings the helper's bubble back, and only while the
            // player's level is within the helper's limit.
            if (building == 1 && playerLevelHome() <= HomeRules::LITTLE_HELPER_HIDE_LV) showLittleHelperBubble();
        },
        this);
    e.onEach<svr::S2C_BUILDING_UPGRADE_STARTED, svr::S2C_BUILDING_UPGRADE_CANCELED>(&HomeLayer::setBuildingsCount,
                                                                                    this);
    e.onEach<svr::S2C_TANK_CREATE_STARTED, svr::S2C_TANK_CREATE_FINISHED, svr::S2C_TANK_CREATE_CANCELED>(
        &HomeLayer::setCreatingPlaneCount, this);
    e.on<svr::S2C_SPEEDUP_SUCCEEDED>(
        "HomeLayer",
        [this](int kind) {
            // The event tells which kind of job was sped up, so just that queue's count is read
            // again; an unknown kind changes nothing.
            switch (kind) {
                case mdl::SpeedupType::Building: setBuildingsCount(); break;
                case mdl::SpeedupType::Plane: setCreatingPlaneCount(); break;
                case mdl::SpeedupType::Tech: setTechingCount(); break;
                default: break;
            }
        },
        this);
    e.on<svr::S2C_TECH_UPGRADE_FINISHED>(
        "HomeLayer",
        [this] {
            LayerManager::createNotice({TT(txt::homelayer::ResearchFinished)});
            setTechingCount();
        },
        this);
    e.onEach<svr::S2C_TECH_UPGRADE_STARTED, svr::S2C_TECH_UPGRADE_CANCELED>(&HomeLayer::setTechingCount, this);
    e.on<svr::S2C_BUFFITEM_CREATE_FINISHED>(
        "HomeLayer",
        [this] {
            // The notice is for finished items only; starting or cancelling one, below, just
            // updates the count.
            LayerManager::createNotice({TT(txt::homelayer::ItemProduced)});
            setProduceCount();
        },
        this);
    e.onEach<svr::S2C_BUFFITEM_CREATE_STARTED, svr::S2C_BUFFITEM_CREATE_CANCELED>(&HomeLayer::setProduceCount, this);
}

// The activity icons and their reward counts, daily chests and the cross-server war button.
void HomeLayer::followActivities() {
    auto& e = events_;
    e.onEach<svr::S2C_ONLINE_ACTIVITY, svr::S2C_ENTER_FOREGROUND>(&HomeLayer::onOnlineActivity, this);
    // A count, then the activities' total.
    const auto counted = [this](auto count) {
        // The inner lambda is stored by the event list and outlives this call, so it copies the
        // member pointer. The single count is renewed first because the total is refreshed after
        // it and should not see the old one.
        return [this, count] {
            (this->*count)();
            onActivityRewardCountChanged();
        };
    };
    e.on<svr::S2C_EQUIP_DRAWED>("HomeLayer", counted(&HomeLayer::setEquipDrawCount), this);
    e.on<svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED>("HomeLayer", counted(&HomeLayer::setCountOfContinueLogin),
                                                        this);
    e.on<svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED>("HomeLayer", counted(&HomeLayer::setCountOfCumulative), this);
    e.on<svr::S2C_DRAW_TREASURE_ITEM>("HomeLayer", counted(&HomeLayer::setTreasureCount), this);
    e.on<svr::S2C_SALE_ACTIVITIES>(&HomeLayer::onSaleActivities, this);
    e.on<svr::S2C_ACTIVITY_REWARD_COUNT>(&HomeLayer::onActivityRewardCountChanged, this);
    e.on<svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED>(
        "HomeLayer",
        [](int points, int, int oldPoints) {
            // The event delivers the new points first and the old points last, while the rule
            // takes the old ones first, so mind the order. Comparing the two lets the notice
            // appear when a chest's mark is passed, not at every gain above it.
            if (HomeRules::dailyBoxCrossed(GConfig::getConfig("DayQuestGift").rows(), oldPoints, points))
                LayerManager::createNotice({TT(txt::homelayer::DailyChestOpened)});
        },
        this);
    // Only the status is passed on from the message; the button's look depends on nothing else in
    // it.
    e.on<svr::S2C_CROSS_WAR_STATUS>(
        "HomeLayer", [this](const proto::CrossWarStatusInfo& war) { onCrossWarBtnStatusChanged(war.status()); }, this);
}

}  // namespace korvane
