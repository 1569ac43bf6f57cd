#pragma once
// The war map through the screen registry on its shipped layout and the sample fort table: a player in legion
// 12, requests recorded, the device clock at a fixed time and the server's clock 100 s ahead of it, and the
// records of the room's messages built from short tables.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "src/core/app/Startup.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/core/model/Player.h"
#include "support/TempDir.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace crosswarmaptest {

class CrossWarMapTest : public chattest::ChatTest {
protected:
    static constexpr int kOwnLegion = 12;
    static constexpr int kRoom = 3;
    static constexpr std::int64_t kDeviceMs = 1'800'000'000'000;  // the manual clock's reading
    static constexpr std::int64_t kServerAhead = 100;             // seconds the server's clock runs ahead
    static constexpr std::int64_t kServerMs = kDeviceMs + kServerAhead * 1000;

    void SetUp() override {
        ChatTest::SetUp();
        const std::string res = (testsupport::sourceDir() / "res").string();
        engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/", res + "/UI/"});
        korvane::buildTextureIndex();  // the pictures' sizes place the panel's parts
        me().set_guildid(kOwnLegion);
        clock->setWall(static_cast<double>(kDeviceMs) / 1000.0);
        korvane::Player::instance().serverTimeDelta = kServerAhead;
    }

    std::shared_ptr<korvane::CrossWarLayer> makeMap() {
        auto map = std::dynamic_pointer_cast<korvane::CrossWarLayer>(
            korvane::LayerManager::makeScreen("CrossWarLayer"));
        if (map) view->addChild(map, 0);
        return map;
    }

    // A room running from 1 h before the server's now to 1 h after it.
    static korvane::proto::CrossRoomBriefProto room(int id = kRoom, int status = 1) {
        korvane::proto::CrossRoomBriefProto r;
        r.set_roomid(id);
        r.set_status(status);
        r.set_starttime(kServerMs - 3'600'000);
        r.set_endtime(kServerMs + 3'600'000);
        r.set_statusendtime(kServerMs + 7'200'000);
        r.set_minplayerlevel(1);
        r.set_maxplayerlevel(99);
        return r;
    }
    static korvane::proto::CrossRoomMapNodeBriefProto fort(int id, int guild, int colorid = 5,
                                                           const std::string& name = "Rook", int server = 7) {
        korvane::proto::CrossRoomMapNodeBriefProto b;
        b.set_nodeid(id);
        b.set_colorid(colorid);
        b.set_lastwinnerguildid(guild);
        b.set_lastwinnerguildname(name);
        b.set_lastwinnerserverid(server);
        return b;
    }
    // A march of the whole-map brief's shape, owned by `player` of legion `guild`.
    static korvane::proto::TroopLineProto line(std::int64_t uniqid, int from, int to, int status = 1,
                                               std::optional<int> player = std::nullopt,
                                               std::optional<int> guild = std::nullopt, int starty = 0) {
        korvane::proto::TroopLineProto l;
        l.set_uniqid(uniqid);
        l.set_startx(from);
        l.set_starty(starty);
        l.set_targetx(to);
        l.set_status(status);
        if (player) l.set_playerid(*player);
        if (guild) l.set_guildid(*guild);
        l.set_starttime(kServerMs - 10'000);
        l.set_endtime(kServerMs + 10'000);
        return l;
    }
    // A march of the troop updates' shape.
    static korvane::proto::MovingTroopProto troop(std::int64_t uniqid, int from, int to, int status = 1,
                                                  std::optional<int> owner = std::nullopt,
                                                  std::optional<int> guild = std::nullopt) {
        korvane::proto::MovingTroopProto t;
        t.set_uniqid(uniqid);
        t.set_type(20);
        t.set_startx(from);
        t.set_targetx(to);
        t.set_status(status);
        if (owner) t.set_ownerid(*owner);
        if (guild) t.set_senderguildid(*guild);
        t.set_starttime(kServerMs - 10'000);
        t.set_endtime(kServerMs + 10'000);
        return t;
    }
    static korvane::proto::CrossRoomWholeMapBriefProto whole(
        const std::vector<korvane::proto::CrossRoomMapNodeBriefProto>& forts,
        const std::vector<korvane::proto::TroopLineProto>& lines, int roomId = kRoom) {
        korvane::proto::CrossRoomWholeMapBriefProto m;
        *m.mutable_roombriefinfo() = room(roomId);
        for (const auto& f : forts) *m.add_nodebriefinfos() = f;
        for (const auto& l : lines) *m.add_troopline() = l;
        return m;
    }
    static korvane::proto::CrossRoomMovingTroopsProto moving(const std::vector<korvane::proto::MovingTroopProto>& ts,
                                                             int tag = 0, int roomId = kRoom) {
        korvane::proto::CrossRoomMovingTroopsProto m;
        m.set_roomid(roomId);
        m.set_typetag(tag);
        for (const auto& t : ts) *m.add_movingtroops() = t;
        return m;
    }
};

}  // namespace crosswarmaptest
