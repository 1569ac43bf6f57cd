// The report views as a player reaches them: device login against the test server, the mail button, the
// report tab and a tap on the newest battle report, drawn headless to a picture. Then what the server keeps
// for them: a shared report is confirmed, another player's shared report comes by its id, and a ladder
// report of box 4 opens from its detail and is deleted once the server confirms.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/mail/MailLayer.h"
#include "src/features/mail/MailPVPBattleReportLayer.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/ui/ShareTo.h"
#include "src/core/model/Player.h"
#include "src/net/requests/MailRequests.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using korvane::MailLayer;
using korvane::MailReportLayer;

// Drives the report layers through the client's interface and checks them against the client's
// model and the server's state. openNewestReport() walks from the home scene to an open, filled
// battle report, and the tests go on from there or fetch mail by id and create the layer
// themselves. Answers arrive while frames run, so a request is followed by a frames() wait on the
// model or the layer before its result is used.
class ReportsE2ETest : public e2etest::DeviceLoginTest {
protected:
    // Looked up anew on each call, so a frames() condition notices the layer once it opens; null
    // when it is not live or has another type.
    static std::shared_ptr<MailLayer> mailbox() {
        return std::dynamic_pointer_cast<MailLayer>(LayerManager::live("MailLayer"));
    }
    static std::shared_ptr<MailReportLayer> report() {
        return std::dynamic_pointer_cast<MailReportLayer>(LayerManager::live("MailReportLayer"));
    }
    // Returns null when the mailbox, its list or the report is not there. The checks are EXPECTs
    // because a gtest ASSERT cannot be used in a function that returns a value, so the early
    // returns do the stopping and callers assert on the result.
    std::shared_ptr<MailReportLayer> openNewestReport() {
        toQuietHome();
        EXPECT_TRUE(tapDisplayButton("btnMail"));
        EXPECT_TRUE(frames([] { return mailbox() && !mailbox()->justEnteredLayer(); }));
        auto m = mailbox();
        if (!m) return nullptr;
        tap(*m->child("btnLab2"));
        seconds(0.2f);
        auto list = m->child<engine::ui::ListView>("list");
        EXPECT_TRUE(list && !list->getItems().empty());
        if (!list || list->getItems().empty()) return nullptr;
        tap(*list->getItem(0));
        // The layer can be there before its detail has come, so the wait covers info() as well.
        EXPECT_TRUE(frames([] { return report() && report()->info(); }));
        seconds(0.4f);
        return report();
    }
    // Both rows use the same label names, so the row is found first and the label inside it. A
    // missing row or label gives an empty string, which fails the comparison instead of crashing.
    static std::string text(const engine::NodePtr& parent, const std::string& row, const std::string& name) {
        auto r = parent ? parent->findChildByName(row) : nullptr;
        auto t = r ? std::dynamic_pointer_cast<engine::ui::Text>(r->findChildByName(name)) : nullptr;
        return t ? t->getString() : std::string();
    }
};

TEST_F(ReportsE2ETest, TheNewestBattleReportShowsBothSidesAndTheirLosses) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    auto v = openNewestReport();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->mail().mailid(), 2001);
    const auto lost = v->child("layLostUnits");
    const std::string self = korvane::Player::instance().charInfo->name();
    EXPECT_EQ(text(lost, "layAtkRow", "labName"), self);
    EXPECT_EQ(text(lost, "layDefRow", "labName"), "Kestrel" +
                                                      korvane::TT(korvane::txt::production::LevelSuffix).text() +
                                                      korvane::TT(korvane::txt::things::IronMine).text());
    // Adds one for a child named lossCell and nothing for the rest; 3 and 5 cells make the 8
    // expected.
    std::size_t cells = 0;
    for (const auto& c : lost->getChildren()) cells += c->getName() == "lossCell";
    EXPECT_EQ(cells, 3u + 5u);
    EXPECT_TRUE(v->child<engine::ui::Button>("btnReview")->isEnabled());

    const std::string file = testsupport::shootFrame(*r, "mail_report.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    // busyShare gives 0 unless the colour changes more than 100 times along the pixels. Above
    // that, 0.05 of a 640 by 960 picture means more than 30720 pixels unlike the top-left one.
    EXPECT_GT(e2etest::busyShare(s), 0.05);
    SDL_FreeSurface(s);
    // The losses, scrolled into view.
    v->child<engine::ui::ScrollView>("scroll")->jumpToBottom();
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_report_losses.png", [&] { seconds(0.016f); }).empty());

    // The other report views over the same home, pictured for a look: the spy report of the list, the
    // ladder report of box 4 and a troop's return from a castle.
    LayerManager::removeLayer("MailReportLayer");
    auto list = mailbox()->child<engine::ui::ListView>("list");
    // Makes sure index 4, the fifth and last row, exists before it is tapped.
    ASSERT_EQ(list->getItems().size(), 5u);
    tap(*list->getItem(4));
    ASSERT_TRUE(frames([] { return LayerManager::live("MailSpyReportLayer") != nullptr; }));
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_spy_report.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("MailSpyReportLayer");
    korvane::ProtoBuilder::sendC2SGetMailList(4);
    ASSERT_TRUE(frames([] { return !korvane::Player::instance().mailMgr.getPVPReport().empty(); }));
    korvane::Player::instance().mailMgr.getMailDetail(4001);
    // The layer is handed the content itself, so it must be in the model before createLayer.
    ASSERT_TRUE(frames([] { return korvane::Player::instance().mailMgr.getMailContent(4001) != nullptr; }));
    auto ladder = korvane::Player::instance().mailMgr.getMailContent(4001);
    LayerManager::createLayer("MailPVPBattleReportLayer", nullptr, engine::Value(engine::MessagePtr(ladder)));
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_pvp_report.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("MailPVPBattleReportLayer");
    // Built by hand rather than fetched: type 22 with a settlement report, iron at 12500 and oil
    // at 0.
    auto back = std::make_shared<korvane::proto::MailProto>();
    back->set_mailid(1);
    back->set_type(22);
    auto* s2 = back->mutable_content()->mutable_report()->mutable_resourcesettlementreport();
    s2->set_castleid(5);
    s2->set_iron(12500);
    s2->set_oil(0);
    LayerManager::createLayer("CommonReportLayer", nullptr, engine::Value(engine::MessagePtr(back)));
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_common_report.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

TEST_F(ReportsE2ETest, SharingIsConfirmedAndASharedReportComesByItsId) {
    auto v = openNewestReport();
    ASSERT_NE(v, nullptr);
    korvane::Player::instance().charInfo->set_guildid(12);
    tap(*v->child("btnShare"));
    auto mask = LayerManager::getCurrentScene()->getChildByName("shareMask");
    ASSERT_NE(mask, nullptr);
    auto popup = std::dynamic_pointer_cast<korvane::ShareTo>(mask->getChildren().back());
    ASSERT_NE(popup, nullptr);
    tap(*popup->child("btnGroup"));
    // awaitedShare() clears with the server's confirmation, so the notice and the server's record
    // are read only after it.
    ASSERT_TRUE(frames([&] { return !v->awaitedShare(); }));
    const auto& notices = LayerManager::notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), korvane::TT(korvane::txt::generals::Shared).text()),
              notices.end());
    EXPECT_TRUE(server->game().playerState(korvane::UtilTools::userid)->mail.shared.contains(2001));
    LayerManager::removeLayer("MailReportLayer");

    // Another player's report: the view waits for the server's answer to the chat's request.
    auto other = std::make_shared<korvane::proto::MailProto>();
    // Only the id and type are filled in, so the names and losses have to come from the server's
    // answer.
    other->set_mailid(8801);
    other->set_type(4);
    korvane::ProtoBuilder::sendC2SGetSharedMailDetailInfo(8801);
    auto waiting = std::dynamic_pointer_cast<MailReportLayer>(
        LayerManager::createLayer("MailReportLayer", nullptr, engine::Value(engine::MessagePtr(other))));
    ASSERT_NE(waiting, nullptr);
    waiting->setOperateButtonsDisable();
    // Holds though the request went out first, as the answer is not handled before frames run.
    EXPECT_TRUE(waiting->waiting());
    ASSERT_TRUE(frames([&] { return !waiting->waiting(); }));
    EXPECT_EQ(text(waiting->child("layLostUnits"), "layAtkRow", "labName"), "Dravik");
    EXPECT_FALSE(waiting->child<engine::ui::Button>("btnDelete")->isEnabled());
}

TEST_F(ReportsE2ETest, ALadderReportIsDeletedOnceTheServerConfirms) {
    toQuietHome();
    korvane::ProtoBuilder::sendC2SGetMailList(4);
    ASSERT_TRUE(frames([] { return !korvane::Player::instance().mailMgr.getPVPReport().empty(); }));
    korvane::ProtoBuilder::sendC2SGetMailDetailInfo(4001);
    ASSERT_TRUE(frames([] { return korvane::Player::instance().mailMgr.getMailContent(4001) != nullptr; }));
    auto detail = korvane::Player::instance().mailMgr.getMailContent(4001);
    // The layer gets its own copy of the mail, so it does not share the object kept by mailMgr.
    auto v = std::dynamic_pointer_cast<korvane::MailPVPBattleReportLayer>(LayerManager::createLayer(
        "MailPVPBattleReportLayer", nullptr,
        engine::Value(engine::MessagePtr(std::make_shared<korvane::proto::MailProto>(*detail)))));
    ASSERT_NE(v, nullptr);
    seconds(0.4f);
    EXPECT_TRUE(v->child("layDefUnitCell3") != nullptr);
    tap(*v->child("btnDel"));
    // The layer goes away here with no removeLayer call from the test, once the deletion is
    // confirmed.
    ASSERT_TRUE(frames([] { return !LayerManager::isShowing("MailPVPBattleReportLayer"); }));
    const auto state = server->game().playerState(korvane::UtilTools::userid);
    // value() falls back to 0 for an entry without the key, which cannot be mistaken for 4001.
    for (const auto& m : state->mail.mails) EXPECT_NE(m.value("mailId", std::int64_t{0}), 4001);
}

}  // namespace
