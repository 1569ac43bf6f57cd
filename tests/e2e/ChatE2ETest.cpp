// The chat as a player reaches it: device login against the test server, two world lines the server pushes,
// a tap on the display's chat line, the chat window drawn headless with both bubbles. Then a private line
// the server echoes, and one to an offline player that it refuses.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/TextField.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/components/ChatBubble.h"
#include "src/ui/LayerManager.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::ChatLayer;
using korvane::LayerManager;

class ChatE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::shared_ptr<ChatLayer> chat() {
        return std::dynamic_pointer_cast<ChatLayer>(LayerManager::live("ChatLayer"));
    }
    static nlohmann::json line(int sender, const std::string& name, int photos, const std::string& text) {
        const std::string msg = nlohmann::json{{"vip", 0}, {"icon", 1}, {"msg", {{{"type", 0}, {"str", text}}}}}.dump();
        return {{"channelType", 0}, {"sendPlayerId", sender}, {"sendPlayerName", name},
                {"msg", msg},       {"photos", photos},       {"vip", 2},
                {"flag1", 5}};
    }
};

TEST_F(ChatE2ETest, TheDisplaysChatLineOpensTheWorldChannelWithThePushedLines) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto& talk = korvane::Player::instance().talkMgr;
    const auto before = talk.getWorldChatList().size();
    server->game().push("S2C_TALK", line(20002, "Brannoc", 102, "Armour moving near the iron fields."));
    server->game().push("S2C_TALK", line(20003, "Kestrel", 4, "Seen them. Holding the ridge."));
    ASSERT_TRUE(frames([&] { return talk.getWorldChatList().size() == before + 2; }));
    // The display's quest guide bar lies over the middle of the chat line; its right end is free.
    auto strip = displayButton("imgMainChatBg");
    ASSERT_NE(strip, nullptr);
    const auto size = strip->getContentSize();
    tapAt(strip->convertToScreenSpace({size.width * 0.95f, size.height / 2}));
    ASSERT_TRUE(frames([] { return chat() != nullptr; }));
    seconds(0.5f);
    auto c = chat();
    EXPECT_EQ(c->channelType(), 0);
    ASSERT_EQ(c->bubbles().size(), before + 2);
    EXPECT_EQ(c->bubbles().back()->message()->sendplayername(), "Kestrel");
    // Both bubbles lie inside the message list on the screen.
    auto list = c->child("list");
    const auto top = list->convertToWorldSpace({0, list->getContentSize().height}).y;
    const auto bottom = list->convertToWorldSpace({0, 0}).y;
    for (std::size_t i = c->bubbles().size() - 2; i < c->bubbles().size(); ++i) {
        const auto& b = *c->bubbles()[i];
        const auto lo = b.convertToWorldSpace({0, 0}).y, hi = b.convertToWorldSpace({0, b.getContentSize().height}).y;
        EXPECT_GE(lo, bottom - 1) << i;
        EXPECT_LE(hi, top + 1) << i;
    }
    const std::string file = testsupport::shootFrame(*r, "chat_world.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(e2etest::busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The black list names the blocked player the scenario keeps, with the level.
    tap(*c->child("btnBlackList"));
    seconds(0.3f);
    auto blocked = findNamed(*c->child("pnlBlackList"), "labName");
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(blocked)->getString(), "Sprocket[lv5]");
    EXPECT_FALSE(testsupport::shootFrame(*r, "chat_black_list.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

TEST_F(ChatE2ETest, PrivateLinesComeBackFromTheServerOrFailForAnOfflinePlayer) {
    toQuietHome();
    LayerManager::createLayer("ChatLayer", nullptr,
                              engine::Value::record({{"name", "Brannoc"}, {"playerId", 20002}, {"channelType", 2}}));
    ASSERT_TRUE(frames([] { return chat() != nullptr; }));
    auto c = chat();
    c->child<engine::ui::TextField>("inputBox")->setString("On my way #笑");
    c->send();
    ASSERT_TRUE(frames([&] { return c->bubbles().size() == 1; }));
    EXPECT_EQ(c->bubbles()[0]->style(), korvane::ChatBubble::Style::NormalRight);

    LayerManager::createLayer("ChatLayer", nullptr,
                              engine::Value::record({{"name", "Kestrel"}, {"playerId", 20003}, {"channelType", 2}}));
    ASSERT_TRUE(frames([&] { return chat() && chat() != c; }));
    c = chat();
    c->child<engine::ui::TextField>("inputBox")->setString("Hello?");
    c->send();
    const std::string failed = korvane::TT(korvane::txt::social::MessageNotSent).text();
    ASSERT_TRUE(frames([&] {
        const auto& n = LayerManager::notices();
        return !n.empty() && n.back() == failed;
    }));
    EXPECT_TRUE(c->bubbles().empty());
}

}  // namespace
