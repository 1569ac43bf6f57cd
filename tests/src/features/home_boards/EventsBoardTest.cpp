/*
 * Checks the board of foldable event entries and the castle war entry that the board adds by
 * itself. Entries are pushed as records with a tag; the board stacks them, gives them one common
 * width and counts those still moving. For the castle the tests write the state into the player
 * record and raise the matching message through the global dispatcher. A castle held by another
 * legion makes the board request that legion's name and hold the entry back until the reply with
 * the same id arrives. Once shown, the castle entry follows name and mail messages on its own.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/EventsBoard.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/home_boards/BoardsFixture.h"

namespace {

using korvane::EventEntry;
using korvane::EventsBoard;
using korvane::SuperCastleEventEntry;
using State = EventEntry::State;
namespace S = korvane::mdl::EmpireBldgStatus;

constexpr int kOwnLegion = 7, kOtherGuild = 42;

class EventsBoardTest : public boardstest::BoardsTest {
protected:
    std::shared_ptr<EventsBoard> board;

    void SetUp() override {
        BoardsTest::SetUp();
        korvane::Player::instance().charInfo->set_guildid(kOwnLegion);
    }
    void TearDown() override {
        // The hooks are shared by all boards and may refer to locals of the finished test, as the
        // tile recorder does, so they must be cleared before another test runs.
        EventsBoard::hooks() = {};
        board.reset();
        BoardsTest::TearDown();
    }
    // Adding the board to the scene is also when it looks at the castle already recorded. A test
    // of that path has to fill the record before this call.
    void place() {
        board = EventsBoard::create();
        board->setPosition(600, 900);
        view->addChild(board);
        step(0);
    }
    static engine::Value generic(int tag, const std::string& title, const std::string& content = "") {
        return engine::Value::record(
            {{"tag", engine::Value(tag)}, {"title", engine::Value(title)}, {"content", engine::Value(content)}});
    }
    // The castle as the player record holds it, and the message that told it.
    static std::shared_ptr<korvane::proto::EmpireMainBldgNodeProto> castle(int status, std::optional<int> occupier,
                                                                           int lastWinner = 0) {
        // The record is changed first and the message copied from it, so both tell the same state.
        // Clear() also drops the occupier of an earlier call; without one the field stays unset,
        // which is not the same input as an occupier with id 0.
        auto& info = *korvane::Player::instance().charInfo->mutable_empiremainbldginfo();
        info.Clear();
        info.set_castleid(37);
        info.set_status(status);
        info.set_lastwinnerguildid(lastWinner);
        if (occupier) info.mutable_curoccupyguildinfo()->set_guildid(*occupier);
        return std::make_shared<korvane::proto::EmpireMainBldgNodeProto>(info);
    }
    static void raise(int id, engine::MessagePtr m) {
        korvane::globalDispatcher().dispatchEvent(id, {engine::Value(m)});
    }
    static void brief(int guildId, const std::string& name) {
        auto m = std::make_shared<korvane::proto::GuildBriefInfoProto>();
        m->set_guildid(guildId);
        m->set_name(name);
        raise(svr::S2C_GUILD_BRIEF_INFO, m);
    }
    static void unreadGuildMails(int n) {
        korvane::proto::MailNumProto num;
        num.set_mailboxid(korvane::mdl::MailBoxId::Guild);
        num.set_unreadnum(n);
        // The count goes into the mail manager before the event is raised. The mail list sent
        // along is empty, so listeners can get the number only from the manager.
        korvane::Player::instance().mailMgr.mailNumChange(num);
        raise(svr::S2C_MAIL_LIST, std::make_shared<korvane::proto::MailListProto>());
    }
    std::shared_ptr<SuperCastleEventEntry> superEntry() const {
        // Casting a null entry gives null again, so a null result means that the castle entry is
        // not on the board.
        return std::dynamic_pointer_cast<SuperCastleEventEntry>(board->getEvent(SuperCastleEventEntry::kTag));
    }
    static engine::NodePtr badge(EventEntry& e) {
        return e.titleBar().getChildByName(korvane::UtilTools::kRedBadgeName);
    }
    // The top edge of an entry in the scene view's space.
    float topOf(const EventEntry& e) const {
        return view->convertToNodeSpace(e.convertToWorldSpace({0, e.getContentSize().height})).y;
    }
};

TEST_F(EventsBoardTest, KeepsOneEntryPerTag) {
    place();
    board->pushEvent(generic(5, "First", "one"));
    board->pushEvent(generic(6, "Second"));
    // Pushing a known tag updates the entry in its place: tag 5 stays first and the board still
    // holds two entries.
    board->pushEvent(generic(5, "First again", "two"));
    ASSERT_EQ(board->entries().size(), 2u);
    EXPECT_EQ(board->entries()[0]->title(), "First again");
    EXPECT_EQ(board->entries()[0]->content()->getString(), "two");
    EXPECT_EQ(board->getEvent(6), board->entries()[1]);
    EXPECT_EQ(board->getEvent(99), nullptr);
    try {
        board->pushEvent(engine::Value::record({{"title", engine::Value("no tag")}}));
        ADD_FAILURE() << "an info without a tag is refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "there is no tag in the info of event");
    }
    EXPECT_EQ(board->entries().size(), 2u);
    // The argument is a position counted from 1, not a tag: it removes the entry tagged 5 and
    // leaves the one tagged 6.
    board->removeEvent(1);
    ASSERT_EQ(board->entries().size(), 1u);
    EXPECT_EQ(board->entries()[0]->getTag(), 6);
    EXPECT_EQ(board->getEvent(5), nullptr);
    EXPECT_FLOAT_EQ(board->getContentSize().height, EventEntry::kTitleHeight);
}

// An entry goes from Folded through ToOpen to Opened and back through ToFold. The arrow turns as
// soon as the movement starts, while dirty() counts the moving entries and returns to 0 when they
// have arrived.
TEST_F(EventsBoardTest, EntriesUnfoldAndFoldAtTheirSpeed) {
    place();
    board->pushEvent(generic(1, "Upper"));
    board->pushEvent(generic(2, "Lower"));
    auto upper = board->entries()[0], lower = board->entries()[1];
    EXPECT_EQ(lower->state(), State::Folded);
    EXPECT_EQ(lower->arrowImage(), "uparrow.png");
    const float upperTop = topOf(*upper);

    tap(lower->titleBar());
    EXPECT_EQ(lower->state(), State::ToOpen);
    EXPECT_EQ(lower->arrowImage(), "downarrow.png");
    EXPECT_EQ(board->dirty(), 1);
    // The body grows by 300 units a second, so 0.3 s add 90 to the title bar's 40.
    advance(0.3f);
    EXPECT_NEAR(lower->getContentSize().height, 40 + 90, 0.5);
    tap(lower->titleBar());  // ignored while it moves
    EXPECT_EQ(lower->state(), State::ToOpen);
    EXPECT_EQ(board->dirty(), 1);
    // Together 0.55 s have passed, just beyond the time needed, and the height stops at exactly
    // 200 without running over.
    advance(0.25f);  // 160 units take 0.53 s
    EXPECT_EQ(lower->state(), State::Opened);
    EXPECT_FLOAT_EQ(lower->getContentSize().height, EventEntry::kOpenHeight);
    EXPECT_FLOAT_EQ(lower->body().getContentSize().height, EventEntry::kOpenHeight - EventEntry::kTitleHeight);
    EXPECT_EQ(board->dirty(), 0);
    // The board grew downward; the upper entry kept its place at the top.
    EXPECT_FLOAT_EQ(board->getContentSize().height, 40 + 200);
    EXPECT_FLOAT_EQ(topOf(*upper), upperTop);
    EXPECT_FLOAT_EQ(topOf(*lower), upperTop - 40);

    tap(lower->titleBar());
    EXPECT_EQ(lower->state(), State::ToFold);
    EXPECT_EQ(lower->arrowImage(), "uparrow.png");
    // Folding covers the same 160 units at the same speed, so 0.6 s are enough. The board is then
    // back to two title bars, 2 * 40 = 80.
    advance(0.6f);
    EXPECT_EQ(lower->state(), State::Folded);
    EXPECT_FLOAT_EQ(board->getContentSize().height, 80);
    EXPECT_EQ(board->dirty(), 0);
}

// An entry removed halfway never reaches its end state, so the removal itself has to take it out
// of the count of moving entries. Otherwise the board would stay dirty for good.
TEST_F(EventsBoardTest, RemovingAMovingEntryLetsTheBoardRest) {
    place();
    board->pushEvent(generic(1, "A"));
    board->entries()[0]->open();
    EXPECT_EQ(board->dirty(), 1);
    board->removeEvent(1);
    EXPECT_EQ(board->dirty(), 0);
    board->removeEvent(1);  // nothing there: a log line only
}

TEST_F(EventsBoardTest, EveryEntryTakesTheWidestWantedWidth) {
    place();
    board->pushEvent(generic(1, "A"));
    EXPECT_FLOAT_EQ(board->getContentSize().width, EventEntry::kMinWidth);
    const std::string longTitle = "A title much longer than the narrow board";
    board->pushEvent(generic(2, longTitle));
    // An entry wants its title's width at font size 24 plus 40, but at least the minimum width.
    const float wanted = engine::Label::measure(longTitle, 24).width + 40;
    // Makes sure that the title really is wider than the minimum; otherwise the test would prove
    // nothing about widening.
    ASSERT_GT(wanted, EventEntry::kMinWidth);
    EXPECT_NEAR(board->getContentSize().width, wanted, 0.5);
    // The first entry, content with the minimum before, is widened along with the board.
    for (const auto& e : board->entries()) EXPECT_FLOAT_EQ(e->getContentSize().width, board->getContentSize().width);
}

TEST_F(EventsBoardTest, CastleStateDecidesWhetherTheEntryShows) {
    struct Case {
        const char* what;
        int status;
        std::optional<int> occupier;
        bool ownInfoKnown;
        bool pushed;
        std::vector<int> requests;  // legion brief requests
    };
    // The entry shows at once when the castle is not protected and has no occupier, where id 0
    // counts as none, or when the player's own legion holds it and its full information is known.
    // Without that information nothing is shown or requested. Another legion's castle only causes
    // a request for its name.
    const std::vector<Case> cases{
        {"protected", S::Protected, std::nullopt, false, false, {}},
        {"preparing", S::Preparing, std::nullopt, false, true, {}},
        {"open, no occupier", S::OpenNoBattle, std::nullopt, false, true, {}},
        {"in battle, occupier 0", S::OpenInBattle, 0, false, true, {}},
        {"own legion, info known", S::OpenNoBattle, kOwnLegion, true, true, {kOwnLegion}},
        {"own legion, info unknown", S::OpenNoBattle, kOwnLegion, false, false, {}},
        {"another legion", S::OpenInBattle, kOtherGuild, false, false, {kOtherGuild}},
    };
    for (const Case& c : cases) {
        // The record is emptied before the board is placed, or the new board would show the castle
        // of the round before.
        korvane::Player::instance().charInfo->clear_empiremainbldginfo();
        place();
        // Cleared after placing, so that only requests caused by the message below are counted.
        sent.clear();
        auto& own = korvane::Player::instance().guildInfo.fullInfo();
        // The name own refers to the pointer inside the player data, so this assignment changes
        // what the board sees. It is set back to null at the end of the round.
        own = c.ownInfoKnown ? std::make_shared<korvane::proto::GuildFullInfoProto>() : nullptr;
        raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(c.status, c.occupier));
        EXPECT_EQ(superEntry() != nullptr, c.pushed) << c.what;
        EXPECT_EQ(briefRequests(), c.requests) << c.what;
        // The old board leaves the scene before the next one is placed, so each round looks at a
        // single board.
        board->removeFromParent();
        own = nullptr;
    }
}

TEST_F(EventsBoardTest, AnotherLegionsCastleShowsOnceItsNameArrives) {
    place();
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::OpenInBattle, kOtherGuild));
    EXPECT_EQ(board->waitingGuildId(), kOtherGuild);
    // A name for a different legion must neither show the entry nor end the waiting.
    brief(kOtherGuild + 1, "Someone else");
    EXPECT_EQ(superEntry(), nullptr);
    brief(kOtherGuild, "Iron Wolves");
    ASSERT_NE(superEntry(), nullptr);
    EXPECT_EQ(board->waitingGuildId(), 0);
    EXPECT_EQ(superEntry()->title(), korvane::TT(korvane::txt::homeboards::SuperCastleWar).text());
    // The entry asked for the occupier's name too, and shows it.
    EXPECT_EQ(briefRequests(), (std::vector<int>{kOtherGuild, kOtherGuild}));
    // The first reply created the entry, whose own request went out after it. This second reply
    // answers that one, fills in the name and must not add a second entry.
    brief(kOtherGuild, "Iron Wolves");
    EXPECT_EQ(superEntry()->occupierValue().getString(), "Iron Wolves");
    EXPECT_EQ(board->entries().size(), 1u);
}

// The name alone does not bring up the entry. The castle has turned protected between request and
// reply, so the reply comes too late to matter.
TEST_F(EventsBoardTest, NameThatArrivesAfterTheCastleClosedShowsNothing) {
    place();
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::OpenInBattle, kOtherGuild));
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::Protected, std::nullopt));
    brief(kOtherGuild, "Iron Wolves");
    EXPECT_EQ(superEntry(), nullptr);
}

// No castle message is raised here; the board works from the record alone. A castle in preparation
// without an occupier shows its last winner instead, with the preparing text attached to the name.
TEST_F(EventsBoardTest, RecordedCastleShowsOnEnteringTheScene) {
    castle(S::Preparing, std::nullopt, kOtherGuild);
    place();
    ASSERT_NE(superEntry(), nullptr);
    EXPECT_EQ(briefRequests(), std::vector<int>{kOtherGuild});
    brief(kOtherGuild, "Old Guard");
    EXPECT_EQ(superEntry()->occupierValue().getString(),
              "Old Guard" + korvane::TT(korvane::txt::homeboards::Preparing).text());
}

TEST_F(EventsBoardTest, SuperCastleEntryRowsAndBadge) {
    // Set before the entry exists, so the count of 3 has to be read when the entry is built and
    // not from a later mail event.
    unreadGuildMails(3);
    place();
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::OpenNoBattle, std::nullopt));
    auto entry = superEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->eventValue().getString(), korvane::TT(korvane::txt::homeboards::SuperCastleWar).text());
    EXPECT_EQ(entry->reportsValue().getString(), "  3  ");
    EXPECT_EQ(entry->occupierValue().getString(), korvane::TT(korvane::txt::homeboards::NoneText).text());
    ASSERT_NE(badge(*entry), nullptr);  // folded: the count shows on the bar

    entry->open();
    // The badge goes as soon as the unfolding starts, not only when it is finished.
    EXPECT_EQ(badge(*entry), nullptr);
    advance(0.6f);
    unreadGuildMails(5);
    EXPECT_EQ(entry->reportsValue().getString(), "  5  ");
    EXPECT_EQ(badge(*entry), nullptr);  // open: the body shows it
    entry->fold();
    advance(0.6f);
    EXPECT_NE(badge(*entry), nullptr);

    // A castle that turns protected leaves the entry, which refuses to refresh.
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::Protected, std::nullopt));
    EXPECT_EQ(superEntry(), entry);
    // The castle entry takes its rows from the castle's state, so it has nothing to show for a
    // protected castle and throws. Setting a content text is refused as well, because its body is
    // made of those rows.
    EXPECT_THROW(entry->refresh(), std::logic_error);
    EXPECT_THROW(entry->setContent("text"), std::logic_error);
    // The mail event still arrives but changes nothing: the row keeps 5, and no exception gets out
    // of the dispatcher.
    unreadGuildMails(9);
    EXPECT_EQ(entry->reportsValue().getString(), "  5  ");
}

TEST_F(EventsBoardTest, SuperCastleLinksGoToTheCastleAndTheReports) {
    std::vector<std::pair<int, int>> tiles;
    // The hook takes the place of the jump on the map and records the target tile.
    EventsBoard::hooks().gotoTile = [&](int x, int y) { tiles.emplace_back(x, y); };
    place();
    raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle(S::Preparing, std::nullopt));
    auto entry = superEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->reportsValue().getString(), "  0  ");
    entry->open();
    // Lets the entry unfold completely before the rows in its body are tapped.
    advance(0.6f);
    tap(entry->eventValue());
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{{300, 300}}));
    tap(entry->reportsValue());
    auto reports = paged("LegoinInstanceLayer");
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->pages, std::vector<int>{2});
}

}  // namespace
