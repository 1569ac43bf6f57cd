// The item shop as a player reaches it: a device login against the test server, then "btnShop" of the
// heads-up display; its first page is drawn headless to a picture. Then what the bag's items and a card claim
// give, kept by the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <SDL_image.h>

#include "tests/e2e/DeviceLogin.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ShopLayer.h"
#include "src/features/bag/BagLayer.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/ItemRequests.h"
#include "support/Screenshot.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;

class ShopShotE2ETest : public e2etest::DeviceLoginTest {};

TEST_F(ShopShotE2ETest, FirstPageFromTheShopButton) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();

    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    auto display = std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer);
    ASSERT_NE(display, nullptr);
    auto button = display->child<engine::ui::Widget>("btnShop");
    ASSERT_NE(button, nullptr);
    tap(*button);
    seconds(0.6f);

    auto shop = std::dynamic_pointer_cast<korvane::ShopLayer>(LayerManager::live("ShopLayer"));
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(LayerManager::isShowing("ShopLayer"));
    EXPECT_EQ(shop->pageName(), "pResource");
    // The rows list page 1's gold rows of the shop table in shop-id order, each with its price.
    std::vector<std::pair<int, int>> want;
    const auto& table = korvane::GCfg("shopConfig");
    for (std::size_t i = 1; i <= table.size(); ++i)
        if (const auto* row = table.byPosition(i); row && (*row)["pageType"] == 1)
            want.emplace_back((*row)["refId"].get<int>(), (*row)["price"].get<int>());
    std::sort(want.begin(), want.end());
    const auto& rows = shop->list(1)->getItems();
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shop->entries(1)[i]["refId"].asInt(), want[i].first) << i;
        auto price = std::dynamic_pointer_cast<engine::ui::Text>(rows[i]->findChildByName("labPrice"));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), std::to_string(want[i].second)) << i;
    }

    const std::string file = testsupport::shootFrame(*r, "shop_layer_first_page.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);
    engine::Director::instance().reset();
}

// What the bag's items give, as the server keeps it: the default player's equipment box opens into a piece
// of its quality, the relocation item moves the base, and a claimed card grants its day's reward.
TEST_F(ShopShotE2ETest, TheBagsBoxAndRelocationAndACardClaimReachTheServersState) {
    toQuietHome();
    auto bag = std::dynamic_pointer_cast<korvane::bag::BagLayer>(
        LayerManager::createLayer("PackageLayer", nullptr, engine::Value::record()));
    ASSERT_NE(bag, nullptr);
    bag->switchToPage(3);  // other items
    seconds(0.3f);
    // The row's use button, scrolled into the list's view.
    auto useOf = [&](int id) -> std::shared_ptr<engine::ui::Button> {
        const std::size_t n = bag->entries().size();
        for (std::size_t i = 0; i < n; ++i)
            if (bag->entries()[i]["Id"].asInt() == id) {
                bag->list()->jumpToPercentVertical(n > 1 ? 100.f * static_cast<float>(i) / static_cast<float>(n - 1)
                                                         : 0.f);
                seconds(0.05f);
                return std::dynamic_pointer_cast<engine::ui::Button>(
                    bag->list()->getItems().at(i)->findChildByName("btnUse"));
            }
        return nullptr;
    };
    const auto& c = korvane::Player::instance().charInfo;
    const int equips = c->equips().equips_size();
    auto box = useOf(1708);
    ASSERT_NE(box, nullptr);
    tap(*box);
    ASSERT_TRUE(frames([&] { return c->equips().equips_size() == equips + 1; }));
    const auto& added = c->equips().equips(equips);
    EXPECT_EQ((*korvane::GCfg("equipsDataConfig").byKey(added.id()))["ColorLvl"], 2);
    EXPECT_EQ(server->game().playerState(korvane::UtilTools::userid)->itemCount(1708), 0);

    // The default player's troop is on the march: the base stays. Once it is home the base may move.
    const int x = c->basex(), y = c->basey();
    auto asked = [&] {
        std::shared_ptr<korvane::MessageBox> ask;
        for (const auto& n : bag->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) ask = p;
        return ask;
    };
    auto move = useOf(9102);
    ASSERT_NE(move, nullptr);
    tap(*move);
    EXPECT_EQ(asked(), nullptr);
    server->game().editPlayerState(korvane::UtilTools::userid,
                                   [](testserver::PlayerState& s) { s.army.movingTroops.clear(); });
    c->mutable_movingtroopsqueue()->clear_movingtroops();
    tap(*move);
    auto ask = asked();
    ASSERT_NE(ask, nullptr);
    ask->confirm();
    ASSERT_TRUE(frames([&] { return c->basex() != x || c->basey() != y; }));
    const auto state = server->game().playerState(korvane::UtilTools::userid);
    EXPECT_EQ(std::pair(state->army.baseX, state->army.baseY), std::pair(c->basex(), c->basey()));

    // The monthly card bought today is claimable at once, and once.
    const std::int64_t gold = c->gold2();
    server->game().editPlayerState(korvane::UtilTools::userid, [](testserver::PlayerState& s) {
        const int today = static_cast<int>((std::time(nullptr) + 28800) / 86400);
        s.monthlyCard = {today, today + 29, today - 1};
    });
    korvane::ProtoBuilder::sendC2SClaimMonthlyCard();
    ASSERT_TRUE(frames([&] { return c->gold2() == gold + 120; }));
    EXPECT_EQ(c->monthlycard().lastclaimedday(), c->monthlycard().buyday());
    engine::Director::instance().reset();
}

// The other screens of the area as their buttons open them, each drawn for a look: the recharge centre,
// the VIP screen, the bag, the buy dialog and the use-or-buy popup.
TEST_F(ShopShotE2ETest, TheAreasOtherScreensDraw) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    auto display = std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer);
    ASSERT_NE(display, nullptr);
    struct Shot {
        const char* button;  // of the heads-up display; empty: opened by name
        const char* screen;
        const char* file;
    };
    const Shot shots[] = {{"btnCoins", "BuyCoinLayer", "recharge_centre.png"},
                          {"btnVip", "VipLayer", "vip_layer.png"},
                          {"btnPackage", "PackageLayer", "bag.png"},
                          {"", "UseResLayer", "use_or_buy.png"},
                          {"", "BuyLayer", "buy_dialog.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.screen);
        engine::NodePtr opened;
        if (*shot.button) {
            auto button = display->child<engine::ui::Widget>(shot.button);
            ASSERT_NE(button, nullptr);
            // The bottom row scrolls: a button of it is brought into the row's window first, as a finger would.
            if (auto* row = display->lvBtnView.get()) {
                auto* inner = row->getInnerContainer();
                for (auto* n = button->getParent(); n; n = n->getParent())
                    if (n == inner) {
                        const auto size = button->getContentSize();
                        const float x =
                            inner->convertToNodeSpace(button->convertToWorldSpace({size.width / 2, size.height / 2})).x;
                        const float span = inner->getContentSize().width - row->getContentSize().width;
                        if (span > 0)
                            row->jumpToPercentHorizontal(
                                std::clamp((x - row->getContentSize().width / 2) / span * 100, 0.0f, 100.0f));
                    }
            }
            tap(*button);
            seconds(0.6f);
            opened = LayerManager::live(shot.screen);
        } else if (std::string(shot.screen) == "UseResLayer") {
            opened = LayerManager::createModal(
                shot.screen, engine::Value::record({{"buffid", engine::Value(1)}, {"bufftype", engine::Value(3)}}));
        } else {
            LayerManager::preloadLayers();
            auto shop = std::dynamic_pointer_cast<korvane::ShopLayer>(LayerManager::live("ShopLayer"));
            ASSERT_NE(shop, nullptr);
            opened = LayerManager::createModal(shot.screen, engine::Value::record({{"Info", shop->entries(1)[1]}}));
        }
        ASSERT_NE(opened, nullptr);
        seconds(0.1f);
        const std::string file = testsupport::shootFrame(*r, shot.file, [&] { seconds(0.016f); });
        ASSERT_FALSE(file.empty());
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_GT(busyShare(s), 0.05);
        SDL_FreeSurface(s);
        if (LayerManager::isShowing(shot.screen)) {
            LayerManager::removeLayer(shot.screen);
        } else {
            opened->removeFromParent();
        }
        seconds(0.1f);
    }
    engine::Director::instance().reset();
}

}  // namespace
