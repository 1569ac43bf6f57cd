// The super-castle war notice by phase and its buttons, through the real screen registry.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/world_map/PopupLegionWarNotice.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ViewsFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace Status = korvane::mdl::EmpireBldgStatus;

// Each test puts a castle status into the player data, opens the notice by its registered name and
// reads or taps its children. The helpers treat a missing child as hidden or as empty text, so a
// case can ask about every button without a null check.
class WarNoticeTest : public viewstest::ViewsTest {
protected:
    // The status has to be in the player data before the modal is created. An empty status leaves
    // the castle info unset altogether, which is a different input from a status of Preparing.
    // Each call replaces the whole character record, so nothing set on it earlier survives.
    std::shared_ptr<korvane::PopupLegionWarNotice> open(std::optional<int> status) {
        auto info = std::make_shared<korvane::CharInfoProto>();
        if (status) info->mutable_empiremainbldginfo()->set_status(*status);
        korvane::Player::instance().charInfo = info;
        LayerManager::createModal("PopupGuildWarNotice");
        return std::dynamic_pointer_cast<korvane::PopupLegionWarNotice>(LayerManager::getModal("PopupGuildWarNotice"));
    }
    // A button and its "Bg" node are shown and hidden as a pair, so both must be visible to count
    // as shown.
    static bool shown(const korvane::ViewBase& v, const std::string& name) {
        auto n = v.child(name);
        auto bg = v.child(name + "Bg");
        return n && bg && n->isVisible() && bg->isVisible();
    }
    static std::string text(const korvane::ViewBase& v, const std::string& name) {
        auto t = v.child<engine::ui::Text>(name);
        return t ? t->getString() : "";
    }
};

TEST_F(WarNoticeTest, LayoutByPhase) {
    struct Case {
        std::optional<int> status;
        int title, content;
        bool ok, cancel, goIn;
    };
    // Missing castle info gives the same layout as Preparing: one OK button. Both open phases
    // share the other texts and offer Cancel and Go instead.
    for (const auto& c : std::vector<Case>{{std::nullopt, 2129, 2130, true, false, false},
                                           {Status::Preparing, 2129, 2130, true, false, false},
                                           {Status::OpenNoBattle, 2131, 2132, false, true, true},
                                           {Status::OpenInBattle, 2131, 2132, false, true, true}}) {
        auto notice = open(c.status);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(text(*notice, "title"), TT(c.title).text());
        EXPECT_EQ(text(*notice, "content"), TT(c.content).text());
        EXPECT_EQ(shown(*notice, "btnOk"), c.ok);
        EXPECT_EQ(shown(*notice, "btnCancel"), c.cancel);
        EXPECT_EQ(shown(*notice, "btnGoIn"), c.goIn);
        EXPECT_EQ(notice->child<engine::ui::Button>("btnGoIn")->getTitleText(), TT(korvane::txt::worldmap::Go).text());
        EXPECT_EQ(notice->child<engine::ui::Button>("btnOk")->getTitleText(), TT(korvane::txt::worldmap::OK).text());
        // All cases open under one name, so the notice is taken away before the next lookup by
        // that name.
        notice->removeFromParent();
    }
}

TEST_F(WarNoticeTest, ButtonsCloseAndOnlyOkOrCancelRunTheCallback) {
    int closed = 0;
    auto notice = open(Status::Preparing);
    notice->setOnClosed([&] { ++closed; });
    tap(*notice->child("btnOk"));
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);
    EXPECT_EQ(closed, 1);

    notice = open(Status::Preparing);  // from the main scene: no callback
    tap(*notice->child("btnOk"));
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);

    // Here a callback is set and the notice closes, yet the count stays at 1: Go does not run the
    // callback, while OK above did.
    notice = open(Status::OpenInBattle);
    notice->setOnClosed([&] { ++closed; });
    tap(*notice->child("btnGoIn"));
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);
    EXPECT_EQ(closed, 1);
}

// Going in switches to the world view and centres the map on the super castle's tile.
TEST_F(WarNoticeTest, GoingInCentresTheWorldOnTheSuperCastle) {
    using viewstest::WorldViewsDouble;
    // The double takes the world layer's registered name and is already live when Go is tapped, so
    // it records the tiles the map is asked to centre on.
    LayerManager::add<WorldViewsDouble>("GameWorldLayer", "StandInScreen.csb");
    auto world = std::dynamic_pointer_cast<WorldViewsDouble>(LayerManager::createLayer("GameWorldLayer", view));
    ASSERT_NE(world, nullptr);
    auto notice = open(Status::OpenNoBattle);
    tap(*notice->child("btnGoIn"));
    // The whole list is compared, so a second centring would fail as well as a wrong tile.
    EXPECT_EQ(world->tiles, (std::vector<std::pair<int, int>>{{300, 300}}));
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);
}

// The start-up queue's notice carries the queue's close action; the main scene's (made directly) has none.
TEST_F(WarNoticeTest, TheQueuesNoticeCarriesItsCloseAction) {
    // Guild, level and castle status are all in place before the queue is filled, and with them
    // the queue holds the notice.
    auto info = std::make_shared<korvane::CharInfoProto>();
    info->set_guildid(9);
    info->set_lv(61);
    info->mutable_empiremainbldginfo()->set_status(Status::OpenNoBattle);
    korvane::Player::instance().charInfo = info;
    LayerManager::init();
    // The loop below runs the first entry again and again until the chain gives an empty one, so
    // the notice is reached wherever it stands in the queue.
    LayerManager::initPopChains();
    while (auto entry = LayerManager::popChain().first()) entry();
    auto notice = std::dynamic_pointer_cast<korvane::PopupLegionWarNotice>(
        LayerManager::getModal("PopupGuildWarNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->hasOnClosed());
    tap(*notice->child("btnCancel"));
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);
    // The queue's close action has run by now, and the chain stands at PAUSED.
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::PAUSED);

    // The same status opened directly, outside the queue, gives a notice without a close action.
    EXPECT_FALSE(open(Status::OpenNoBattle)->hasOnClosed());
}

}  // namespace
