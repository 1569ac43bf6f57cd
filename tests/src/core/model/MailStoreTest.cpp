/*
 * Checks MailManager, which files mail briefs into boxes and hands out lists, unread counts and
 * full mails. A list reply empties the box it names, then its briefs go to the box that owns their
 * type. Details are cached apart from the lists, and a box must have taken a mail before its
 * detail is kept. A detail not held is asked for through a sender, which the fixture replaces by a
 * line in a log. Unread counts arrive in a message of their own and do not depend on the briefs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Enums.h"
#include "src/core/model/MailStore.h"

using namespace korvane;
namespace Box = mdl::MailBoxId;
namespace Type = mdl::MailType;

namespace {

// The members are filled in order from braces, so time and status can be left out and become 0.
struct BriefFields {
    std::int64_t id;
    int type;
    std::int64_t time = 0;
    int status = 0;
};

// Shared, because the store keeps pointers to the briefs inside the reply; one test also changes a
// brief through it later.
std::shared_ptr<proto::MailListProto> mailList(int box, const std::vector<BriefFields>& briefs) {
    auto list = std::make_shared<proto::MailListProto>();
    list->set_mailboxid(box);
    for (const auto& b : briefs) {
        auto* brief = list->add_mailbriefs();
        brief->set_mailid(b.id);
        brief->set_type(b.type);
        brief->set_time(b.time);
        brief->set_status(b.status);
    }
    return list;
}

MailDetailPtr mailDetail(std::int64_t id, int type, int status = 0) {
    auto mail = std::make_shared<proto::MailProto>();
    mail->set_mailid(id);
    mail->set_type(type);
    mail->set_status(status);
    return mail;
}

// The total differs from the unread number by 5, so reading the wrong field would show up as 8
// instead of 3.
proto::MailNumProto mailNum(int box, int unread) {
    proto::MailNumProto num;
    num.set_mailboxid(box);
    num.set_unreadnum(unread);
    num.set_totalnum(unread + 5);
    return num;
}

std::vector<std::int64_t> ids(const MailBriefList& list) {
    std::vector<std::int64_t> out;
    for (const auto& brief : list) out.push_back(brief->mailid());
    return out;
}

class MailStoreTest : public ::testing::Test {
protected:
    // A request without a box is logged as -1. The four senders write to one log, so tests can
    // check the order across them as well.
    void SetUp() override {
        auto& s = mail.senders();
        s.sendC2SGetMailList = [this](std::optional<int> box) {
            sent.push_back("list " + std::to_string(box.value_or(-1)));
        };
        s.sendC2SGetMailDetailInfo = [this](std::int64_t id) { sent.push_back("detail " + std::to_string(id)); };
        s.sendC2SGetGlobalPVPMailDetailInfo = [this](std::int64_t id) { sent.push_back("pvp " + std::to_string(id)); };
        s.sendC2SGetGlobalPVPHistoryList = [this] { sent.push_back("pvp list"); };
    }

    MailManager mail;
    std::vector<std::string> sent;
};

TEST_F(MailStoreTest, EveryMailTypeBelongsToTheBoxOfItsTable) {
    const std::map<int, std::set<int>> expected = {
        {Box::Normal, {Type::Normal, Type::UserSentMail}},
        {Box::Report,
         {Type::AttackerMineReport, Type::AttackerPlayerBaseReport, Type::SpyReport, Type::DefendMineReport,
          Type::DefendPlayerBaseReport, Type::AttackerReturnOnFreeSpace, Type::AttackerReturnOnAlreadyOccupied,
          Type::AttackReturnOnProtected, Type::AttackReturnOnGuildFriendOccupied, Type::ReturnCollectTroopWithNotEnergy,
          Type::CastleCollectingTroopReturned, Type::ReturnedByGuildLeader, Type::ReturnTroopForCastleSlotBusy,
          Type::Report}},
        {Box::System, {Type::System, Type::PlayerPowerRankingActivityReward}},
        {Box::PvpReport, {Type::LadderPVPAttackerReport, Type::LadderPVPDefenderReport}},
        {Box::Guild,
         {Type::AttackCastleWarReport, Type::DefendCastleWarReport, Type::GuildLeaderTransferItem,
          Type::TroopReturnOnEmpireWarOver, Type::AttackEmpireReturnOnProtected}},
        {Box::CrossWar, {Type::AttackCrossRoomNodeReport, Type::DefendCrossRoomNodeReport}},
    };
    for (const auto& [box, types] : expected) {
        // The box is checked first, since the next line would follow a null pointer. The type sets
        // must match exactly, with none extra and none lacking.
        ASSERT_NE(mail.findBox(box), nullptr) << box;
        EXPECT_EQ(mail.findBox(box)->mailTypes(), types) << "box " << box;
    }
    for (int id : {0, 6, 7, 9}) EXPECT_EQ(mail.findBox(id), nullptr) << id;
}

TEST_F(MailStoreTest, ListReplyRefillsOnlyItsBoxAndFilesOtherTypesInTheirBoxes) {
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}}));
    mail.updateMailBriefs(mailList(Box::Report, {{2, Type::SpyReport, 100}}));
    // The reply names Report, so mail 2 is cleared out. Mail 3 goes in there, 4 to Normal by its
    // type and 5 to System. Normal is not emptied, as the reply names another box, and there mail
    // 4 (time 200) comes before mail 1 (time 100).
    mail.updateMailBriefs(mailList(
        Box::Report,
        {{3, Type::AttackerMineReport, 300}, {4, Type::UserSentMail, 200}, {5, Type::System, 50}, {6, 99, 400}}));

    EXPECT_EQ(ids(mail.getReport()), std::vector<std::int64_t>{3});
    EXPECT_EQ(ids(mail.getNormal()), (std::vector<std::int64_t>{4, 1}));  // the older brief stays
    EXPECT_EQ(ids(mail.getSystem()), std::vector<std::int64_t>{5});
    EXPECT_EQ(mail.boxOfMail(4), mail.findBox(Box::Normal));
    EXPECT_EQ(mail.boxOfMail(6), nullptr);  // a type no box owns is dropped

    // A reply without briefs empties its own box only.
    mail.updateMailBriefs(mailList(Box::Normal, {}));
    EXPECT_TRUE(mail.getNormal().empty());
    EXPECT_EQ(ids(mail.getReport()), std::vector<std::int64_t>{3});
}

TEST_F(MailStoreTest, BriefsAreTheReceivedRecordsNewestFirstAndSortedOnlyAfterAChange) {
    auto list = mailList(Box::Normal, {{1, Type::Normal, 100}, {2, Type::Normal, 300}, {3, Type::Normal, 200}});
    mail.updateMailBriefs(list);
    const auto& first = mail.getNormal();
    EXPECT_EQ(ids(first), (std::vector<std::int64_t>{2, 3, 1}));
    EXPECT_EQ(first.front().get(), list->mutable_mailbriefs(1));

    // Without a change the kept list is returned as it is, even when a record's time is patched.
    list->mutable_mailbriefs(0)->set_time(999);
    EXPECT_EQ(ids(mail.getNormal()), (std::vector<std::int64_t>{2, 3, 1}));
    // Removing a mail counts as a change, so the next read sorts again: mail 1, patched to 999,
    // now comes before mail 2 at 300.
    mail.removeMail(3);
    EXPECT_EQ(ids(mail.getNormal()), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(MailStoreTest, OfTwoBriefsWithOneIdTheEarlierInTheReplyStays) {
    // The first brief has status 1 and the older time, so the result shows that position in the
    // reply decides, not the time.
    mail.updateMailBriefs(mailList(Box::Normal, {{7, Type::Normal, 100, 1}, {7, Type::Normal, 200, 0}}));
    ASSERT_EQ(mail.getNormal().size(), 1u);
    EXPECT_EQ(mail.getNormal().front()->status(), 1);
}

TEST_F(MailStoreTest, NewBriefSetsTheStatusOfItsCachedDetail) {
    mail.updateMailBriefs(mailList(Box::Report, {{5, Type::SpyReport, 100, 0}}));
    auto detail = mailDetail(5, Type::SpyReport, 0);
    mail.updateMailContent(detail);
    // The same mail arrives with status 2. The refill replaces the brief but keeps the cached
    // detail and patches its status, which the test sees through its own pointer.
    mail.updateMailBriefs(mailList(Box::Report, {{5, Type::SpyReport, 100, 2}}));
    EXPECT_EQ(detail->status(), 2);
    EXPECT_EQ(mail.getMailDetail(5), detail);
}

TEST_F(MailStoreTest, RemovedMailLeavesItsListButKeepsItsDetail) {
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}, {2, Type::Normal, 200}}));
    auto detail = mailDetail(1, Type::Normal);
    mail.updateMailContent(detail);
    mail.removeMail(1);
    mail.removeMail(12345);  // no box took it: nothing happens
    EXPECT_EQ(ids(mail.getNormal()), std::vector<std::int64_t>{2});
    // The detail is answered from the cache, as the empty request log below shows.
    EXPECT_EQ(mail.getMailDetail(1), detail);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MailStoreTest, DetailIsCachedOnlyForATakenMailOfTheBoxsType) {
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}}));
    mail.updateMailContent(mailDetail(1, Type::SpyReport));  // not a type of the Normal box
    mail.updateMailContent(mailDetail(2, Type::Normal));     // no box took mail 2
    mail.updateMailContent(nullptr);
    // Asks the box directly, because a getter on the manager could send a request for a detail
    // that is not held.
    EXPECT_EQ(mail.findBox(Box::Normal)->detail(1), nullptr);
    EXPECT_EQ(mail.findBox(Box::Normal)->detail(2), nullptr);
}

TEST_F(MailStoreTest, DetailOnDemandAsksTheRightServiceOrNone) {
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}, {2, Type::Normal, 100}}));
    auto cached = mailDetail(2, Type::Normal);
    mail.updateMailContent(cached);

    EXPECT_EQ(mail.getMailDetail(2), cached);
    EXPECT_EQ(mail.getMailDetail(2, true), cached);
    EXPECT_TRUE(sent.empty());

    // Mail 1 is known but has no detail, so it is asked for. Mail 99 is not known and the plain
    // path sends nothing, while with true the request goes to the PvP service even for 99.
    EXPECT_EQ(mail.getMailContent(1), nullptr);
    EXPECT_EQ(mail.getSharedMail(99), nullptr);  // a mail no box took: nothing sent
    EXPECT_EQ(mail.getMailDetail(99, true), nullptr);
    EXPECT_EQ(mail.getMailDetail(1, true), nullptr);
    EXPECT_EQ(sent, (std::vector<std::string>{"detail 1", "pvp 99", "pvp 1"}));
}

TEST_F(MailStoreTest, UnreadCountsComeOnlyFromCountMessages) {
    EXPECT_EQ(mail.getUnreadNorMailNum(), 0);
    mail.mailNumChange(mailNum(Box::Normal, 3));
    mail.mailNumChange(mailNum(Box::Report, 4));
    mail.mailNumChange(mailNum(Box::System, 5));
    mail.mailNumChange(mailNum(Box::Guild, 6));
    mail.mailNumChange(mailNum(Box::CrossWar, 7));
    // A brief arriving after the counts leaves Normal at 3, not 4.
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100, 0}}));
    EXPECT_EQ(mail.getUnreadNorMailNum(), 3);
    EXPECT_EQ(mail.getUnreadReportMailNum(), 4);
    EXPECT_EQ(mail.getUnreadSysMailNum(), 5);
    EXPECT_EQ(mail.getUnreadGuildMailNum(), 6);
    EXPECT_EQ(mail.findBox(Box::CrossWar)->unreadNum(), 7);
    // A box that got no count message has no number, whereas getUnreadNorMailNum turns that into
    // 0, as the first check shows.
    EXPECT_EQ(mail.findBox(Box::PvpReport)->unreadNum(), std::nullopt);
}

TEST_F(MailStoreTest, UnknownMailBoxIsIgnoredWithALogLine) {
    mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}}));
    engine::LogCapture log;
    // Mail 2 has a type that Normal owns, yet it is dropped with the whole reply, because the
    // reply names a box that does not exist.
    mail.updateMailBriefs(mailList(6, {{2, Type::Normal, 100}}));
    mail.mailNumChange(mailNum(7, 9));
    EXPECT_EQ(ids(mail.getNormal()), std::vector<std::int64_t>{1});
    EXPECT_TRUE(log.contains("mail list for unknown mail box 6"));
    EXPECT_TRUE(log.contains("mail count for unknown mail box 7"));
}

TEST_F(MailStoreTest, AnotherAccountEmptiesTheStoreAndAReconnectKeepsIt) {
    // The brief has to go first, as a detail is kept just for a mail that a box has taken.
    auto fill = [this] {
        mail.updateMailBriefs(mailList(Box::Normal, {{1, Type::Normal, 100}}));
        mail.updateMailContent(mailDetail(1, Type::Normal));
        mail.mailNumChange(mailNum(Box::Normal, 2));
    };
    EXPECT_FALSE(mail.onEnterGame("1&100"));
    fill();
    EXPECT_FALSE(mail.onEnterGame("1&100"));  // reconnect
    EXPECT_EQ(mail.getNormal().size(), 1u);
    EXPECT_NE(mail.getMailDetail(1), nullptr);
    EXPECT_EQ(mail.getUnreadNorMailNum(), 2);

    // The key joins server and account with &. A change in either part empties the store; the same
    // key keeps lists, counts and details.
    EXPECT_TRUE(mail.onEnterGame("2&100"));  // another server
    EXPECT_TRUE(mail.getNormal().empty());
    EXPECT_EQ(mail.getUnreadNorMailNum(), 0);
    EXPECT_EQ(mail.getMailDetail(1), nullptr);
    EXPECT_TRUE(sent.empty());  // the old mail is no longer known: nothing asked

    fill();
    EXPECT_TRUE(mail.onEnterGame("2&101"));  // another account
    EXPECT_TRUE(mail.getNormal().empty());
}

TEST_F(MailStoreTest, RequestsGoThroughTheSendersAndUnwiredSendersOnlyLog) {
    mail.requestMailList(Box::Guild);
    mail.requestMailList();
    mail.requestGlobalPVPInfoList();
    EXPECT_EQ(sent, (std::vector<std::string>{"list 5", "list -1", "pvp list"}));

    MailManager bare;
    engine::LogCapture log;
    // This manager has no senders set, so the request ends in a log line instead of a call to an
    // empty function.
    bare.requestMailList(1);
    EXPECT_TRUE(log.contains("no sender for the mail list"));
}

}  // namespace
