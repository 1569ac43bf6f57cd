/*
 * Fills a six-button menu in place, turning one set of widgets into the main page or one of four
 * goal pages. The constructor wires the taps once; changeStateTo then records the page, sets
 * titles and visibility, and replays the grow-in. Each tap reaches choose, which reads page_ to
 * tell a page change from a goal. Both the goal pages and the super castle entry end in startGoal,
 * which hands a goal number to LittleHelperController and closes the menu.
 */
#include "src/features/little_helper/PopupLittleHelper.h"

#include <map>

#include "engine/scene/Action.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/little_helper/LittleHelperController.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/PopupLittleHelper.h"

namespace korvane {
namespace {

constexpr TextId kPopupLittleHelperTitleText = txt::littlehelper::LittleHelper,
                 kTipsText = txt::littlehelper::LikeCommander,
                 kProtectedText = txt::littlehelper::SuperCastleProtectedCome;
// The body drops behind its surroundings while it grows in; the mask stays below it throughout.
constexpr int kFrontZ = 1, kBehindZ = -1, kMaskZ = -2;

}  // namespace

// A page outside the table yields six zeros, and changeStateTo hides a button whose text id is 0,
// so an unknown page shows no buttons instead of failing. Both arrays are static, so the returned
// reference stays valid.
const std::array<int, PopupLittleHelper::kButtons>& PopupLittleHelper::wordsTable(int page) {
    static const std::map<int, std::array<int, kButtons>> table{
        {MAIN_PAGE,
         {txt::littlehelper::Develop, txt::littlehelper::Stronger, txt::littlehelper::Bored, txt::littlehelper::Cool,
          txt::homeboards::SuperCastleWar, 0}},
        {DEVELOP_PAGE,
         {txt::things::CommandCentre, txt::things::TankFactory, txt::littlehelper::Fields, txt::things::ScienceCentre,
          txt::littlehelper::Monthly, txt::littlehelper::Login}},
        {POWER_PAGE,
         {txt::littlehelper::GearUp, txt::littlehelper::Upgrade, txt::littlehelper::Tanks,
          txt::littlehelper::Leadership, txt::littlehelper::Skills, txt::littlehelper::Research}},
        {FEELBORED_PAGE,
         {txt::littlehelper::Events, txt::littlehelper::Equipment, txt::littlehelper::Chat, txt::littlehelper::Friends,
          txt::littlehelper::Portrait, txt::fightpower::Rankings}},
        {COOL_PAGE,
         {txt::littlehelper::Campaign, txt::littlehelper::Raid, txt::littlehelper::Gather, txt::littlehelper::Tasks,
          txt::littlehelper::Legion, txt::littlehelper::Boost}},
    };
    static const std::array<int, kButtons> none{};
    const auto it = table.find(page);
    return it == table.end() ? none : it->second;
}

// With DEVELOP_PAGE at 2, button 2 of POWER_PAGE (3) gives (3 - 2) * 6 + 2 = 8, TO_ADVANCED_EQUIP,
// and the last button of COOL_PAGE gives 24, TO_SPEED_RES. The order of LHC::Value, of Page_State
// and of the titles in wordsTable must therefore change together. The main page gives 0, as its
// buttons are no goals.
int PopupLittleHelper::destinationOf(int page, int button) {
    if (page < DEVELOP_PAGE || page > COOL_PAGE || button < 1 || button > kButtons) return 0;
    // The goal pages list the goals in number order, six a page.
    return (page - DEVELOP_PAGE) * kButtons + button;
}

PopupLittleHelper::PopupLittleHelper(const engine::Value&) : ViewClass("PopupLittleHelper") {
    if (auto title = child<engine::ui::Text>(nodes::PopupLittleHelper::labTitle))
        title->setString(TT(kPopupLittleHelperTitleText).text());
    if (auto tips = child<engine::ui::Text>(nodes::PopupLittleHelper::labTips)) tips->setString(TT(kTipsText).text());
    const NodeName buttons[kButtons] = {nodes::PopupLittleHelper::btn1, nodes::PopupLittleHelper::btn2,
                                        nodes::PopupLittleHelper::btn3, nodes::PopupLittleHelper::btn4,
                                        nodes::PopupLittleHelper::btn5, nodes::PopupLittleHelper::btn6};
    for (int button = 1; button <= kButtons; ++button) onTap(buttons[button - 1], [this, button] { choose(button); });
    if (auto mask = child<engine::ui::Widget>(nodes::PopupLittleHelper::mask)) {
        mask->setLocalZOrder(kMaskZ);
        korvane::onTap(*mask, [this] { removeFromParent(); });
    }
    changeStateTo(MAIN_PAGE);
}

void PopupLittleHelper::changeStateTo(int page) {
    page_ = page;
    auto body = child(nodes::PopupLittleHelper::popRoot);
    if (body) {
        // A page picked during the 0.1 second growth would otherwise leave the earlier sequence
        // running, with two scalings on one body and the older one raising it to the front too
        // early.
        body->stopAllActions();
        body->setLocalZOrder(kBehindZ);
        body->setScale(0.7f);
    }
    const auto& titles = wordsTable(page);
    const auto& info = Player::instance().charInfo;
    const bool inLegion = info && info->guildid() != 0;
    for (int i = 0; i < kButtons; ++i) {
        auto button = child<engine::ui::Button>("btn" + std::to_string(i + 1));
        if (!button) continue;
        const int text = titles[static_cast<std::size_t>(i)];
        bool shown = text != 0;
        // Index 4 is button 5, the super castle entry, offered only to a player in a legion.
        // Without charInfo the player counts as having none.
        if (page == MAIN_PAGE && i == 4 && !inLegion) shown = false;
        button->setVisible(shown);
        if (!shown) continue;
        button->setScale(1);
        button->setTitleText(TT(text).text());
        UtilTools::btnTitleInWidth(button, kTitleWidth);
    }
    if (body) {
        // The action holds only a weak pointer, so a pending growth does not keep the body alive
        // once the menu has closed.
        std::weak_ptr<engine::Node> weak = body;
        body->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1), engine::CallFunc::create([weak] {
                                                     if (auto b = weak.lock()) b->setLocalZOrder(kFrontZ);
                                                 })));
    }
}

void PopupLittleHelper::choose(int button) {
    if (page_ == MAIN_PAGE) {
        // Buttons 1 to 4 map to pages 2 to 5: button 3 gives 2 + 3 - 1 = 4, FEELBORED_PAGE.
        if (button <= 4) return changeStateTo(DEVELOP_PAGE + button - 1);
        if (button == 5) superCastle();
        return;
    }
    if (const int goal = destinationOf(page_, button)) startGoal(goal);
}

// Without charInfo the castle counts as protected. The protected notice leaves the menu open, only
// the two open states start the goal, and a status outside these three does nothing.
void PopupLittleHelper::superCastle() {
    const auto& info = Player::instance().charInfo;
    const int status = info ? info->empiremainbldginfo().status() : mdl::EmpireBldgStatus::Protected;
    if (status == mdl::EmpireBldgStatus::Protected) {
        LayerManager::createModal("Popup11", engine::Value::record({{"str", engine::Value(kProtectedText)}}));
    } else if (status == mdl::EmpireBldgStatus::OpenNoBattle || status == mdl::EmpireBldgStatus::OpenInBattle) {
        startGoal(LHC::TO_SUPER_CASTLE);
    }
}

void PopupLittleHelper::startGoal(int destination) {
    auto self = shared_from_this();  // alive until the menu has closed
    auto& controller = LittleHelperController::instance();
    // setGuide only installs the chain, so nextStep must follow to put up the first pointer. The
    // menu closes even when the guide manager did not take the guide.
    controller.setGuide(destination);
    controller.nextStep();
    removeFromParent();
}

}  // namespace korvane
