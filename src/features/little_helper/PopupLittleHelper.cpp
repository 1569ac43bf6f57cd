#include "src/features/little_helper/PopupLittleHelper.h"

#include <map>

#include "engine/scene/Action.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/little_helper/LittleHelperController.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"

namespace korvane {
namespace {

constexpr int kPopupLittleHelperTitleText = 9636, kTipsText = 9637, kProtectedText = 2133;
// The body drops behind its surroundings while it grows in; the mask stays below it throughout.
constexpr int kFrontZ = 1, kBehindZ = -1, kMaskZ = -2;

}  // namespace

const std::array<int, PopupLittleHelper::kButtons>& PopupLittleHelper::wordsTable(int page) {
    static const std::map<int, std::array<int, kButtons>> table{
        {MAIN_PAGE, {9638, 9639, 9640, 9641, 1749, 0}},
        {DEVELOP_PAGE, {9642, 9643, 9644, 9645, 9646, 9647}},
        {POWER_PAGE, {9648, 9649, 9650, 9651, 9652, 9653}},
        {FEELBORED_PAGE, {9654, 9655, 9656, 9657, 9658, 9659}},
        {COOL_PAGE, {9660, 9661, 9662, 9663, 9664, 9665}},
    };
    static const std::array<int, kButtons> none{};
    const auto it = table.find(page);
    return it == table.end() ? none : it->second;
}

int PopupLittleHelper::destinationOf(int page, int button) {
    if (page < DEVELOP_PAGE || page > COOL_PAGE || button < 1 || button > kButtons) return 0;
    // The goal pages list the goals in number order, six a page.
    return (page - DEVELOP_PAGE) * kButtons + button;
}

PopupLittleHelper::PopupLittleHelper(const engine::Value&) : ViewClass("PopupLittleHelper") {
    if (auto title = child<engine::ui::Text>("labTitle")) title->setString(TT(kPopupLittleHelperTitleText).text());
    if (auto tips = child<engine::ui::Text>("labTips")) tips->setString(TT(kTipsText).text());
    bindButtons();
    if (auto mask = child<engine::ui::Widget>("mask")) {
        mask->setLocalZOrder(kMaskZ);
        mask->setTouchEnabled(true);
        mask->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended) return;
            playSoundByName("click");
            removeFromParent();
        });
    }
    changeStateTo(MAIN_PAGE);
}

void PopupLittleHelper::changeStateTo(int page) {
    page_ = page;
    auto body = child("popRoot");
    if (body) {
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
        if (page == MAIN_PAGE && i == 4 && !inLegion) shown = false;
        button->setVisible(shown);
        if (!shown) continue;
        button->setScale(1);
        button->setTitleText(TT(text).text());
        UtilTools::btnTitleInWidth(button, kTitleWidth);
    }
    if (body) {
        std::weak_ptr<engine::Node> weak = body;
        body->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1), engine::CallFunc::create([weak] {
            if (auto b = weak.lock()) b->setLocalZOrder(kFrontZ);
        })));
    }
}

void PopupLittleHelper::onButton(const std::string& name) {
    if (name.size() != 4 || name.rfind("btn", 0) != 0) return;
    const int button = name[3] - '0';
    if (button < 1 || button > kButtons) return;
    if (page_ == MAIN_PAGE) {
        if (button <= 4) return changeStateTo(DEVELOP_PAGE + button - 1);
        if (button == 5) superCastle();
        return;
    }
    if (const int goal = destinationOf(page_, button)) startGoal(goal);
}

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
    controller.setGuide(destination);
    controller.nextStep();
    removeFromParent();
}

}  // namespace korvane
