// The warehouse through the screen registry on the shipped layout and sample tables: states at and around
// the protected amount and the capacity, bars, the base yield over the command centre and the fields, the
// bonus strip and its breakdown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/buildings/WarehouseLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using korvane::WarehouseLayer;
namespace PR = korvane::PlayerRules;

enum Row { kDiamond = 1, kIron, kOil, kCopper, kSilicon };

class WarehouseLayerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        Player::instance().charInfo = std::make_shared<korvane::CharInfoProto>();
        add(6, 1, 10);
        add(11, 7, 1);
        add(1, 101, 3);
        add(1, 102, 5);
    }
    void TearDown() override {
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    static void add(int type, int instId, int level) {
        auto* b = Player::instance().charInfo->mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
    }
    std::shared_ptr<WarehouseLayer> open() {
        page = std::dynamic_pointer_cast<WarehouseLayer>(LayerManager::createLayer("WarehouseLayer"));
        EXPECT_NE(page, nullptr);
        step(0);
        return page;
    }
    std::shared_ptr<engine::ui::Text> label(int row, const char* name) const {
        auto node = page->row(row).node;
        auto direct = std::dynamic_pointer_cast<engine::ui::Text>(node->getChildByName(name));
        if (direct) return direct;
        return std::dynamic_pointer_cast<engine::ui::Text>(node->getChildByName("ImgBarBg")->getChildByName(name));
    }
    float bar(int row) const {
        return page->row(row).node->getChildByName("ImgBarBg")->getChildByName("imgBar")->getScaleX();
    }
    static korvane::Rgb colourOf(const engine::ui::Text& t) {
        const auto c = t.getTextColor();
        return {c.r, c.g, c.b};
    }
    static double yieldOf(int type, int level) {
        const auto* row = korvane::GConfig::getBuildingResourceConfig(type, level);
        return row ? (*row)["yield"].get<double>() : 0;
    }

    std::shared_ptr<WarehouseLayer> page;
};

// The state takes the first test that holds; an amount equal to the protected one below the capacity is
// protected too; at the capacity the bar is full.
TEST_F(WarehouseLayerTest, StatesAroundTheProtectedAmountAndTheCapacity) {
    auto& p = Player::instance();
    const double safe = PR::getProtectedResourceCapacity(p);
    const double ironCap = PR::getAllBuildingsResourceCapacity(p, 1);
    ASSERT_GT(safe, 2);
    ASSERT_GT(ironCap, safe + 2);
    auto& c = *p.charInfo;
    c.set_diamondres(static_cast<std::int64_t>(safe) - 1);
    c.set_ironres(static_cast<std::int64_t>(safe));
    c.set_oilres(static_cast<std::int64_t>(safe) + 1);
    c.set_copperres(static_cast<std::int64_t>(PR::getAllBuildingsResourceCapacity(p, 2)));
    c.set_sires(static_cast<std::int64_t>(PR::getAllBuildingsResourceCapacity(p, 4)) + 100);
    open();
    struct Case {
        int row;
        int text;
        korvane::Rgb colour;
    };
    for (const Case& k : {Case{kDiamond, 705, korvane::CLR::GREEN}, Case{kIron, 705, korvane::CLR::GREEN},
                          Case{kOil, 706, korvane::CLR::WHITE}, Case{kCopper, 707, korvane::CLR::RED},
                          Case{kSilicon, 707, korvane::CLR::RED}}) {
        SCOPED_TRACE(k.row);
        EXPECT_EQ(label(k.row, "labTips")->getString(), TT(k.text).text());
        EXPECT_EQ(colourOf(*label(k.row, "labTips")), k.colour);
    }
    EXPECT_FLOAT_EQ(bar(kCopper), 1);
    EXPECT_FLOAT_EQ(bar(kSilicon), 1);
    EXPECT_NEAR(bar(kIron), safe / ironCap, 1e-6);
    EXPECT_EQ(label(kIron, "labConCount")->getString(),
              korvane::UtilTools::resFormat(safe) + "/" + korvane::UtilTools::resFormat(std::floor(ironCap)));
}

// Without any capacity a bar is full when something is held and empty when nothing is.
TEST_F(WarehouseLayerTest, NoCapacityGivesAFullOrAnEmptyBar) {
    Player::instance().charInfo->clear_buildings();
    Player::instance().charInfo->set_ironres(5);
    open();
    EXPECT_FLOAT_EQ(bar(kIron), 1);
    EXPECT_FLOAT_EQ(bar(kDiamond), 0);
}

// Iron's base yield adds the command centre's row and both fields' rows; silicon has only the command
// centre's. No bonus: white yield, no strip, a tap does nothing.
TEST_F(WarehouseLayerTest, BaseYieldOverTheCommandCentreAndTheFields) {
    open();
    const double iron = yieldOf(6, 10) + yieldOf(1, 3) + yieldOf(1, 5);
    EXPECT_DOUBLE_EQ(WarehouseLayer::getResourceProduceBaseRate(1), iron);
    EXPECT_DOUBLE_EQ(WarehouseLayer::getResourceProduceBaseRate(4), yieldOf(6, 10));
    EXPECT_EQ(label(kIron, "labProCount")->getString(),
              korvane::UtilTools::resFormat(std::floor(iron)) + TT(korvane::txt::warehouse::H).text());
    EXPECT_EQ(colourOf(*label(kIron, "labProCount")), korvane::CLR::WHITE);
    EXPECT_EQ(page->row(kIron).node->getChildByName("buffDesc"), nullptr);
    tap(*page->row(kIron).node->getChildByName("labProduce"));
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
    EXPECT_EQ(page->getChildByName("Popup11"), nullptr);
}

// A technology bonus of 7 levels gives "+35%" in blue (never "35.000000000000004%"), a green yield at
// rate 1.35, and a tap lists it.
TEST_F(WarehouseLayerTest, BonusStripInShortestFormAndItsBreakdown) {
    auto* t = Player::instance().charInfo->mutable_technologies()->add_techs();
    t->set_id(1);  // iron refining
    t->set_level(7);
    open();
    auto strip = page->row(kIron).node->getChildByName("buffDesc");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->getChildren().size(), 1u);
    auto plus = std::dynamic_pointer_cast<engine::ui::Text>(strip->getChildren()[0]);
    EXPECT_EQ(plus->getString(), "+35%");
    EXPECT_EQ(colourOf(*plus), korvane::CLR::BLUE);
    EXPECT_DOUBLE_EQ(page->rate(kIron), 1.35);
    EXPECT_EQ(colourOf(*label(kIron, "labProCount")), korvane::CLR::GREEN);
    tap(*page->row(kIron).node->getChildByName("labProduce"));
    // The breakdown opens as a popup of the scene: the title line, then one line per source.
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), TT(korvane::txt::warehouse::YieldBonuses).text() + "\n" +
                               TT(korvane::txt::army::Technology).text() + ":+35%\n");
}

}  // namespace
