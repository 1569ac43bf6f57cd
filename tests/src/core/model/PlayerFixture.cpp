/*
 * Puts the process into a known state around each player test and feeds the model from there.
 * SetUp resets the process, sets the resource search paths and installs a manual clock; a test
 * then hands over a record through `enter`, and runPlayerBranch sends bytes through a branch table
 * that is built once and shared by later calls.
 */
#include "tests/src/core/model/PlayerFixture.h"

#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/PlayerBranches.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/ProcessReset.h"
#include "support/TempDir.h"

namespace playertest {

void PlayerTest::SetUp() {
    korvane::resetProcess();
    const auto res = (testsupport::sourceDir() / "res").string();
    engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/"});
    clock = std::make_shared<engine::ManualClock>(1'700'000'000.0);
    engine::Clock::install(clock);
}

void PlayerTest::TearDown() { korvane::resetProcess(); }

std::shared_ptr<korvane::CharInfoProto> PlayerTest::enter(const std::function<void(korvane::CharInfoProto&)>& fill) {
    auto record = std::make_shared<korvane::CharInfoProto>();
    record->set_cid(42);
    // Whole seconds in milliseconds, set before `fill` so that a test can override it.
    record->set_currenttime(static_cast<std::int64_t>(clock->wallSeconds()) * 1000);
    if (fill) fill(*record);
    player.onEnterGameRet(record);
    return record;
}

const korvane::MessageBranches& modelBranches() {
    static const korvane::MessageBranches table = [] {
        korvane::MessageBranches b;
        korvane::registerPlayerBranches(b);
        return b;
    }();
    return table;
}

bool runPlayerBranch(int id, std::string_view body) {
    return modelBranches().process(id, body, korvane::Player::instance().charInfo != nullptr);
}

}  // namespace playertest
