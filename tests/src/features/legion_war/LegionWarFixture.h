#pragma once
// The legion war building and the super-castle war panel through the screen registry on their shipped layouts:
// a player in legion 12, requests recorded, server messages fed through the branches, the server clock the
// test's manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/SceneViews.h"
#include "tests/src/features/legion_welfare/WelfareFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace legionwartest {

namespace proto = korvane::proto;

using FakeWorld = viewstest::WorldViewsDouble;

class LegionWarTest : public welfaretest::WelfareTest {
protected:
    std::int64_t now() const { return korvane::Player::instance().getServerTime(); }
    // The super castle's record as S2C_MAP_EMPIRE_MAIN_BLDG_INFO reports it; times in server seconds.
    static proto::EmpireMainBldgNodeProto castle(int status, std::int64_t endSec, int holder = 0,
                                                 std::int64_t heldSinceSec = 0) {
        proto::EmpireMainBldgNodeProto c;
        c.set_castleid(37);
        c.set_status(status);
        c.set_curstatusendtime(endSec * 1000);
        if (holder > 0) {
            c.mutable_curoccupyguildinfo()->set_guildid(holder);
            c.mutable_curoccupyguildinfo()->set_lastoccupiedtimestamp(heldSinceSec * 1000);
        }
        return c;
    }
    static bool masked() { return scene().getChildByName("LoadingLayer") != nullptr; }
    static std::string label(const engine::Node& root, const std::string& name) { return text(root, name); }
};

}  // namespace legionwartest
