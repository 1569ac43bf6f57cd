// The castle-war report view and the castle troop detail drawn headless to PNGs to look at.
#include <gtest/gtest.h>

#include "support/Screenshot.h"

#include "engine/render/SdlRenderer.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/Startup.h"
#include "src/ui/LayerManager.h"
#include "support/TempDir.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ShareTo.h"
#include "src/features/castle_war/CastleWarReport.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
namespace proto = korvane::proto;

// Fixture for the picture tests. Each test fills a protobuf message by hand, opens a layer by name
// with that message as its parameter, advances 0.2 s and shoots a frame. For the look of a picture
// there is no comparison: a shot fails only when its result comes back empty, so a person has to
// look at the PNGs.
class CastleReportShots : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        // The path made by joining sourceDir() and the folder has no slash at its end, so one is
        // appended to each search path.
        for (const char* folder : {"res/UI", "res/GlobalImage", "res/EquipmentUI", "res/HomeLayerUI", "res/troopsUI"})
            engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / folder).string() + "/");
        korvane::buildTextureIndex();
        engine::SdlRenderer::Options o;
        o.headless = true;
        renderer = engine::SdlRenderer::create(o);
        // A fatal failure here makes gtest skip the test body but still call TearDown, which
        // therefore must not use the renderer.
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setRenderer(renderer);
    }
    void TearDown() override {
        // The Director and GConfig are reached through statics and outlive the fixture, so both
        // are reset here to keep one test's renderer and settings out of the next.
        engine::Director::instance().reset();
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    void shoot(const std::string& name) {
        // The callback moves the scene on by one frame of 16 ms, about 60 frames a second. The
        // check is not fatal, so a failed shot does not stop the later ones in the same test.
        EXPECT_FALSE(testsupport::shootFrame(*renderer, name, [&] { step(0.016f); }).empty());
    }
    std::shared_ptr<engine::SdlRenderer> renderer;
};

// Appends a new entry on each call and never merges, so the same tank id can stand in the list
// twice.
void lose(google::protobuf::RepeatedPtrField<proto::TroopUnitProto>* list, int tank, int count) {
    auto* u = list->Add();
    u->mutable_tankinfo()->set_id(tank);
    u->mutable_tankinfo()->set_count(count);
}

TEST_F(CastleReportShots, CastleDefenceReport) {
    auto m = std::make_shared<proto::MailProto>();
    m->set_mailid(501);
    m->set_type(15);
    m->set_time(1700000000000);
    // The mutable_ calls create the nested messages on the way down. The pointer belongs to the
    // mail and is good only while m lives.
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    r->set_mapx(35);
    r->set_mapy(165);
    r->set_attackername("Steel");
    r->set_defendername("Kestrel");
    r->set_attackerguildname("Iron Wolves");
    r->set_defenderguildname("Night Owls");
    r->set_attackervip(3);
    r->set_defendervip(5);
    r->set_attackerparam1(7);
    r->mutable_attackergeneralcard()->set_staticid(500001);
    r->set_result(0);
    r->set_guildwarcontribchange(35);
    r->set_iron(12000);
    r->set_oil(800);
    // Tank 101 comes twice, with 12 and 5, so the attacker's list holds three entries for two ids.
    for (const auto& [id, n] : {std::pair{101, 12}, {102, 3}, {101, 5}}) lose(r->mutable_attackerlostunits(), id, n);
    lose(r->mutable_defenderlostunits(), 103, 8);
    LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(m)));
    advance(0.2f);
    shoot("castlereports_defence.png");

    // Share: its popup stands in sight over the report, and a tap on one of its buttons reaches it.
    auto report = std::dynamic_pointer_cast<korvane::CastleWarReport>(LayerManager::live("EmpireBldgReport"));
    // The cast gives null both when no such layer is live and when it is of another class, so this
    // one check covers both before the pointer is used.
    ASSERT_NE(report, nullptr);
    tap(*report->child("btnShare"));
    advance(0.2f);
    auto mask = report->shareMask();
    ASSERT_NE(mask, nullptr);
    std::shared_ptr<korvane::ShareTo> popup;
    // Only direct children of the mask are searched, and with several matches the last one would
    // win.
    for (const auto& c : mask->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::ShareTo>(c)) popup = p;
    ASSERT_NE(popup, nullptr);
    const auto world = engine::Director::instance().getVisibleSize();
    for (const char* name : {"btnGroup", "btnWorld"}) {
        auto b = popup->child(name);
        ASSERT_NE(b, nullptr) << name;
        const auto box = b->getBoundingBox();
        // The box is in the coordinates of the button's parent, so the parent converts both
        // corners. Converting the far corner too, instead of adding the width and height, lets the
        // scale of the nodes above count.
        const auto low = b->getParent()->convertToWorldSpace(box.origin);
        const auto high = b->getParent()->convertToWorldSpace({box.maxX(), box.maxY()});
        EXPECT_TRUE(b->isVisibleInTree()) << name;
        EXPECT_TRUE(low.x >= 0 && low.y >= 0 && high.x <= world.width && high.y <= world.height)
            << name << " at " << low.x << "," << low.y << " to " << high.x << "," << high.y;
    }
    shoot("castlereports_share.png");
}

TEST_F(CastleReportShots, HandOutAndNotice) {
    auto m = std::make_shared<proto::MailProto>();
    m->set_mailid(16);
    m->set_type(16);
    m->mutable_content()->set_description("9011:2");
    LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(m)));
    advance(0.2f);
    shoot("castlereports_handout.png");
    // The same mail object is used again: only its type changes between the two pictures, while
    // the id and the description stay.
    m->set_type(17);
    LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(m)));
    advance(0.2f);
    shoot("castlereports_notice.png");
}

TEST_F(CastleReportShots, LevyTroop) {
    auto t = std::make_shared<proto::MovingTroopProto>();
    t->set_ownerid(500002);
    t->set_sendername("Kestrel");
    t->set_senderlevel(31);
    t->set_senderphoto(2);
    t->set_sendersubphoto(2);
    t->set_status(8);
    t->set_collectcapacity(20000);
    t->set_oil(500);
    for (const int slot : {0, 2, 5}) {
        auto* u = t->add_units();
        u->set_slotid(slot);
        // Slots 0, 2 and 5 give tanks 101, 103 and 103: the slots have gaps and two of them share
        // a tank id.
        u->mutable_tankinfo()->set_id(101 + slot % 3);
        u->mutable_tankinfo()->set_count(20);
    }
    t->mutable_generalcard()->set_staticid(500001);
    LayerManager::createLayer("SuperCastleReportLayer", nullptr, engine::Value(engine::MessagePtr(t)));
    advance(0.2f);
    shoot("castlereports_troop.png");
}

}  // namespace
