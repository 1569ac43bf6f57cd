/*
 * Taps the two buttons of the share box and checks what is sent and what the caller is told. The
 * chat hooks are swapped for recorders, so messages, mail reports and results end up in vectors.
 * Each test first sets the player's level and legion, which decide whether a tap sends, shows a
 * notice or reports a refusal.
 */
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ShareTo.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::ShareTo;

class ShareToTest : public viewstest::ViewsTest {
protected:
    std::vector<int> channels;
    std::vector<std::int64_t> reports;
    std::vector<std::optional<int>> results;
    std::shared_ptr<ShareTo> box;

    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        namespace CH = korvane::ChatHelper;
        // Hooks are reset before two of them are replaced, so none set elsewhere stays active in
        // these tests.
        CH::resetHooks();
        CH::hooks().sendC2STalk = [this](int channel, const std::string&, int) { channels.push_back(channel); };
        CH::hooks().sendC2SShareMailReport = [this](std::int64_t id) { reports.push_back(id); };
        box = ShareTo::create();
        box->setSharedMail(77, "Report");
        box->setShareFinishCall([this](std::optional<int> r) { results.push_back(r); });
        view->addChild(box);
    }
    // The recorders hold a pointer to this fixture, so they must be removed before it is
    // destroyed; a later call would otherwise write into a dead object.
    void TearDown() override {
        korvane::ChatHelper::resetHooks();
        viewstest::ViewsTest::TearDown();
    }
    // Replaces the shared player's data as a whole. The box already exists when a test calls this,
    // so the level and legion have to be looked up after the box is made.
    static void player(int level, int guildId) {
        auto info = std::make_shared<korvane::proto::CharInfoProto>();
        info->set_lv(level);
        info->set_guildid(guildId);
        korvane::Player::instance().charInfo = info;
    }
};

TEST_F(ShareToTest, LevelFourteenInALegionSharesToTheLegionOnly) {
    player(14, 5);
    EXPECT_EQ(box->child<engine::ui::Button>("btnGroup")->getTitleText(),
              korvane::TT(korvane::txt::custom::Legion).text());
    tap(*box->child("btnGroup"));
    EXPECT_EQ(reports, std::vector<std::int64_t>{77});
    EXPECT_EQ(channels.size(), 1u);
    // An empty result is what the callback receives after a share that was sent.
    EXPECT_EQ(results, std::vector<std::optional<int>>{std::nullopt});
    // Counted beforehand because the list of notices is shared and may already hold some.
    const auto notices = korvane::LayerManager::notices().size();
    tap(*box->child("btnWorld"));
    EXPECT_EQ(channels.size(), 1u);  // nothing more sent
    EXPECT_EQ(results.size(), 1u);   // and the caller is not told
    EXPECT_EQ(korvane::LayerManager::notices().size(), notices + 1);
    EXPECT_EQ(korvane::LayerManager::notices().back(), korvane::TT(korvane::txt::common::ReachCommanderLevel15).text());
}

TEST_F(ShareToTest, NoLegionSendsNothingAndAnswersOne) {
    player(30, 0);
    // The general is added to the mail already set up and does not replace it, as the two messages
    // at the end show.
    box->setSharedGeneral(9, "General");
    tap(*box->child("btnGroup"));
    EXPECT_TRUE(channels.empty());
    EXPECT_TRUE(reports.empty());
    // The legion tap is answered with a code and sends nothing. This is checked before the world
    // tap, which may add a result of its own.
    EXPECT_EQ(results, std::vector<std::optional<int>>{ShareTo::kNoLegion});
    tap(*box->child("btnWorld"));
    EXPECT_EQ(reports, std::vector<std::int64_t>{77});
    EXPECT_EQ(channels.size(), 2u);  // the mail link, then the general link
}

}  // namespace
