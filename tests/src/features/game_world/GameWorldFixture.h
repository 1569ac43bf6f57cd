#pragma once
// A game-world container on the shipped layouts, entered for a player record of a chosen command-centre
// level: the nine base buildings on their sites and an iron mine on field plot 1.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/data/GConfig.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ViewsFixture.h"

namespace gameworldtest {

class GameWorldTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
    }
    void TearDown() override {
        world.reset();
        base.reset();
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Types by site 1 to 9; the storages at 7 and 8 start unbuilt.
    static std::shared_ptr<korvane::CharInfoProto> record(int commandCenterLevel) {
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_lv(20);
        c->set_ironres(100000000);
        c->set_oilres(100000000);
        c->set_copperres(100000000);
        c->set_sires(100000000);
        c->set_diamondres(100000000);
        const int types[9] = {6, 8, 8, 9, 7, 10, 11, 11, 12};
        const int levels[9] = {commandCenterLevel, 3, 2, 2, 4, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) {
            auto* b = c->mutable_buildings()->add_buildings();
            b->set_id(types[i]);
            b->set_instid(i + 1);
            b->set_positionid(i + 1);
            b->set_level(levels[i]);
        }
        auto* iron = c->mutable_buildings()->add_buildings();
        iron->set_id(1);
        iron->set_instid(101);
        iron->set_positionid(1);
        iron->set_level(2);
        return c;
    }
    // A fresh container on the scene view with the base shown.
    void enter(std::shared_ptr<korvane::CharInfoProto> c) {
        auto& p = korvane::Player::instance();
        p.charInfo = std::move(c);
        for (const auto& b : p.charInfo->buildings().buildings()) p.buildingInstIdToType[b.instid()] = b.id();
        if (world) {
            korvane::LayerManager::removeAllLayers();
            korvane::LayerManager::reSet();
            world->removeFromParent();
        }
        world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(
            korvane::LayerManager::createLayer("GameWorldLayer", view));
        korvane::LayerManager::changeScene(korvane::SceneType::kBase);
        base = world->baseLayer;
        sounds.clear();
        base->playSound = [this](const std::string& role) { sounds.push_back(role); };
        world->outSideLayer->playSound = base->playSound;
        advance(0.6f);                                  // the first scroll
        korvane::LayerManager::removeLoadingEx("ack");  // no server answers the legion request here
    }
    // Brings the site's point (button space; centre of its rectangle by default) on screen and taps it.
    void tapSite(int site, std::optional<engine::Vec2> local = std::nullopt) {
        auto& s = base->site(site);
        const auto r = base->buildingBtnRect().at(s.name);
        engine::Vec2 at = local ? s.btn->convertToWorldSpace(*local)
                                : base->imgBase().convertToWorldSpace(
                                      {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        auto& sc = base->scroll();
        const auto size = sc.getContentSize();
        auto screen = sc.convertToNodeSpace(at);
        auto inner = sc.getInnerContainerPosition() +
                     engine::Vec2(size.width / 2 - screen.x, size.height / 2 - screen.y);
        sc.setInnerContainerPosition(inner);
        step(0);
        at = local ? s.btn->convertToScreenSpace(*local)
                   : base->imgBase().convertToScreenSpace(
                         {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        tapAt(at);
    }
    std::shared_ptr<korvane::GameWorldLayer> world;
    std::shared_ptr<korvane::game_world::BaseLayer> base;
    std::vector<std::string> sounds;
};

}  // namespace gameworldtest
