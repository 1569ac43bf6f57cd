#pragma once
// The legion hall, science and store through the screen registry on their shipped layouts and the sample
// tables: a member of legion 12 (level 3, centre level 2) with gold, resources and both legion currencies;
// requests recorded, server messages fed through the message layer's branches.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/Widgets.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace economytest {

namespace proto = korvane::proto;

class EconomyTest : public chattest::ChatTest {
protected:
    static constexpr int kGuild = 12, kLeader = 600001;
    void SetUp() override {
        ChatTest::SetUp();
        korvane::Player::instance().serverTimeDelta = 0;
        me().set_guildid(kGuild);
        me().set_gold1(30);
        me().set_gold2(20);
        me().set_diamondres(300);
        me().set_ironres(50000);
        me().set_copperres(2000);
        me().set_oilres(100);
        me().set_sires(0);
        me().mutable_vip()->set_level(2);
        me().set_guildcontribution(800);
        me().set_guildwarcontribution(250);
        feed(svr::S2C_GUILD_FULL_INFO, legion());
    }
    // Legion 12 at level 3 with 1200 experience; its technologies 1 (level 2, 700) and 2 (level 1, 250) and,
    // when asked, the record of technology 5 that the centre (level 2) does not open yet.
    static proto::GuildFullInfoProto legion(int owner = kLeader, int centre = 2, bool withFifth = false) {
        proto::GuildFullInfoProto g;
        g.set_guildid(kGuild);
        g.set_name("Iron");
        g.set_level(3);
        g.set_exp(1200);
        g.set_ownerhumanid(owner);
        auto* d = g.mutable_detail();
        d->set_techbuildinglevel(centre);
        const int techs[][3] = {{1, 2, 700}, {2, 1, 250}, {3, 0, 0}, {4, 0, 0}, {5, 1, 40}};
        for (int i = 0; i < (withFifth ? 5 : 2); ++i) {
            auto* t = d->add_techs();
            t->set_techid(techs[i][0]);
            t->set_level(techs[i][1]);
            t->set_exp(techs[i][2]);
        }
        return g;
    }
    static std::int64_t today() { return korvane::Player::instance().getServerDay(); }
    // The player's record for a target; counts in row order (gold, diamond, iron, copper, oil, silicon).
    static proto::GuildMemberContribRecordProto record(int target, std::int64_t day, std::array<int, 6> n) {
        proto::GuildMemberContribRecordProto r;
        r.set_recordtype(target);
        r.set_lastcontribday(static_cast<int>(day));
        r.set_goldcontribtimes(n[0]);
        r.set_diamondcontribtimes(n[1]);
        r.set_ironcontribtimes(n[2]);
        r.set_coppercontribtimes(n[3]);
        r.set_oilcontribtimes(n[4]);
        r.set_sicontribtimes(n[5]);
        return r;
    }
    static void holdRecord(const proto::GuildMemberContribRecordProto& r) {
        korvane::Player::instance().onGuildContribInfoChanged(r);
    }
    static std::string text(const engine::Node& root, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root.findChildByName(name));
        return t ? t->getString() : "?";
    }
    static engine::Color4B colour(const engine::Node& root, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root.findChildByName(name));
        return t ? t->getTextColor() : engine::Color4B{};
    }
    static bool shown(const engine::Node& root, const std::string& name) {
        auto n = root.findChildByName(name);
        return n && n->isVisible();
    }
    static bool enabled(const engine::Node& root, const std::string& name) {
        auto b = std::dynamic_pointer_cast<engine::ui::Button>(root.findChildByName(name));
        return b && b->isEnabled() && b->isBright();
    }
    // A tap once the wait masks before it are gone, as the server's answers would lift them.
    static void press(const engine::Node& node) {
        korvane::LayerManager::removeLoadingEx("ack");
        korvane::LayerManager::removeLoading();
        ViewsTest::tap(node);
    }
    static bool masked() {
        auto* scene = engine::Director::instance().getRunningScene();
        return scene && scene->getChildByName("LoadingLayer") != nullptr;
    }
    template <class M>
    std::vector<M> sentOf(int id) const {
        std::vector<M> out;
        for (const auto& b : bodies(id)) {
            M m;
            m.ParseFromString(b);
            out.push_back(m);
        }
        return out;
    }
};

inline constexpr engine::Color4B kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255}, kYellow{255, 255, 0, 255};

}  // namespace economytest
