// The commander page as a player reaches it: device login against the test server, the heads-up display's
// portrait button; the information tab drawn headless to a picture. Then the page's requests played
// through against the server's own state of the player.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/DecorateLayer.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/features/commander/PopRename.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/features/login/SettingLayer.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using korvane::PersonalInfoLayer;

class PersonalInfoE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::shared_ptr<PersonalInfoLayer> page() {
        return std::dynamic_pointer_cast<PersonalInfoLayer>(LayerManager::live("PersonalInfoLayer"));
    }
    static std::string passport() { return korvane::UtilTools::userid; }
    static std::string rowText(int row, const std::string& name) {
        auto r = page()->getLay1()->getItems().at(static_cast<std::size_t>(row));
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(r->findChildByName(name));
        return t ? t->getString() : std::string();
    }
    static const korvane::CharInfoProto& me() { return *korvane::Player::instance().charInfo; }
    // Confirms the newest box on the page.
    static void confirmBox() {
        std::shared_ptr<korvane::MessageBox> last;
        for (const auto& n : page()->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) last = p;
        ASSERT_NE(last, nullptr);
        last->confirm();
    }
};

TEST_F(PersonalInfoE2ETest, CommanderPageFromThePortraitButton) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    ASSERT_TRUE(tapDisplayButton("btnHead"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(engine::Director::instance().getRunningScene()->getChildByName("LoadingLayerloadingProtection"), nullptr);
    EXPECT_EQ(rowText(0, "labName"), me().name());
    EXPECT_EQ(rowText(0, "labLevel"), "Lv." + std::to_string(me().lv()));
    EXPECT_EQ(rowText(1, "labTitle"), korvane::TT(korvane::txt::personalinfo::Rank).text() + "Corporal");
    const std::string file = testsupport::shootFrame(*r, "personal_info_layer.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(e2etest::busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The other two tabs, drawn too: the skills of the record and the buildings filled a few rows a frame.
    page()->switchToPage(2);
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_skills.png", [&] { seconds(0.016f); }).empty());
    page()->switchToPage(3);
    seconds(0.3f);
    EXPECT_EQ(page()->buildingsList()->getItems().size(), page()->buildingRecords().size());
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_buildings.png", [&] { seconds(0.016f); }).empty());
    // The card of the first listed building, over the tab.
    page()->buildingButton(page()->buildingRecords().front().instId, "btnInfo");
    ASSERT_NE(page()->getChildByName("BuildInfoLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_building_card.png", [&] { seconds(0.016f); }).empty());
    // The boost and the rename popup.
    page()->openDecorate();
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_boost.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("DecorateLayer");
    seconds(0.4f);
    page()->openRename();
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_rename.png", [&] { seconds(0.016f); }).empty());
    if (auto rename = LayerManager::getModal("PopRename")) rename->removeFromParent();

    // The portrait picker from the commander's portrait: both rows of pictures, the frames as frames.
    page()->switchToPage(1);
    seconds(0.2f);
    auto screen = LayerManager::createLayer("SettingLayer", page(), engine::Value::record({}));
    auto picker = std::dynamic_pointer_cast<korvane::settings::SettingLayer>(screen);
    ASSERT_NE(picker, nullptr);
    picker->chooseHeadIconView();
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "personal_info_portraits.png", [&] { seconds(0.016f); }).empty());
}

TEST_F(PersonalInfoE2ETest, RequestsAnsweredFromTheServersState) {
    toQuietHome();
    ASSERT_TRUE(tapDisplayButton("btnHead"));
    ASSERT_NE(page(), nullptr);

    // Energy: the first purchase of the day costs 5 gold.
    const auto gold = me().gold1() + me().gold2();
    page()->buyEnergy();
    confirmBox();
    ASSERT_TRUE(frames([] { return me().energy() == 100; }));
    EXPECT_EQ(me().gold1() + me().gold2(), gold - 5);
    EXPECT_EQ(me().buyenergycount(), 1);
    seconds(0.1f);
    EXPECT_EQ(rowText(0, "labEnergy"), "100/100");

    // Prosperity 100 of 120: 1 gold brings it back.
    page()->recoveryProsperity();
    confirmBox();
    ASSERT_TRUE(frames([] { return me().curprosperity() == 120; }));

    // A skill with the books held (skill 13 at level 1 needs 2 books; the player holds 2).
    server->game().editPlayerState(passport(), [](testserver::PlayerState& s) { s.level = 5; });
    korvane::Player::instance().charInfo->set_lv(5);
    page()->upgradeSkill(13);
    ASSERT_TRUE(frames([] {
        for (const auto& k : me().playerskills().skills())
            if (k.id() == 13) return k.level() == 2;
        return false;
    }));
    EXPECT_EQ(server->game().playerState(passport())->itemCount(9104), 0);

    // The rank-experience boost once a day, and the rename card.
    page()->openDecorate();
    seconds(0.4f);
    auto boost = std::dynamic_pointer_cast<korvane::DecorateLayer>(LayerManager::live("DecorateLayer"));
    ASSERT_NE(boost, nullptr);
    const int exp = me().rankexp();
    boost->buy(1);
    ASSERT_TRUE(frames([exp] { return me().rankexp() == exp + 100; }));
    EXPECT_EQ(me().lastincreaserankday(), korvane::Player::instance().getServerDay());
    LayerManager::removeLayer("DecorateLayer");
    seconds(0.4f);

    server->game().editPlayerState(passport(), [](testserver::PlayerState& s) { s.setItemCount(9115, 1); });
    auto* items = korvane::Player::instance().charInfo->mutable_items()->add_items();
    items->set_id(9115);
    items->set_num(1);
    page()->openRename();
    auto rename = std::dynamic_pointer_cast<korvane::PopRename>(LayerManager::getModal("PopRename"));
    ASSERT_NE(rename, nullptr);
    rename->child<engine::ui::TextField>("inputName")->setString("Ranger");
    rename->sure();
    rename->confirmName();
    ASSERT_TRUE(frames([] { return me().name() == "Ranger"; }));
    seconds(0.1f);
    EXPECT_EQ(rowText(0, "labName"), "Ranger");
    EXPECT_EQ(server->game().playerState(passport())->itemCount(9115), 0);
}

}  // namespace
