// Character creation, and the form encoding and address rules of the session service.
#include <gtest/gtest.h>

#include <deque>

#include "tests/src/ui/ViewsFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Standins.h"
#include "engine/ui/TextField.h"
#include "proto/MessageIds.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/TextIds.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/InputNameLayer.h"
#include "src/net/LoginHelper.h"
#include "src/net/ProtoBuilder.h"

using namespace korvane;

namespace {

// Values are form-encoded one by one and joined in the order given: a space becomes "+", while
// "&", "=", "+" and "%" become percent codes. Left raw, the "&" in the password "p&=+%" would end
// its field early, and its "+" would be read back as a space. An empty list gives an empty body.
TEST(LoginHelperForms, EveryValueGoesThroughTheOneEncoder) {
    EXPECT_EQ(LoginHelper::formBody({{"key", "0123456789ab"}, {"username", "a b"}, {"password", "p&=+%"}}),
              "key=0123456789ab&username=a+b&password=p%26%3D%2B%25");
    EXPECT_EQ(LoginHelper::formBody({}), "");
}

// Plain http passes only when the host itself is loopback, whatever the port; https passes for a
// remote host too, and the scheme's letter case does not matter.
TEST(LoginHelperForms, ServiceAddressesMustBeHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool trusted;
    };
    for (auto [url, trusted] :
         {Case{"https://acc.example.org/a/", true}, Case{"HTTPS://x/", true},
          Case{"http://127.0.0.1:18480/account/", true}, Case{"http://localhost/", true},
          Case{"http://[::1]:80/", true}, Case{"http://acc.example.org/", false},
          Case{"http://127.0.0.1.evil.org/", false}, Case{"http://user@127.0.0.1/", true},
          Case{"http://127.0.0.1@evil.org/", false}, Case{"ftp://127.0.0.1/", false}, Case{"", false}})
        EXPECT_EQ(LoginHelper::isTrustedServiceUrl(url), trusted) << url;
}

// Recasing keeps the first character as it is and lowers the rest, so "aLEX" gives "alex" and
// "STONE" gives "Stone". The first character may take several bytes, as in "张Abc", and must not be
// cut.
TEST(NameTables, PartsAreRecasedAndJoinedWithoutASeparator) {
    EXPECT_EQ(NameTable::recase("aLEX") + NameTable::recase("STONE"), "alexStone");
    EXPECT_EQ(NameTable::recase("张Abc"), "张abc");
    // Builds two rows with all sixteen fields. Row 0 has first names such as "Fmale2", row 1 has
    // empty ones; the second names are "S0" and "S1" throughout, so a drawn name tells which row
    // and group it came from.
    std::string text = R"({"NameConfig": [)";
    for (int row = 0; row < 2; ++row) {
        text += row ? "," : "";
        text += "{";
        for (const char* g : {"male", "female"})
            for (int k = 1; k <= 4; ++k)
                text += std::string(k == 1 && std::string(g) == "male" ? "" : ",") + "\"" + g + "FirstName" +
                        std::to_string(k) + "\": \"" +
                        (row ? std::string() : "F" + std::string(g) + std::to_string(k)) + "\", \"" + g + "SecondName" +
                        std::to_string(k) + "\": \"S" + std::to_string(row) + "\"";
        text += "}";
    }
    text += "]}";
    auto table = NameTable::parse(text);
    EXPECT_EQ(table.get(true, false, 2).size(), 1u);  // the empty field of the second row adds nothing
    EXPECT_EQ(table.get(true, true, 2).size(), 2u);
    // Scripted draws, each reduced by the size asked for: 2 picks the third of four groups, 0 the
    // only female first name there, "Ffemale3", and 1 the second name "S1". The queue holds just
    // these three, so a further draw or another order in randomName breaks the test.
    std::deque<std::size_t> draws{2, 0, 1};
    auto draw = [&](std::size_t n) {
        auto v = draws.front() % n;
        draws.pop_front();
        return v;
    };
    EXPECT_EQ(table.randomName(false, draw), "Ffemale3S1");
    // A row that lacks fields is rejected, unlike one whose field is present but empty; broken
    // JSON must surface as the same exception type.
    EXPECT_THROW(NameTable::parse(R"({"NameConfig": [{"maleFirstName1": "a"}]})"), std::runtime_error);
    EXPECT_THROW(NameTable::parse("not json"), std::runtime_error);
}

// Opens the name layer with "bad" as the banned word and records the id of each message handed to
// the transport, so a test can tell whether starting sent anything.
class InputNameLayerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        BanWords::setWords({"bad"});
        ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
        layer = std::dynamic_pointer_cast<InputNameLayer>(LayerManager::createLayer("InputNameLayer"));
        ASSERT_TRUE(layer);
    }
    // The transport captures this fixture, so it must be reset before the fixture goes away.
    void TearDown() override {
        ProtoBuilder::reset();
        BanWords::reset();
        ViewsTest::TearDown();
    }
    // Replaces the whole text, then reports an insertion, which is when banned words are looked
    // for. Deletions are played the same way with onNameDeleted.
    void type(const std::string& text) {
        layer->setName(text);
        layer->onNameInserted();
    }
    std::shared_ptr<InputNameLayer> layer;
    std::vector<int> sent;
};

// The two arguments are the x where the touch began and where it ended. More than 30 apart is a
// swipe, anything less a tap judged by its place.
TEST_F(InputNameLayerTest, OpensWithARandomMaleNameAndSwitchesGenderBySwipeOrSideTap) {
    EXPECT_TRUE(layer->isMale());
    EXPECT_FALSE(layer->name().empty());
    EXPECT_NE(layer->name(), TT(txt::login::Commander).text());
    // A marker text: as long as it stays, no new name has been drawn.
    layer->setName("typed");
    layer->handleCharacterTouch(300, 330);  // a swipe of exactly 30 is a tap, in the middle: nothing
    EXPECT_TRUE(layer->isMale());
    layer->handleCharacterTouch(300, 340);  // right swipe while male: nothing
    EXPECT_TRUE(layer->isMale());
    EXPECT_EQ(layer->name(), "typed");
    layer->handleCharacterTouch(300, 260);  // left swipe: female, with a new name
    EXPECT_FALSE(layer->isMale());
    EXPECT_NE(layer->name(), "typed");
    layer->handleCharacterTouch(100, 100);  // a tap in the left fifth: male again
    EXPECT_TRUE(layer->isMale());
    layer->handleCharacterTouch(600, 600);  // a tap in the right fifth: female
    EXPECT_FALSE(layer->isMale());
}

// One star replaces each banned letter, so "abadc" becomes "a***c". The flag set then outlives
// changes of the text and is looked at again on a deletion: "a*" still holds a star and keeps it,
// "a" clears it.
TEST_F(InputNameLayerTest, ABannedWordShowsAsStarsAndStartRefusesUntilTheStarsAreDeleted) {
    type("abadc");
    EXPECT_EQ(layer->name(), "a***c");
    EXPECT_TRUE(layer->nameIllegal());
    layer->onStart();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(LayerManager::notices().back(), InputNameLayer::kRefusalText);
    // A random name does not clear the flag.
    layer->setName(layer->getRandomMaleName());
    layer->onStart();
    EXPECT_TRUE(sent.empty());
    layer->setName("a*");
    layer->onNameDeleted();
    EXPECT_TRUE(layer->nameIllegal());
    layer->setName("a");
    layer->onNameDeleted();
    EXPECT_FALSE(layer->nameIllegal());
    layer->onStart();
    // Exactly one message: the two refused starts were dropped, not queued.
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_CREATECHAR});
}

// The flag comes from a banned word being found, not from a star in the text.
TEST_F(InputNameLayerTest, AnOwnAsteriskWithoutBannedWordIsSentAsTyped) {
    type("st*r");
    EXPECT_FALSE(layer->nameIllegal());
    EXPECT_EQ(layer->name(), "st*r");
    layer->onStart();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(InputNameLayerTest, TheCommandersStandOnTheirSeeThroughImagesPlayingLoop) {
    for (auto [image, figureName] :
         {std::pair{"imgMaleIcon", "maleCommander"}, std::pair{"imgFemaleIcon", "femaleCommander"}}) {
        SCOPED_TRACE(image);
        auto stand = layer->child(image);
        ASSERT_TRUE(stand);
        auto figure = std::dynamic_pointer_cast<engine::ui::SkeletonFigure>(stand->getChildByName(figureName));
        ASSERT_TRUE(figure);
        const auto* track = figure->getCurrent(0);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->animation, "Loop");
        EXPECT_TRUE(track->loop);
        EXPECT_FLOAT_EQ(figure->getScale(), 1);
        EXPECT_FLOAT_EQ(figure->getPosition().x, stand->getContentSize().width / 2);
        EXPECT_FLOAT_EQ(figure->getPosition().y, 30);
        EXPECT_FLOAT_EQ(figure->getAnchorPoint().y, 0);
        // The image is fully transparent, yet its child must show at 255; if opacity cascaded from
        // the image, the commander would vanish with it.
        EXPECT_EQ(stand->getOpacity(), 0);
        EXPECT_EQ(figure->getDisplayedOpacity(), 255);
    }
}

// The band reaches from y 300 to 1000, which is why a tap at 200 misses it and one at 320 counts.
TEST_F(InputNameLayerTest, TheSwitchBandTakesSwipesOverTheWholeWidthAndLeavesTheControlsBelowIt) {
    auto band = layer->getChildByName("switchBand");
    ASSERT_TRUE(band);
    const auto width = engine::Director::instance().getVisibleSize().width;
    EXPECT_FLOAT_EQ(band->getContentSize().width, width);
    EXPECT_FLOAT_EQ(band->getContentSize().height, 700);
    EXPECT_FLOAT_EQ(band->getPosition().y, 300);
    auto touch = [](engine::Vec2 from, engine::Vec2 to) {
        // Each gesture gets a fresh touch id, shared by its three phases.
        static int id = 100;
        auto& touches = engine::Director::instance().getEventDispatcher();
        ++id;
        touches.dispatchTouches(engine::TouchPhase::Began, {{id, from}});
        touches.dispatchTouches(engine::TouchPhase::Moved, {{id, to}});
        touches.dispatchTouches(engine::TouchPhase::Ended, {{id, to}});
    };
    struct Case {
        engine::Vec2 from, to;
        bool maleAfter;
    };
    // The cases run in order on one layer, each starting from the gender the last one left. The
    // third stays male only because the band ignores it; inside the band the same x gives female,
    // as the fourth shows.
    const Case cases[] = {
        {{400, 600}, {300, 600}, false},  // a left swipe over the commanders
        {{100, 950}, {200, 950}, true},   // a right swipe at the top of the band
        {{600, 200}, {600, 200}, true},   // a tap on the right below the band: the controls' area
        {{600, 320}, {600, 320}, false},  // a tap on the right inside the band
        {{20, 600}, {40, 600}, true},     // a short move on the left is a tap
    };
    for (const auto& c : cases) {
        touch(c.from, c.to);
        EXPECT_EQ(layer->isMale(), c.maleAfter) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

// The name screen rises over a keyboard drawn on the screen; on a desktop it stays put, for a lifted screen
// would bare the login scene beneath.
TEST_F(InputNameLayerTest, LiftsOnlyForAKeyboardOnTheScreen) {
    auto tf = layer->field();
    ASSERT_TRUE(tf);
    for (auto [onScreen, lift] : {std::pair{false, 0.f}, std::pair{true, 400.f}}) {
        engine::ui::SoftKeyboard::instance().setOnScreen(onScreen);
        // Measured anew each round, before the field takes focus, so the lift is relative to
        // wherever the layer rests.
        const float rest = layer->getPosition().y;
        tf->attachWithIME();
        advance(0.2f);
        EXPECT_FLOAT_EQ(layer->getPosition().y, rest + lift) << onScreen;
        tf->detachWithIME();
        advance(0.2f);
        EXPECT_FLOAT_EQ(layer->getPosition().y, rest) << onScreen;
    }
    // The keyboard is a shared instance and the loop leaves it on screen; later tests would
    // inherit that.
    engine::ui::SoftKeyboard::instance().reset();
}

// The registration page moves out of the way of a keyboard that covers the screen; a desktop's keyboard
// covers nothing, so the fields stay under the pointer.
class RegisterPageTest : public viewstest::ViewsTest {};

TEST_F(RegisterPageTest, LiftsOnlyForAKeyboardOnTheScreen) {
    struct Case {
        bool onScreen;
        float lift;
    };
    for (auto [onScreen, lift] : {Case{false, 0}, Case{true, 150}}) {
        engine::ui::SoftKeyboard::instance().setOnScreen(onScreen);
        auto reg = LayerManager::createLayer("RegisterLayer", nullptr, engine::Value::record({}));
        ASSERT_TRUE(reg);
        const float rest = reg->getPosition().y;
        auto id = reg->child<engine::ui::TextField>("tfID");
        auto pass = reg->child<engine::ui::TextField>("tfPass");
        ASSERT_TRUE(id && pass);
        id->attachWithIME();
        EXPECT_FLOAT_EQ(reg->getPosition().y, rest + lift) << onScreen;
        // The second field takes focus while the first still has it, so the offset must stay 150
        // and not grow to 300.
        pass->attachWithIME();  // focus moves from field to field: lifted once
        EXPECT_FLOAT_EQ(reg->getPosition().y, rest + lift) << onScreen;
        // Leaving the last field alone brings the page back; the first is never detached by hand.
        pass->detachWithIME();
        EXPECT_FLOAT_EQ(reg->getPosition().y, rest) << onScreen;
        // Removed so that the next round builds a new page under the other keyboard setting.
        LayerManager::removeLayer("RegisterLayer");
    }
    engine::ui::SoftKeyboard::instance().reset();
}

}  // namespace
