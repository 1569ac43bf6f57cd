#pragma once
// Every UI framework test starts clean: the shipped res/ and English texts, a manual clock, the null
// renderer, a running scene whose scene view is "HomeScene", and a fresh screen registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "src/ui/LayerManager.h"
#include "src/ui/StandInScreen.h"
#include "support/TempDir.h"

namespace viewstest {

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void step(float dt) { engine::Director::instance().step(dt); }
    // Steps in frames of at most 1/60 s until `seconds` have passed.
    static void advance(float seconds);
    static engine::Node& scene() { return *engine::Director::instance().getRunningScene(); }
    engine::NodePtr view;  // the "HomeScene" scene view
    static std::shared_ptr<korvane::StandInScreen> standIn(const std::string& name) {
        return std::dynamic_pointer_cast<korvane::StandInScreen>(korvane::LayerManager::live(name));
    }
    // A tap that begins and ends at the centre of the node, in screen points.
    static void tap(const engine::Node& node);
    static void tapAt(engine::Vec2 screenPoint);
    // The English sample data tables on the search path, with the keys built at start-up.
    static void useSampleTables();
    // The registry's own tests open "MailLayer" as a plain screen: a recording stand-in in place of the
    // mailbox, which asks the server for its lists under a mask.
    static void useStandInMailbox() {
        korvane::LayerManager::add<korvane::StandIn<"MailLayer">>("MailLayer", "StandInScreen.csb");
    }
    // A plain popup of the tests' own, for what the registry does with any popup.
    static void useProbePopup() {
        korvane::LayerManager::add<korvane::StandIn<"ProbePopup">>("ProbePopup", "StandInScreen.csb");
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::unique_ptr<testsupport::TempDir> writable;  // the key-value store of this test only
};

}  // namespace viewstest
