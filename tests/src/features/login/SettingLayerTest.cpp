/*
 * Drives the settings screen through its real buttons and checks what comes out: stored switches,
 * music volume, notices, portrait requests and platform calls. The fixture gives the shared player
 * a known portrait and takes the network transport's place, so a confirmed choice ends up in a
 * vector the tests can read. Server answers are played by dispatching the event by hand. Player,
 * stored values, layer manager and callbacks are process-wide, so a test must set its player,
 * login or platform state before the step that reads it.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widgets.h"
#include "native/DeviceBridge.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/login/SettingLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::settings::SettingLayer;

class SettingLayerTest : public viewstest::ViewsTest {
protected:
    // The base set-up runs first, then the player gets a fresh record, so a VIP level set by one
    // test does not reach the next. Photo 2 and subphoto 1 are the starting choice that the
    // portrait tests count from.
    void SetUp() override {
        ViewsTest::SetUp();
        auto& player = korvane::Player::instance();
        player.charInfo = std::make_shared<korvane::proto::CharInfoProto>();
        player.charInfo->set_photo(2);
        player.charInfo->set_subphoto(1);
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            // Messages with another id or without a body are dropped here, so an empty `sent`
            // proves that no portrait change went out, not that the screen was silent.
            if (id != svr::C2S_CHANGE_PHOTO || !body) return;
            korvane::proto::IntValuesProto m;
            m.ParseFromString(std::string(*body));
            sent.emplace_back(m.values().begin(), m.values().end());
        });
    }
    // Goes through the layer manager by name, as the program does, and lets half a second pass
    // before handing the layer over. The cast yields null if the registered layer has another
    // type, which is why some tests assert the result first.
    std::shared_ptr<SettingLayer> open() {
        auto layer = std::dynamic_pointer_cast<SettingLayer>(LayerManager::createLayer("SettingLayer"));
        advance(0.5f);
        return layer;
    }
    // The child is dereferenced unchecked, so the name must exist in the layer.
    static void press(SettingLayer& layer, const std::string& button) { tap(*layer.child(button)); }
    static std::string title(SettingLayer& layer) {
        return std::dynamic_pointer_cast<engine::ui::Text>(layer.child("btnTitle")->getChildByName("labTitle"))
            ->getString();
    }
    // Changes the shared player in place. A layer that is already open sees the new level at its
    // next confirm, without being reopened.
    void setVip(int level) { korvane::Player::instance().charInfo->mutable_vip()->set_level(level); }

    // One entry per request, holding the values in wire order: portrait, then frame.
    std::vector<std::vector<int>> sent;
};

TEST_F(SettingLayerTest, SwitchesStartOnWithoutStoredValuesAndFlipStoreAndVolume) {
    auto layer = open();
    ASSERT_TRUE(layer);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(layer->switchState(i));
    auto state = layer->child<engine::ui::Text>("labBGMSwitch");
    EXPECT_EQ(state->getString(), korvane::TT(korvane::txt::settings::On).text());

    press(*layer, "btnGameSetting");
    press(*layer, "btnBGM");
    press(*layer, "btnEffect");
    auto& store = engine::UserDefault::instance();
    // The fallback passed here is the opposite of the expected value, so a key that was not
    // written would fail the check. With false as fallback, the later read of "music" works the
    // same way.
    EXPECT_FALSE(store.getBoolForKey("music", true));
    EXPECT_FALSE(store.getBoolForKey("sound", true));
    EXPECT_TRUE(store.getBoolForKey("name", true));
    EXPECT_FLOAT_EQ(engine::Audio::instance().musicVolume(), 0.0f);
    EXPECT_EQ(state->getString(), korvane::TT(korvane::txt::settings::Off).text());
    EXPECT_EQ(layer->child<engine::ui::Button>("btnBGM")->getTitleText(),
              korvane::TT(korvane::txt::settings::TurnOn).text());

    press(*layer, "btnBGM");
    EXPECT_TRUE(store.getBoolForKey("music", false));
    EXPECT_FLOAT_EQ(engine::Audio::instance().musicVolume(), 1.0f);
    EXPECT_EQ(layer->child<engine::ui::Button>("btnBGM")->getTitleText(),
              korvane::TT(korvane::txt::settings::TurnOff).text());

    // The four notification switches keep their defaults and store nothing.
    std::vector<bool> notify;
    // The names come from the screen's own table, so a renamed or added switch is checked here
    // too; a change in number or default breaks the vector comparison below.
    for (const auto& n : SettingLayer::kNotifySwitches) {
        notify.push_back(n.on);
        EXPECT_FALSE(store.hasKey(std::string(n.name))) << n.name;
    }
    EXPECT_EQ(notify, (std::vector<bool>{false, true, true, false}));

    // A new opening reads what was stored.
    LayerManager::removeLayer("SettingLayer");
    auto again = open();
    // Index 0 is the music switch, turned off and on again, and index 1 the sound switch, left
    // off. Reading both shows that the state came from the store and not from the defaults.
    EXPECT_TRUE(again->switchState(0));
    EXPECT_FALSE(again->switchState(1));
}

// The limits are exclusive: frame 3 and portrait 6 pass at VIP 0, while frame 4 and portrait 7 are
// refused up to VIP 4. A frame refusal gives 1100 and a portrait refusal 1101; with 8 and 5 at VIP
// 0 both limits are broken and 1100 wins.
TEST(SettingPortraitRule, FrameAboveThreeAndPortraitAboveSixNeedVipFive) {
    struct Case {
        int head, pendant, vip, refusal;
    } cases[] = {
        {6, 3, 0, 0},  {7, 0, 4, 1101}, {1, 4, 4, 1100}, {8, 5, 0, 1100},  // the frame is tested first
        {10, 9, 5, 0}, {1, 0, 0, 0},    {7, 4, 12, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(SettingLayer::refusal(c.head, c.pendant, c.vip), c.refusal)
            << c.head << "/" << c.pendant << " at VIP " << c.vip;
}

TEST_F(SettingLayerTest, PortraitPageSelectsClearsTheFrameAndSendsOrRefuses) {
    auto layer = open();
    // Portraits count from 1 on the screen but from 0 in the player's record, so stored photo 2 is
    // button 3. Frames use the same number in both places, with 0 meaning no frame.
    EXPECT_EQ(layer->headState(), 3);
    EXPECT_EQ(layer->pendantState(), 1);
    EXPECT_TRUE(layer->child("btnHead_3")->getChildByName("imgBtnBg")->isVisible());

    press(*layer, "btnHeadetting");
    EXPECT_EQ(layer->page(), "pHeadView");
    // Both sections name themselves and who may pick from them, on the list's own row.
    const auto list = layer->child("lvHeadView");
    // Each section is paired with three text ids in the same order as the label names below, so
    // `k` must start at 0 again for every section.
    for (const auto& [section, texts] :
         {std::pair{"imgTopBg", std::array{9553, 9554, 9555}}, std::pair{"imgDownBg", std::array{9556, 9557, 9558}}}) {
        const auto plate = list->findChildByName(section);
        ASSERT_NE(plate, nullptr) << section;
        int k = 0;
        for (const char* label : {"labTitle", "labNotVIP", "labVIP"}) {
            auto text = std::dynamic_pointer_cast<engine::ui::Text>(plate->getChildByName(label));
            ASSERT_NE(text, nullptr) << section << " " << label;
            EXPECT_EQ(text->getString(), korvane::TT(texts[k++]).text()) << section << " " << label;
        }
    }
    press(*layer, "btnHead_8");
    press(*layer, "btnPendant_5");
    EXPECT_TRUE(layer->child("btnHead_8")->getChildByName("imgBtnBg")->isVisible());
    EXPECT_FALSE(layer->child("btnHead_3")->getChildByName("imgBtnBg")->isVisible());
    // Portrait 8 and frame 5 both need VIP 5, and the player has none. The notice is the one for
    // the frame, matching the order of the rule tested above.
    press(*layer, "btnOK");
    EXPECT_TRUE(sent.empty());
    ASSERT_FALSE(LayerManager::notices().empty());
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::settings::ReachVIP5Use).text());

    // Tapping the selected frame again clears it; portrait 8 still needs VIP 5.
    press(*layer, "btnPendant_5");
    EXPECT_EQ(layer->pendantState(), 0);
    EXPECT_FALSE(layer->child("btnPendant_5")->getChildByName("imgBtnBg")->isVisible());
    press(*layer, "btnOK");
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::settings::ReachVIP5UsePortrait).text());

    setVip(5);
    press(*layer, "btnOK");
    ASSERT_EQ(sent.size(), 1u);
    // Button 8 goes out as 7 because the wire counts portraits from 0; the cleared frame goes out
    // as 0.
    EXPECT_EQ(sent[0], (std::vector<int>{7, 0}));
    EXPECT_TRUE(view->getChildByName("LoadingLayer") || scene().getChildByName("LoadingLayer"));

    // Stands in for the server's answer. It must come after the confirm, since the checks below
    // are about the loading layer going away and the success notice appearing while the portrait
    // page stays open.
    korvane::globalDispatcher().dispatch(svr::S2C_PHOTO_CHANGED, 7, 0);
    EXPECT_FALSE(scene().getChildByName("LoadingLayer"));
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::settings::PortraitChanged).text());
    EXPECT_EQ(layer->page(), "pHeadView");
}

// Nothing is selected before the confirm, yet a request leaves with the starting values 2 and 1:
// the screen does not skip an unchanged choice.
TEST_F(SettingLayerTest, TheCurrentPortraitIsSentAgainWhenConfirmed) {
    auto layer = open();
    press(*layer, "btnHeadetting");
    press(*layer, "btnOK");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<int>{2, 1}));
}

// Covers the three ways in. From the menu, closing a page first returns to the menu and a second
// close removes the layer; when the portrait page was opened directly, one close removes it.
TEST_F(SettingLayerTest, ClosingReturnsToTheMenuOnlyWhenOpenedFromTheHud) {
    auto layer = open();
    EXPECT_EQ(title(*layer), korvane::TT(korvane::txt::settings::Settings2).text());
    press(*layer, "btnGameSetting");
    EXPECT_EQ(title(*layer), korvane::TT(korvane::txt::settings::GameSettings).text());
    press(*layer, "btnClose");
    EXPECT_EQ(layer->page(), "pBtnView");
    EXPECT_EQ(title(*layer), korvane::TT(korvane::txt::settings::Settings).text());
    EXPECT_TRUE(LayerManager::isShowing("SettingLayer"));
    press(*layer, "btnClose");
    EXPECT_FALSE(LayerManager::live("SettingLayer"));

    auto fromCommander = open();
    fromCommander->chooseHeadIconView();
    EXPECT_EQ(fromCommander->page(), "pHeadView");
    press(*fromCommander, "btnClose");
    EXPECT_FALSE(LayerManager::live("SettingLayer"));

    auto chat = LayerManager::createLayer("ChatLayer");
    int refreshed = 0;
    // The comparison yields 0 or 1, so the counter grows only when the view handed over is this
    // very chat layer. The callback holds references to locals of this test.
    SettingLayer::chatRefresh() = [&](korvane::ViewBase& v) { refreshed += &v == chat.get(); };
    auto fromChat = open();
    fromChat->showHeadIconView();
    press(*fromChat, "btnClose");
    EXPECT_FALSE(LayerManager::live("SettingLayer"));
    EXPECT_EQ(refreshed, 1);
}

// Other areas open the portrait page by the screen's name and open arguments only.
TEST_F(SettingLayerTest, OpenArgumentsOpenThePortraitPageWithItsClosingRule) {
    // Passes the origin as an open argument instead of calling a method on the layer, so the
    // caller needs no knowledge of the class. The two known origins must behave like the direct
    // calls in the previous test.
    const auto openFrom = [this](const char* from) {
        auto layer = std::dynamic_pointer_cast<SettingLayer>(LayerManager::createLayer(
            "SettingLayer", nullptr, engine::Value::record({{"portraitsFrom", std::string(from)}})));
        advance(0.5f);
        return layer;
    };
    auto fromCommander = openFrom("personal");
    ASSERT_TRUE(fromCommander);
    EXPECT_EQ(fromCommander->page(), "pHeadView");
    EXPECT_EQ(title(*fromCommander), korvane::TT(korvane::txt::settings::Portrait).text());
    press(*fromCommander, "btnClose");
    EXPECT_FALSE(LayerManager::live("SettingLayer"));

    auto chat = LayerManager::createLayer("ChatLayer");
    int refreshed = 0;
    SettingLayer::chatRefresh() = [&](korvane::ViewBase& v) { refreshed += &v == chat.get(); };
    auto fromChat = openFrom("chat");
    EXPECT_EQ(fromChat->page(), "pHeadView");
    press(*fromChat, "btnClose");
    EXPECT_FALSE(LayerManager::live("SettingLayer"));
    EXPECT_EQ(refreshed, 1);

    // An origin the screen does not know leaves it on its ordinary menu.
    auto unknown = openFrom("elsewhere");
    EXPECT_EQ(unknown->page(), "pBtnView");
}

TEST_F(SettingLayerTest, AccountSwitchConfirmsForOwnLoginsAndLogsOutThroughTheChannel) {
    int loginScenes = 0;
    korvane::MyApp::registerScene("LoginScene", [&](korvane::MyApp&) { ++loginScenes; });
    // Cleared first so that the press can be seen to set it. It is already true before the message
    // box is confirmed.
    korvane::Global.canShowFirstChargeAndSecondDay = false;
    auto layer = open();
    EXPECT_FALSE(layer->child("btnCallMeMaybe")->isVisible());
    press(*layer, "btnChangeID");
    EXPECT_TRUE(korvane::Global.canShowFirstChargeAndSecondDay);
    std::shared_ptr<korvane::MessageBox> box;
    // The box is found by its type among the layer's direct children; if there were several, the
    // last would be taken.
    for (auto& c : layer->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) box = p;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::settings::SwitchAccountReturnLogin).text());
    box->confirm();
    EXPECT_EQ(loginScenes, 1);

    // Login type, user centre support and platform are all set before the second opening, because
    // the button text and the visibility of the extra button are checked on the fresh layer.
    korvane::Global.setLoginType(korvane::GlobalTable::VARSEL_LOGIN);
    korvane::Global.channelSupportsUserCenter = true;
    native::deviceBridge().play(native::NativePlatform::Android);
    engine::Device::instance().setPlatform("android");
    auto varsel = open();
    EXPECT_EQ(varsel->child<engine::ui::Button>("btnChangeID")->getTitleText(),
              korvane::TT(korvane::txt::settings::LogOut).text());
    ASSERT_TRUE(varsel->child("btnCallMeMaybe")->isVisible());
    press(*varsel, "btnChangeID");
    press(*varsel, "btnCallMeMaybe");
    const auto& got = native::deviceBridge().androidReceived();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "logout");
    EXPECT_EQ(got[1].method, "showAccountCenter");
    // Still 1 from the first half: the channel login hands the logout to the platform and does not
    // change the scene itself.
    EXPECT_EQ(loginScenes, 1);
}

TEST_F(SettingLayerTest, TheLittleHelpersTipPanelSitsOverTheScreenAndMovesItsChainOn) {
    auto layer = open();
    int steps = 0;
    // Replaces the guide's step hook with a counter, so the tap on the panel can be told apart
    // from a tap that reached the button underneath.
    korvane::GuideOverlay::hooks().nextStep = [&] { ++steps; };
    auto panel = layer->showHelperTipPanel("Pick a portrait");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getParent(), layer.get());
    EXPECT_EQ(panel->getName(), korvane::GuideOverlay::kTipsName);
    press(*layer, "btnHeadetting");  // the panel takes the tap
    EXPECT_EQ(layer->page(), "pBtnView");
    EXPECT_EQ(steps, 1);
}

}  // namespace
