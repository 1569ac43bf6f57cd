// The chat window: what a send does, the rebuild from the store, the badge of the other channels, links,
// the player card it awaits, the card's buttons and the black list panel.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/scene/SdlInput.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/ChatPlayerCard.h"
#include "src/features/chat/components/ChatBubble.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/ui/StandInScreen.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::ChatBubble;
using korvane::ChatLayer;
using korvane::LayerManager;
using korvane::TT;
namespace proto = korvane::proto;

class ChatLayerTest : public chattest::ChatTest {
protected:
    std::shared_ptr<ChatLayer> open(int channel, int peer = 0, const std::string& name = "") {
        auto args = engine::Value::record({{"channelType", channel}});
        if (peer) args["playerId"] = peer;
        if (!name.empty()) args["name"] = name;
        auto c = std::dynamic_pointer_cast<ChatLayer>(LayerManager::createLayer("ChatLayer", nullptr, args));
        advance(0.05f);
        return c;
    }
    static void type(ChatLayer& c, const std::string& text) {
        c.child<engine::ui::TextField>("inputBox")->setString(text);
    }
    static std::string title(const ChatLayer& c) {
        return std::dynamic_pointer_cast<engine::ui::Text>(c.child("btnTitle")->findChildByName("Text_1"))->getString();
    }
    static std::string badge(const ChatLayer& c) {
        auto img = c.child("imgUnread");
        if (!img->isVisible()) return "";
        return std::dynamic_pointer_cast<engine::ui::Text>(img->findChildByName("labUnread"))->getString();
    }
    static proto::OtherPlayerInfoProto card(int id, bool inGame = true) {
        proto::OtherPlayerInfoProto p;
        p.set_id(id);
        p.set_name("Brannoc");
        p.set_level(9);
        p.set_ingame(inGame);
        p.set_curprosperity(50);
        p.set_totalprosperity(0);
        return p;
    }
};

TEST_F(ChatLayerTest, SendingPicksChannelAndTargetAndRefusesWhatItMust) {
    struct Case {
        int channel, level, peer;
        std::string line;
        bool sends;
        int target;
        int notice;  // 0: none
    };
    me().set_guildid(77);
    const Case cases[] = {{0, 14, 0, "hi", false, 0, 9860},
                          {0, 15, 0, "hi", true, 0, 0},
                          {1, 3, 0, "hi", true, 77, 0},
                          {2, 3, 20002, "hi", true, 20002, 0},
                          {0, 30, 0, "", false, 0, 1602}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " lv " << c.level << " '" << c.line << "'");
        me().set_lv(c.level);
        sent.clear();
        auto chat = open(c.channel, c.peer, "Brannoc");
        type(*chat, c.line);
        const auto before = noticeCount();
        chat->send();
        ASSERT_EQ(bodies(svr::C2S_TALK).size(), c.sends ? 1u : 0u);
        if (c.sends) {
            const auto m = last<proto::C2STalkProto>(svr::C2S_TALK);
            EXPECT_EQ(m.channeltype(), c.channel);
            EXPECT_EQ(m.playerid(), c.target);
            EXPECT_EQ(korvane::ChatHelper::jsonToTable(m.msg())->msg.front().str, "hi");
        }
        if (c.notice) {
            EXPECT_GT(noticeCount(), before);
            EXPECT_EQ(LayerManager::notices().back(), TT(c.notice).text());
        }
        // The refused world line is discarded; an empty line stays empty.
        EXPECT_EQ(chat->child<engine::ui::TextField>("inputBox")->getString(), "");
        // Nothing is listed until the server echoes the line.
        EXPECT_TRUE(chat->bubbles().empty());
    }
}

// A hardware keyboard's Enter goes from SDL's queue through the director's input poll to the window, which
// sends as its button does, whether the field is being typed into or not; other keys and releases do not.
TEST_F(ChatLayerTest, AHardwareEnterKeyPressSendsLikeTheButton) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        const char* what;
        SDL_Keycode sym;
        Uint32 type;
        bool typing;  // the line comes through the attached keyboard, not set on the field
        std::string line;
        bool sends;
        int notice;  // 0: none
    };
    const Case cases[] = {
        {"return while typing", SDLK_RETURN, SDL_KEYDOWN, true, "hi", true, 0},
        {"keypad enter", SDLK_KP_ENTER, SDL_KEYDOWN, false, "hi", true, 0},
        {"line feed", '\n', SDL_KEYDOWN, true, "hi", true, 0},
        {"empty field", SDLK_RETURN, SDL_KEYDOWN, false, "", false, 1602},
        {"release", SDLK_RETURN, SDL_KEYUP, true, "hi", false, 0},
        {"a letter", SDLK_a, SDL_KEYDOWN, true, "hi", false, 0},
    };
    engine::SdlInput input;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        auto chat = open(0);
        auto field = chat->child<engine::ui::TextField>("inputBox");
        if (c.typing) {
            field->attachWithIME();
            engine::ui::SoftKeyboard::instance().insertText(c.line);
        } else {
            type(*chat, c.line);
        }
        const auto before = noticeCount();
        SDL_Event key{};
        key.type = c.type;
        key.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        key.key.keysym.sym = c.sym;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        input.poll();
        ASSERT_EQ(bodies(svr::C2S_TALK).size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(korvane::ChatHelper::jsonToTable(last<proto::C2STalkProto>(svr::C2S_TALK).msg())->msg.front().str,
                      c.line);
            EXPECT_EQ(field->getString(), "");
            EXPECT_FALSE(field->isAttached());
        } else if (!c.notice) {
            EXPECT_EQ(field->getString(), c.line);  // nothing happened to the line
        }
        if (c.notice) EXPECT_EQ(LayerManager::notices().back(), TT(c.notice).text());
        else EXPECT_EQ(noticeCount(), before);
        field->detachWithIME();
        chat->removeFromParent();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(ChatLayerTest, TitlesByChannel) {
    EXPECT_EQ(title(*open(0)), TT(korvane::txt::homelayer::World).text());
    EXPECT_EQ(title(*open(1, 0, "Ours")), "Ours");
    EXPECT_EQ(title(*open(2, 20002, "Brannoc")), "Brannoc");
    EXPECT_EQ(title(*open(9)), TT(korvane::txt::social::Chat2).text());
}

TEST_F(ChatLayerTest, EveryStoredMessageRebuildsTheChannelOnShowAndClearsItsUnread) {
    auto& store = korvane::Player::instance().talkMgr;
    feedTalk(talk(0, 20002, "Brannoc", "before"));
    auto chat = open(0);
    ASSERT_EQ(chat->bubbles().size(), 1u);
    EXPECT_EQ(store.getWorldUnreadNum(), 0);
    feedTalk(talk(0, kCid, "Steel", "mine"));
    feedTalk(talk(1, 20003, "Kestrel", "legion"));
    ASSERT_EQ(chat->bubbles().size(), 2u);
    EXPECT_EQ(chat->bubbles()[0]->style(), ChatBubble::Style::NormalLeft);
    EXPECT_EQ(chat->bubbles()[1]->style(), ChatBubble::Style::NormalRight);
    EXPECT_EQ(store.getWorldUnreadNum(), 0);
    EXPECT_EQ(store.getGuildUnreadNum(), 1);
    // A system message shows in the world window with the system icon.
    auto sys = talk(4, 0, "System", "notice");
    feedTalk(sys);
    ASSERT_EQ(chat->bubbles().size(), 3u);
    EXPECT_EQ(chat->bubbles()[2]->head().image, "ChatSysIcon.png");
    // A private window with nobody written yet is empty.
    auto lonely = open(2, 20009, "Nobody");
    EXPECT_TRUE(lonely->bubbles().empty());
}

// A stored message brings in its own bubble only: the bubbles already shown stay the same nodes, and once
// the store holds 30 the oldest goes with each new one. A store emptied by a reset empties the window.
TEST_F(ChatLayerTest, AStoredMessageBuildsOnlyItsOwnBubbleAndTheThirtyFirstDropsTheOldest) {
    auto chat = open(0);
    for (int i = 0; i < 30; ++i) feedTalk(talk(0, 20002, "Brannoc", "line " + std::to_string(i)));
    ASSERT_EQ(chat->bubbles().size(), 30u);
    const auto first = chat->bubbles()[0], second = chat->bubbles()[1], last = chat->bubbles()[29];
    feedTalk(talk(1, 20003, "Kestrel", "legion"));  // another channel's: nothing here changes
    ASSERT_EQ(chat->bubbles().size(), 30u);
    EXPECT_EQ(chat->bubbles()[0], first);
    feedTalk(talk(0, 20002, "Brannoc", "line 30"));
    const auto& shown = chat->bubbles();
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_EQ(shown[0], second);
    EXPECT_EQ(shown[28], last);
    EXPECT_NE(shown[29]->message()->msg().find("line 30"), std::string::npos);
    auto list = chat->child<engine::ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), 30u);
    EXPECT_EQ(list->getItem(0), second.get());
    EXPECT_EQ(list->getItem(29), shown[29].get());
    korvane::Player::instance().talkMgr.clean();
    feedTalk(talk(0, 20002, "Brannoc", "after the reset"));
    ASSERT_EQ(chat->bubbles().size(), 1u);
    EXPECT_EQ(list->getItems().size(), 1u);
    EXPECT_NE(chat->bubbles()[0]->message()->msg().find("after the reset"), std::string::npos);
}

// The settings screen knows the chat only through the port that wireClient fills: closing the portrait page
// that the chat opened rebuilds the chat.
TEST_F(ChatLayerTest, ClosingThePortraitPageOpenedFromTheChatRebuildsIt) {
    auto chat = open(0);
    ASSERT_TRUE(chat->bubbles().empty());
    korvane::Player::instance().hooks.refreshChatScreen = nullptr;  // so that only the settings screen refreshes
    feedTalk(talk(0, 20002, "Brannoc", "while away"));
    EXPECT_TRUE(chat->bubbles().empty());
    auto settings = LayerManager::createLayer("SettingLayer", nullptr,
                                              engine::Value::record({{"portraitsFrom", std::string("chat")}}));
    advance(0.5f);
    ASSERT_TRUE(settings);
    tap(*settings->child("btnClose"));
    EXPECT_FALSE(LayerManager::live("SettingLayer"));
    EXPECT_EQ(chat->bubbles().size(), 1u);
}

TEST_F(ChatLayerTest, TheBadgeCountsOtherChannelsHiddenAtFirstThen99Or99Plus) {
    auto chat = open(0);
    EXPECT_EQ(badge(*chat), "");
    for (int i = 0; i < 99; ++i) feedTalk(talk(1, 20003, "Kestrel"));
    EXPECT_EQ(badge(*chat), "99");
    feedTalk(talk(2, 20002, "Brannoc"));
    EXPECT_EQ(badge(*chat), "99+");
    // In the peer's own window the peer's unread is not counted (and was cleared).
    auto priv = open(2, 20002, "Brannoc");
    feedTalk(talk(4, 0, "System"));
    EXPECT_EQ(badge(*priv), "99");
}

TEST_F(ChatLayerTest, OnlyTheCardAskedForOpensAndABubblesPhotoAsksToo) {
    auto chat = open(0);
    feed(svr::S2C_OTHERPLAYERINFO, card(20002));
    EXPECT_EQ(chat->card(), nullptr);  // nobody here asked
    chat->requestPlayerCard(20002);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_LOOKAT_OTHERPLAYERINFO).value(), 20002);
    feed(svr::S2C_OTHERPLAYERINFO, card(20003));
    EXPECT_EQ(chat->card(), nullptr);
    feed(svr::S2C_OTHERPLAYERINFO, card(20002));
    ASSERT_NE(chat->card(), nullptr);
    EXPECT_EQ(chat->card()->info().id(), 20002);
    feed(svr::S2C_OTHERPLAYERINFO, card(20002));  // a second reply is nobody's
    EXPECT_EQ(chat->card()->info().id(), 20002);
    chat->card()->removeFromParent();

    feedTalk(talk(0, 20004, "Mira"));
    ASSERT_EQ(chat->bubbles().size(), 1u);
    chat->bubbles()[0]->onPhotoTapped();
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_LOOKAT_OTHERPLAYERINFO).value(), 20004);
    EXPECT_EQ(chat->awaitedCard(), 20004);
    auto mira = card(20004);
    mira.set_name("Mira");
    feed(svr::S2C_OTHERPLAYERINFO, mira);
    ASSERT_NE(chat->card(), nullptr);
    EXPECT_EQ(chat->card()->info().name(), "Mira");
}

TEST_F(ChatLayerTest, LinksOpenWhatTheyPointToAndAShownFacePanelOnlyHides) {
    auto chat = open(0);
    using korvane::ChatHelper::ChatElement;
    // A tank link without bonuses.
    chat->openLink(ChatElement{3, "tank", {}, {{"plane", 100001}}});
    auto tank = LayerManager::getModal("TankDetailLayer");
    ASSERT_NE(tank, nullptr);
    tank->removeFromParent();
    // A general without a data row opens nothing.
    chat->openLink(ChatElement{3, "general", {}, {{"general", 999999999}}});
    EXPECT_EQ(LayerManager::getModal("GeneralPropertyLayer"), nullptr);
    // A mail the store does not hold: shown when the shared report arrives, only once.
    chat->openLink(ChatElement{3, "report", {}, {{"mail", 4242}}});
    EXPECT_TRUE(chat->waitingForMail());
    EXPECT_EQ(bodies(svr::C2S_GET_SHARED_MAIL_REPORT).size(), 1u);
    proto::MailProto mail;
    mail.set_mailid(4242);
    mail.set_type(5);
    feed(svr::S2C_SHARED_MAIL_REPORT_INFO, mail);
    EXPECT_FALSE(chat->waitingForMail());
    auto spy = LayerManager::live("MailSpyReportLayer");
    ASSERT_NE(spy, nullptr);
    // Somebody else's report: its delete is greyed.
    EXPECT_FALSE(std::dynamic_pointer_cast<engine::ui::Widget>(spy->child("btnDel"))->isEnabled());
    LayerManager::removeLayer("MailSpyReportLayer");
    feed(svr::S2C_SHARED_MAIL_REPORT_INFO, mail);
    EXPECT_EQ(LayerManager::live("MailSpyReportLayer"), nullptr);
    // A battle report the store does not hold fills itself from the very message that opened it.
    chat->openLink(ChatElement{3, "report", {}, {{"mail", 4243}}});
    proto::MailProto battle;
    battle.set_mailid(4243);
    battle.set_type(4);
    battle.mutable_content()->mutable_report()->mutable_mapbattlereport()->set_attackername("Dravik");
    feed(svr::S2C_SHARED_MAIL_REPORT_INFO, battle);
    auto report = std::dynamic_pointer_cast<korvane::MailReportLayer>(LayerManager::live("MailReportLayer"));
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->waiting());
    EXPECT_FALSE(std::dynamic_pointer_cast<engine::ui::Widget>(report->child("btnDelete"))->isEnabled());
    LayerManager::removeLayer("MailReportLayer");
    // A legion's card: only the brief of the legion asked for.
    chat->openLink(ChatElement{3, "join us", {}, {{"guildWanted", 12}}});
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GET_GUILD_BRIEF_INFO).value(), 12);
    proto::GuildBriefInfoProto other;
    other.set_guildid(13);
    feed(svr::S2C_GUILD_BRIEF_INFO, other);
    EXPECT_EQ(LayerManager::getModal("OtherGuildScan"), nullptr);
    other.set_guildid(12);
    feed(svr::S2C_GUILD_BRIEF_INFO, other);
    EXPECT_NE(LayerManager::getModal("OtherGuildScan"), nullptr);

    // While the face panel shows, a touch in the list only hides it.
    chat->setFacePanelShown(true);
    sent.clear();
    chat->listTouchEnded({0, 0});
    EXPECT_FALSE(chat->facePanelShown());
}

// A real tap (down and up through the touch dispatch) on a player link in a bubble: with the face panel
// shown the tap only hides the panel; the next tap on the same link asks for the card.
TEST_F(ChatLayerTest, ATapOnALinkWhileTheFacePanelShowsOnlyHidesThePanel) {
    auto chat = open(0);
    auto line = talk(0, 20002, "Brannoc");
    line.set_msg(R"({"vip":0,"icon":1,"msg":[{"type":2,"str":"Brannoc","info":{"playerid":20002}}]})");
    feedTalk(line);
    advance(0.3f);  // the list has scrolled into place
    ASSERT_EQ(chat->bubbles().size(), 1u);
    ASSERT_EQ(chat->bubbles()[0]->linkNodes().size(), 1u);
    const auto& link = *chat->bubbles()[0]->linkNodes()[0];
    tap(*chat->child("btnFace"));
    ASSERT_TRUE(chat->facePanelShown());
    sent.clear();
    tap(link);
    EXPECT_FALSE(chat->facePanelShown());
    EXPECT_TRUE(bodies(svr::C2S_LOOKAT_OTHERPLAYERINFO).empty());
    tap(link);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_LOOKAT_OTHERPLAYERINFO).value(), 20002);
}

// A touch on the list away from any bubble (here an empty list) closes the keyboard and hides the face panel.
TEST_F(ChatLayerTest, ATouchOnTheBareListClosesTheKeyboardAndTheFacePanel) {
    auto chat = open(0);
    ASSERT_TRUE(chat->child<engine::ui::ListView>("list")->getItems().empty());
    auto field = chat->child<engine::ui::TextField>("inputBox");
    field->attachWithIME();
    chat->setFacePanelShown(true);
    ASSERT_TRUE(field->isAttached());
    tap(*chat->child("list"));
    EXPECT_FALSE(field->isAttached());
    EXPECT_FALSE(chat->facePanelShown());
}

TEST_F(ChatLayerTest, FacesAppendTheirTokensOnlyWhileThePanelShows) {
    auto chat = open(0);
    type(*chat, "a");
    tap(*chat->child("btnFace"));
    ASSERT_TRUE(chat->facePanelShown());
    tap(*chat->child("btnxiao"));
    EXPECT_EQ(chat->child<engine::ui::TextField>("inputBox")->getString(), "a#笑");
    tap(*chat->child("btnFace"));
    EXPECT_FALSE(chat->facePanelShown());
}

TEST_F(ChatLayerTest, TheCardsButtons) {
    auto& player = korvane::Player::instance();
    auto* relation = me().mutable_relation();
    auto* f = relation->add_friends();
    f->set_id(20003);
    auto chat = open(2, 20002, "Brannoc");
    auto show = [&](proto::OtherPlayerInfoProto info) {
        chat->requestPlayerCard(info.id());
        feed(svr::S2C_OTHERPLAYERINFO, info);
        return chat->card();
    };
    // The peer's own card in the peer's window: chat only closes the card.
    auto c = show(card(20002));
    ASSERT_NE(c, nullptr);
    press(*c->child("btnChat"));
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(LayerManager::live("ChatLayer"), chat);
    // An offline player's card: text 1610, nothing opens.
    c = show(card(20004, false));
    press(*c->child("btnChat"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::PlayerOffline).text());
    EXPECT_EQ(LayerManager::live("ChatLayer"), chat);
    // A friend: 9861, nothing sent.
    c->removeFromParent();
    c = show(card(20003));
    press(*c->child("btnFollow"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::FriendsAlready).text());
    EXPECT_TRUE(bodies(svr::C2S_SOCIAL_ADD_CONCERN).empty());
    // Two follow taps in one second: 1788 and the request, then 9862.
    c->removeFromParent();
    c = show(card(20004));
    press(*c->child("btnFollow"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::RequestSent).text());
    press(*c->child("btnFollow"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::common::WaitMomentFollowingAgain).text());
    EXPECT_EQ(bodies(svr::C2S_SOCIAL_ADD_CONCERN).size(), 1u);
    EXPECT_EQ(player.serverCoolDownTime.addConcernCoolDown, player.getServerTime() + 1);
    // A total prosperity of 0 shows an empty bar.
    EXPECT_FLOAT_EQ(c->child("imgBar")->getScaleX(), 0);
    EXPECT_FLOAT_EQ(korvane::ChatPlayerCard::prosperityScale(50, 100), 18);
    // Block: the card goes, a confirm box asks, confirming sends.
    press(*c->child("btnBlock"));
    EXPECT_EQ(c->getParent(), nullptr);
    auto box = LayerManager::getModal("Popup11");
    ASSERT_NE(box, nullptr);
    press(*std::dynamic_pointer_cast<korvane::ViewBase>(box)->child("btnSure"));
    EXPECT_EQ(last<proto::BlockedPlayerProto>(svr::C2S_ADD_2_BLACKLIST).playerid(), 20004);
}

TEST_F(ChatLayerTest, TheBlackListPanelListsTheBlockedAndUnblocksAfterAConfirm) {
    auto* b = me().mutable_blacklist()->add_blockedplayers();
    b->set_playerid(3666);
    b->set_name("Spam");
    b->set_level(4);
    auto chat = open(0);
    tap(*chat->child("btnBlackList"));
    ASSERT_TRUE(chat->blackListShown());
    auto list = chat->child<engine::ui::ListView>("blackList");
    ASSERT_EQ(list->getItems().size(), 1u);
    auto name = std::dynamic_pointer_cast<engine::ui::Text>(list->getItem(0)->findChildByName("labName"));
    EXPECT_EQ(name->getString(), "Spam[lv4]");
    tap(*list->getItem(0)->findChildByName("btnCancel"));
    EXPECT_FALSE(chat->blackListShown());
    auto box = LayerManager::getModal("Popup11");
    ASSERT_NE(box, nullptr);
    tap(*std::dynamic_pointer_cast<korvane::ViewBase>(box)->child("btnSure"));
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_REMOVE_FROM_BLACKLIST).value(), 3666);
    // The server's new list is what the next opening shows.
    feed(svr::S2C_BLACK_LIST, proto::BlacklistProto());
    tap(*chat->child("btnBlackList"));
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ChatLayerTest, BackOpensAFreshChannelListAndCloseRemovesBoth) {
    auto chat = open(0);
    tap(*chat->child("btnBack"));
    EXPECT_EQ(LayerManager::live("ChatLayer"), nullptr);
    EXPECT_NE(LayerManager::live("ChooseChatLayer"), nullptr);
    open(0);
    tap(*LayerManager::live("ChatLayer")->child("btnClose"));
    EXPECT_EQ(LayerManager::live("ChatLayer"), nullptr);
    EXPECT_EQ(LayerManager::live("ChooseChatLayer"), nullptr);
}

}  // namespace
