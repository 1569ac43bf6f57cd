// The readers of one mail: the map battle report's display record, the plain mail reader, and the
// attachment mail with its cards, claim and guarded delete; and the recent contacts file.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/mail/MailAttachmentLayer.h"
#include "src/features/mail/MailCheckLayer.h"
#include "src/features/mail/MailComposeLayer.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/core/tools/TextWrap.h"
#include "tests/src/features/mail/MailFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TF;
using korvane::TT;
namespace IH = korvane::InfoHelper;
using korvane::proto::MailProto;

// A map battle report in mail 7. The attacker's base lies at (290,340), the fight took place at
// (305,330), and attackerparam3 is the attacker's level, 30. The caller adds the result and the
// defender's parameters, whose meaning depends on the type.
MailProto report(int type, const std::string& attacker, const std::string& defender) {
    MailProto m;
    m.set_mailid(7);
    m.set_type(type);
    auto* r = m.mutable_content()->mutable_report()->mutable_mapbattlereport();
    r->set_attackername(attacker);
    r->set_defendername(defender);
    r->set_attackermapx(290);
    r->set_attackermapy(340);
    r->set_mapx(305);
    r->set_mapy(330);
    r->set_attackerparam3(30);
    return m;
}

class MailReadersTest : public mailtest::MailTest {};

TEST_F(MailReadersTest, ReportRecordsForMinesBasesAndDefences) {
    // A held mine names its holder and place; an unheld one its level and kind.
    auto held = report(3, "Steel", "Kestrel");
    auto* r = held.mutable_content()->mutable_report()->mutable_mapbattlereport();
    // On a mine report defenderparam1 is the mine's level and defenderparam2 its kind, 1 for iron.
    // With defenderparam3 at 18 the mine is held; further down it becomes 0 along with a numeric
    // name, which is how an unheld mine looks.
    r->set_defenderparam1(12);
    r->set_defenderparam2(1);
    r->set_defenderparam3(18);
    r->set_location("12");
    // Result 0 means that the player's own side won and 1 that it lost: type 3 reads 0 as a won
    // attack and 1 as a failed one, and type 7 below reads 1 as a failed defence.
    r->set_result(0);
    auto info = IH::getMailInfoForMaildata(held);
    ASSERT_TRUE(info);
    EXPECT_EQ(
        info->target,
        TF(korvane::txt::mail::Level, {"Kestrel", 12, TT(korvane::txt::things::IronMine).text(), 305, 330}).text());
    EXPECT_EQ(info->targetEx1, TT(korvane::txt::mail::Target).text() + " ");
    EXPECT_EQ(info->targetEx2, false);
    // The raw location "12" is not shown as such for a mine: its kind and level are written
    // instead. The location of the type-7 report below passes through unchanged.
    EXPECT_EQ(info->location, TT(korvane::txt::things::IronMine).text() + " Lv.12");
    EXPECT_EQ(info->resultDesc, TT(korvane::txt::mail::AttackWon).text());
    EXPECT_EQ(info->resultColor, korvane::CLR::GREEN);
    EXPECT_EQ(info->honorColor, korvane::CLR::RED);
    EXPECT_EQ(info->defenderName,
              "Kestrel" + TT(korvane::txt::production::LevelSuffix).text() + TT(korvane::txt::things::IronMine).text());
    // The player's own side shows the current level, not the report's.
    EXPECT_EQ(info->attackerLv, 7);
    EXPECT_EQ(info->honorChange, 0);
    EXPECT_FALSE(info->reward);

    r->set_defenderparam3(0);
    r->set_defendername("1001");
    r->set_result(1);
    info = IH::getMailInfoForMaildata(held);
    // The name "1001" must not appear in the text; an unheld mine is described by level and kind
    // alone.
    EXPECT_EQ(info->target, TF(korvane::txt::mail::Level2, {12, TT(korvane::txt::things::IronMine).text()}).text());
    EXPECT_EQ(info->defenderTroops, TT(korvane::txt::generals::NoneText).text());
    EXPECT_EQ(info->resultDesc, TT(korvane::txt::mail::AttackFailed).text());
    EXPECT_EQ(info->honorEx1, TT(korvane::txt::mail::HonourLost).text());

    // Now the player is the defender, so the target is the attacker: Kestrel with the base at
    // (290,340), not the battlefield at (305,330).
    auto defence = report(7, "Kestrel", "Steel");
    auto* d = defence.mutable_content()->mutable_report()->mutable_mapbattlereport();
    d->set_result(1);
    d->set_honorchange(-8);
    d->set_location("Northern Plain");
    d->mutable_reward()->set_gold(5);
    info = IH::getMailInfoForMaildata(defence);
    EXPECT_EQ(info->target, "Kestrel(290,340)");
    EXPECT_EQ(info->targetEx1, TT(korvane::txt::mail::Attacker).text());
    EXPECT_EQ(info->targetEx2, true);
    EXPECT_EQ(info->location, "Northern Plain");
    EXPECT_EQ(info->resultDesc, TT(korvane::txt::mail::DefenceFailed).text());
    EXPECT_EQ(info->honorChange, -8);
    // Kestrel is not the player, so the level 30 from the report is kept.
    EXPECT_EQ(info->attackerLv, 30);
    ASSERT_TRUE(info->reward);
    EXPECT_EQ(info->reward->gold(), 5);
    // The mail's own reward comes first when it has content.
    defence.mutable_content()->mutable_reward()->set_energy(3);
    // The report still holds 5 gold, yet the mail's own reward with 3 energy is the one returned.
    EXPECT_EQ(IH::getMailInfoForMaildata(defence)->reward->energy(), 3);

    // Without a detail: nothing, and the store asks for the mail it listed.
    EXPECT_FALSE(IH::getMailInfo(99));
    feedList(2, {brief(99, 3)});
    // On the first lookup mail 99 was not listed; now it is, but its detail has not arrived. Both
    // lookups return nothing, and together they lead to one request.
    EXPECT_FALSE(IH::getMailInfo(99));
    EXPECT_EQ(bodies(svr::C2S_MAIL_GET_INFO).size(), 1u);
}

TEST_F(MailReadersTest, RecentContactsAreKeptPerServerOfTheAccount) {
    // This id contains a path separator and a parent folder, which the check of the file name
    // below depends on. It is shared state, so the test clears it at the end.
    korvane::UtilTools::userid = "acc/../1";
    auto select = [](int id) {
        // json::array keeps the outer braces a list, and the inner pairs that begin with a string
        // become an object, so for id 3 the table is [{"id":3,"name":"S"}].
        korvane::Global.servicesTable = nlohmann::json::array({{{"id", id}, {"name", "S"}}});
        korvane::Global.latelyService = {{"id", id}, {"name", "S"}};
    };
    select(3);
    EXPECT_TRUE(IH::getHistoryContacts().empty());
    IH::addNewHistoryContacts({{"Mira", "small_1.png"}, {"Kestrel", "small_1.png"}});
    // Adding a known name replaces its picture instead of making a second entry: Mira ends up with
    // small_2.png and the list keeps two contacts.
    IH::addNewHistoryContacts({{"Mira", "small_2.png"}});
    auto contacts = IH::getHistoryContacts();
    // Sorting by name makes the comparison independent of the order in which contacts are kept.
    std::sort(contacts.begin(), contacts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(contacts, (std::vector<IH::Contact>{{"Kestrel", "small_1.png"}, {"Mira", "small_2.png"}}));
    // The file stays inside the writable folder whatever the user id holds.
    const std::string file = korvane::UtilTools::mailContactsFileName();
    EXPECT_EQ(file.find('/'), std::string::npos);
    auto& files = engine::FileUtils::instance();
    EXPECT_TRUE(files.isFileExist(files.getWritablePath() + "/" + file));
    // Server 8 of the same account starts with no contacts, and what is added there must leave the
    // two of server 3 untouched.
    select(8);
    EXPECT_TRUE(IH::getHistoryContacts().empty());
    IH::addNewHistoryContacts({{"Brannoc", "small_1.png"}});
    select(3);
    EXPECT_EQ(IH::getHistoryContacts().size(), 2u);
    korvane::UtilTools::userid.clear();
}

TEST_F(MailReadersTest, ReaderFillsByTypeRepliesAndDeletes) {
    struct Case {
        int type;
        std::string from, content;
        bool replies;
    };
    // The first five types show a fixed text from Command in place of the mail's "Body"; type 1
    // shows the body itself. Types 9 and 8 offer neither reply nor contact.
    for (const Case& c :
         {Case{9, TT(korvane::txt::mail::Command), TT(korvane::txt::mail::TroopReachedTileBut), false},
          Case{8, TT(korvane::txt::mail::Command), TT(korvane::txt::mail::TroopReturnedTileEmpty), false},
          Case{13, TT(korvane::txt::mail::Command), TT(korvane::txt::mail::TroopReachedTileButUnder), true},
          Case{21, TT(korvane::txt::mail::Command), TT(korvane::txt::mail::TroopReturnedNoEnergy), true},
          Case{24, TT(korvane::txt::mail::Command), TT(korvane::txt::mail::TroopReturnedEverySlot), true},
          Case{1, TT(korvane::txt::mail::System), "Body", true}}) {
        SCOPED_TRACE(c.type);
        auto mail = std::make_shared<MailProto>();
        mail->set_mailid(40);
        mail->set_type(c.type);
        mail->mutable_content()->set_title("Subject");
        mail->mutable_content()->set_description("Body");
        // The mail is handed over as a shared message pointer inside a Value, the form in which
        // these screens take their argument.
        auto reader = LayerManager::createLayer("MailCheckLayer", nullptr, engine::Value(engine::MessagePtr(mail)));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->child<engine::ui::Text>("labFrom")->getString(), c.from);
        // The reader wraps its text to a width of 480, so the expected text goes through the same
        // function to get the same line breaks.
        EXPECT_EQ(reader->child<engine::ui::Text>("labContent")->getString(), korvane::stringAutoWrap(c.content, 480));
        EXPECT_EQ(reader->child("btnReply")->isVisible(), c.replies);
        EXPECT_EQ(reader->child("btnContact")->isVisible(), c.replies);
        EXPECT_FALSE(reader->child("btnBeatBack")->isVisible());
    }
    // No sender: reply says so and opens nothing.
    advance(0.05f);
    // The last reader from the loop has type 1, whose reply button is visible, but its mail has no
    // sender info. A visible button therefore does not promise that a reply is possible.
    tap(*LayerManager::live("MailCheckLayer")->child("btnReply"));
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::MailCannotAnswered)));
    EXPECT_EQ(LayerManager::live("MailComposeLayer"), nullptr);

    auto mail = std::make_shared<MailProto>();
    mail->set_mailid(41);
    mail->set_type(12);
    // Two hundred letters without a space: the wrap has to break inside a word to give the line
    // break expected below.
    mail->mutable_content()->set_description(std::string(200, 'w'));
    // The From line takes this name from the report part of the mail, and the reply is addressed
    // to it.
    mail->mutable_content()->mutable_report()->mutable_usersenderinfo()->set_sendername("Brannoc");
    auto reader = LayerManager::createLayer("MailCheckLayer", nullptr, engine::Value(engine::MessagePtr(mail)));
    EXPECT_EQ(reader->child<engine::ui::Text>("labFrom")->getString(), "Brannoc");
    EXPECT_NE(reader->child<engine::ui::Text>("labContent")->getString().find('\n'), std::string::npos);
    advance(0.05f);
    tap(*reader->child("btnReply"));
    auto composer = LayerManager::live("MailComposeLayer");
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->child<engine::ui::TextField>("inputTo")->getString(), "Brannoc");
    LayerManager::removeLayer("MailComposeLayer");
    advance(0.05f);
    tap(*reader->child("btnDelete"));
    EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_MAIL_REMOVE).value(), 41);
    // The reader closes as soon as the request is sent; no removal message from the server was
    // fed.
    EXPECT_EQ(LayerManager::live("MailCheckLayer"), nullptr);
}

class MailAttachmentTest : public mailtest::MailTest {
protected:
    std::shared_ptr<korvane::MailAttachmentLayer> open(const std::shared_ptr<MailProto>& mail) {
        auto a = std::dynamic_pointer_cast<korvane::MailAttachmentLayer>(
            LayerManager::createLayer("MailAttachmentLayer", nullptr, engine::Value(engine::MessagePtr(mail))));
        advance(0.05f);
        return a;
    }
    // By default type 2 with subtype 0, a mail that shows its own title. The description "level 2"
    // is the piece that the level-up and ranking texts insert into their sentence.
    static std::shared_ptr<MailProto> mail(std::int64_t id, int type = 2, int subtype = 0) {
        auto m = std::make_shared<MailProto>();
        m->set_mailid(id);
        m->set_type(type);
        m->set_subtype(subtype);
        m->mutable_content()->set_title("Supply drop");
        m->mutable_content()->set_description("level 2");
        return m;
    }
};

TEST_F(MailAttachmentTest, CardsFollowTheRewardInOrder) {
    korvane::proto::RewardProto r;
    r.set_experience(500);
    r.set_silver(9);
    r.set_gold(100);
    auto item = [&](int type, int id, int num) {
        auto* i = r.add_items();
        i->set_type(type);
        i->set_id(id);
        i->set_num(num);
    };
    item(1, 9001, 3);     // a known item
    item(1, 1, 4);        // an item the tables do not know: an empty cell
    item(1, 9002, 0);     // no count: no card
    item(9, 0, 5000);     // oil
    item(13, 1003, 1);    // equipment
    item(13, 777, 1);     // unknown equipment: a hidden card
    item(15, 500003, 1);  // a general, its portrait cut
    item(6, 1, 2);        // a tank: an empty card
    // Experience and gold come first, as cards 0 and 1. Silver has no card and the item with count
    // 0 is dropped, so the eleven entries give nine cards, with the items starting at card 2.
    const auto cards = korvane::MailAttachmentLayer::cardsOf(r);
    ASSERT_EQ(cards.size(), 9u);
    EXPECT_EQ(cards[0].icon, "zhandoujingyan.png");
    EXPECT_EQ(cards[1].name, TT(korvane::txt::things::Gold).text());
    EXPECT_EQ(cards[2].icon, "speedup_1.png");
    EXPECT_EQ(cards[2].frame, "gWhite.png");
    // An unknown item still takes up its place as an empty cell, and unknown equipment does so as
    // a hidden card, so the cards after them keep their positions.
    EXPECT_TRUE(cards[3].empty);
    EXPECT_EQ(cards[4].icon, "Itemyou.png");
    EXPECT_EQ(cards[4].amount, "5000");
    EXPECT_EQ(cards[5].frame, "gBlue.png");
    EXPECT_TRUE(cards[6].hidden);
    EXPECT_TRUE(cards[7].cutIcon);
    EXPECT_TRUE(cards[8].empty);

    korvane::proto::RewardProto silver;
    silver.set_silver(1);
    EXPECT_TRUE(korvane::MailAttachmentLayer::cardsOf(silver).empty());
    // An empty card list does not mean that there is nothing to claim: silver alone, and even an
    // item with count 0, still counts as an attachment.
    EXPECT_TRUE(korvane::MailAttachmentLayer::hasAttachment(silver));
    korvane::proto::RewardProto zero;
    zero.add_items()->set_num(0);
    EXPECT_TRUE(korvane::MailAttachmentLayer::hasAttachment(zero));
}

TEST_F(MailAttachmentTest, TitlesOfLevelUpAndRankingMails) {
    // Subtype 2 means a level-up on type 2 and a power ranking on type 19; in both the mail's own
    // title is replaced. The third mail has subtype 0 and keeps its title.
    auto up = open(mail(1, 2, 2));
    EXPECT_EQ(up->titleText(), TT(korvane::txt::mail::LevelUpReward).text());
    EXPECT_EQ(up->wordsText(), TF(korvane::txt::mail::ReachedNewLevelReward, {"level 2"}).text());
    auto ranking = open(mail(2, 19, 2));
    EXPECT_EQ(ranking->titleText(), TT(korvane::txt::mail::PowerRankingReward).text());
    EXPECT_EQ(ranking->wordsText(), TF(korvane::txt::mail::RewardPowerRanking, {"level 2"}).text());
    auto plain = open(mail(3));
    EXPECT_EQ(plain->titleText(), "Supply drop");
}

TEST_F(MailAttachmentTest, ClaimOnceThenDelete) {
    auto m = mail(30);
    m->mutable_content()->mutable_reward()->set_silver(5);  // no card, still an attachment
    auto a = open(m);
    EXPECT_TRUE(a->cards().empty());
    // Deleting is refused with a notice while the attachment is unclaimed, and no request is sent.
    tap(*a->child("btnDel"));
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::ClaimAttachmentDeletingMail)));
    EXPECT_TRUE(bodies(svr::C2S_MAIL_REMOVE).empty());
    tap(*a->child("btnGetAtt"));
    EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_MAIL_GET_REWARD).value(), 30);
    auto claim = a->child<engine::ui::Button>("btnGetAtt");
    // The button stays enabled after the tap: the claim is shown once the server confirms it, not
    // when it is requested.
    EXPECT_TRUE(claim->isEnabled());
    feedLong(svr::S2C_MAIL_GOTTEN, 31);  // another mail's claim changes nothing here
    EXPECT_TRUE(claim->isEnabled());
    feedLong(svr::S2C_MAIL_GOTTEN, 30);
    EXPECT_FALSE(claim->isEnabled());
    EXPECT_EQ(claim->getTitleText(), TT(korvane::txt::mail::Claimed).text());
    // The claim is written into the record that the screen was given and that this test still
    // holds; status 2 means claimed. That is why a second screen on the same record starts with
    // the claim button disabled.
    EXPECT_EQ(m->status(), 2);
    // Reopened on the same record, the claim shows at once and deletion works.
    LayerManager::removeLayer("MailAttachmentLayer");
    a = open(m);
    EXPECT_FALSE(a->child<engine::ui::Button>("btnGetAtt")->isEnabled());
    tap(*a->child("btnDel"));
    EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_MAIL_REMOVE).value(), 30);
    EXPECT_EQ(LayerManager::live("MailAttachmentLayer"), nullptr);
}

}  // namespace
