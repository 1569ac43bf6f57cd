#pragma once
// The player-model fixture with data tables of the test's own: a table given here is read from a temporary
// folder ahead of the shipped sample data.
#include <string>

#include <nlohmann/json.hpp>

#include "tests/src/core/model/PlayerFixture.h"
#include "support/TempDir.h"

namespace rulestest {

class RulesTest : public playertest::PlayerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the rows of one table (by its name) for this test; call before `start`.
    void table(const std::string& name, const nlohmann::json& rows);
    // Loads the data tables as start-up does and enters the game with an empty record at VIP 0 that `fill`
    // completes.
    std::shared_ptr<korvane::CharInfoProto> start(const std::function<void(korvane::CharInfoProto&)>& fill = {});

    // A technology of the own legion's record, making the record when there is none.
    void legionTech(int techId, int level);

    testsupport::TempDir data;
};

}  // namespace rulestest
