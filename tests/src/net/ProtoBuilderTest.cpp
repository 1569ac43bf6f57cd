// Request senders as tables: the call, the id it sends and the body decoded by the id table's type.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/net/requests/ChatRequests.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

namespace PB = korvane::ProtoBuilder;
using korvane::Troop;
using korvane::TroopGeneral;
using servertest::sent;

// The senders are free functions that work on shared state: the record behind sent(), the
// acknowledgement mask, the check counter and the Player singleton. A fresh fixture object per
// test would not clear any of that, so the reset in SetUp is what keeps one test's requests from
// being counted in the next.
class ProtoBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { servertest::resetMessageLayer(); }
    // GoogleTest runs this even when an ASSERT has left the test body early, so a failed test
    // still takes the message layer down.
    void TearDown() override { servertest::tearDownMessageLayer(); }
};

// One row of the sender table. expectSent runs the call and then checks the recorded id and body
// against the other fields, so a new sender needs only a new row.
struct SenderCase {
    const char* what;
    // The call is stored rather than made while the table is built, because expectSent has to
    // clear the record first. The lambdas also drop return values, such as the bool of
    // sendC2SSendMail, which have tests of their own.
    std::function<void()> call;
    int id;
    const char* body;  // the expected body in JSON form; nullptr for a request without a body
};

// Decodes what was sent with the body type the id table names and compares it with the expected JSON.
void expectSent(const SenderCase& c) {
    // Rows share these assertions, so without the trace a failure would not say which row it
    // belongs to.
    SCOPED_TRACE(c.what);
    // The record is shared by all rows of a table. Without clearing it, the second row would find
    // two requests and fail the size check below.
    sent().clear();
    c.call();
    // Exactly one request is expected: zero means the sender refused, two means it sent twice.
    // ASSERT returns from this helper only, so the caller's loop still goes on to its next row. It
    // also guards front(), which is undefined on an empty container.
    ASSERT_EQ(sent().size(), 1u);
    const servertest::Sent& s = sent().front();
    // EXPECT rather than ASSERT: with a wrong id the body is still examined, and the failure
    // prints the name of the id that was really sent.
    EXPECT_EQ(s.id, c.id) << korvane::proto::messageName(s.id, korvane::proto::Direction::Request);
    // No body and an empty body are different results. A nullptr row requires the optional to be
    // empty, as for "background", while a row with {} requires a body that is present and decodes
    // to a message with nothing set, as for "room list without flag".
    if (!c.body) {
        EXPECT_FALSE(s.body.has_value());
        return;
    }
    ASSERT_TRUE(s.body.has_value());
    // The type is looked up by the id that was sent, not the one expected, and in the request
    // direction. The test therefore decodes with the type the id table gives, so a sender that
    // builds a different message type than the table names can show up here.
    const auto* entry = korvane::proto::findMessageId(s.id, korvane::proto::Direction::Request);
    ASSERT_NE(entry, nullptr);
    auto actual = korvane::proto::newMessage(entry->bodyType);
    // Both messages are made from the same type name, which lets the comparison below work field
    // by field. It is also why the null check is made on one of them only.
    auto expected = korvane::proto::newMessage(entry->bodyType);
    ASSERT_NE(actual, nullptr) << entry->bodyType;
    ASSERT_TRUE(actual->ParseFromString(*s.body));
    // The parser rejects field names the body type does not have, so a misspelt key in a row fails
    // here instead of being ignored. 64-bit integers may be written as numbers or as quoted
    // strings; the march row quotes 9007199254740993, which is 2^53 + 1 and would lose its last
    // digit as a double.
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(c.body, expected.get()).ok()) << c.body;
    std::string diff;
    google::protobuf::util::MessageDifferencer differ;
    // The output string has to be registered before Compare runs, otherwise diff stays empty and a
    // failure shows no reason. Repeated fields are compared as ordered lists by default, so [3,17]
    // and [17,3] do not match.
    differ.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differ.Compare(*expected, *actual)) << diff;
}

// Two units of three numbers each. In the troop bodies they appear as the unit count 2 followed by
// 0,101,30,2,104,12, so the units add 3n = 6 values to whatever fixed values the request has.
const Troop kTwoUnits{{0, 101, 30}, {2, 104, 12}};
// The two numbers are distinct so that a body shows which of them was sent. Without a benefit slot
// the troop requests end in 7,999, so the 5 is replaced; with slot 1 they end in 7,5,1.
const TroopGeneral kGeneral{7, 5};

// Pins the wire format sender by sender. Look-alike requests differ in ways that are easy to
// break: some send a single value, others a list holding one value, and an optional argument can
// change the id itself. An upgrade of 11 without a price goes out as 130 and with one as 133, even
// for price 0, while the body stays the same.
TEST_F(ProtoBuilderTest, SendersBuildTheirBodies) {
    const std::vector<SenderCase> cases = {
        // buildings, research and production
        {"upgrade", [] { PB::sendC2SStartUpgradeBuilding(11, false); }, 130, R"({"value":11})"},
        {"upgrade with gold price", [] { PB::sendC2SStartUpgradeBuilding(11, 250); }, 133, R"({"value":11})"},
        {"upgrade with price 0 counts as set", [] { PB::sendC2SStartUpgradeBuilding(11, 0); }, 133, R"({"value":11})"},
        {"gold upgrade at once", [] { PB::sendC2SUpgradeBuildingUseGlod(11); }, svr::C2S_UPGRADE_BUILDING_USE_GOLD,
         R"({"value":11})"},
        {"add building", [] { PB::sendC2SAddBuilding(3, 17); }, 134, R"({"values":[3,17]})"},
        {"buy worker", [] { PB::sendC2SBuyBuildingWorker(); }, svr::C2S_BUY_BUILDING_WORKER_COUNT, nullptr},
        {"research", [] { PB::sendC2SStartUpgradeTech(13); }, 136, R"({"value":13})"},
        {"make tanks", [] { PB::sendC2SStartCreateTank(101, 20, 8); }, 139, R"({"values":[101,20,8]})"},
        {"speed up tank job, ms start time", [] { PB::sendC2SSpeedUpCreateTank(101, 20, 8, 1700000000123); }, 140,
         R"({"values":[101,20,8,1700000000123]})"},
        {"cancel refit", [] { PB::sendC2SCancelUpgradeTank(102, 5, 9, 1700000000999); }, 144,
         R"({"values":[102,5,9,1700000000999]})"},
        {"item job", [] { PB::sendC2SSpeedUpItemBuild(3001, 1700000000500); }, svr::C2S_BUFFITEM_SPEEDUP_CREATE,
         R"({"values":[3001,1700000000500]})"},
        {"secretary upgrade is a one-value list", [] { PB::sendC2SUpgradeSecretary(4); }, svr::C2S_UPGRADE_SECRETARY,
         R"({"values":[4]})"},
        {"secretary takes a general", [] { PB::sendC2SSecretaryAddGeneral(4, 2, 77); },
         svr::C2S_SECRETARY_GENERAL_OPERATE, R"({"values":[1,4,2,77]})"},
        {"secretary drops a general", [] { PB::sendC2SSecretaryRemoveGeneral(4, 0, 77); },
         svr::C2S_SECRETARY_GENERAL_OPERATE, R"({"values":[2,4,0,77]})"},
        // troops, world map, campaign and arena
        {"troop without benefit slot: 3n + 5", [] { PB::sendC2SSendTroopToNode(120, 85, kTwoUnits, kGeneral); }, 148,
         R"({"values":[120,85,2,0,101,30,2,104,12,7,999]})"},
        {"troop with benefit slot: 3n + 6", [] { PB::sendC2SSendTroopToNode(120, 85, kTwoUnits, kGeneral, 1); }, 148,
         R"({"values":[120,85,2,0,101,30,2,104,12,7,5,1]})"},
        {"benefit slot 0 is a slot",
         [] {
             // An empty troop still sends its count, so the body has 3*0 + 6 = 6 values: 1, 2,
             // count 0, the general as -1,-1, and the slot. Slot 0 must be told apart from no
             // slot; testing it as a truth value would drop the last number and change the
             // general's second one.
             PB::sendC2SSendTroopToNode(1, 2, {}, {-1, -1}, 0);
         },
         148, R"({"values":[1,2,0,-1,-1,0]})"},
        {"static template: 3n + 4", [] { PB::sendC2SSetStaticTroopTemplate(2, kTwoUnits, kGeneral); }, 151,
         R"({"values":[2,2,0,101,30,2,104,12,7,5]})"},
        {"mission entry: 3n + 5",
         [] {
             // One unit gives 3*1 + 5 = 8 values. The bool travels as 1 right after 1005, followed
             // by the unit count, the unit and the general, whose -1,-1 is sent unchanged.
             PB::sendC2SEnterInstance(1005, true, {{1, 103, 9}}, {-1, -1});
         },
         159, R"({"values":[1005,1,1,1,103,9,-1,-1]})"},
        {"ladder troop with 0 and 0",
         [] {
             // Here 3*1 + 4 = 7 values are sent. A general of 0,0 is passed on as it is and not
             // turned into -1,-1 or left out, which would shift or shorten the list.
             PB::sendC2SSetStaticTroopTemplate(3, {{5, 101, 1}}, {0, 0});
         },
         151, R"({"values":[3,1,5,101,1,0,0]})"},
        {"cross-war troop, two units: 11 values",
         [] { PB::sendC2SSendTroopToCrossEdgeNode(4, 3, kTwoUnits, kGeneral); }, svr::C2S_CROSS_SEND_TROOP_2_EDGENODE,
         R"({"values":[4,3,2,0,101,30,2,104,12,7,999]})"},
        {"area", [] { PB::sendC2SGetMapAreaInfo(300, 301); }, 146, R"({"values":[300,301]})"},
        {"spy", [] { PB::sendC2SGetMapNodeSpyReport(5, 6); }, 147, R"({"values":[5,6]})"},
        {"speed up march", [] { PB::sendC2SSpeedUpTroop(9007199254740993); }, 149, R"({"value":"9007199254740993"})"},
        {"repair all with gold", [] { PB::sendC2SRepairTank(0, true); }, 152, R"({"values":[0,1]})"},
        {"repair without gold", [] { PB::sendC2SRepairTank(101, false); }, 152, R"({"values":[101,0]})"},
        {"bookmarks", [] { PB::sendC2SGetFavoriteList(); }, svr::C2S_GET_FAVORITES, R"({"value":0})"},
        {"free base move", [] { PB::sendC2SFreeMoveBase(); }, svr::C2S_USE_MOVE_BASE_TOKEN, nullptr},
        {"chapter entries: one-value list", [] { PB::sendC2SChapterBuyEnterTime(2); }, svr::C2S_CHAPTER_BUY_ENTER_TIME,
         R"({"values":[2]})"},
        {"arena tokens: one value", [] { PB::sendC2SBuyPVPToken(1); }, 71, R"({"value":1})"},
        {"ladder battle", [] { PB::sendC2SStartLadderPVPBattle(42, 17); }, 154, R"({"values":[42,17]})"},
        // items, shop, VIP and activities
        {"buy", [] { PB::sendC2SBuyItem(406, 3); }, 157, R"({"id":406,"value":3})"},
        {"use from the bag: two values", [] { PB::sendC2SUseItem(9102, 4); }, 158, R"({"values":[9102,4]})"},
        {"use on a building", [] { PB::sendC2SUseItem(9102, 1, 11); }, 158, R"({"values":[9102,1,11]})"},
        {"buy and use, count defaults to 1", [] { PB::sendC2SBuyAndUseItem(406, 9102); }, svr::C2S_BUY_AND_USE_ITEM,
         R"({"values":[406,9102,1]})"},
        {"buy and use on a job", [] { PB::sendC2SBuyAndUseItem(406, 9102, 2, 1700000000000); },
         svr::C2S_BUY_AND_USE_ITEM, R"({"values":[406,9102,2,1700000000000]})"},
        {"rename item", [] { PB::sendC2SUseItem2(9115, 1, "Nova"); }, svr::C2S_USE_ITEM_2,
         R"({"itemId":9115,"count":1,"newName":"Nova"})"},
        {"energy", [] { PB::sendC2SBuyEnergy(); }, 70, R"({"value":0})"},
        {"bill with product", [] { PB::sendC2SGetBill(std::string("gold3")); }, 80, R"({"value":"gold3"})"},
        {"bill without product", [] { PB::sendC2SGetBill(std::nullopt); }, 80, nullptr},
        {"activity reward", [] { PB::sendC2SNormalActivityGetReward(12, 1201); }, 88, R"({"id":12,"value":1201})"},
        {"activity batch",
         [] {
             // Ids go out in the order given. An empty list is not sent at all, which
             // GuardedSendersSendNothingAndShowNoMask checks.
             PB::sendC2SNormalBatchActivityItems({5, 9});
         },
         svr::C2S_NORMAL_GET_ACTIVITIES_ITEM_LIST_BATCH, R"({"values":[5,9]})"},
        {"gift pack: one-value list", [] { PB::sendC2SBuyLimitedTimeGiftPack(31); }, svr::C2S_BUY_LIMITED_TIME_GIFTPACK,
         R"({"values":[31]})"},
        {"3x3 spin: one value", [] { PB::sendC2SSpin3X3Slot(2); }, svr::C2S_SPIN_3X3_SLOT, R"({"value":2})"},
        {"treasure with gold", [] { PB::sendC2SDrawTreasureBox(2, 1); }, svr::C2S_DRAW_TREASURE_ITEM,
         R"({"values":[2,1]})"},
        {"sign-in day", [] { PB::sendC2SClaimConsecutiveSignReward(0); }, 45, R"({"value":0})"},
        {"cumulative sign-in", [] { PB::sendC2SClaimCumulativeSignReward(); }, 44, nullptr},
        // equipment, tank parts, generals and commander
        {"dress", [] { PB::sendC2SDressEquip(501, 6); }, 26, R"({"values":[501,6]})"},
        {"strengthen without food", [] { PB::sendC2SStrengthenEquip(501, {}); }, 120, R"({"equipInstId":501})"},
        {"strengthen with food",
         [] {
             // The first argument fills equipInstId and each listed id becomes its own foodItems
             // entry. With an empty list, as in the row above, foodItems is simply missing.
             PB::sendC2SStrengthenEquip(501, {7, 8});
         },
         120, R"({"equipInstId":501,"foodItems":[{"equipInstId":7},{"equipInstId":8}]})"},
        {"sell three",
         [] {
             // Selling uses the same fields as strengthening, but equipInstId is 0 and all the
             // pieces to sell are in foodItems. The id, 124 instead of 120, is what separates the
             // two requests.
             PB::sendC2SSellEquip({7, 8, 9});
         },
         124, R"({"equipInstId":0,"foodItems":[{"equipInstId":7},{"equipInstId":8},{"equipInstId":9}]})"},
        {"combine shard: one-value list", [] { PB::sendC2SCombineEquipment(8101); }, svr::C2S_COMBINE_EQUIPMENT,
         R"({"values":[8101]})"},
        {"dress part: one value", [] { PB::sendC2SDressSparePart(61); }, svr::C2S_SPAREPART_DRESS, R"({"value":61})"},
        {"combine part with universal shards", [] { PB::sendC2SCombineSparePart(7101, true); },
         svr::C2S_SPAREPART_COMBINE, R"({"values":[7101,1]})"},
        {"decompose one card", [] { PB::sendC2SDecomposeGeneralCard(88); }, svr::C2S_DECOMPOSE_GENERAL_CARD,
         R"({"values":[0,88]})"},
        {"decompose by kind", [] { PB::sendC2SBatchDecomposeGeneralCard(2, 100003); }, svr::C2S_DECOMPOSE_GENERAL_CARD,
         R"({"values":[2,100003]})"},
        {"level a card: one-value list", [] { PB::sendC2SStrengthenGeneralCard(88); }, svr::C2S_STRENGTHEN_GENERAL_CARD,
         R"({"values":[88]})"},
        {"skill with gold", [] { PB::sendC2SUpgradePlayerSkill(3, 1); }, 145, R"({"values":[3,1]})"},
        {"military rank", [] { PB::sendC2SUpgradeMilitaryRank(); }, svr::C2S_UPGRADE_MILITARY_RANK, R"({"value":0})"},
        {"portrait", [] { PB::sendC2SChangePhoto(0, 2); }, svr::C2S_CHANGE_PHOTO, R"({"values":[0,2]})"},
        // mail, chat, friends and rankings
        {"mailbox defaults to 1", [] { PB::sendC2SGetMailList(); }, 30, R"({"value":1})"},
        {"cross-war mailbox", [] { PB::sendC2SGetMailList(8); }, 30, R"({"value":8})"},
        {"mail details", [] { PB::sendC2SGetMailDetailInfo(5000000001); }, 31, R"({"value":"5000000001"})"},
        {"mail to eight goes to six",
         [] {
             // The list is cut after the sixth receiver and keeps its order, so 7 and 8 are
             // missing from the expected body. The returned bool is dropped here;
             // MailToMoreThanSixTellsItsCallerAndTheLog checks it.
             PB::sendC2SSendMail({1, 2, 3, 4, 5, 6, 7, 8}, "Hi", "Text");
         },
         160, R"({"title":"Hi","description":"Text","receipts":[1,2,3,4,5,6]})"},
        {"mail to nobody", [] { PB::sendC2SSendMail({}, "Hi", "Text"); }, 160,
         R"({"title":"Hi","description":"Text"})"},
        {"world chat", [] { PB::sendC2STalk(0, R"({"msg":[]})", 0); }, 40,
         R"({"channelType":0,"msg":"{\"msg\":[]}","playerId":0})"},
        {"block", [] { PB::sendC2SAdd2BlockList(42, 20, 3, "Rex"); }, svr::C2S_ADD_2_BLACKLIST,
         R"({"playerid":42,"level":20,"playerIcon":3,"name":"Rex"})"},
        {"follow", [] { PB::sendC2SSocialAddConcern(42); }, 60, R"({"value":42})"},
        {"bless", [] { PB::sendC2SSocialBless(42); }, svr::C2S_SOCIAL_BLESS, R"({"value":42})"},
        {"search exact", [] { PB::sendC2SSearchPlayerByName("Rex", true); }, svr::C2S_SEARCH_PLAYER_BY_NAME,
         R"({"name":"Rex","isExactMatch":true})"},
        {"power ranking", [] { PB::sendC2SGetRankingList(2, 0, 1); }, 155, R"({"values":[2,0,1]})"},
        // legion and legion wars
        {"create legion", [] { PB::sendC2SCreateGuild("Iron", 1, 0); }, svr::C2S_CREATE_GUILD,
         R"({"name":"Iron","joinType":1,"createType":0})"},
        {"leave sends 0", [] { PB::sendC2SQuitGuild(77); }, svr::C2S_QUIT_GUILD, R"({"value":0})"},
        {"legion ranking", [] { PB::sendC2SGetGuildRankingListByPower(10, 10); }, svr::C2S_GET_GUILD_RANKING_LIST,
         R"({"values":[0,10,10]})"},
        {"legion names",
         [] {
             // The unsorted input shows that the order is kept. Unlike the activity batch, an
             // empty list here is still sent, as the next row shows.
             PB::sendC2SSeekGuildName({3, 1, 2});
         },
         svr::C2S_SEEK_GUILD_NAME, R"({"values":[3,1,2]})"},
        {"no legion names", [] { PB::sendC2SSeekGuildName({}); }, svr::C2S_SEEK_GUILD_NAME, R"({})"},
        {"hand out", [] { PB::sendC2SGuildLeaderTransferItem(42, 9102, 5); }, svr::C2S_GUILD_LEADER_TRANSFER_STUFF,
         R"({"values":[1,42,9102,5]})"},
        {"raise rank", [] { PB::sendC2SIncreaseGuildRank(42); }, svr::C2S_GUILD_RANK_OPERATION, R"({"values":[0,42]})"},
        {"lower rank", [] { PB::sendC2SDecreaseGuildRank(42); }, svr::C2S_GUILD_RANK_OPERATION, R"({"values":[1,42]})"},
        {"announcement", [] { PB::sendC2SUpdateGuildAnnounce("Go"); }, svr::C2S_UPDATE_GUILD_ANNOUNCE,
         R"({"value":"Go"})"},
        {"own legion", [] { PB::sendC2SGetSelfGuildFullInfo(); }, svr::C2S_GET_SELF_GUILD_FULL_INFO, R"({"value":0})"},
        // character, guide, tasks and client state
        {"create character", [] { PB::sendC2SCreateChar("Nova", 2); }, 2, R"({"name":"Nova","job":2})"},
        {"skip the guide", [] { PB::sendC2SGuideFinished(9999); }, 5, R"({"value":9999})"},
        {"chapter story", [] { PB::sendC2SGuideChapterTalkFinished(3, 2); }, svr::C2S_GUIDE_CHAPTER_TALK_FINISHED,
         R"({"values":[3,2]})"},
        {"sub-guide", [] { PB::sendC2SSubguideFinished(7); }, svr::C2S_SUBGUIDE_FINISHED, R"({"value":7})"},
        {"story chapter", [] { PB::sendC2SSubmitStoryQuest(3); }, svr::C2S_SUBMIT_STORY_QUEST, R"({"value":3})"},
        {"background", [] { PB::sendClientEnterBackground(); }, svr::C2S_CLIENT_ENTER_BACKGROUND, nullptr},
        {"entered", [] { PB::sendClientEnterGameSucceeded(); }, svr::C2S_CLIENT_ENTERGAME_SUCCEEDED, nullptr},
        // cross-server war
        {"room list without flag", [] { PB::sendC2SGetCrossRoomList(); }, svr::C2S_CROSS_GET_ROOM_LIST, R"({})"},
        {"room list with flag", [] { PB::sendC2SGetCrossRoomList(1); }, svr::C2S_CROSS_GET_ROOM_LIST,
         R"({"values":[1]})"},
        {"move troop", [] { PB::sendC2SMoveTroopToCrossInternalNode(1, 5, 3, 8000000000); },
         svr::C2S_CROSS_MOVE_TROOP_2_NODE, R"({"values":[1,5,3,8000000000]})"},
        {"troops of the room", [] { PB::sendC2SGetCrossTroopsList(3, 4); }, svr::C2S_CROSS_GET_TROOPS_LIST,
         R"({"values":[3,4,3]})"},
        {"listed troops",
         [] {
             // With tag 8 the listed ids follow the first argument and the tag. Tag 4, in the row
             // above, takes no list and repeats the first argument instead, giving 3,4,3.
             PB::sendC2SGetCrossTroopsList(3, 8, {71, 72});
         },
         svr::C2S_CROSS_GET_TROOPS_LIST, R"({"values":[3,8,71,72]})"},
        {"close room", [] { PB::sendC2SCloseCrossWarRoom(); }, svr::C2S_CROSS_CLOSE_ROOM, nullptr},
    };
    // A row that fails an ASSERT ends only its own expectSent call, so one run reports every
    // broken sender.
    for (const auto& c : cases) expectSent(c);
}

// Tags 1 and 2 need a player, since the id they append is read from the player record rather than
// passed in. That is why they are kept out of the big table, which runs without entering the game.
TEST_F(ProtoBuilderTest, TroopListsOfTheOwnPlayerAndLegionReadThePlayerRecord) {
    servertest::enterGame(500123);
    // The legion id is set to a value unlike the player id, so a mix-up of the two tags would
    // change the expected bodies below.
    korvane::Player::instance().charInfo->set_guildid(66);
    expectSent({"own troops", [] { PB::sendC2SGetCrossTroopsList(3, 1); }, svr::C2S_CROSS_GET_TROOPS_LIST,
                R"({"values":[3,1,500123]})"});
    expectSent({"legion troops", [] { PB::sendC2SGetCrossTroopsList(3, 2); }, svr::C2S_CROSS_GET_TROOPS_LIST,
                R"({"values":[3,2,66]})"});
}

// Covers arguments a sender must turn down quietly: absent optionals, an empty list, a default
// engine::Value, text and fractions. Text is refused even when it spells a number, as with "42",
// and 4.5 is refused rather than cut to 4.
TEST_F(ProtoBuilderTest, GuardedSendersSendNothingAndShowNoMask) {
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"secretary absent", [] { PB::sendC2SSecretaryAddGeneral(std::nullopt, 1, 77); }},
        {"general absent", [] { PB::sendC2SSecretaryRemoveGeneral(4, 1, std::nullopt); }},
        {"empty activity batch", [] { PB::sendC2SNormalBatchActivityItems({}); }},
        {"follow by text id", [] { PB::sendC2SSocialAddConcern("42"); }},
        {"unfollow without id", [] { PB::sendC2SSocialRemoveConcern(engine::Value()); }},
        {"deny by fraction", [] { PB::sendC2SSocialDenyConcern(4.5); }},
        {"bless by text id", [] { PB::sendC2SSocialBless("x"); }},
        {"collect without id", [] { PB::sendC2SSocialGetBless(engine::Value()); }},
        {"sub-guide by text", [] { PB::sendC2SSubguideFinished("7"); }},
        {"story quest without id", [] { PB::sendC2SSubmitStoryQuest(engine::Value()); }},
    };
    for (const auto& [what, call] : refused) {
        SCOPED_TRACE(what);
        call();
        // The record is not cleared between rows, because each row must leave it empty. If one
        // sender leaks a request, the rows after it fail as well, so the first trace reported is
        // the one to look at.
        EXPECT_TRUE(sent().empty());
        // Checked apart from the record: a sender that raised the mask before looking at its
        // argument would pass the line above and fail here.
        EXPECT_FALSE(servertest::hasAckMask());
    }
}

// The order matters: the refused call comes first, while the cool-down is still 0. Run the other
// way round, a stamp left by the valid call would hide whether the refused one wrote anything.
TEST_F(ProtoBuilderTest, AFollowRequestStampsTheCoolDownOnlyWhenSent) {
    auto& player = korvane::Player::instance();
    PB::sendC2SSocialAddConcern("42");
    EXPECT_EQ(player.serverCoolDownTime.addConcernCoolDown, 0);
    PB::sendC2SSocialAddConcern(42);
    // The stamp is a point in server time, one unit ahead of now, and not a duration.
    EXPECT_EQ(player.serverCoolDownTime.addConcernCoolDown, player.getServerTime() + 1);
}

// The return value says whether receivers were left out, not whether the mail was sent. Six is the
// last size that fits and gives false; eight gives true and a log line.
TEST_F(ProtoBuilderTest, MailToMoreThanSixTellsItsCallerAndTheLog) {
    // Has to exist before the first call, since both log checks read what it gathers.
    engine::LogCapture log;
    EXPECT_FALSE(PB::sendC2SSendMail({1, 2, 3, 4, 5, 6}, "t", "d"));
    // Must stay ahead of the larger mail: the capture covers both calls, and this check is about
    // the first one alone.
    EXPECT_FALSE(log.contains("left out"));
    EXPECT_TRUE(PB::sendC2SSendMail({1, 2, 3, 4, 5, 6, 7, 8}, "t", "d"));
    EXPECT_TRUE(log.contains("mail sent to the first 6 of 8 receivers"));
    // Cutting the list does not stop the request, so both mails are on record.
    EXPECT_EQ(sent().size(), 2u);
}

// The flag is raised before it is returned, so a start at 2147483647, the largest signed 32-bit
// value, gives 2147483648 on the first read. A 32-bit counter could not hold that number.
TEST_F(ProtoBuilderTest, CounterGoesPast32BitsWithoutWrapping) {
    PB::reset(2147483647);
    EXPECT_EQ(PB::getCheckFlag(), 2147483648);
    servertest::resetMessageLayer();
    // The counter is set again because the read above has already moved it on.
    PB::reset(2147483647);
    // This transport drops the id and the body; the rest of the test looks only at the counter and
    // the returned flag.
    PB::setTransport([](int, std::optional<std::string_view>) {});
    // The sender returns the flag it used, and the next read gives 2147483649, so one request
    // takes exactly one step of the counter.
    EXPECT_EQ(PB::sendC2SGetCrossTroopsList(3, 4), 2147483648);
    EXPECT_EQ(PB::getCheckFlag(), 2147483649);
}

TEST_F(ProtoBuilderTest, CounterStartsWithinOneTo32BitMax) {
    // Without an argument, reset picks the start itself, so a single pass would say little about
    // the range; repeating it makes a value outside the bounds more likely to show.
    for (int i = 0; i < 50; ++i) {
        PB::reset();
        // Held in 64 bits because the upper bound, kIntMax + 1, lies beyond a signed 32-bit
        // integer. Both bounds are one above the range of the start, 1 to kIntMax, since reading
        // the flag raises it first.
        const std::int64_t first = PB::getCheckFlag();
        EXPECT_GE(first, 2);
        EXPECT_LE(first, PB::kIntMax + 1);
    }
}

// Tag 3 is none of the tags 1, 2, 4 and 8 used by the other cases. It throws instead of being
// refused quietly, and the tag has to be judged before the mask goes up or anything reaches the
// transport, or the two checks after the throw would fail.
TEST_F(ProtoBuilderTest, BadTroopListTagThrowsBeforeAnythingIsSent) {
    EXPECT_THROW(PB::sendC2SGetCrossTroopsList(3, 3), std::invalid_argument);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(servertest::hasAckMask());
}

TEST_F(ProtoBuilderTest, ABodyThatDoesNotSerialiseIsLoggedAndNotSent) {
    // A message type with a required field, built at run time: the game's schema has none.
    google::protobuf::FileDescriptorProto file;
    file.set_name("strict.proto");
    // Required fields exist in proto2 but not in proto3, so the syntax has to be named for the
    // label below to be accepted.
    file.set_syntax("proto2");
    auto* type = file.add_message_type();
    type->set_name("Strict");
    auto* field = type->add_field();
    field->set_name("must");
    field->set_number(1);
    field->set_label(google::protobuf::FieldDescriptorProto::LABEL_REQUIRED);
    field->set_type(google::protobuf::FieldDescriptorProto::TYPE_INT32);
    // A separate pool keeps the made-up type out of the generated one. Pool, factory and message
    // are declared in this order because each depends on the one before it, and destruction runs
    // in reverse.
    google::protobuf::DescriptorPool pool;
    // BuildFile returns null when the description is invalid, so the check that follows also
    // guards the message_type(0) call.
    const auto* built = pool.BuildFile(file);
    ASSERT_NE(built, nullptr);
    google::protobuf::DynamicMessageFactory factory(&pool);
    // New() hands over ownership, hence the unique_ptr, while the prototype stays with the
    // factory. The field "must" is deliberately not set, which leaves the message uninitialised.
    std::unique_ptr<google::protobuf::Message> strict(factory.GetPrototype(built->message_type(0))->New());

    engine::LogCapture log;
    // sendBody takes any protobuf message, so the type does not have to match the id. The false
    // result tells the caller that nothing went out.
    EXPECT_FALSE(PB::sendBody(svr::C2S_TEST, *strict));
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(servertest::hasAckMask());
    // The log line carries the request's name and number, the message type and the missing field,
    // enough to find the sender at fault.
    EXPECT_TRUE(log.contains("request C2S_TEST (297) not sent: Strict lacks must"));
}

// The counterpart of the masked area request in the table: it goes out in the same way but must
// not raise the mask, so the player can keep using the screen.
TEST_F(ProtoBuilderTest, UnmaskedAreaRequestLeavesTouchesFree) {
    PB::sendC2SGetMapAreaInfoWithoutWrapper(300, 301);
    // ASSERT, because sent()[0] on the next line needs an element to exist.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].id, svr::C2S_MAP_GET_AREA_INFO);
    EXPECT_FALSE(servertest::hasAckMask());
}

}  // namespace
