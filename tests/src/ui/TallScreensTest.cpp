// Full-screen list screens on a taller phone (640x1136): the list takes the height between what stands above it
// and the bottom bar; the list's top keeps its distance from the screen's top and the bar its place on the bottom
// edge, as at 960.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scene/Director.h"
#include "src/ui/ViewBase.h"
#include "src/ui/ViewsHelper.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

struct TallScreen {
    const char* layout;
    const char* list;  // a name path from the screen's root, "/" between names (on a board: a part of it)
    const char* bar;   // what stands under the list, "" where the list itself reaches the bottom
};

// The node's box on the screen.
engine::Rect screenBox(const engine::Node& n) {
    const engine::Size s = n.getContentSize();
    const engine::Vec2 a = n.convertToWorldSpace({0, 0}), b = n.convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

engine::NodePtr find(const engine::Node& root, const std::string& path) {
    std::istringstream names(path);
    std::string name;
    engine::NodePtr at;
    while (std::getline(names, name, '/')) {
        at = (at ? *at : root).findChildByName(name);
        if (!at) return nullptr;
    }
    return at;
}

struct Boxes {
    engine::Rect list, bar;
};

class TallScreensTest : public viewstest::ViewsTest {
protected:
    void TearDown() override {
        engine::Director::instance().setWindowSize(640, 960);
        ViewsTest::TearDown();
    }
    // Two parts of the screen's layout as screens load it, on a phone of that height ("" for no second part).
    static Boxes measure(const TallScreen& s, int height) {
        engine::Director::instance().setWindowSize(640, height);
        auto view = std::make_shared<korvane::ViewClass<>>(s.layout);
        Boxes out;
        auto list = find(*view, s.list);
        EXPECT_TRUE(list) << s.layout << ": no " << s.list;
        if (list) out.list = screenBox(*list);
        if (*s.bar) {
            auto bar = find(*view, s.bar);
            EXPECT_TRUE(bar) << s.layout << ": no " << s.bar;
            if (bar) out.bar = screenBox(*bar);
        }
        return out;
    }
};

// Lower than this on the screen counts as the bottom edge (the bars and the gaps under lists are smaller).
constexpr float kLowEdge = 120;

const TallScreen kScreens[] = {
    {"EquipStorageLayer", "pnlMain/lvRows", "pnlMain/pnlNormal"},
    {"EquipStorageLayer", "pnlMain/pnlShards", "pnlMain/pnlNormal"},
    {"EquipViewLayer", "pnlMain/lvRows", ""},
    {"EquipUpgradeLayer", "pnlMain/lvRows", "pnlMain/btnUp"},
    {"PartsWarehouseLayer", "pnlBody/lv2", ""},
    {"MailLayer", "pnlBody/list", "pnlBody/btnCompose"},
    {"MailCompose", "pnlBody/inputContentBg", "pnlBody/btnSend"},
    {"CommonReportLayer", "pnlBody/list", "pnlBody/btnDelete"},
    {"MailCheckLayer", "pnlBody/imgPaper", "pnlBody/btnDelete"},
    {"MailReportLayer", "pnlBody/scroll", "pnlBody/btnReview"},
    {"MailAttachmentLayer", "pnlBody/scroll", "pnlBody/btnDel"},
    {"EmpireBldgReport", "pnlBody/list", "pnlBody/btnShare"},
    {"RankingLayer", "pnlBody/list", ""},
    {"SocialityLayer", "pnlBody/favoriteList", "pnlBody/pnlBottom1"},
    {"TalkingLayer", "pnlBody/list", "pnlBody/imgInputBg"},
    {"ChooseChatLayer", "pnlBody/list", ""},
    {"ArmyGroupLayer", "pnlBody/pnlList/list", ""},
    {"LegoinInfoLayer", "pnlBody/lay2/list2", "pnlBody/lay2/btnPrivilege"},
    {"LegoinInfoLayer", "pnlBody/lay4/list4", ""},
    {"LegoinInstanceLayer", "pnlBody/lay2/reportList", "pnlBody/lay2/btnDeleteAll"},
    {"LegoinInstanceLayer", "pnlBody/lay3/rankList", ""},
    {"LegoinWelfareLayer", "pnlBody/lay2/list2", "pnlBody/lay2/btnNews"},
    {"LegoinNewsLayer", "pnlBody/list", ""},
    {"LegoinStoreLayer", "pnlBody/list3", ""},
    {"LegoinScienceLayer", "pnlBody/list", ""},
    {"PersonalInfoLayer", "pnlBody/lay1", "pnlBody/pnlBottom1"},
    {"PersonalInfoLayer", "pnlBody/lay3", "pnlBody/pnlBottom3"},
    {"TaskLayer", "pnlBody/lay3/list", ""},
    {"ArmyLayer", "pDoTask/lvtasking", ""},
    {"ArmyLayer", "pFixTank/lvfixing", "pFixTank/imgBtnCoinFixBg"},
    {"ArenaLayer", "pChallenge/lvRank", "pChallenge/imgBtnExchangeBg"},
    {"CrossWarSelectRoom", "pnlBody/list", ""},
    {"CrossWarMilitaryBaseInfoLayer", "pnlBody/ListView", ""},
    {"CrossWarTroopList", "pnlBody/listNode", ""},
    {"CrossWarMilitaryLayer", "pnlBody/pnlNews/newsList", ""},
    {"ActivityLayer", "lvActivity", ""},
    {"LimitedOnSale", "pnlBody/lvContents", "pnlBody/btnBuy"},
    {"ContinueLayer", "pnlBody/lvList", ""},
    {"InvestLayer", "pnlBody/lvAward", ""},
    {"FightPowerLayer", "pnlBody/lvRows", ""},
    {"DecorateLayer", "pnlBody/list", ""},
    {"BufferLayer", "lvBuffer", "imgVIPBg"},
    {"WarehouseLayer", "lvWarehouse", ""},
    {"SuperCastleLayer", "lvMain", ""},
    {"CommandLayer", "lay2/list", ""},
    {"ManuFactoryLayer", "lvProducingView", ""},
    {"RefitLayer", "LvProduce", ""},
    {"TankLayer", "lvProducing", ""},
    {"TechLayer", "LvProduce", ""},
};

TEST_F(TallScreensTest, ListsTakeATallPhonesHeightAboveABottomBarOnTheBottomEdge) {
    for (const auto& s : kScreens) {
        SCOPED_TRACE(s.layout);
        const Boxes low = measure(s, 960), tall = measure(s, 1136);
        ASSERT_FLOAT_EQ(korvane::ViewsHelper::screenSize().height, 1136);
        // Under the title bar the list starts where it did; below, it ends where it did, over the bar.
        EXPECT_NEAR(1136 - tall.list.maxY(), 960 - low.list.maxY(), 0.5);
        EXPECT_NEAR(tall.list.minY(), low.list.minY(), 0.5);
        EXPECT_NEAR(tall.list.size.height, low.list.size.height + 176, 0.5);
        if (*s.bar) {
            EXPECT_NEAR(tall.bar.minY(), low.bar.minY(), 0.5);
            EXPECT_LT(tall.bar.minY(), kLowEdge) << "the bar stands off the bottom edge";
            EXPECT_GE(tall.list.minY() + 0.5, tall.bar.maxY()) << "the list runs into the bar";
            EXPECT_LT(tall.list.minY() - tall.bar.maxY(), kLowEdge) << "a gap between the list and the bar";
        } else {
            EXPECT_LT(tall.list.minY(), kLowEdge) << "the list ends off the bottom edge";
        }
    }
}

// Boards of fixed parts with a bottom bar: the parts keep under the title, the bar goes to the bottom edge.
const TallScreen kBoards[] = {
    {"ArmyEquipLayer", "pnlMain/attr6", "pnlMain/btnEquipHouse"},
    {"PartsLayer", "pnlBody/pnlPages", "pnlBody/btnWareHouse"},
    {"MailSpyReportLayer", "pnlBody/layContent", "pnlBody/btnDel"},
    {"ArmyLayer", "pSetArmy/troopsPlace", "pSetArmy/btnDefend"},
    {"LegoinInfoLayer", "pnlBody/lay1/pnlNotice", "pnlBody/lay1/btnGuildChat"},
    {"ArmyGroupLayer", "pnlBody/pnlCreate/pnlForm", "pnlBody/pnlCreate/btnCreateGuild"},
};

TEST_F(TallScreensTest, BoardsKeepUnderTheTitleAndTheirBarGoesToTheBottomEdge) {
    for (const auto& s : kBoards) {
        SCOPED_TRACE(s.layout);
        const Boxes low = measure(s, 960), tall = measure(s, 1136);
        EXPECT_NEAR(1136 - tall.list.maxY(), 960 - low.list.maxY(), 0.5);
        EXPECT_NEAR(tall.list.size.height, low.list.size.height, 0.5);
        EXPECT_NEAR(tall.bar.minY(), low.bar.minY(), 0.5);
        EXPECT_LT(tall.bar.minY(), kLowEdge) << "the bar stands off the bottom edge";
    }
}

}  // namespace
