// The war building's three tabs and the war panel drawn headless to PNGs to look at; each picture is not blank.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "src/features/legion_war/LegionWarLayer.h"
#include "src/features/legion_war/LegionInstanceLayer.h"
#include "src/core/app/Startup.h"
#include "support/Screenshot.h"
#include "tests/src/features/legion_war/LegionWarFixture.h"

namespace {

using korvane::LayerManager;
namespace proto = korvane::proto;

// Draws the war screens with a real renderer in place of a window, on top of the fixture's fed
// messages. Each test feeds the data a screen shows, runs frames until it has settled and then
// saves a picture. The checks are coarse, so a wrong layout is for the eye to find.
class LegionWarShots : public legionwartest::LegionWarTest {
protected:
    void SetUp() override {
        LegionWarTest::SetUp();
        engine::SdlRenderer::Options o;
        o.headless = true;
        renderer = engine::SdlRenderer::create(o);
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a
        // renderer.
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setRenderer(renderer);
        // The shipped pictures and sheets, as the client registers them at start-up.
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
    }
    void TearDown() override {
        // Undoes the set-up in reverse: the director, which was given the renderer last, is reset
        // before the base fixture goes down.
        engine::Director::instance().reset();
        LegionWarTest::TearDown();
    }
    void shoot(const std::string& name) {
        // The callback steps one frame of 16 ms for the capture. An empty path means that no
        // picture was written.
        const std::string file = testsupport::shootFrame(*renderer, name, [&] { step(0.016f); });
        ASSERT_FALSE(file.empty());
        // File size stands in for content, since a blank picture compresses to very little.
        EXPECT_GT(std::filesystem::file_size(file), 5000u);
    }
    std::shared_ptr<engine::SdlRenderer> renderer;
};

TEST_F(LegionWarShots, WarBuildingTabs) {
    // The attender added below gives the occupation a member with war contribution, so it is not
    // just a holder's id.
    auto c = castle(3, now() + 9000, 12, now() - 3600);
    auto* a = c.mutable_curoccupyguildinfo()->add_attenderinfos();
    a->set_playerid(600002);
    a->set_singlewarcontrib(420);
    feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, c);
    auto page = std::dynamic_pointer_cast<korvane::LegionInstanceLayer>(
        LayerManager::createLayer("LegoinInstanceLayer"));
    ASSERT_TRUE(page);
    advance(0.5f);
    shoot("legion_war_entries.png");
    page->switchToPage(2);
    proto::MailListProto l;
    l.set_mailboxid(5);
    const struct {
        int type, status;
        const char* castle;
    } rows[] = {{14, 0, "3"}, {15, 1, "165165"}, {16, 0, nullptr}, {17, 1, nullptr}, {18, 0, nullptr}};
    // Ids run from 1 to 5 and each mail is an hour older than the one before, as the id is raised
    // only after the time is worked out: mail 1 lies one hour before the base time and mail 5 five
    // hours. A null castle leaves the extra parameter unset.
    std::int64_t id = 1;
    for (const auto& r : rows) {
        auto* b = l.add_mailbriefs();
        b->set_mailid(id);
        b->set_type(r.type);
        b->set_status(r.status);
        b->set_time(1'766'000'000'000 - id++ * 3'600'000);
        if (r.castle) b->set_extraparam1(r.castle);
    }
    feed(svr::S2C_MAIL_LIST, l);
    advance(0.6f);
    // Takes down a loading mask that would otherwise cover the reports in the picture.
    LayerManager::removeLoading();
    shoot("legion_war_reports.png");
    page->switchToPage(3);
    advance(0.3f);
    shoot("legion_war_ranking.png");
    page->slidePanel(true);
    advance(0.3f);
    shoot("legion_war_ranking_panel.png");
}

TEST_F(LegionWarShots, WarPanel) {
    feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(3, now() + 9000, 12, now() - 7200));
    LayerManager::createLayer("GuildWarLayer");
    advance(0.5f);
    proto::MapNodeDetailProto d;
    d.set_x(300);
    d.set_y(300);
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->mutable_curoccupyguildinfo()->set_guildid(12);
    // All three troops are the player's own, two holding and one marching, so both parts of the
    // own line are drawn.
    for (int status : {7, 7, 1}) {
        auto* t = d.add_movingtroops();
        t->set_ownerid(kCid);
        t->set_status(status);
    }
    // The detail has to come before the brief: it makes the panel wait for legion 12, and a brief
    // that is not awaited would leave the name out of the picture.
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, d);
    proto::GuildBriefInfoProto brief;
    brief.set_guildid(12);
    brief.set_name("Iron");
    feed(svr::S2C_GUILD_BRIEF_INFO, brief);
    advance(0.1f);
    shoot("guild_war_panel.png");
}

}  // namespace
