#pragma once
// The legion welfare, hand-out and news screens through the screen registry on their shipped layouts: a
// player in legion 12 (its leader unless a test says otherwise), requests recorded, server messages fed
// through the branches, and a gift table of the test's own where the sample one does not show a case.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "engine/ui/Widgets.h"
#include "src/features/legion_welfare/LegionWelfareLayer.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace welfaretest {

namespace proto = korvane::proto;

class WelfareTest : public chattest::ChatTest {
protected:
    static constexpr int kGuild = 12;
    void SetUp() override {
        ChatTest::SetUp();
        me().set_guildid(kGuild);
        me().set_guildcontribution(50);
        me().set_photo(3);
        feed(svr::S2C_GUILD_FULL_INFO, legion());
    }
    void TearDown() override {
        ChatTest::TearDown();
        korvane::GConfig::reset();
    }
    // Level 4, experience 5000; the welfare building at 3; members 500001 (the player) and 600001 to 600003.
    static proto::GuildFullInfoProto legion(int owner = kCid, int welfareLevel = 3, int level = 4, int exp = 5000) {
        proto::GuildFullInfoProto g;
        g.set_guildid(kGuild);
        g.set_name("Iron");
        g.set_level(level);
        g.set_exp(exp);
        g.set_ownerhumanid(owner);
        auto* d = g.mutable_detail();
        d->set_welfarebuildinglevel(welfareLevel);
        struct M {
            int id;
            const char* name;
            int contribution;
            int photo;  // -1: none
        };
        const M ms[] = {
            {kCid, "Steel", 50, 7}, {600001, "Ace", 300, 2}, {600002, "Bolt", 900, -1}, {600003, "Cog", 120, 5}};
        for (const auto& m : ms) {
            auto* p = d->add_members();
            p->set_playerid(m.id);
            p->set_playername(m.name);
            p->set_contribution(m.contribution);
            if (m.photo >= 0) p->set_photo(m.photo);
        }
        return g;
    }
    static proto::ItemsProto items(std::initializer_list<std::pair<int, int>> idAndNum) {
        proto::ItemsProto list;
        for (const auto& [id, num] : idAndNum) {
            auto* i = list.add_items();
            i->set_id(id);
            i->set_num(num);
        }
        return list;
    }
    // The gift table replaced by these rows (search path first, then the tables built again).
    void useGiftTable(const nlohmann::json& rows) {
        tables_ = std::make_unique<testsupport::TempDir>();
        std::ofstream(tables_->path() / "legionGiftConfig.json") << nlohmann::json{{"legionGiftConfig", rows}}.dump();
        engine::FileUtils::instance().addSearchPath(tables_->path().string() + "/", true);
        korvane::GConfig::reset();
        korvane::GConfig::_init();
    }
    std::shared_ptr<korvane::LegionWelfareLayer> openWelfare() {
        auto page = std::dynamic_pointer_cast<korvane::LegionWelfareLayer>(
            korvane::LayerManager::createLayer("LegoinWelfareLayer"));
        advance(0.4f);
        return page;
    }
    // A tap once the wait masks before it are gone, as the server's answers would lift them.
    static void tap(const engine::Node& node) {
        korvane::LayerManager::removeLoadingEx("ack");
        korvane::LayerManager::removeLoading();
        ViewsTest::tap(node);
    }
    static std::string text(const engine::Node& root, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root.findChildByName(name));
        return t ? t->getString() : "?";
    }
    template <class T>
    static std::shared_ptr<T> modal(const std::string& name) {
        return std::dynamic_pointer_cast<T>(korvane::LayerManager::getModal(name));
    }
    std::size_t count(int id) const { return bodies(id).size(); }

    std::unique_ptr<testsupport::TempDir> tables_;
};

}  // namespace welfaretest
