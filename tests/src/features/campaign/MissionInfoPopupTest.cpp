// The mission info popup through the screen registry on its shipped layout: the sweep rules by VIP level and
// stars, the skip-battle setting per account, the army screen it opens for a challenge and a sweep, the enemy
// troop and power as the table holds them, and the reward text's colours by language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/MissionInfoPopup.h"
#include "src/features/army/ArmyLayer.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using korvane::MissionInfoPopup;
using korvane::Player;
using korvane::TT;

// Each test sets up the player record, opens a popup, taps its nodes and reads back what it shows.
// The record c is the very object Player::instance() holds, so a change made through c reaches the
// popup without a server message.
class MissionInfoPopupTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        c->set_lv(10);
        c->set_energy(10);
        auto* t = c->mutable_tanksatbase()->add_tanks();
        t->set_id(100001);
        t->set_count(20);
        Player::instance().charInfo = c;
        // The user id and the server id 1 below together make the account that skipBattleKey() is
        // built for; the last case of the per-account test comes back to this pair.
        korvane::UtilTools::userid = "p1";
        korvane::Global.latelyService = {{"id", 1}, {"name", "s"}};
    }

    // The tankN fields hold "id*count" and count from zero, while troop slots count from one:
    // tank0 fills slot 1 and tank3 fills slot 4. The empty text, "*4" without an id, and the
    // absent tank4 and tank5 all leave their slots empty.
    static Value mission(std::int64_t chapter = 101, std::int64_t id = 10101) {
        return Value::record({{"instanceId", id},
                              {"chapterId", chapter},
                              {"name", "Mission 1-1"},
                              {"troopPower", 12345},
                              {"tank0", "100001*5"},
                              {"tank1", ""},
                              {"tank2", "*4"},
                              {"tank3", "100002*7"},
                              {"description", "Win 120 experience and a general medal."}});
    }
    // Rebuilds the VIP level and chapter record from nothing, so no case inherits stars from the
    // one before. Chapter 0 leaves no chapter record at all; instance 0 leaves a chapter that
    // holds no missions. Call it before open(), as the tests do.
    void stars(int vip, int chapter, int instance, int starsNum) {
        c->mutable_vip()->set_level(vip);
        c->mutable_chapters()->clear_chapters();
        if (chapter == 0) return;
        auto* ch = c->mutable_chapters()->add_chapters();
        ch->set_id(chapter);
        if (instance == 0) return;
        auto* in = ch->add_instances();
        in->set_id(instance);
        in->set_starsnum(starsNum);
    }
    // makeScreen hands the popup back unattached, so it is added to the view here. A failed cast
    // is reported but doesn't end the test, which is why the null check follows and why callers
    // that go on to dereference assert again.
    std::shared_ptr<MissionInfoPopup> open(const Value& m = mission()) {
        auto popup = std::dynamic_pointer_cast<MissionInfoPopup>(LayerManager::makeScreen("Popup05", m));
        EXPECT_NE(popup, nullptr);
        if (popup) view->addChild(popup);
        step(0);
        return popup;
    }
    static std::shared_ptr<engine::ui::Button> button(const MissionInfoPopup& p, const std::string& name) {
        return p.child<engine::ui::Button>(name);
    }
    // An empty text stands for "no notice yet", since back() on an empty vector is undefined.
    static std::string lastNotice() {
        const auto& n = LayerManager::notices();
        return n.empty() ? std::string() : n.back();
    }

    std::shared_ptr<korvane::CharInfoProto> c;
};

TEST_F(MissionInfoPopupTest, SweepNeedsVipThreeAndThreeStarsAndRefusalsNameWhatIsMissing) {
    struct Case {
        const char* what;
        int vip, chapter, instance, starsNum;
        bool allowed;
        std::string notice;
    };
    // The expected texts come from the text table rather than being typed in, so the test pins
    // down which text is chosen and not its wording.
    const std::string needVip = korvane::TF(korvane::txt::sweep::SweepingNeedsVIPHigher, {3}).text();
    const std::string needStars = TT(korvane::txt::sweep::WinMissionThreeStars).text();
    // With stars missing, the level decides which text is given: VIP 3 at two stars still gets the
    // VIP text, VIP 5 gets the star text. Stars count only for the mission shown, so three stars
    // on 10102 don't open 10101.
    const std::vector<Case> cases{
        {"VIP 3 at two stars: the VIP text, 3 included", 3, 101, 10101, 2, false, needVip},
        {"VIP 5 at two stars", 5, 101, 10101, 2, false, needStars},
        {"VIP 2 at three stars", 2, 101, 10101, 3, false, needVip},
        {"VIP 5, mission never played", 5, 101, 0, 0, false, needStars},
        {"VIP 5, no chapter record", 5, 0, 0, 0, false, needStars},
        {"VIP 5, three stars on another mission", 5, 101, 10102, 3, false, needStars},
        {"VIP 3 at three stars", 3, 101, 10101, 3, true, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        stars(k.vip, k.chapter, k.instance, k.starsNum);
        auto popup = open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->canSweep(), k.allowed);
        auto sweep = button(*popup, "btnHangup");
        ASSERT_NE(sweep, nullptr);
        // A refused button is dimmed but must still take the tap, because the notice that explains
        // the refusal comes from it.
        EXPECT_EQ(sweep->isBright(), k.allowed);
        EXPECT_EQ(sweep->getTitleText(), TT(korvane::txt::sweep::Sweep).text());
        // Notices pile up over the cases, so each case compares against the count just before its
        // own tap.
        const auto before = LayerManager::notices().size();
        tap(*sweep);
        if (k.allowed) {
            EXPECT_EQ(LayerManager::notices().size(), before);
            EXPECT_EQ(popup->getParent(), nullptr);  // closed
            auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::live("ArmyLayer"));
            ASSERT_NE(army, nullptr);
            EXPECT_EQ(army->targetType(), "pve");
            // For a sweep the army screen offers btnSweep in place of its send button.
            EXPECT_TRUE(army->inPanel(1, "btnSweep")->isVisible());
            EXPECT_FALSE(army->sendButton()->isVisible());
            LayerManager::removeLayer("ArmyLayer");
        } else {
            EXPECT_EQ(LayerManager::notices().size(), before + 1);
            EXPECT_EQ(lastNotice(), k.notice);
            EXPECT_EQ(popup->getParent(), view.get());  // stays open after a notice
            // Removed by hand because a refusal leaves the popup open, and the next case adds
            // another to the same view.
            popup->removeFromParent();
        }
    }
}

TEST_F(MissionInfoPopupTest, AChallengeHandsTheBoxStateToTheArmyScreenAndTheBoxIsKeptPerAccount) {
    LayerManager::add<korvane::StandIn<"ArmyLayer", true>>("ArmyLayer", "StandInScreen.csb");  // kept alive
    // VIP 0 without any chapter record: a challenge needs neither of the things a sweep asks for.
    stars(0, 0, 0, 0);
    for (bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        auto popup = open();
        auto box = popup->child<engine::ui::CheckBox>("checkBox");
        ASSERT_NE(box, nullptr);
        // The box may open already ticked from the round before, since its state is kept for the
        // account, so it is tapped only when it differs from the wanted state.
        if (box->isSelected() != ticked) tap(*box);
        EXPECT_EQ(box->isSelected(), ticked);
        tap(*button(*popup, "btnChallenge"));
        auto army = standIn("ArmyLayer");
        ASSERT_NE(army, nullptr);
        EXPECT_EQ(army->args()["targetType"].asText(), "pve");
        EXPECT_EQ(army->args()["missionData"]["instanceId"].asInt(), 10101);
        // The fallback is the opposite of the expected value, so a missing skipView fails the
        // check instead of passing by chance.
        EXPECT_EQ(army->args()["missionData"]["skipView"].asBool(!ticked), ticked);
        EXPECT_EQ(popup->getParent(), nullptr);
        LayerManager::removeLayer("ArmyLayer");
    }

    // Ticked by its caption and closed: the next popup of the account is ticked, another account's is not,
    // and back again.
    auto popup = open();
    // The loop above ended with the box unticked, so one tap on the caption is enough to tick it.
    tap(*popup->child("textDes"));
    EXPECT_TRUE(popup->child<engine::ui::CheckBox>("checkBox")->isSelected());
    tap(*button(*popup, "btnClose"));
    EXPECT_EQ(popup->getParent(), nullptr);
    // The key must be asked for while server 1 and "p1" are still current, as it follows the
    // account.
    EXPECT_TRUE(engine::UserDefault::instance().getBoolForKey(MissionInfoPopup::skipBattleKey()));
    struct Case {
        int server;
        const char* account;
        bool ticked;
    };
    // Each half of the account is changed alone, first the user and then the server, so a key that
    // left out either one would show a ticked box where none is expected.
    for (const auto& k : std::vector<Case>{{1, "p2", false}, {2, "p1", false}, {1, "p1", true}}) {
        SCOPED_TRACE(std::to_string(k.server) + k.account);
        korvane::Global.latelyService = {{"id", k.server}, {"name", "s"}};
        korvane::UtilTools::userid = k.account;
        auto next = open();
        EXPECT_EQ(next->child<engine::ui::CheckBox>("checkBox")->isSelected(), k.ticked);
        next->removeFromParent();
    }
}

TEST_F(MissionInfoPopupTest, TheEnemyTroopAndPowerAreShownAsTheTableHoldsThem) {
    auto popup = open();
    ASSERT_NE(popup->troopsView(), nullptr);
    const auto& t = *popup->troopsView();
    // Slots 1 and 4 are the filled ones; the other four must be empty, including slot 3, whose
    // entry has a count but no id.
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(t.isEmpty(slot), slot != 1 && slot != 4) << slot;
    // The list holds just the filled slots, in order: units[1] is the second unit found and
    // carries slot id 4, not 2.
    const auto units = MissionInfoPopup::enemyTroop(mission());
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].slotid(), 4);
    EXPECT_EQ(units[1].tankinfo().id(), 100002);
    EXPECT_EQ(units[1].tankinfo().count(), 7);

    auto text = [&](const std::string& name) {
        auto node = popup->child<engine::ui::Text>(name);
        return node ? node->getString() : std::string("<none>");
    };
    EXPECT_EQ(text("labWinTitle"), "Mission 1-1");
    EXPECT_EQ(text("textFormation"), TT(korvane::txt::sweep::EnemyTroop).text());
    EXPECT_EQ(text("labPower1"), TT(korvane::txt::sweep::TroopPower).text());
    EXPECT_EQ(text("labPower2"), "12345");
    EXPECT_EQ(text("labPower3"), ")");
    popup->removeFromParent();

    Value m = mission();
    // The power may be text as well as a number, and text must appear unchanged rather than be
    // turned into a number.
    m["troopPower"] = Value("12.5k");
    popup = open(m);
    EXPECT_EQ(text("labPower2"), "12.5k");
}

TEST_F(MissionInfoPopupTest, RewardWordsTakeTheirColoursAndOtherChapterKindsShowNoRewardText) {
    auto popup = open();
    ASSERT_NE(popup->rewardText(), nullptr);
    EXPECT_EQ(popup->child("labChgRwd1"), nullptr);  // the text stands in the label's place
    std::vector<std::pair<std::string, korvane::Rgb>> runs;
    // Flattens the laid-out lines into pairs of text and colour, so the colours can be checked
    // wherever the text wraps. Entries without an element carry no text and are skipped.
    for (const auto& line : popup->rewardText()->textArea().lines)
        for (const auto& e : line.entries)
            if (e.element) runs.emplace_back(e.element->string, e.element->color);
    std::string all;
    for (const auto& [s, colour] : runs) {
        all += s;
        // The number and the medal are told apart by what a run contains; everything else, such as
        // "Win " and the closing full stop, must stay white.
        if (s.find("120") != std::string::npos) EXPECT_EQ(colour, korvane::CLR::GREEN) << s;
        else if (s.find("medal") != std::string::npos) EXPECT_EQ(colour, korvane::CLR::PURPLE) << s;
        else EXPECT_EQ(colour, korvane::CLR::WHITE) << s;
    }
    // Joined again, the runs must still give the words in order, so colouring has neither dropped
    // nor moved any text.
    EXPECT_NE(all.find("120 experience"), std::string::npos);
    popup->removeFromParent();

    // Chapters 201 and 301 show the reward text and 401 shows none, yet the layout's label is gone
    // in all three cases.
    for (std::int64_t chapter : {201, 301, 401}) {
        SCOPED_TRACE(chapter);
        popup = open(mission(chapter, chapter * 100 + 1));
        EXPECT_EQ(popup->rewardText() != nullptr, chapter != 401);
        EXPECT_EQ(popup->child("labChgRwd1"), nullptr);
        popup->removeFromParent();
    }

    // The rules of each language, every occurrence, and a markup sign in the table's text kept as text (the
    // plain pieces are escaped for the parser).
    struct Case {
        const char* language;
        std::string description, expected;
    };
    // Coloured pieces are written as a backtick, the text, @@color= and a colour, and a closing
    // backtick. The number must stand before the word, so "experience 5" stays plain, and the
    // Chinese rules leave English words alone.
    const std::vector<Case> cases{
        {"en", "5 experience, 7 experience", "`5 experience@@color=green`, `7 experience@@color=green`"},
        {"en", "a general medal and an equip exp card",
         "a `general medal@@color=purple` and an "
         "`equip exp card@@color=blue`"},
        {"en", "experience 5", "experience 5"},
        {"en", "2 " + TT(korvane::txt::sweep::SkillBook).text(),
         "2 `" + TT(korvane::txt::sweep::SkillBook).text() + "@@color=purple`"},
        {"cn", "120经验，技能书，将领勋章，装备经验卡",
         "`120经验@@color=green`，`技能书@@color=purple`，`将领勋章@@color=purple`，`装备经验卡@@color=blue`"},
        {"cn", "120 experience", "120 experience"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.description);
        EXPECT_EQ(korvane::unescapeMarkup(MissionInfoPopup::markRewards(k.description, k.language)), k.expected);
    }
    // Compared in escaped form, because unescaping the result, as the loop above does, would hide
    // a backtick that had been left unescaped.
    EXPECT_EQ(MissionInfoPopup::markRewards("`", "en"), korvane::escapeMarkup("`"));
}

}  // namespace
