// The legion information page after a device login into legion 12: opened once the legion's record is
// there, drawn headless; a notice edit and a promotion answered from the server's state of the legion.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionInfoLayer.h"
#include "src/features/legion/MemberCard.h"
#include "src/features/legion/PopupLegionEdit.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using nlohmann::json;

// Checks each change at both ends: in the widgets the page draws and in the legion record the test
// server keeps. One JSON record ties the two together, as it is stored in the server's player
// state and also pushed to the client, so the page and the server's answers start from the same
// four members. The order matters: login supplies the player's id and name for the record, the
// record must arrive before the page opens, and the page must have its rows before the popup and
// the member card are used.
class LegionInfoE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        // Starts from the base class's options, so only the scenario file differs from a plain
        // device login.
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legion12.json";
        return o;
    }
    // Null while no such page is live, which lets the test poll it in frames().
    static std::shared_ptr<korvane::LegionInfoLayer> page() {
        return std::dynamic_pointer_cast<korvane::LegionInfoLayer>(LayerManager::live("LegoinInfoLayer"));
    }
    // The player leads legion 12 of four: a senior commander, a junior soldier online and one offline.
    static json legion(std::int64_t cid, const std::string& name) {
        json members = json::array();
        // Each tuple is id, name, rank, power and contribution. Pawn's rank of 0 is the starting
        // point of the promotion, which must end at 2.
        const std::tuple<std::int64_t, std::string, int, std::int64_t, int> ms[] = {{cid, name, 100, 4200, 120},
                                                                                    {1002, "Rook", 6, 6100, 300},
                                                                                    {1003, "Pawn", 0, 1800, 40},
                                                                                    {1004, "Knight", 0, 900, 75}};
        for (const auto& [id, n, rank, power, contribution] : ms)
            members.push_back({{"playerId", id},
                               {"playerName", n},
                               {"guildRank", rank},
                               {"playerPower", power},
                               {"contribution", contribution},
                               {"playerLevel", 12},
                               {"lastOfflineTime", id == 1004 ? 0 : 1}});
        // The member count is written by hand, so a row added to or taken from the table above
        // needs a change here and in the test's wait for four rows.
        return {{"guildId", 12},
                {"name", "Iron"},
                {"level", 2},
                {"exp", 1500},
                {"ownerHumanId", cid},
                {"memberCount", 4},
                {"announce", "Gather at the river crossing."},
                {"joinType", 1},
                {"detail",
                 {{"members", members},
                  {"ownerName", name},
                  {"joinReqLevel", 8},
                  {"joinRequests",
                   json::array(
                       {{{"playerId", 1010}, {"playerName", "Nova"}, {"playerLevel", 9}, {"playerPower", 1300}}})}}}};
    }
};

TEST_F(LegionInfoE2ETest, NoticeEditAndPromotionAnsweredByTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    const auto& me = korvane::Player::instance().charInfo;
    ASSERT_TRUE(me);
    json full = legion(me->cid(), me->name());
    // Stored before any edit, because the later checks read this state back: the join level of 8
    // and Pawn's id 1003 come from here.
    server->game().editPlayerState(korvane::UtilTools::userid,
                                   [&](testserver::PlayerState& s) { s.legion.full = full; });
    // The legion's record as the legion area sends it; the display's information button opens the page then.
    server->game().push("S2C_GUILD_FULL_INFO", full);
    ASSERT_TRUE(frames([] { return korvane::Player::instance().guildInfo.fullInfo() != nullptr; }));
    LayerManager::createLayer("LegoinInfoLayer");
    ASSERT_TRUE(frames([] { return page() != nullptr; }));
    // The same record goes out again now that the page is live, and the wait below holds until tab
    // 2 has its four member rows.
    server->game().push("S2C_GUILD_FULL_INFO", full);
    auto p = page();
    ASSERT_TRUE(frames([&] { return p->memberRows(2).size() == 4; }));
    LayerManager::removeLoading();
    seconds(0.5f);
    const std::string info = testsupport::shootFrame(*r, "legion_info.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(info.empty());
    SDL_Surface* pic = IMG_Load(info.c_str());
    ASSERT_NE(pic, nullptr);
    // EXPECT rather than ASSERT, as a fatal failure would return from the test before the surface
    // is freed.
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);

    // A new notice: the rules and the notice go out, the server's record comes back and tab 1 shows it.
    auto edit = std::dynamic_pointer_cast<korvane::PopupLegionEdit>(LayerManager::createModal("PopupGuildEdit"));
    ASSERT_TRUE(edit);
    // Only the notice is typed in; the form's other fields are left alone before saving.
    edit->child<engine::ui::TextField>("inputNotice")->setString("Hold the northern bridge.");
    seconds(0.2f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_edit.png", [&] { seconds(0.016f); }).empty());
    edit->save();
    // The label is looked up anew on each poll and may be null in between, so the wait doesn't
    // depend on one widget staying in place.
    ASSERT_TRUE(frames([&] {
        auto label = p->child<engine::ui::Text>("labNotice");
        return label && label->getString() == "Hold the northern bridge.";
    }));
    EXPECT_EQ(state()->legion.full["announce"], "Hold the northern bridge.");
    // Still the 8 of the planted record: saving a new notice must leave the join level as it was.
    EXPECT_EQ(state()->legion.full["detail"]["joinReqLevel"], 8);

    // A promotion from the member card: the server raises Pawn to rank 2 and the row shows it.
    LayerManager::removeLoading();
    p->switchToPage(2);
    const auto& rows = p->memberRows(2);
    std::size_t pawn = 0;
    // The row is found by player id, so the test doesn't rely on the page keeping the order of the
    // record.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->member.playerid() == 1003) pawn = i;
    p->openMemberCard(rows[pawn]);
    auto card = std::dynamic_pointer_cast<korvane::LegionMemberCheck>(p->getChildByName("GuildMemberCheck"));
    // Fatal on purpose, since the tap below dereferences the promote button.
    ASSERT_TRUE(card && card->buttons().promote);
    seconds(0.3f);
    const std::string cardShot = testsupport::shootFrame(*r, "legion_member_card.png", [&] { seconds(0.016f); });
    EXPECT_FALSE(cardShot.empty());
    tap(*card->child("btnPromote"));
    // Reads the row at the index found before the promotion, so it counts on Pawn keeping that
    // place in the list. The expected rank name comes from the text table, not from a literal.
    ASSERT_TRUE(frames([&] {
        auto label = std::dynamic_pointer_cast<engine::ui::Text>(p->list(2)->getItem(pawn)->findChildByName("labRank"));
        return label && label->getString() == korvane::TT(korvane::txt::legioninfo::SeniorSoldier).text();
    }));
    // Starts false, so a record without player 1003 fails the check just as a wrong rank does.
    bool promoted = false;
    const auto after = state();
    ASSERT_TRUE(after);
    for (const auto& m : after->legion.full["detail"]["members"])
        if (m["playerId"] == 1003) promoted = m["guildRank"] == 2;
    EXPECT_TRUE(promoted);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_members.png", [&] { seconds(0.016f); }).empty());
}

}  // namespace
