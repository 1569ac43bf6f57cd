// The social screen: friend rows rebuilt once per burst and refilled in place, bless buttons by status,
// the batch button's modes and limits, the search, and the bookmarks page with its filter and row actions.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/social/SocialityLayer.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SocialityLayer;
using korvane::TT;
namespace proto = korvane::proto;

// Fixture for the social screen, with builders for friends and bookmarks whose names and
// coordinates are derived from their numbers, so a label shows which entry its row holds. Friend
// rows are rebuilt some frames after a message, so tests advance the clock before reading them;
// bookmark rows are read straight after the list is fed.
class SocialityLayerTest : public chattest::ChatTest {
protected:
    std::shared_ptr<SocialityLayer> open() {
        auto s = std::dynamic_pointer_cast<SocialityLayer>(LayerManager::createLayer("SocialityLayer"));
        advance(0.05f);
        return s;
    }
    // friends(3, 200) gives ids 200 to 202 named F200 to F202. The same message serves as the
    // server's reply and as the player's stored relation.
    static proto::BriefPlayersProto friends(int n, int firstId = 100) {
        proto::BriefPlayersProto r;
        for (int i = 0; i < n; ++i) {
            auto* f = r.add_friends();
            f->set_id(firstId + i);
            f->set_name("F" + std::to_string(firstId + i));
            f->set_isfriend(true);
        }
        return r;
    }
    static std::string label(const engine::Node& n, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(n.findChildByName(name));
        return t ? t->getString() : "?";
    }
    // Rows follow the order of the friends message, so with the default ids row 0 is friend 100.
    static std::shared_ptr<engine::ui::Button> blessButton(SocialityLayer& s, std::size_t row) {
        return std::dynamic_pointer_cast<engine::ui::Button>(s.friendList()->getItem(row)->findChildByName("btnBless"));
    }
    // y is fixed at 7, so x alone identifies a bookmark. The default node type is a player's base,
    // shown by its owner's name and level; mine types are shown by the kind of mine.
    static proto::MapFavoriteProto fav(int x, int tag, int nodeType = 100, int level = 5) {
        proto::MapFavoriteProto f;
        f.set_x(x);
        f.set_y(7);
        f.set_tag(tag);
        f.set_nodetype(nodeType);
        f.set_level(level);
        f.set_name("P" + std::to_string(x));
        return f;
    }
};

TEST_F(SocialityLayerTest, EnteringAsksForBookmarksAndRelationsAndRowsWaitForTheReply) {
    auto s = open();
    EXPECT_EQ(bodies(svr::C2S_GET_FAVORITES).size(), 1u);
    EXPECT_EQ(bodies(svr::C2S_GET_RELATION_INFO).size(), 1u);
    EXPECT_TRUE(s->friendList()->getItems().empty());
    EXPECT_EQ(s->child<engine::ui::Text>("labFriNum")->getString(), "0/100");
    feed(svr::S2C_RELATION_INFO, friends(37));
    advance(0.05f);
    EXPECT_EQ(s->friendList()->getItems().size(), 37u);
    EXPECT_EQ(s->child<engine::ui::Text>("labFriNum")->getString(), "0/100");  // the count follows batch events
}

TEST_F(SocialityLayerTest, ABurstOfRelationEventsRebuildsOnceAndRowsAreRefilledInPlace) {
    auto s = open();
    feed(svr::S2C_RELATION_INFO, friends(5));
    feed(svr::S2C_RELATION_INFO, friends(5));
    // A message of another kind with an empty body still belongs to the same burst.
    feed(svr::S2C_SOCIAL_REMOVE_FOLLOWER, proto::IntValueProto());
    // Read after the three messages and before any frame, so the difference below counts only
    // rebuilds made by the frames.
    const int before = s->friendRebuilds();
    step(1.0f / 60);
    EXPECT_EQ(s->friendRebuilds(), before);  // the first frame waits
    step(1.0f / 60);
    EXPECT_EQ(s->friendRebuilds(), before + 1);
    // Further frames add nothing, so the burst of three messages costs one rebuild.
    advance(0.1f);
    EXPECT_EQ(s->friendRebuilds(), before + 1);
    ASSERT_EQ(s->friendList()->getItems().size(), 5u);
    auto* first = s->friendList()->getItem(0);
    // Five friends to three: the first three rows stay and show the new friends.
    auto* r = me().mutable_relation();
    r->clear_friends();
    *r = friends(3, 200);
    // 999 is not among the new friends: the message only triggers the rebuild, and the rows come
    // from the relation changed above.
    feedInt(svr::S2C_SOCIAL_BECOME_FRIEND, 999);
    advance(0.05f);
    ASSERT_EQ(s->friendList()->getItems().size(), 3u);
    // The same node with a new name proves that the row was refilled and not replaced.
    EXPECT_EQ(s->friendList()->getItem(0), first);
    EXPECT_EQ(label(*first, "labName"), "F200");
}

TEST_F(SocialityLayerTest, BlessButtonsFollowTheStatusAndTheBatchButtonItsLimits) {
    // Friend 100 has a blessing waiting and has also been blessed, 101 has only been blessed, and
    // 102 has neither. That gives one row for each caption.
    auto* b = me().mutable_blessings();
    auto* got = b->add_received();
    got->set_id(100);
    got->set_status(0);
    b->add_given()->set_id(100);
    b->add_given()->set_id(101);
    auto s = open();
    feed(svr::S2C_RELATION_INFO, friends(3));
    advance(0.05f);
    EXPECT_EQ(blessButton(*s, 0)->getTitleText(), TT(korvane::txt::task::Claim).text());  // waiting wins over given
    EXPECT_EQ(blessButton(*s, 1)->getTitleText(), TT(korvane::txt::social::Blessed).text());
    EXPECT_FALSE(blessButton(*s, 1)->isEnabled());
    EXPECT_EQ(blessButton(*s, 2)->getTitleText(), TT(korvane::txt::social::Bless).text());
    s->blessRow(0);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_SOCIAL_GET_BLESS).value(), 100);
    s->blessRow(2);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_SOCIAL_BLESS).value(), 102);
    // Row 1 was blessed already, so this call sends nothing and the count stays at the one request
    // from row 2.
    s->blessRow(1);
    EXPECT_EQ(bodies(svr::C2S_SOCIAL_BLESS).size(), 1u);

    struct Case {
        int waiting, gotCount, sentCount;
        bool givenAll;
        int sends;   // 0 none, 1 collect batch, 2 bless batch
        int notice;  // 0 none
    };
    // Both daily limits are 20. With a blessing waiting, 19 collected still sends the collect
    // batch and 20 gives a notice. With none waiting, 19 given still sends the bless batch; 5
    // given with every friend blessed, or 20 given, gives a notice.
    const Case cases[] = {{1, 19, 0, false, 1, 0},
                          {1, 20, 0, false, 0, 9884},
                          {0, 0, 19, false, 2, 0},
                          {0, 0, 5, true, 0, 9885},
                          {0, 0, 20, false, 0, 9886}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waiting << " " << c.gotCount << " " << c.sentCount << " " << c.givenAll);
        b->Clear();
        // The status is left unset and the entry still counts as waiting.
        if (c.waiting) b->add_received()->set_id(100);
        b->set_gotcount(c.gotCount);
        b->set_sentcount(c.sentCount);
        // Unless all are given, 102 is left out, so one friend remains who could be blessed.
        for (int id : {100, 101, 102})
            if (c.givenAll || id != 102) b->add_given()->set_id(id);
        sent.clear();
        // The count lets the cases without a notice prove that none was added; back() alone would
        // show an older one.
        const auto before = noticeCount();
        s->batchOperation();
        EXPECT_EQ(bodies(svr::C2S_SOCIAL_GET_BLESS_BATCH).size(), c.sends == 1 ? 1u : 0u);
        EXPECT_EQ(bodies(svr::C2S_SOCIAL_BLESS_BATCH).size(), c.sends == 2 ? 1u : 0u);
        if (c.notice) EXPECT_EQ(LayerManager::notices().back(), TT(c.notice).text());
        else EXPECT_EQ(noticeCount(), before);
    }
    // b points into this message, so it must not be used after this line.
    me().clear_blessings();
    s->batchOperation();
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::Gave20BlessingsToday).text());
}

TEST_F(SocialityLayerTest, BlessReplysNoticeOnlyForFriends) {
    auto s = open();
    *me().mutable_relation() = friends(1);
    proto::BlessResultProto r;
    // The reply carries only the id; the name F100 in the notice comes from the relation, which is
    // why an id outside it gives no notice.
    r.set_id(100);
    feed(svr::S2C_SOCIAL_BLESS_FAILED, r);
    EXPECT_EQ(LayerManager::notices().back(),
              korvane::TF(korvane::txt::social::BlessingFailed, {std::string("F100")}).text());
    const auto before = noticeCount();
    r.set_id(555);
    feed(svr::S2C_SOCIAL_BLESS_FAILED, r);
    EXPECT_EQ(noticeCount(), before);
}

TEST_F(SocialityLayerTest, SearchSendsWhatWasTypedAndOnlyItsOwnReplyOpensTheResults) {
    auto s = open();
    s->search();
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::TypeNameSearch2).text());
    proto::SearchPlayerResultsProto reply;
    // Nothing was asked yet, as the empty box only gave a notice, so this reply opens nothing.
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);
    EXPECT_EQ(LayerManager::getModal("PopupSocialSearchPlayerResult"), nullptr);
    // Two spaces count as typed text and are sent as they are, untrimmed.
    s->child<engine::ui::TextField>("inputBox")->setString("  ");
    s->search();
    const auto asked = last<proto::SearchPlayerByNameProto>(svr::C2S_SEARCH_PLAYER_BY_NAME);
    EXPECT_EQ(asked.name(), "  ");
    EXPECT_FALSE(asked.isexactmatch());
    // The same empty reply opens the popup now that a search is waiting for it, even with no
    // players in it.
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);
    EXPECT_NE(LayerManager::getModal("PopupSocialSearchPlayerResult"), nullptr);
}

TEST_F(SocialityLayerTest, BookmarkTagsFilterTheListAndRowsActAtOnce) {
    auto s = open();
    s->switchToPage(3);
    // The tab passed as 3 reads back as 2.
    EXPECT_EQ(s->page(), 2);
    EXPECT_TRUE(s->favoriteList()->isVisible());
    EXPECT_FALSE(s->friendList()->isVisible());
    proto::MapFavoritesProto list;
    // The tag is a set of bits, 1, 2 and 4, and x is 10 plus the tag, so x = 15 is the bookmark
    // with bits 1 and 4.
    for (int tag : {0, 5, 1, 2, 4, 3}) *list.add_favorites() = fav(10 + tag, tag);
    feed(svr::S2C_FAVORITE_LIST, list);
    struct Case {
        int filter;
        std::vector<int> xs;
    };
    // Filter 0 keeps everything; another filter keeps the tags that share its bit, in the order of
    // the list. Filter 1 keeps tags 5, 1 and 3, so 15, 11, 13, and filter 4 keeps tags 5 and 4, so
    // 15, 14.
    const Case cases[] = {{0, {10, 15, 11, 12, 14, 13}}, {1, {15, 11, 13}}, {2, {12, 13}}, {4, {15, 14}}};
    for (const auto& c : cases) {
        s->setFilter(c.filter);
        std::vector<int> xs;
        for (const auto& f : s->shownFavorites()) xs.push_back(f.x());
        EXPECT_EQ(xs, c.xs) << c.filter;
        EXPECT_EQ(s->favoriteList()->getItems().size(), c.xs.size());
    }
    // Row numbers below refer to the filtered list, so the filter is cleared first to make row 2
    // the bookmark with tag 1.
    s->setFilter(0);
    EXPECT_EQ(label(*s->favoriteList()->getItem(1), "labPos"), "(15,7)");
    EXPECT_EQ(label(*s->favoriteList()->getItem(1), "labName"), "P15(Lv.5)");
    // Turning off the last lit toggle sends tag 0; the bookmark stays.
    s->toggleTag(2, 1);
    auto v = last<proto::IntValuesProto>(svr::C2S_ADD_2_FAVORITE);
    ASSERT_EQ(v.values_size(), 3);
    EXPECT_EQ(v.values(2), 0);
    EXPECT_EQ(s->rowTag(2), 0);
    // No reply came in between: the toggle works on the tag the last tap left, 0, and turns bit 4
    // on, which sends 4.
    s->toggleTag(2, 4);
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_ADD_2_FAVORITE).values(2), 4);
    // Delete removes the row at once.
    s->deleteFavorite(0);
    // The first value is the x of the bookmark, 10 for row 0.
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_REMOVE_FROM_FAVORITE).values(0), 10);
    EXPECT_EQ(s->favoriteList()->getItems().size(), 5u);
    // An empty list empties the page.
    feed(svr::S2C_FAVORITE_LIST, proto::MapFavoritesProto());
    EXPECT_TRUE(s->favoriteList()->getItems().empty());
}

// Thousands of bookmarks build the rows in sight; a row scrolled away and back shows the toggle tapped on it.
TEST_F(SocialityLayerTest, ManyBookmarksBuildTheRowsInSightAndKeepTheirToggles) {
    auto s = open();
    s->switchToPage(3);
    proto::MapFavoritesProto list;
    for (int i = 0; i < 2000; ++i) *list.add_favorites() = fav(i, 1);
    // The last one, so that its row is reached only by scrolling to the bottom.
    list.mutable_favorites(1999)->clear_name();  // a base bookmarked without its owner's name
    feed(svr::S2C_FAVORITE_LIST, list);
    auto l = s->favoriteList();
    // The filtered list holds every bookmark, while the list view holds only the rows near the
    // visible part.
    ASSERT_EQ(s->shownFavorites().size(), 2000u);
    EXPECT_LT(l->getItems().size(), 30u);
    // Bit 2 is added to the tag 1 from the list, which makes 3. The row number counts bookmarks,
    // not built rows.
    s->toggleTag(0, 2);
    EXPECT_EQ(s->rowTag(0), 3);
    l->jumpToBottom();
    // The last item is a spacer for the rows below, so the last bookmark is one before it and 1998
    // two before it.
    EXPECT_EQ(label(*l->getItem(l->getItems().size() - 2), "labPos"), "(1999,7)");
    // Its row was carried from a named bookmark and keeps none of that name.
    EXPECT_EQ(label(*l->getItem(l->getItems().size() - 2), "labName"), "");
    EXPECT_EQ(label(*l->getItem(l->getItems().size() - 3), "labName"), "P1998(Lv.5)");
    l->jumpToTop();
    auto* first = l->getItem(1);  // below the spacer that stands for no rows above
    EXPECT_EQ(label(*first, "labPos"), "(0,7)");
    // A lit toggle is more opaque than an unlit one; tag 3 lights btnEnemy and leaves btnAlly dim,
    // though the row was scrolled out of sight in between.
    EXPECT_GT(first->findChildByName("btnEnemy")->getOpacity(), first->findChildByName("btnAlly")->getOpacity());
    s->deleteFavorite(0);
    EXPECT_EQ(label(*l->getItem(1), "labPos"), "(1,7)");
}

TEST_F(SocialityLayerTest, MineIconsByLevelBandAndNames) {
    struct Case {
        int type, level;
        std::string icon;
    };
    // Level 20 is still in the first band, 21 starts the second, and 41 and 80 are both in the
    // third. Type 100 is not a mine and gets no icon.
    const Case cases[] = {{3, 20, "worldOil0.png"},
                          {3, 21, "worldOil1.png"},
                          {3, 41, "worldOil2.png"},
                          {3, 80, "worldOil2.png"},
                          {1, 1, "worldIron0.png"},
                          {5, 30, "worldCrys1.png"},
                          {100, 30, ""}};
    for (const auto& c : cases) EXPECT_EQ(SocialityLayer::mineIcon(c.type, c.level), c.icon) << c.type << c.level;
    auto s = open();
    proto::MapFavoritesProto list;
    *list.add_favorites() = fav(1, 0, 3, 21);
    // The bookmarks page is not opened here; the reply fills its list all the same.
    feed(svr::S2C_FAVORITE_LIST, list);
    // A mine is named by its kind and level, so the stored name P1 does not appear.
    EXPECT_EQ(label(*s->favoriteList()->getItem(0), "labName"),
              TT(korvane::txt::things::OilWell).text() + "21" + TT(korvane::txt::production::LevelSuffix).text());
}

TEST_F(SocialityLayerTest, AFriendsRowAsksForTheCardAndOnlyThatReplyOpensIt) {
    auto s = open();
    feed(svr::S2C_RELATION_INFO, friends(2));
    advance(0.05f);
    proto::OtherPlayerInfoProto info;
    info.set_id(101);
    // The card of 101 was not asked for, so this reply opens nothing; the same reply opens it
    // after the request below.
    feed(svr::S2C_OTHERPLAYERINFO, info);
    EXPECT_EQ(LayerManager::getModal("PlayerScanPop"), nullptr);
    // Row 1 of friends 100 and 101 is 101, the id the request carries.
    s->openFriendCard(1);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_LOOKAT_OTHERPLAYERINFO).value(), 101);
    feed(svr::S2C_OTHERPLAYERINFO, info);
    EXPECT_NE(LayerManager::getModal("PlayerScanPop"), nullptr);
}

}  // namespace
