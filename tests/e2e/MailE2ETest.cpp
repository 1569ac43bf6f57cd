// The mailbox as a player reaches it: device login against the test server, the heads-up display's mail
// button, the server's lists; the tab the unread counts pick, drawn headless to a picture. Then the flows the
// server keeps state for: reading marks read, an attachment is granted once, deleting deletes, and a mail sent
// to oneself arrives; tanks among the supplies come with their gain pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/model/PlayerRules.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/features/mail/MailAttachmentLayer.h"
#include "src/features/mail/MailComposeLayer.h"
#include "src/features/mail/MailLayer.h"
#include "src/net/requests/MailRequests.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;
using korvane::MailLayer;

// Opens the mailbox by tapping the button on the home layer and follows each action on both sides:
// the client's layers and lists, and the state the server holds for the player. A test goes to the
// home screen first, since the button and the passport exist only after the login. Replies arrive
// while frames run, so a test waits for the visible result of an action before it reads the
// server's state.
class MailE2ETest : public e2etest::DeviceLoginTest {
protected:
    void toHome() { toQuietHome(); }
    static std::shared_ptr<MailLayer> mailbox() {
        return std::dynamic_pointer_cast<MailLayer>(LayerManager::live("MailLayer"));
    }
    static engine::NodePtr mailButton() {
        auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the plain check below returns null, which the callers test for.
        EXPECT_TRUE(world && world->homeLayer);
        if (!world || !world->homeLayer) return nullptr;
        auto button = world->homeLayer->getChildByName("btnMail");
        // If the home layer is a view, the view's own lookup replaces the result of the search
        // among direct children.
        if (auto home = std::dynamic_pointer_cast<korvane::ViewBase>(world->homeLayer)) button = home->child("btnMail");
        EXPECT_NE(button, nullptr);
        return button;
    }
    std::shared_ptr<MailLayer> openMailbox() {
        auto button = mailButton();
        if (!button) return nullptr;
        tap(*button);
        // The layer is live before its entering is finished, so both are waited for.
        EXPECT_TRUE(frames([] { return mailbox() && !mailbox()->justEnteredLayer(); }));
        seconds(0.4f);
        return mailbox();
    }
    // Gives a copy of the server's list at this moment, empty if the server has no state for the
    // player.
    std::vector<nlohmann::json> mails() {
        const auto state = server->game().playerState(passport());
        return state ? state->mail.mails : std::vector<nlohmann::json>{};
    }
    static std::string passport() { return korvane::UtilTools::userid; }
    // The result points into mailsCopy and is valid until the next call, which replaces that list.
    // Each call asks the server's state again, so the function can be used as a wait condition,
    // and null means the mail is gone.
    const nlohmann::json* mail(std::int64_t id) {
        mailsCopy = mails();
        for (const auto& m : mailsCopy)
            if (m.value("mailId", std::int64_t{0}) == id) return &m;
        return nullptr;
    }
    std::vector<nlohmann::json> mailsCopy;
};

TEST_F(MailE2ETest, TheMailButtonOpensTheTabOfUnreadReports) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto m = openMailbox();
    ASSERT_NE(m, nullptr);
    // The default player's personal mail is read; the reports are not.
    EXPECT_EQ(m->listType(), MailLayer::REP_LIST);
    auto list = m->child<engine::ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), 5u);
    auto title = std::dynamic_pointer_cast<engine::ui::Text>(list->getItem(0)->findChildByName("labTitle"));
    // The title is put together from the text table, so the check holds for whatever wording the
    // table has; only the level is spelled out.
    EXPECT_EQ(title->getString(), korvane::TT(korvane::txt::mail::AttackOn).text() + " " +
                                      korvane::TT(korvane::txt::things::IronMine).text() + " Lv.12");
    EXPECT_EQ(m->child<engine::ui::Text>("labUnread")->getString(), "2");

    const std::string file = testsupport::shootFrame(*r, "mail_layer.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The readers and the composer over it, pictured for a look.
    m->switchToPage(MailLayer::SYS_LIST);
    m->openRow(0, true);
    ASSERT_TRUE(frames([] { return LayerManager::live("MailAttachmentLayer") != nullptr; }));
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_attachment.png", [&] { seconds(0.016f); }).empty());
    // Removed before the next reader opens, so that the picture shows one reader over the mailbox.
    LayerManager::removeLayer("MailAttachmentLayer");
    m->switchToPage(MailLayer::NOR_LIST);
    m->openRow(0, true);
    ASSERT_TRUE(frames([] { return LayerManager::live("MailCheckLayer") != nullptr; }));
    seconds(0.4f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_reader.png", [&] { seconds(0.016f); }).empty());
    tap(*LayerManager::live("MailCheckLayer")->child("btnReply"));
    seconds(0.4f);
    auto composer = std::dynamic_pointer_cast<korvane::MailComposeLayer>(LayerManager::live("MailComposeLayer"));
    ASSERT_NE(composer, nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_compose.png", [&] { seconds(0.016f); }).empty());
    composer->openPicker();
    composer->picker()->showTab(korvane::MailChooseContacts::kCollection);
    // The contacts are not there as soon as the tab is chosen, so the picture waits for the first
    // row.
    ASSERT_TRUE(frames([&] { return !composer->picker()->rows().empty(); }));
    EXPECT_FALSE(testsupport::shootFrame(*r, "mail_contacts.png", [&] { seconds(0.016f); }).empty());
    // The director is reset while the local renderer still exists; locals go at the end of the
    // test body, before the fixture's TearDown.
    engine::Director::instance().reset();
}

TEST_F(MailE2ETest, TheMailBadgeShowsTheUnreadCountBeforeTheMailboxOpens) {
    toHome();
    auto button = mailButton();
    ASSERT_NE(button, nullptr);
    // Two unread reports and two unread system mails, told right after the enter-game record.
    auto badge = button->getChildByName(korvane::UtilTools::kRedBadgeName);
    ASSERT_NE(badge, nullptr);
    auto count = std::dynamic_pointer_cast<engine::Label>(badge->getChildByName(korvane::UtilTools::kRedBadgeLabel));
    ASSERT_NE(count, nullptr);
    // 2 reports + 2 system mails = 4. The badge adds up the tabs, while the label inside the
    // mailbox shows the 2 of the open tab.
    EXPECT_EQ(count->getString(), "4");
    EXPECT_EQ(mailbox(), nullptr);
    // No list was asked for yet, so the number cannot come from counting mails on the client.
    EXPECT_TRUE(server->game().received("C2S_MAIL_GET_LIST").empty());
}

TEST_F(MailE2ETest, ReadClaimDeleteAndSendAreKeptByTheServer) {
    toHome();
    auto m = openMailbox();
    ASSERT_NE(m, nullptr);
    m->switchToPage(MailLayer::SYS_LIST);
    auto list = m->child<engine::ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), 3u);
    // The newest system mail carries supplies: reading marks it read on the server.
    m->openRow(0, true);
    ASSERT_TRUE(frames([] { return LayerManager::live("MailAttachmentLayer") != nullptr; }));
    seconds(0.4f);
    // Status 1 is read and 2 is claimed, as the check after the claim shows. The default of -1
    // makes a mail without a status fail the check.
    EXPECT_EQ(mail(3001)->value("status", -1), 1);
    auto attachment = std::dynamic_pointer_cast<korvane::MailAttachmentLayer>(
        LayerManager::live("MailAttachmentLayer"));
    EXPECT_EQ(attachment->cards().size(), 6u);
    // The gold is read from the server, not from the client, so the checks below show what was
    // really granted.
    const auto goldBefore = server->game().playerState(passport())->gold2;
    tap(*attachment->child("btnGetAtt"));
    // The button goes off when the claim is answered, so the server's state is final by then.
    ASSERT_TRUE(frames([&] { return !attachment->child<engine::ui::Button>("btnGetAtt")->isEnabled(); }));
    EXPECT_EQ(mail(3001)->value("status", -1), 2);
    EXPECT_EQ(server->game().playerState(passport())->gold2, goldBefore + 100);
    // Granted once: a second claim is refused and grants nothing.
    korvane::ProtoBuilder::sendC2SGetMailReward(3001);
    seconds(0.3f);
    EXPECT_EQ(server->game().playerState(passport())->gold2, goldBefore + 100);
    // The refused claim gets no answer, so its wait mask stays (and would take the next tap) until it times out.
    LayerManager::removeLoadingEx("ack");
    // Claimed, it can go.
    tap(*attachment->child("btnDel"));
    // The mail has to vanish on the server first and then from the open list, which goes from 3
    // rows to 2.
    ASSERT_TRUE(frames([&] { return mail(3001) == nullptr; }));
    ASSERT_TRUE(frames([&] { return list->getItems().size() == 2u; }));

    // A mail to oneself (among another receiver) arrives in the Normal box.
    LayerManager::createLayer("MailComposeLayer", nullptr, engine::Value::list());
    seconds(0.4f);
    auto composer = std::dynamic_pointer_cast<korvane::MailComposeLayer>(LayerManager::live("MailComposeLayer"));
    ASSERT_NE(composer, nullptr);
    const std::string self = korvane::Player::instance().charInfo->name();
    // Receivers are separated by a semicolon in one field.
    composer->child<engine::ui::TextField>("inputTo")->setString("Mira;" + self);
    composer->child<engine::ui::TextField>("inputSubject")->setString("Note");
    composer->child<engine::ui::TextField>("inputContent")->setString("To myself");
    composer->send();
    // The composer closes by itself once the mail is sent; the server's record of it is waited for
    // separately.
    ASSERT_TRUE(frames([] { return LayerManager::live("MailComposeLayer") == nullptr; }));
    ASSERT_TRUE(frames([&] { return server->game().playerState(passport())->mail.sent.size() == 1u; }));
    const auto state = server->game().playerState(passport());
    // Deliveries are filed under the receiver's player id. at() throws if nothing was filed there,
    // which fails the test as well.
    EXPECT_EQ(state->mail.delivered.at(20004).size(), 1u);
    m->switchToPage(MailLayer::NOR_LIST);
    // Asks for the list again now that the mail is filed. Three rows are the new mail and the two
    // that were there before, and the new one has to come first.
    korvane::ProtoBuilder::sendC2SGetMailList(1);
    ASSERT_TRUE(frames([&] { return list->getItems().size() == 3u; }));
    auto first = std::dynamic_pointer_cast<engine::ui::Text>(list->getItem(0)->findChildByName("labTitle"));
    EXPECT_EQ(first->getString(), "Note");
}

// The same mailbox with tanks among the supplies of system mail 3001: claiming them brings the tanks to the
// base and a tank pop-up of the count gained, as a rewarded item brings its own.
class MailTankRewardE2ETest : public MailE2ETest {
protected:
    testserver::TestServerOptions serverOptions() override {
        // Everything but the scenario file stays as in the plain mailbox tests, so the steps to
        // open the mail are the same.
        auto o = MailE2ETest::serverOptions();
        std::ifstream in(testsupport::sourceDir() / "testserver/scenarios/default.json");
        auto doc = nlohmann::json::parse(in);
        for (auto& m : doc["mailbox"]["mails"])
            if (m["mailId"] == 3001) m["content"]["reward"]["items"].push_back({{"type", 6}, {"id", 401}, {"num", 5}});
        // The directory is a member because the file has to outlive this function: the options
        // carry only its path.
        scenario = std::make_unique<testsupport::TempDir>();
        scenario->write("tank_reward.json", doc.dump());
        o.scenarioFile = std::filesystem::path(scenario->str()) / "tank_reward.json";
        return o;
    }
    std::unique_ptr<testsupport::TempDir> scenario;
};

TEST_F(MailTankRewardE2ETest, ClaimedTanksReachTheBaseWithTheirGainPopup) {
    toHome();
    auto gains = LayerManager::registeredObject<korvane::GainPopupQueue>("EmergeController");
    ASSERT_NE(gains, nullptr);
    std::vector<korvane::GainPopupQueue::Entry> shown;
    // The callback holds a reference to the local list, so it has to be taken off again before the
    // test ends.
    gains->onShow = [&](const korvane::GainPopupQueue::Entry& e, int) { shown.push_back(e); };
    auto m = openMailbox();
    ASSERT_NE(m, nullptr);
    m->switchToPage(MailLayer::SYS_LIST);
    m->openRow(0, true);
    ASSERT_TRUE(frames([] { return LayerManager::live("MailAttachmentLayer") != nullptr; }));
    seconds(0.4f);
    auto attachment = std::dynamic_pointer_cast<korvane::MailAttachmentLayer>(
        LayerManager::live("MailAttachmentLayer"));
    ASSERT_NE(attachment, nullptr);
    // The base may already hold tanks of this kind, so the gain is measured against this number.
    const int before = korvane::PlayerRules::getTankNumAtBase(korvane::Player::instance(), 401);
    // Drops the pop-ups shown since the login, so that what follows belongs to the claim.
    shown.clear();
    tap(*attachment->child("btnGetAtt"));
    ASSERT_TRUE(
        frames([&] { return korvane::PlayerRules::getTankNumAtBase(korvane::Player::instance(), 401) == before + 5; }));
    const auto isTank = [](const korvane::GainPopupQueue::Entry& e) {
        return e.kind == korvane::GainPopupQueue::Kind::Tank;
    };
    // The tank's pop-up may come after those of the other supplies, so the wait goes on until one
    // of its kind has been shown.
    ASSERT_TRUE(frames([&] { return std::any_of(shown.begin(), shown.end(), isTank); }));
    // The wait above has made sure there is a match, so the iterator can be read without another
    // check.
    const auto tank = *std::find_if(shown.begin(), shown.end(), isTank);
    EXPECT_EQ(tank.count, 5);
    EXPECT_EQ(tank.picture, "tank_401.png");
    // Five tanks give one pop-up with the count 5, not five pop-ups.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), isTank), 1);
    gains->onShow = nullptr;
}

}  // namespace
