// The composer: receiver parsing, the refusals in their order, the one-name-at-a-time search, the send with
// its recent contacts, the banned-word flag; and the contact picker's tabs and limit.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/mail/MailComposeLayer.h"
#include "src/ui/StandInScreen.h"
#include "src/features/mail/MailInfoHelper.h"
#include "tests/src/features/mail/MailFixture.h"

namespace {

using korvane::LayerManager;
using korvane::MailComposeLayer;
using korvane::TT;
using Names = std::vector<std::string>;

// Gives the mail tests a logged-in user and a screen beneath the composer. Requests are read back
// through the base fixture's `bodies` and `last`, and server replies are fed in by hand, so each
// test decides exactly when a search is answered.
class MailComposeLayerTest : public mailtest::MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        korvane::UtilTools::userid = "u1";
        korvane::Global.latelyService = {{"id", 3}, {"name", "Three"}};
        // The sending screen's parent stays when the composer closes (a stand-in that sends nothing).
        LayerManager::add<korvane::StandIn<"RankingLayer">>("RankingLayer", "StandInScreen.csb");
        below = LayerManager::createLayer("RankingLayer");
    }
    // The user id is static and would otherwise outlive the test.
    void TearDown() override {
        korvane::UtilTools::userid.clear();
        MailTest::TearDown();
    }
    // The receivers travel as the layer's open argument; the default is an empty list, which opens
    // a blank composer.
    std::shared_ptr<MailComposeLayer> open(engine::Value receivers = engine::Value::list()) {
        auto c = std::dynamic_pointer_cast<MailComposeLayer>(
            LayerManager::createLayer("MailComposeLayer", nullptr, receivers));
        advance(0.05f);
        return c;
    }
    // Writes the text straight into the field without attaching the keyboard. Tests about typing
    // itself use the soft keyboard instead.
    static void type(MailComposeLayer& c, const char* field, const std::string& text) {
        c.child<engine::ui::TextField>(field)->setString(text);
    }
    // Returns the names in the order they were requested since `sent` was last cleared, and checks
    // along the way that every search asks for an exact match.
    Names searched() const {
        Names out;
        for (const auto& b : bodies(svr::C2S_SEARCH_PLAYER_BY_NAME)) {
            korvane::proto::SearchPlayerByNameProto s;
            s.ParseFromString(b);
            EXPECT_TRUE(s.isexactmatch());
            out.push_back(s.name());
        }
        return out;
    }
    // An id of 0 builds a reply without players, which is how a name that nobody has is answered;
    // the name is then ignored.
    static void answer(const std::string& name, int id) {
        korvane::proto::SearchPlayerResultsProto r;
        if (id) {
            auto* p = r.add_players();
            p->set_playerid(id);
            p->set_name(name);
        }
        feed(svr::S2C_SEARCH_PLAYER_BY_NAME, r);
    }
    std::shared_ptr<korvane::ViewBase> below;
};

TEST_F(MailComposeLayerTest, ReceiversAreTheFieldsPiecesEachNameOnce) {
    EXPECT_EQ(MailComposeLayer::parseReceivers("a;b;a"), (Names{"a", "b"}));
    EXPECT_EQ(MailComposeLayer::parseReceivers("Mira"), (Names{"Mira"}));
    // A gap between two separators is kept as an empty name, and the result holds it once although
    // the text also ends in a separator.
    EXPECT_EQ(MailComposeLayer::parseReceivers("a;;b;"), (Names{"a", "", "b"}));

    // One name twice and another once: two searches in field order, a mail to both.
    auto c = open();
    type(*c, "inputTo", "Mira;Kestrel;Mira");
    type(*c, "inputSubject", "Hi");
    type(*c, "inputContent", "Hello");
    c->send();
    // Just one search is out at this point. The second waits for the first reply, so a test must
    // answer in order, and the mail leaves after the last reply.
    EXPECT_EQ(searched(), Names{"Mira"});
    answer("Mira", 20004);
    EXPECT_EQ(searched(), (Names{"Mira", "Kestrel"}));
    answer("Kestrel", 20003);
    const auto mail = last<korvane::proto::SendMailProto>(svr::C2S_SEND_MAIL);
    // The receipts follow the field's order, not the size of the ids.
    EXPECT_EQ(std::vector<int>(mail.receipts().begin(), mail.receipts().end()), (std::vector<int>{20004, 20003}));
    EXPECT_EQ(mail.title(), "Hi");
    EXPECT_EQ(mail.description(), "Hello");
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::MailSent)));
    EXPECT_EQ(LayerManager::live("MailComposeLayer"), nullptr);
    EXPECT_EQ(korvane::InfoHelper::getHistoryContacts().size(), 2u);
}

// The receiver and the body are checked independently, so one press can raise two notices, the
// receiver's first. In every case the composer stays open with the field as typed.
TEST_F(MailComposeLayerTest, RefusalsComeInTheirOrderAndSendNothing) {
    struct Case {
        std::string to, body;
        Names notices;
    };
    const std::string seven = "n1;n2;n3;n4;n5;n6;n7";
    for (const Case& c :
         {Case{"", "text", {TT(korvane::txt::mail::EnterReceiver)}},
          Case{"", "", {TT(korvane::txt::mail::EnterReceiver), TT(korvane::txt::mail::WriteSomethingFirst)}},
          Case{"Steel", "text", {TT(korvane::txt::mail::CannotWriteYourself)}},
          Case{"Mira", "", {TT(korvane::txt::mail::WriteSomethingFirst)}},
          // More receivers than a mail takes: refused before any search (none reaches only some).
          Case{seven, "text", {TT(korvane::txt::mail::MailGoes6Receivers)}},
          Case{seven + ";n1",
               "",
               {TT(korvane::txt::mail::MailGoes6Receivers), TT(korvane::txt::mail::WriteSomethingFirst)}}}) {
        SCOPED_TRACE(c.to + "|" + c.body);
        // Each case needs its own composer and an empty request list, or the checks below could
        // pass on leftovers from the case before.
        LayerManager::removeLayer("MailComposeLayer");
        sent.clear();
        const auto before = LayerManager::notices().size();
        auto m = open();
        type(*m, "inputTo", c.to);
        type(*m, "inputContent", c.body);
        m->send();
        // Notices pile up across the cases, so just those added after `before` are compared.
        // Comparing the whole slice also catches an extra notice or a wrong order.
        const Names made(LayerManager::notices().begin() + static_cast<std::ptrdiff_t>(before),
                         LayerManager::notices().end());
        EXPECT_EQ(made, c.notices);
        EXPECT_TRUE(sent.empty());
        EXPECT_NE(LayerManager::live("MailComposeLayer"), nullptr);
        EXPECT_EQ(m->child<engine::ui::TextField>("inputTo")->getString(), c.to);
    }
    // The own name among others is searched like any other.
    auto m = open();
    type(*m, "inputTo", "Steel;Mira");
    type(*m, "inputContent", "text");
    m->send();
    EXPECT_EQ(searched(), Names{"Steel"});
}

// A missed name does not stop the round: the remaining names are still searched, and the outcome
// is settled after the last reply. One unresolved name is enough to hold back the whole mail.
TEST_F(MailComposeLayerTest, ANameFoundOnlyInAnotherSpellingIsNotTaken) {
    auto c = open();
    type(*c, "inputTo", "mira;ghost;nobody");
    type(*c, "inputContent", "text");
    c->send();
    answer("Mira", 20004);  // another letter case
    answer("", 0);
    answer("", 0);
    EXPECT_EQ(searched(), (Names{"mira", "ghost", "nobody"}));
    EXPECT_TRUE(bodies(svr::C2S_SEND_MAIL).empty());
    // Only the first unresolved name, in list order, is reported.
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::NoPlayerCalled).text() + "mira" + TT(korvane::txt::mail::Dot).text()));
    EXPECT_FALSE(noticed(TT(korvane::txt::mail::NoPlayerCalled).text() + "ghost" + TT(korvane::txt::mail::Dot).text()));
    EXPECT_NE(LayerManager::live("MailComposeLayer"), nullptr);
    // The next send searches every name again.
    sent.clear();
    c->send();
    // Just the first name shows up because its reply has not been fed yet.
    EXPECT_EQ(searched(), Names{"mira"});
}

TEST_F(MailComposeLayerTest, BannedWordsInTheReceiversBlockTheSend) {
    // Installs the word list before any typing, as the filter acts while text is inserted.
    korvane::BanWords::setWords({"badword"});
    auto c = open();
    auto to = c->child<engine::ui::TextField>("inputTo");
    to->attachWithIME();
    EXPECT_EQ(to->getPlaceHolder(), "|");
    engine::ui::SoftKeyboard::instance().insertText("badword");
    // The field already holds the masked text, so the refusal below cannot come from finding the
    // word in it; it rests on a flag kept from the insertion.
    EXPECT_EQ(to->getString(), "***");
    type(*c, "inputContent", "text");
    c->send();
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::ReceiverNameHoldsBanned)));
    EXPECT_TRUE(sent.empty());
    // One more harmless character lifts the refusal.
    engine::ui::SoftKeyboard::instance().insertText("a");
    to->detachWithIME();
    EXPECT_EQ(to->getPlaceHolder(), TT(korvane::txt::mail::ReceiversSplit).text());
    c->send();
    // The masked text is searched as it stands, asterisks included.
    EXPECT_EQ(searched(), Names{"***a"});
}

TEST_F(MailComposeLayerTest, OpenersNameTheFirstReceiver) {
    // Two openers are passed, but the field takes just the first name and the subject stays empty.
    auto c = open(engine::Value::list({engine::Value::record({{"senderName", "Kestrel"}, {"senderid", 20003}}),
                                       engine::Value::record({{"senderName", "Mira"}})}));
    EXPECT_EQ(c->child<engine::ui::TextField>("inputTo")->getString(), "Kestrel");
    EXPECT_TRUE(c->child<engine::ui::TextField>("inputSubject")->getString().empty());
    type(*c, "inputContent", "text");
    c->send();
    // The list is rebuilt from the field: the given id is not used.
    EXPECT_EQ(searched(), Names{"Kestrel"});
}

TEST_F(MailComposeLayerTest, TheBodyReadsFromTheTopOfItsBoxAndWraps) {
    auto c = open();
    auto field = c->child<engine::ui::TextField>("inputContent");
    auto shown = c->bodyShown();
    ASSERT_NE(shown, nullptr);
    // A node's local origin is its lower left corner, so the top edge is the local point at full
    // height. Comparing in world space makes the label and the field comparable whatever their
    // parents are.
    auto top = [&](const engine::Node& n) {
        const engine::Size size = n.getContentSize();
        return n.convertToWorldSpace({0, size.height}).y;
    };
    auto left = [&](const engine::Node& n) { return n.convertToWorldSpace({0, 0}).x; };
    EXPECT_EQ(shown->getString(), TT(korvane::txt::mail::WriteMail3).text());
    // The field under the label still takes the tap that opens the keyboard.
    tap(*field);
    EXPECT_TRUE(field->isAttached());
    // The hint gives way to a cursor mark once the field is attached, even though the tap landed
    // where the label lies.
    EXPECT_EQ(shown->getString(), "|");
    const std::string line = "A line of the body that is long enough to need more than one line in the field. ";
    engine::ui::SoftKeyboard::instance().insertText(line + line + line);
    EXPECT_EQ(shown->getString(), field->getString());
    EXPECT_NEAR(top(*shown), top(*field), 1);
    EXPECT_NEAR(left(*shown), left(*field), 1);
    // Three copies of the line must take more than two lines at size 24, which proves wrapping;
    // the width check then proves that the text did not simply run past the field.
    EXPECT_GT(shown->getContentSize().height, 2 * engine::Label::measure("A", 24).height);
    EXPECT_LE(shown->getContentSize().width, field->getContentSize().width + 1);
    engine::ui::SoftKeyboard::instance().deleteBackward();
    EXPECT_EQ(shown->getString(), field->getString());
    field->detachWithIME();
    c->send();
    // The receiver is still empty, so the send cannot succeed. The check is that text typed
    // through the keyboard counts as a body.
    EXPECT_FALSE(noticed(TT(korvane::txt::mail::WriteSomethingFirst)));
}

class MailPickerTest : public MailComposeLayerTest {
protected:
    // Opens the picker and returns the one the composer now holds, so each call gives a test the
    // current picker.
    std::shared_ptr<korvane::MailChooseContacts> picker(MailComposeLayer& c) {
        c.openPicker();
        return c.picker();
    }
};

TEST_F(MailPickerTest, TabsListLegionRecentAndBookmarkedPlayers) {
    auto c = open();
    // No legion: an empty tab and no request.
    auto p = picker(*c);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tab(), korvane::MailChooseContacts::kCorps);
    EXPECT_TRUE(p->rows().empty());
    EXPECT_TRUE(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).empty());

    korvane::InfoHelper::addNewHistoryContacts({{"Mira", "small_1.png"}});
    p->showTab(korvane::MailChooseContacts::kRecent);
    EXPECT_EQ(p->rows(), (std::vector<korvane::InfoHelper::Contact>{{"Mira", "small_1.png"}}));

    p->showTab(korvane::MailChooseContacts::kCollection);
    EXPECT_EQ(bodies(svr::C2S_GET_FAVORITES).size(), 1u);
    korvane::proto::MapFavoritesProto favs;
    auto fav = [&](int nodeType, const char* name, int icon) {
        auto* f = favs.add_favorites();
        f->set_nodetype(nodeType);
        f->set_name(name);
        f->set_playericon(icon);
    };
    // Node type 100 marks a player here; the entry of type 1 must not show up as a row.
    fav(100, "Kestrel", 2);
    fav(1, "Iron Mine", 0);
    fav(100, "Mira", 9);
    feed(svr::S2C_FAVORITE_LIST, favs);
    // Icon 2 becomes small_3.png, one higher than the number sent, while icon 9 becomes
    // small_0.png.
    EXPECT_EQ(p->rows(),
              (std::vector<korvane::InfoHelper::Contact>{{"Kestrel", "small_3.png"}, {"Mira", "small_0.png"}}));

    // The legion tab leaves the player out.
    korvane::Player::instance().charInfo->set_guildid(4);
    p->showTab(korvane::MailChooseContacts::kCorps);
    EXPECT_EQ(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).size(), 1u);
    korvane::proto::GuildFullInfoProto guild;
    // The first member carries the player's own name and is filtered out. The second sets no icon
    // and ends up with small_1.png.
    for (auto [id, name] : {std::pair{500001, "Steel"}, std::pair{7, "Orin"}}) {
        auto* m = guild.mutable_detail()->add_members();
        m->set_playerid(id);
        m->set_playername(name);
    }
    feed(svr::S2C_GUILD_FULL_INFO, guild);
    EXPECT_EQ(p->rows(), (std::vector<korvane::InfoHelper::Contact>{{"Orin", "small_1.png"}}));
}

TEST_F(MailPickerTest, AtMostSixChosenNamesReplaceTheField) {
    std::vector<korvane::InfoHelper::Contact> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back({"p" + std::to_string(i), "small_1.png"});
    korvane::InfoHelper::addNewHistoryContacts(seven);
    auto c = open();
    type(*c, "inputTo", "typed");
    auto p = picker(*c);
    p->showTab(korvane::MailChooseContacts::kRecent);
    ASSERT_EQ(p->rows().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) p->tick(i, true);
    p->sure();
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::MailGoes6Receivers)));
    EXPECT_EQ(c->picker(), p);  // stays, with its checks
    // Row 6 is the seventh, so six remain ticked and the limit is met exactly.
    p->tick(6, false);
    p->sure();
    EXPECT_EQ(c->picker(), nullptr);
    Names six;
    // The composer has let go of the picker, but `p` still owns it, so its rows can be read to
    // build the expected text.
    for (std::size_t i = 0; i < 6; ++i) six.push_back(p->rows()[i].name);
    std::string field;
    // The separator goes in front of every name but the first. The typed text is gone: the choice
    // replaces the field and is not appended.
    for (const auto& n : six) field += (field.empty() ? "" : ";") + n;
    EXPECT_EQ(c->child<engine::ui::TextField>("inputTo")->getString(), field);
    // None chosen empties the field.
    p = picker(*c);
    // The new picker starts without ticks from the earlier one, so confirming it at once is an
    // empty choice.
    p->sure();
    EXPECT_EQ(c->child<engine::ui::TextField>("inputTo")->getString(), "");
}

}  // namespace
