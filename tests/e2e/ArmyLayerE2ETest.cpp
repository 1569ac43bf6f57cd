// The army screen against the test server after a device login: the moving-troops page reached from the
// heads-up display's army button, drawn headless to a picture; a world march, its recall, the repair of
// every damaged tank and the home defence, each checked at the server's state.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <regex>
#include <set>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/army/ArmyLayer.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace {

using e2etest::busyShare;
using korvane::ArmyLayer;
using korvane::LayerManager;
using korvane::Player;
namespace army = korvane::army;

class ArmyLayerE2ETest : public e2etest::DeviceLoginTest {
protected:
    // Logged in, the start-up popups put aside, the army screen opened by the display's army button.
    std::shared_ptr<ArmyLayer> loginAndOpenArmy() {
        toQuietHome();
        auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        EXPECT_NE(world, nullptr);
        if (!world) return nullptr;
        auto home = std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer);
        EXPECT_NE(home, nullptr);
        if (!home) return nullptr;
        auto button = home->child<engine::ui::Widget>("btnArmy");
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        tap(*button);
        seconds(0.4f);
        return std::dynamic_pointer_cast<ArmyLayer>(LayerManager::live("ArmyLayer"));
    }
    // The row of a troop on the moving-troops page, found by its target tile.
    static engine::ui::WidgetPtr rowOf(const ArmyLayer& army, std::int64_t uniqid) {
        auto list = army.movingList();
        if (!list) return nullptr;
        std::string tile;
        for (const auto& r : army.movingRows())
            if (r.uniqid == uniqid) tile = "(" + std::to_string(r.targetx) + "," + std::to_string(r.targety) + ")";
        if (tile.empty()) return nullptr;
        for (const auto& item : list->getItems()) {
            auto desc = std::dynamic_pointer_cast<engine::ui::Text>(item->getChildByName("troopDescription"));
            if (desc && desc->getString().find(tile) != std::string::npos) return item;
        }
        return nullptr;
    }
    std::optional<testserver::PlayerState> state() const {
        return server->game().playerState(korvane::UtilTools::userid);
    }
    bool waitFor(const std::function<bool()>& done) { return frames(done, 900); }
    // Brings the end of a troop's leg forward to now at the server, which pushes the next leg as its timer fires;
    // the leg keeps its length (the way home takes as long as the way out).
    void endLegNow(std::int64_t uniqid) {
        server->game().editPlayerState(korvane::UtilTools::userid, [&](testserver::PlayerState& s) {
            for (auto& tr : s.army.movingTroops)
                if (tr.value("uniqid", std::int64_t{0}) == uniqid) {
                    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
                    const auto length = tr.value("endTime", now) - tr.value("startTime", now);
                    tr["startTime"] = now - length;
                    tr["endTime"] = now;
                }
        });
    }
    // Opens the army screen for a march to a world tile and sends the troop it fills: the troop sent.
    nlohmann::json sendTo(ArmyLayer& army, int x, int y, const char* target) {
        const auto before = state();
        LayerManager::createLayer("ArmyLayer", nullptr,
                                  engine::Value::record({{"targetType", "worldPos"},
                                                         {"target", target},
                                                         {"pos", engine::Value::record({{"x", x}, {"y", y}})},
                                                         {"btnName", 1844}}));
        seconds(0.4f);
        tap(*army.sendButton());
        const bool sent = waitFor(
            [&] { return state() && state()->army.movingTroops.size() == before->army.movingTroops.size() + 1; });
        EXPECT_TRUE(sent);
        return sent ? state()->army.movingTroops.back() : nlohmann::json::object();
    }
};

TEST_F(ArmyLayerE2ETest, MovingTroopsPageShowsTheDefaultMarch) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    auto army = loginAndOpenArmy();
    ASSERT_NE(army, nullptr);
    // The dispatch page first, as the button opens it: filled with the strongest troop.
    EXPECT_FALSE(army->troopsView(1)->isEmpty(1));
    ASSERT_FALSE(testsupport::shootFrame(*r, "army_layer_dispatch.png", [&] { seconds(0.016f); }).empty());
    tap(*army->child("btnFixTank"));
    seconds(0.2f);
    ASSERT_FALSE(testsupport::shootFrame(*r, "army_layer_repair.png", [&] { seconds(0.016f); }).empty());
    tap(*army->child("btnDoTask"));
    seconds(0.6f);
    ASSERT_EQ(army->page(), 2);
    auto row = rowOf(*army, 5001);
    ASSERT_NE(row, nullptr);
    auto time = std::dynamic_pointer_cast<engine::ui::Text>(row->getChildByName("labTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(std::regex_match(time->getString(), std::regex("(0[0-9])m[0-5][0-9]s"))) << time->getString();
    auto bar = std::dynamic_pointer_cast<engine::ui::LoadingBar>(
        row->getChildByName("imgBarBg")->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->getPercent(), 0);
    EXPECT_LT(bar->getPercent(), 50);

    const std::string file = testsupport::shootFrame(*r, "army_layer_moving.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The tank card from the base's tank rows, and the incoming-attack list with one enemy troop.
    LayerManager::createModal("TankDetailLayer",
                              engine::Value::record({{"from", "BaseLayer"}, {"id", 101}, {"count", 20}}));
    seconds(0.1f);
    ASSERT_FALSE(testsupport::shootFrame(*r, "army_tank_detail.png", [&] { seconds(0.016f); }).empty());
    LayerManager::getModal("TankDetailLayer")->removeFromParent(true);
    auto enemy = std::make_shared<korvane::proto::MovingTroopProto>();
    enemy->set_sendername("Rook");
    enemy->set_senderlevel(12);
    enemy->set_senderphoto(3);
    enemy->set_targetx(Player::instance().charInfo->basex());
    enemy->set_targety(Player::instance().charInfo->basey());
    enemy->set_endtime((Player::instance().getServerTime() + 725) * 1000);
    const auto info = engine::Value::list({engine::Value(engine::MessagePtr(enemy))});
    LayerManager::createModal("EnemyStrikeLayer", engine::Value::record({{"info", info}}));
    seconds(0.1f);
    ASSERT_FALSE(testsupport::shootFrame(*r, "army_enemy_strike.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

TEST_F(ArmyLayerE2ETest, MarchRecallRepairAndDefenceAreAnsweredFromTheServersState) {
    auto army = loginAndOpenArmy();
    ASSERT_NE(army, nullptr);
    ASSERT_TRUE(state());
    const auto tanksBefore = state()->army.tanksAt(100001);
    ASSERT_GT(tanksBefore, 0);

    // A world march to a tile 10 to the right: the server takes the tanks and the troop leaves.
    const int bx = Player::instance().charInfo->basex(), by = Player::instance().charInfo->basey();
    LayerManager::createLayer("ArmyLayer", nullptr,
                              engine::Value::record({{"targetType", "worldPos"},
                                                     {"target", "Mine"},
                                                     {"pos", engine::Value::record({{"x", bx + 10}, {"y", by}})},
                                                     {"btnName", 1844}}));
    seconds(0.4f);
    tap(*army->sendButton());
    ASSERT_TRUE(waitFor([&] { return army->page() == 2 && army->movingRows().size() == 2; }));
    ASSERT_EQ(state()->army.movingTroops.size(), 2u);
    const nlohmann::json sentOut = state()->army.movingTroops.back();
    const std::int64_t uniqid = sentOut["uniqid"].get<std::int64_t>();
    EXPECT_EQ(sentOut["targetx"], bx + 10);
    // 10 tiles at VIP 2: floor(260 / 1.2) = 216 s.
    EXPECT_EQ(sentOut["endTime"].get<std::int64_t>() - sentOut["startTime"].get<std::int64_t>(), 216000);
    EXPECT_TRUE(army->troopsView(1)->getShowingTroops()[0].has_tankinfo() == false);
    EXPECT_LT(state()->army.tanksAt(100001) + state()->army.tanksAt(100002) + state()->army.tanksAt(101),
              tanksBefore + 8 + 20);

    // Recall with its confirmation: the troop turns home at the server and on the page.
    auto row = rowOf(*army, uniqid);
    ASSERT_NE(row, nullptr);
    // A marching troop has its speed-up button and no recall: the dialog is where a march is cut short.
    EXPECT_TRUE(row->getChildByName("btnSpeed")->isVisible());
    korvane::ProtoBuilder::sendC2SReturnTroopNow(uniqid);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : army->movingRows())
            if (r.uniqid == uniqid) return r.status == 3;
        return false;
    }));
    EXPECT_EQ(state()->army.movingTroops.back()["status"], 3);

    // Repair every damaged tank with gold (2 of tank 101 in the default scenario), once the world map's
    // masked area request for the status change is answered.
    seconds(0.3f);
    ASSERT_TRUE(waitFor([] {
        auto scene = LayerManager::getCurrentScene();
        return !scene->getChildByName("LoadingLayer") && !scene->getChildByName("LoadingLayerack");
    }));
    tap(*army->child("btnFixTank"));
    ASSERT_TRUE(waitFor([&] { return army->page() == 3 && army->repairRows().size() == 1; }))
        << "page " << army->page() << ", " << army->repairRows().size() << " repair rows";
    const auto goldBefore = state()->gold();
    tap(*army->inPanel(3, "btnCoinFix"));
    ASSERT_TRUE(waitFor([&] { return army->repairRows().empty(); }));
    EXPECT_TRUE(state()->army.tanksToRepair.empty());
    EXPECT_EQ(state()->gold(), goldBefore - army::repairGold(0.1, 2));

    // The home defence: stored at the server, then the screen closes with its notice.
    LayerManager::removeLayer("ArmyLayer");
    LayerManager::createLayer("ArmyLayer", nullptr, engine::Value::record());
    seconds(0.4f);
    tap(*army->sendButton());
    ASSERT_TRUE(waitFor([] { return !LayerManager::isShowing("ArmyLayer"); }));
    bool stored = false;
    const auto after = state();
    for (const auto& t : after->army.staticTroops) stored = stored || t["type"] == 1;
    EXPECT_TRUE(stored);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::army::DefenceTroopSet).text());
    // The notice stands over the main scene once the screen is gone.
    if (const auto r = useHeadlessRenderer()) {
        EXPECT_FALSE(testsupport::shootFrame(*r, "army_defend_notice.png", [&] { seconds(0.016f); }).empty());
    }
}

TEST_F(ArmyLayerE2ETest, OneStackIsRepairedWithCrystalAtTheServer) {
    auto army = loginAndOpenArmy();
    ASSERT_NE(army, nullptr);
    ASSERT_TRUE(state());
    const auto before = *state();
    ASSERT_EQ(before.army.tanksToRepair.size(), 1u);
    const auto [tank, count] = before.army.tanksToRepair.front();
    tap(*army->child("btnFixTank"));
    seconds(0.1f);
    ASSERT_EQ(army->repairRows().size(), 1u);
    const auto price = army->repairRows()[0].crystal;
    auto list = std::dynamic_pointer_cast<engine::ui::ListView>(army->inPanel(3, "lvfixing"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 1u);
    tap(*list->getItems()[0]->getChildByName("btnRes"));
    ASSERT_TRUE(waitFor([&] { return army->repairRows().empty(); }));
    const auto after = *state();
    EXPECT_TRUE(after.army.tanksToRepair.empty());
    EXPECT_EQ(after.diamond, before.diamond - price);
    EXPECT_EQ(after.army.tanksAt(tank), before.army.tanksAt(tank) + count);
    EXPECT_EQ(after.gold(), before.gold());
    // The client's model follows: the base holds the repaired tanks, the tab has no badge left.
    EXPECT_EQ(army->crystalTotal(), 0);
}

// A march to the iron mine of level 5 two tiles up and right of the default base: the energy it costs,
// the gathering on arrival, the way home with the load, and the iron in the stores. Each leg's end is brought
// forward at the server, which pushes the next leg as its timer fires.
TEST_F(ArmyLayerE2ETest, AMarchGathersAtAMineAndComesBackWithItsLoad) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    auto army = loginAndOpenArmy();
    ASSERT_NE(army, nullptr);
    const auto before = state();
    ASSERT_TRUE(before);
    const int bx = Player::instance().charInfo->basex(), by = Player::instance().charInfo->basey();
    const auto uniqid = sendTo(*army, bx + 2, by - 2, "Mine").value("uniqid", std::int64_t{0});
    ASSERT_NE(uniqid, 0);
    EXPECT_EQ(state()->army.energy, before->army.energy - 1);  // the mine's row asks 1
    const auto load = state()->army.movingTroops.back().value("collectCapacity", std::int64_t{0});
    ASSERT_GT(load, 0);
    auto statusOf = [&]() -> int {
        for (const auto& r : army->movingRows())
            if (r.uniqid == uniqid) return r.status;
        return 0;
    };
    // The march list names the mine it goes to: an iron mine of level 5.
    ASSERT_TRUE(waitFor([&] { return statusOf() == 1; }));
    for (const auto& r : army->movingRows())
        if (r.uniqid == uniqid) {
            EXPECT_EQ(r.targetType, korvane::mdl::MapNodeType::IronMine);
            EXPECT_EQ(r.targetLevel, 5);
            EXPECT_EQ(r.targetName, korvane::TT(korvane::txt::things::IronMine).text());
        }
    auto endLegNow = [&] { ArmyLayerE2ETest::endLegNow(uniqid); };

    endLegNow();
    ASSERT_TRUE(waitFor([&] { return statusOf() == 2; }));  // gathering
    auto ours = [&] {
        const auto kept = state();
        for (const auto& tr : kept->army.movingTroops)
            if (tr.value("uniqid", std::int64_t{0}) == uniqid) return tr;
        return nlohmann::json::object();
    };
    EXPECT_EQ(ours().value("yieldLimit", std::int64_t{0}), 50000);
    // The gathering troop's row offers its recall whole, inside the row beside the other buttons.
    {
        auto row = rowOf(*army, uniqid);
        ASSERT_NE(row, nullptr);
        for (const char* name : {"btnInfo", "btnBack"}) {
            auto b = row->getChildByName(name);
            ASSERT_NE(b, nullptr) << name;
            ASSERT_TRUE(b->isVisible()) << name;
            const auto box = b->getBoundingBox();
            EXPECT_GE(box.minX(), 0) << name;
            EXPECT_LE(box.maxX(), row->getContentSize().width) << name;
        }
        EXPECT_FALSE(testsupport::shootFrame(*r, "army_layer_gathering.png", [&] { seconds(0.016f); }).empty());
    }
    // On the world map the mine carries the mark of the troop gathering there, beside the mine's picture.
    {
        LayerManager::removeAllLayers();
        LayerManager::changeScene(korvane::SceneType::kWorld);
        ASSERT_EQ(army->getParent(), nullptr);
        auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        ASSERT_NE(gw, nullptr);
        auto world = gw->worldLayer;
        world->gotoTile(bx + 2, by - 2);
        engine::NodePtr mark;
        ASSERT_TRUE(frames([&] {
            const auto* c = world->cell(bx + 2, by - 2);
            mark = c && c->rootNode ? c->rootNode->getChildByName("statusImg") : nullptr;
            return mark != nullptr;
        }));
        EXPECT_TRUE(mark->isVisible());
        EXPECT_FLOAT_EQ(mark->getPosition().x, 90);
        seconds(0.3f);
        EXPECT_FALSE(testsupport::shootFrame(*r, "world_troop_at_mine.png", [&] { seconds(0.016f); }).empty());
        LayerManager::changeScene(korvane::SceneType::kBase);
        LayerManager::createLayer("ArmyLayer", nullptr, engine::Value::record({}));
        army->pageAtIndex(2);
        seconds(0.2f);
    }
    endLegNow();
    ASSERT_TRUE(waitFor([&] { return statusOf() == 3; })) << ours().dump();  // home with the load
    EXPECT_EQ(ours().value("iron", std::int64_t{0}), std::min<std::int64_t>(load, 50000)) << ours().dump();
    const auto iron = Player::instance().charInfo->ironres();
    endLegNow();
    ASSERT_TRUE(waitFor([&] { return statusOf() == 0; }));
    ASSERT_TRUE(waitFor([&] { return Player::instance().charInfo->ironres() == iron + load; }));
    EXPECT_EQ(state()->iron, before->iron + load);
    auto* scene = engine::Director::instance().getRunningScene();
    EXPECT_FALSE(scene && scene->getChildByName("ReconnectPop"));
}

// A march on another player's base (Brannoc's, up and right of the default base): the battle at its arrival,
// the notice of its result, the report in the report box, and its replay, which shows the troop that was sent
// against the base's garrison.
TEST_F(ArmyLayerE2ETest, AMarchOnABaseFightsAndItsReportReplaysTheBattleFought) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    auto army = loginAndOpenArmy();
    ASSERT_NE(army, nullptr);
    const int bx = Player::instance().charInfo->basex(), by = Player::instance().charInfo->basey();
    const auto sent = sendTo(*army, bx + 4, by - 3, "Brannoc");  // his base, as the scenario places it
    const auto uniqid = sent.value("uniqid", std::int64_t{0});
    ASSERT_NE(uniqid, 0);
    std::set<int> troopTanks;
    for (const auto& u : sent["units"]) troopTanks.insert(u["tankInfo"]["id"].get<int>());
    ASSERT_FALSE(troopTanks.empty());
    const auto mailsBefore = state()->mail.mails.size();
    endLegNow(uniqid);
    // Home with what is left of it, or gone when nothing is.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : army->movingRows())
            if (r.uniqid == uniqid) return r.status == 3;
        return true;
    }));
    ASSERT_TRUE(waitFor([] {
        const auto& n = LayerManager::notices();
        return !n.empty() && n.back().find("Brannoc") != std::string::npos;
    }));
    ASSERT_EQ(state()->mail.mails.size(), mailsBefore + 1);
    const auto mail = state()->mail.mails.back();
    ASSERT_EQ(mail["type"], 4);
    const auto mailId = mail["mailId"].get<std::int64_t>();
    // As the mailbox reads it: the report box's list, then the mail's detail.
    auto& store = Player::instance().mailMgr;
    korvane::ProtoBuilder::sendC2SGetMailList(2);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& b : store.getReport())
            if (b->mailid() == mailId) return true;
        return false;
    }));
    store.getMailDetail(mailId);
    ASSERT_TRUE(waitFor([&] { return store.getMailContent(mailId) != nullptr; }));
    LayerManager::createLayer("MailReportLayer", nullptr,
                              engine::Value(engine::MessagePtr(store.getMailContent(mailId))));
    seconds(0.3f);
    auto view = std::dynamic_pointer_cast<korvane::MailReportLayer>(LayerManager::live("MailReportLayer"));
    ASSERT_NE(view, nullptr);
    auto replay = view->child<engine::ui::Button>("btnReview");
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->isEnabled());
    EXPECT_FALSE(testsupport::shootFrame(*r, "army_base_battle_report.png", [&] { seconds(0.016f); }).empty());
    tap(*replay);
    ASSERT_TRUE(waitFor([] { return LayerManager::live("BattleLayer") != nullptr; }));
    auto battle = std::dynamic_pointer_cast<korvane::BattleLayer>(LayerManager::live("BattleLayer"));
    ASSERT_NE(battle, nullptr);
    std::set<int> sideA, sideB;
    for (const auto& [pos, unit] : battle->aTanks()) sideA.insert(unit->tankid());
    for (const auto& [pos, unit] : battle->bTanks()) sideB.insert(unit->tankid());
    EXPECT_EQ(sideA, troopTanks);
    EXPECT_EQ(sideB, (std::set<int>{101, 102, 103}));  // the garrison of a level-9 base
    ASSERT_TRUE(waitFor([&] {
        return battle->readyTanksNum() == static_cast<int>(battle->aTanks().size() + battle->bTanks().size());
    }));
    seconds(2.2f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "army_base_battle_replay.png", [&] { seconds(0.016f); }).empty());
    auto* scene = engine::Director::instance().getRunningScene();
    EXPECT_FALSE(scene && scene->getChildByName("ReconnectPop"));
}

}  // namespace
