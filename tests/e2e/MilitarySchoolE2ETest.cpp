// The military school reached as a player reaches it: device login against the test server, the heads-up
// display's "btnGeneral", drawn headless to a picture; then recruiting and levelling up answered by the server.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralAdvancedLayer.h"
#include "src/features/generals/GeneralDecomposeLayer.h"
#include "src/core/app/TextTable.h"
#include "src/features/generals/GeneralLevelUpLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;
using korvane::Player;
using korvane::generals::GeneralLevelUpLayer;
using korvane::generals::GeneralRecruitLayer;
using korvane::generals::MilitarySchoolLayer;

// Takes the military school and the screens around it through opening, drawing and two requests to
// the server. Each test creates the headless renderer, logs in through toHome and resets the
// director at its end. Screens are opened by a tap or by LayerManager, then found by name and cast
// to their type, so a missing screen gives null. Where an answer is needed, frames() waits for a
// condition, while seconds() just lets time pass. Results are read from the shared Player record,
// and the server's request log shows what was sent.
class MilitarySchoolE2ETest : public e2etest::DeviceLoginTest {
protected:
    void toHome() { toQuietHome(); }
    static std::shared_ptr<MilitarySchoolLayer> school() {
        return std::dynamic_pointer_cast<MilitarySchoolLayer>(LayerManager::live("MilitarySchoolLayer"));
    }
    // Read anew from the player's record at each call, so a count taken before a request can be
    // compared with one taken after it.
    static int cards() { return Player::instance().charInfo->generalcards().generalcards_size(); }
};

TEST_F(MilitarySchoolE2ETest, TheSchoolFromTheGeneralButtonListsThePlayersGenerals) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    auto hud = std::dynamic_pointer_cast<korvane::ViewBase>(world->homeLayer);
    ASSERT_NE(hud, nullptr);
    auto button = hud->child("btnGeneral");
    ASSERT_NE(button, nullptr);
    tap(*button);
    seconds(0.6f);
    ASSERT_NE(school(), nullptr);
    // The order counts too: 500002 has to stand before 500001.
    EXPECT_EQ(school()->shownIds(), (std::vector<std::int64_t>{500002, 500001}));
    EXPECT_NE(school()->getChildByName("btnHelp"), nullptr);

    // The callback advances the game by one short frame for the picture; an empty file name means
    // that none was made.
    const std::string file = testsupport::shootFrame(*r, "military_school.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);
    // Resetting here, inside the test body, lets the scene go while r is still in scope.
    engine::Director::instance().reset();
}

// The screens the school opens, each drawn once (pictures to look at; the checks are in the screen tests).
TEST_F(MilitarySchoolE2ETest, TheSchoolsScreensDrawWithoutMissingPictures) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    // A failed ASSERT inside this lambda leaves only the lambda, so the remaining screens are
    // still drawn and one run reports every failing picture.
    auto shoot = [&](const std::string& name) {
        seconds(0.6f);
        const std::string file = testsupport::shootFrame(*r, name, [&] { seconds(0.016f); });
        ASSERT_FALSE(file.empty());
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_GT(busyShare(s), 0.05) << name;
        SDL_FreeSurface(s);
    };
    LayerManager::createLayer("MilitarySchoolLayer", nullptr, engine::Value::record({}));
    seconds(0.3f);
    school()->touchRow(school()->list()->getItem(1), engine::ui::TouchEventType::Ended);
    shoot("general_card.png");
    // The card is found among the modals, not the live layers, and is taken off its parent so that
    // it does not cover the next picture.
    if (auto card = LayerManager::getModal("GeneralPropertyLayer")) card->removeFromParent();
    LayerManager::createLayer("GeneralRecruitLayer");
    shoot("general_recruit.png");
    std::dynamic_pointer_cast<GeneralRecruitLayer>(LayerManager::live("GeneralRecruitLayer"))->recruit(5);
    // The layer is looked up again in each frame and may be null, so the wait holds no pointer to
    // a screen that has gone.
    ASSERT_TRUE(frames([&] {
        auto recruit = std::dynamic_pointer_cast<GeneralRecruitLayer>(LayerManager::live("GeneralRecruitLayer"));
        return recruit && recruit->result()->isVisible();
    }));
    shoot("general_recruit_result.png");
    LayerManager::removeLayer("GeneralRecruitLayer");
    LayerManager::createLayer("GeneralAdvancedLayer");
    shoot("general_advance.png");
    if (auto adv = std::dynamic_pointer_cast<korvane::generals::GeneralAdvancedLayer>(
            LayerManager::live("GeneralAdvancedLayer"))) {
        adv->tapSlot(1);  // empties it
        adv->tapSlot(1);  // the chooser for the cards in no slot
        shoot("general_advance_chooser.png");
    }
    LayerManager::removeLayer("GeneralAdvancedLayer");
    // The value passed along picks the general to show, here 500001.
    LayerManager::createLayer("GeneralLevelUpLayer", nullptr, engine::Value(500001));
    shoot("general_levelup.png");
    LayerManager::removeLayer("GeneralLevelUpLayer");
    LayerManager::createLayer("GeneralBookLayer");
    shoot("general_codex.png");
    LayerManager::removeLayer("GeneralBookLayer");
    // Built directly and put on the scene at the modal height, so there is no removeLayer for it;
    // the reset below clears it away.
    auto decompose = std::make_shared<korvane::generals::GeneralDecomposeLayer>(500001, true, 3);
    LayerManager::getCurrentScene()->addChild(decompose, LayerManager::kModalZOrder);
    shoot("general_decompose.png");
    engine::Director::instance().reset();
}

TEST_F(MilitarySchoolE2ETest, RecruitingAndLevellingUpAreAnsweredFromThePlayersState) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    const int before = cards();
    // The two gold fields are added up, so the check holds whichever of them pays. One recruit has
    // to lower the sum by 50.
    const auto gold = Player::instance().charInfo->gold1() + Player::instance().charInfo->gold2();
    auto recruit = std::dynamic_pointer_cast<GeneralRecruitLayer>(LayerManager::createLayer("GeneralRecruitLayer"));
    ASSERT_NE(recruit, nullptr);
    seconds(0.1f);
    recruit->recruit(1);
    // The visible result marks the answer as arrived; only then are the card count, the day's
    // draws and the gold compared.
    ASSERT_TRUE(frames([&] { return recruit->result()->isVisible(); }));
    EXPECT_EQ(cards(), before + 1);
    EXPECT_EQ(Player::instance().charInfo->generalcards().todaydrawcardtimes(), 1);
    EXPECT_EQ(Player::instance().charInfo->gold1() + Player::instance().charInfo->gold2(), gold - 50);
    EXPECT_EQ(recruit->result()->shownCount(), 1);
    LayerManager::removeLayer("GeneralRecruitLayer");

    // 500001 (instance 1, free) to its next level for 2 gears and a general medal.
    auto page = std::dynamic_pointer_cast<GeneralLevelUpLayer>(
        LayerManager::createLayer("GeneralLevelUpLayer", nullptr, engine::Value(500001)));
    ASSERT_NE(page, nullptr);
    seconds(0.1f);
    // The costs must be covered before the tap, otherwise the wait below would fail for a reason
    // that has nothing to do with the level-up.
    ASSERT_TRUE(page->itemsEnough());
    tap(*page->child("btnLevelUp"));
    // A level-up changes the static id, from 500001 to 500101, and the page follows it once the
    // server has answered.
    ASSERT_TRUE(frames([&] { return page->shownGeneral() == 500101; }));
    EXPECT_EQ(korvane::PlayerRules::getItemNum(Player::instance(), 9601), 14);
    const auto& list = Player::instance().charInfo->generalcards().generalcards();
    // The levelled card is expected last in the list with its new static id and its old instance
    // id 1, so code that keeps hold of a card should go by the instance id, not by its place or
    // static id.
    EXPECT_EQ(list.rbegin()->staticid(), 500101);
    EXPECT_EQ(list.rbegin()->instid(), 1);
    LayerManager::removeLayer("GeneralLevelUpLayer");

    // 500002 (instance 2) serves the iron secretary: its level-up is refused in words and sends nothing.
    const auto strengthenings = server->game().received("C2S_STRENGTHEN_GENERAL_CARD").size();
    const auto notices = LayerManager::notices().size();
    auto busy = std::dynamic_pointer_cast<GeneralLevelUpLayer>(
        LayerManager::createLayer("GeneralLevelUpLayer", nullptr, engine::Value(500002)));
    ASSERT_NE(busy, nullptr);
    seconds(0.1f);
    tap(*busy->child("btnLevelUp"));
    // No answer is expected that could be waited for, so a fixed time passes, in which a request
    // sent by mistake could still reach the server.
    seconds(0.3f);
    // Being greater than an earlier count also proves that the list is not empty, which back() on
    // the next line needs.
    ASSERT_GT(LayerManager::notices().size(), notices);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::generals::GeneralBusyTroopSecretary).text());
    EXPECT_FALSE(testsupport::shootFrame(*r, "general_levelup_busy.png", [&] { seconds(0.016f); }).empty());
    // Compared last, after the picture has run a further frame; an equal count shows that the
    // refusal came from the client alone.
    EXPECT_EQ(server->game().received("C2S_STRENGTHEN_GENERAL_CARD").size(), strengthenings);
    engine::Director::instance().reset();
}

}  // namespace
