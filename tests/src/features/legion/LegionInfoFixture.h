#pragma once
// The own legion's pages through the screen registry on their shipped layouts: a player who leads legion 12
// of five members and three join requests, requests recorded, server messages fed through the branches.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/features/legion/LegionInfoLayer.h"
#include "src/features/legion/MemberCard.h"
#include "src/core/model/Player.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace legiontest {

namespace proto = korvane::proto;

class LegionInfoTest : public chattest::ChatTest {
protected:
    static constexpr int kGuild = 12;
    void SetUp() override {
        ChatTest::SetUp();
        me().set_guildid(kGuild);
        me().set_gold1(500);
        feed(svr::S2C_GUILD_FULL_INFO, legion());
    }
    // Members by id: 500001 the player, 600001 to 600004 ranks 6, 4, 2 and 0.
    static proto::GuildFullInfoProto legion(int owner = kCid) {
        proto::GuildFullInfoProto g;
        g.set_guildid(kGuild);
        g.set_name("Iron");
        g.set_level(3);
        g.set_exp(420);
        g.set_ownerhumanid(owner);
        g.set_membercount(5);
        g.set_announce("Hold the line");
        g.set_jointype(1);
        auto* d = g.mutable_detail();
        d->set_ownername(owner == kCid ? "Steel" : "Ace");
        d->set_joinreqlevel(12);
        d->set_joinreqmaxpower(15000);
        struct M {
            int id;
            const char* name;
            int rank;
            std::int64_t power;
            int contribution;
            std::int64_t offline;
        };
        const M ms[] = {{kCid, "Steel", 100, 5000, 10, 1},
                        {600001, "Ace", 6, 9000, 50, 1'600'000'000'000},
                        {600002, "Bolt", 4, 3000, 5, 0},
                        {600003, "Cog", 2, 2000, 30, 1},
                        {600004, "Dot", 0, 1000, 20, 1}};
        for (const auto& m : ms) {
            auto* p = d->add_members();
            p->set_playerid(m.id);
            p->set_playername(m.name);
            p->set_guildrank(m.rank);
            p->set_playerpower(m.power);
            p->set_contribution(m.contribution);
            p->set_lastofflinetime(m.offline);
            p->set_playerlevel(20);
        }
        if (owner != kCid) {
            // The leadership and its rank go to 600001; the player takes rank 6.
            d->mutable_members(0)->set_guildrank(6);
            d->mutable_members(1)->set_guildrank(100);
        }
        const std::pair<int, const char*> requests[] = {{700001, "Nova"}, {700002, "Orca"}, {700003, "Pike"}};
        for (const auto& [id, name] : requests) {
            auto* r = d->add_joinrequests();
            r->set_playerid(id);
            r->set_playername(name);
            r->set_playerlevel(9);
            r->set_playerpower(1200);
        }
        return g;
    }
    static proto::GuildMemberProto* memberIn(proto::GuildFullInfoProto& g, int id) {
        for (auto& m : *g.mutable_detail()->mutable_members())
            if (m.playerid() == id) return &m;
        return nullptr;
    }
    std::shared_ptr<korvane::LegionInfoLayer> openPage() {
        auto page = std::dynamic_pointer_cast<korvane::LegionInfoLayer>(
            korvane::LayerManager::createLayer("LegoinInfoLayer"));
        advance(0.4f);
        // The server's answer to the page's request: the record as it stands; it lifts the wait mask.
        if (const auto& info = korvane::Player::instance().guildInfo.fullInfo()) feed(svr::S2C_GUILD_FULL_INFO, *info);
        return page;
    }
    // A tap once the wait masks of the requests before it are gone, as the server's answers would lift them.
    static void tap(const engine::Node& node) {
        korvane::LayerManager::removeLoadingEx("ack");
        korvane::LayerManager::removeLoading();
        ViewsTest::tap(node);
    }
    static std::string text(const engine::Node& root, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root.findChildByName(name));
        return t ? t->getString() : "?";
    }
    static std::shared_ptr<korvane::LegionMemberCheck> card(const korvane::LegionInfoLayer& page) {
        return std::dynamic_pointer_cast<korvane::LegionMemberCheck>(page.getChildByName("GuildMemberCheck"));
    }
    // Opens the card of that member from tab 2.
    std::shared_ptr<korvane::LegionMemberCheck> openCard(korvane::LegionInfoLayer& page, int playerId) {
        page.switchToPage(2);
        const auto& rows = page.memberRows(2);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->member.playerid() == playerId) tap(*page.list(2)->getItem(i));
        advance(0.05f);
        return card(page);
    }
    std::size_t count(int id) const { return bodies(id).size(); }
};

}  // namespace legiontest
