/*
 * Lets a test put its own data tables in front of the sample data and enter the game on them.
 * table() writes a file into the temporary folder, which SetUp() lists first among the search
 * paths, and drops what was loaded; start() then builds the keys anew and enters.
 */
#include "tests/src/core/model/RulesFixture.h"

#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/data/GConfig.h"

namespace rulestest {

void RulesTest::SetUp() {
    PlayerTest::SetUp();
    const auto res = (testsupport::sourceDir() / "res").string();
    engine::FileUtils::instance().setSearchPaths({data.str() + "/", res + "/configEN/", res + "/"});
}

void RulesTest::TearDown() { PlayerTest::TearDown(); }

void RulesTest::table(const std::string& name, const nlohmann::json& rows) {
    const auto& files = korvane::GConfig::fileMapping();
    const auto it = files.find(name);
    // An unknown name fails the test and leaves this function before the end iterator is read.
    ASSERT_NE(it, files.end()) << name;
    data.write(it->second, nlohmann::json{{name, rows}}.dump());
    korvane::GConfig::reset();  // tables and indexes are read again on first use
}

std::shared_ptr<korvane::CharInfoProto> RulesTest::start(const std::function<void(korvane::CharInfoProto&)>& fill) {
    korvane::GConfig::_init();  // the two-field keys are built at start-up
    return enter([&](korvane::CharInfoProto& c) {
        // Set before `fill` runs, so a test can still choose another VIP level.
        c.mutable_vip()->set_level(0);
        if (fill) fill(c);
    });
}

void RulesTest::legionTech(int techId, int level) {
    // Held by reference, so that a new record is stored in the player.
    auto& legion = player.guildInfo.fullInfo();
    if (!legion) legion = std::make_shared<korvane::proto::GuildFullInfoProto>();
    auto* tech = legion->mutable_detail()->add_techs();
    tech->set_techid(techId);
    tech->set_level(level);
}

}  // namespace rulestest
