// Widget states and events: touch phases, swallowing, enabled and bright, buttons, check boxes,
// sliders, loading bars, text fields and the keyboard stand-in, clone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "engine/render/Font.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using uitest::UiTest;

namespace {

// Calling setSize pins the button at the given size, so the 64x64 placeholder image used for the
// unloadable file does not decide which touches hit it.
std::shared_ptr<Button> sizedButton(Vec2 at, Size size = {100, 50}) {
    auto b = Button::create("missing_normal.png");
    b->setSize(size);
    b->setPosition(at);
    return b;
}

}  // namespace

// Runs three gestures on one button and checks both the logged phases and the click count, because
// a click must follow only the gesture that ends on the button.
TEST_F(UiTest, TouchPhasesCarryPositionsAndEndOutsideIsACancel) {
    auto b = sizedButton({100, 100});
    scene->addChild(b);
    std::vector<std::string> seen;
    uitest::recordTouches(*b, seen);
    int clicks = 0;
    b->addClickEventListener([&](Widget*) { ++clicks; });

    // Press and move use different points so the stored positions can be told apart: the began
    // position must stay at (110, 105) while the move and end positions become (120, 110).
    press({110, 105});
    move({120, 110});
    release({120, 110});
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(b->getTouchBeganPosition(), Vec2(110, 105));
    EXPECT_EQ(b->getTouchMovePosition(), Vec2(120, 110));
    EXPECT_EQ(b->getTouchEndPosition(), Vec2(120, 110));
    EXPECT_EQ(clicks, 1);

    // Dragged off the button before letting go: a cancel, no click.
    seen.clear();
    press({100, 100});
    // Leaving the button drops the highlight at once but is still logged as "moved". Whether the
    // gesture ends or is cancelled is settled only at release, by where the finger is then.
    move({400, 400});
    EXPECT_FALSE(b->isHighlighted());
    release({400, 400});
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(clicks, 1);

    // The platform cancels the touch.
    seen.clear();
    // The cancel arrives at a point inside the button, so "cancelled" here comes from the kind of
    // event and not from the position.
    press({100, 100});
    cancel({100, 100});
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancelled"}));
}

// Each switch is turned off alone and restored before the next one, so a tap that gets through
// points at a single state. The log must still be empty after the three blocked taps.
TEST_F(UiTest, DisabledHiddenAndTouchOffWidgetsTakeNoTouches) {
    auto b = sizedButton({100, 100});
    scene->addChild(b);
    std::vector<std::string> seen;
    uitest::recordTouches(*b, seen);

    b->setEnabled(false);
    tap({100, 100});
    b->setEnabled(true);
    b->setVisible(false);
    tap({100, 100});
    b->setVisible(true);
    b->setTouchEnabled(false);
    tap({100, 100});
    EXPECT_TRUE(seen.empty());

    b->setTouchEnabled(true);
    // The same button takes touches again once the switches are back on. One tap adds two entries,
    // its beginning and its end.
    tap({100, 100});
    EXPECT_EQ(seen.size(), 2u);
}

// Both buttons cover the same spot, and the one added to the scene later is asked first. The two
// logs are never cleared, so the expected counts add up over the taps: above goes from 2 to 4,
// below from 0 to 2.
TEST_F(UiTest, SwallowingDecidesWhetherTheWidgetBelowSeesTheTouch) {
    auto below = sizedButton({100, 100});
    auto above = sizedButton({100, 100});
    scene->addChild(below);
    scene->addChild(above);
    std::vector<std::string> seenBelow, seenAbove;
    uitest::recordTouches(*below, seenBelow);
    uitest::recordTouches(*above, seenAbove);

    tap({100, 100});
    EXPECT_EQ(seenAbove.size(), 2u);
    EXPECT_TRUE(seenBelow.empty());

    // With swallowing off the upper button still gets its own two phases, and the touch then goes
    // on to the lower one as well.
    above->setSwallowTouches(false);
    tap({100, 100});
    EXPECT_EQ(seenAbove.size(), 4u);
    EXPECT_EQ(seenBelow.size(), 2u);
}

// The handler works on the pointer it is passed. Capturing the shared pointer instead would keep
// the button alive and the test would no longer cover removal during dispatch.
TEST_F(UiTest, CallbackThatRemovesTheWidgetIsSafe) {
    auto b = sizedButton({100, 100});
    scene->addChild(b);
    b->addClickEventListener([](Widget* w) { w->removeFromParent(); });
    Button* raw = b.get();
    // Giving up the test's own reference means that removal from the scene can release the button
    // while its click is still being handled.
    b.reset();
    tap({100, 100});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    (void)raw;
}

// shownImage() is 0 for the normal image, 1 for the pressed one and 2 for the disabled one. The
// second button has no pressed image, so it must stay at 0 while held and show its state through
// isHighlighted() alone.
TEST_F(UiTest, ButtonShowsPressedAndDisabledImagesOrGrowsWithoutOne) {
    auto b = Button::create("n.png", "p.png", "d.png");
    b->setPosition(100, 100);
    scene->addChild(b);
    EXPECT_EQ(b->getContentSize(), Size(64, 64));  // follows its (placeholder) image
    EXPECT_EQ(b->shownImage(), 0);
    press({100, 100});
    EXPECT_EQ(b->shownImage(), 1);
    release({100, 100});
    EXPECT_EQ(b->shownImage(), 0);
    b->setEnabled(false);
    EXPECT_EQ(b->shownImage(), 2);

    auto plain = Button::create("n.png");
    plain->setPosition(300, 300);
    scene->addChild(plain);
    press({300, 300});
    // Without a pressed image the title and image grow while held.
    EXPECT_EQ(plain->shownImage(), 0);
    EXPECT_TRUE(plain->isHighlighted());
    release({300, 300});
    EXPECT_FALSE(plain->isHighlighted());
}

// A call to setSize ends the following of the image, so loading another image afterwards must
// leave 200x80 alone.
TEST_F(UiTest, ButtonSizeFollowsItsImageUnlessFixedAndTitleFitsItsWidth) {
    auto b = Button::create("n.png");
    EXPECT_TRUE(b->isSizeFollowsContent());
    b->setSize({200, 80});
    EXPECT_FALSE(b->isSizeFollowsContent());
    b->loadTextureNormal("other.png");
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
    b->setSizeFollowsContent(true);
    EXPECT_EQ(b->getContentSize(), Size(200, 80));  // the placeholder took the fixed size as its own

    b->setTitleText("A rather long title for a small button");
    b->setTitleFontSize(30);
    b->setTitleColor({255, 0, 0});
    // The fit works by scaling the label down, so the width to compare is content width times
    // scale. The extra half unit in the check leaves room for rounding.
    b->setTitleFitWidth(100);
    // This pointer is read again after the title changes to "ok", so the button has to keep the
    // same label object and only update it.
    Label* t = b->getTitleRenderer();
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->getContentSize().width * t->getScaleX(), 100.5f);
    EXPECT_EQ(b->getTitleColor(), Color3B(255, 0, 0));
    b->setTitleText("ok");
    EXPECT_FLOAT_EQ(t->getScaleX(), 1.f);  // short titles are never enlarged
}

TEST_F(UiTest, BrightAndEnabledGreyTheDrawing) {
    auto v = Layout::create();
    v->setSize({100, 100});
    v->setBackgroundColor({200, 200, 200, 255});
    scene->addChild(v);
    // Recording has to be on before the scene is drawn, or there would be no quads to compare. The
    // layout's background is the only thing the test adds to the scene, so the last quad submitted
    // stands for it.
    null->setRecording(true);
    director().drawScene();
    ASSERT_FALSE(null->submitted().empty());
    // The colour is copied out because the next drawScene submits quads of its own.
    Color4B normal = null->submitted().back().quad.color;
    v->setBright(false);
    director().drawScene();
    Color4B grey = null->submitted().back().quad.color;
    EXPECT_LT(grey.r, normal.r);
    EXPECT_FALSE(v->isBright());
}

TEST_F(UiTest, CheckBoxesToggleOnTapAndAGroupKeepsOneSelected) {
    std::vector<std::shared_ptr<CheckBox>> boxes;
    // The group lives behind a unique_ptr so that it can be destroyed halfway through the test
    // while its boxes stay in the scene.
    auto groupOwner = std::make_unique<CheckBoxGroup>();
    CheckBoxGroup& group = *groupOwner;
    int changedTo = -1;
    group.onChanged([&](CheckBox*, int i) { changedTo = i; });
    for (int i = 0; i < 3; ++i) {
        auto c = CheckBox::create("bg.png", "mark.png");
        // The boxes stand at x 100, 200 and 300, so a tap at x 300 hits index 2.
        c->setPosition(100.f + 100.f * static_cast<float>(i), 100);
        scene->addChild(c);
        boxes.push_back(c);
    }
    std::vector<CheckBox::EventType> events;
    boxes[0]->addEventListener([&](CheckBox*, CheckBox::EventType t) { events.push_back(t); });
    // Outside a group a second tap clears the box again; inside one, further down, it must not.
    tap({100, 100});
    tap({100, 100});
    EXPECT_EQ(events,
              (std::vector<CheckBox::EventType>{CheckBox::EventType::Selected, CheckBox::EventType::Unselected}));
    boxes[0]->setSelected(false);

    for (auto& b : boxes) group.add(b);
    group.select(0);
    EXPECT_EQ(group.selectedIndex(), 0);
    // Choosing box 2 has to clear box 0, which was selected from code, and report the new index to
    // the group's listener.
    tap({300, 100});
    EXPECT_EQ(group.selectedIndex(), 2);
    EXPECT_EQ(changedTo, 2);
    EXPECT_FALSE(boxes[0]->isSelected());
    // Tapping the chosen one again keeps it chosen.
    tap({300, 100});
    EXPECT_TRUE(boxes[2]->isSelected());
    // The box's own listener still hears its taps inside the group.
    tap({100, 100});
    EXPECT_EQ(events.back(), CheckBox::EventType::Selected);
    // The screen dropped its group object: taps still keep one box chosen.
    groupOwner.reset();
    // Box 0 was chosen by the tap before, so this one must both select box 1 and clear box 0. The
    // rule therefore has to live on with the boxes and not depend on the destroyed group object.
    tap({200, 100});
    EXPECT_TRUE(boxes[1]->isSelected());
    EXPECT_FALSE(boxes[0]->isSelected());
}

// The bar is 200 wide and starts at x 100, so the percent is (x - 100) / 2. That gives 25 at 150,
// 50.5 rounded to 51 at 201, and 95 at 290, while 500 would give 200 and is held at 100. The press
// already sets a value, and the release at an unchanged percent adds no entry.
TEST_F(UiTest, SliderReportsWholePercentsFromTouchesAndClamps) {
    auto s = Slider::create("bar.png", "ball.png");
    s->setSize({200, 20});
    s->setPosition(200, 100);  // spans x 100..300
    scene->addChild(s);
    std::vector<int> seen;
    s->addEventListener([&](Slider* sl, Slider::EventType t) {
        if (t == Slider::EventType::PercentChanged) seen.push_back(sl->getPercent());
    });
    press({150, 100});
    move({201, 100});
    move({290, 100});
    move({500, 100});  // past the end
    release({500, 100});
    EXPECT_EQ(seen, (std::vector<int>{25, 51, 95, 100}));
    s->setPercent(140);
    EXPECT_EQ(s->getPercent(), 100);
    s->setPercent(-3);
    EXPECT_EQ(s->getPercent(), 0);
    EXPECT_EQ(seen.size(), 4u);  // setting from code sends nothing
}

TEST_F(UiTest, LoadingBarShowsItsPercentFromEitherSide) {
    auto b = LoadingBar::create("bar.png", 30);
    b->setSize({200, 20});
    // 30 percent of 200 is 60, measured from the left edge. Filling from the right keeps that
    // width and starts at 200 - 60 = 140.
    EXPECT_EQ(b->shownRect(), Rect(0, 0, 60, 20));
    b->setDirection(LoadingBar::Direction::Right);
    EXPECT_EQ(b->shownRect(), Rect(140, 0, 60, 20));
    // Values beyond the range are clamped, so 250 is stored as 100.
    b->setPercent(250);
    EXPECT_EQ(b->getPercent(), 100);
}

TEST_F(UiTest, TextFieldLimitsCharactersMasksPasswordsAndReportsEvents) {
    auto f = TextField::create("name", "", 20);
    f->setPosition(200, 200);
    f->setTextAreaSize({200, 40});
    scene->addChild(f);
    std::vector<TextField::EventType> events;
    f->addEventListener([&](TextField*, TextField::EventType t) { events.push_back(t); });
    // Starting at -1 keeps "never called" apart from the 0 that is reported when the keyboard
    // closes.
    float heightSeen = -1;
    SoftKeyboard::instance().onHeightChanged([&](float h) { heightSeen = h; });

    // An empty field shows its placeholder in place of its text.
    EXPECT_EQ(f->shownText(), "name");
    tap({200, 200});
    EXPECT_TRUE(f->isAttached());
    EXPECT_GT(SoftKeyboard::instance().height(), 0);
    EXPECT_EQ(heightSeen, SoftKeyboard::instance().height());

    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    auto& kb = SoftKeyboard::instance();
    // The limit counts characters, not bytes: these two take six bytes in UTF-8 but use only two
    // of the four places.
    kb.insertText("日本");
    kb.insertText("abc");  // only two fit
    EXPECT_EQ(f->getString(), "日本ab");
    EXPECT_EQ(TextField::charCount(f->getString()), 4u);
    kb.insertText("z");  // full: no event
    kb.deleteBackward();
    EXPECT_EQ(f->getString(), "日本a");
    // Deleting removes a whole character, so the second of these calls takes away the three bytes
    // of one kanji together.
    kb.deleteBackward();
    kb.deleteBackward();
    EXPECT_EQ(f->getString(), "日");
    kb.insertText("\xff\xfe");  // broken UTF-8 is refused
    EXPECT_EQ(f->getString(), "日");

    f->setPasswordEnabled(true);
    // The mask has one star for each character, so the three-byte character left in the field
    // shows as one.
    EXPECT_EQ(f->shownText(), "*");
    kb.enter();
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(kb.height(), 0);
    EXPECT_EQ(heightSeen, 0);
    using E = TextField::EventType;
    // Only changes that took effect are listed: two inserts, since the text typed into the full
    // field and the broken bytes add nothing, then the three deletions between attaching and
    // detaching.
    EXPECT_EQ(events, (std::vector<E>{E::AttachWithIME, E::InsertText, E::InsertText, E::DeleteBackward,
                                      E::DeleteBackward, E::DeleteBackward, E::DetachWithIME}));
    // Text set from code is cut to the limit too.
    f->setString("abcdefgh");
    EXPECT_EQ(f->getString(), "abcd");
}

// Both the placeholder and typed text sit on the middle of a fixed box, with as much room above the ink
// as below it (a field drawn from the top of its box shows the text on its upper rim).
TEST_F(UiTest, TextFieldTextSitsOnTheVerticalMiddleOfItsBox) {
    struct Case {
        const char* name;
        const char* typed;
    };
    // Both cases draw the same letters, once as placeholder and once as typed text. The capital
    // reaches up and the g and y reach below the baseline, so the ink spans the height of a usual
    // line.
    for (const Case& c : {Case{"placeholder", ""}, Case{"typed text", "Hgy"}}) {
        SCOPED_TRACE(c.name);
        // The field of the previous case has to go, or its label could be picked up below.
        scene->removeAllChildren();
        auto f = TextField::create("Hgy", "", 20);
        f->setTextAreaSize({200, 48});
        f->setString(c.typed);
        f->setPosition(200, 200);
        scene->addChild(f);
        frame(0);
        const Label* label = nullptr;
        // Quads from nodes that are not labels fail the cast and are skipped; if several labels
        // were drawn, the last one is used.
        for (const auto& q : null->submitted())
            if (auto* l = dynamic_cast<const Label*>(static_cast<const Node*>(q.quad.source))) label = l;
        ASSERT_NE(label, nullptr);
        // The label's text is rendered once more in its own style to find the rows that hold ink.
        // The surface belongs to the test and has to be freed here.
        SDL_Surface* ink = Fonts::instance().render(label->getString(), label->getStyle());
        ASSERT_NE(ink, nullptr);
        // The loop below reads alpha at byte x * 4 + 3, which holds only for four-byte pixels.
        ASSERT_EQ(ink->format->BytesPerPixel, 4);
        int first = -1, last = -1;
        for (int y = 0; y < ink->h; ++y) {
            // Rows are stepped by pitch, not by width times four, because SDL may pad them. Alpha
            // of 64 or less counts as empty, so faint smoothed edges do not move the limits.
            auto* row = static_cast<const std::uint8_t*>(ink->pixels) + y * ink->pitch;
            for (int x = 0; x < ink->w; ++x)
                if (row[x * 4 + 3] > 64) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        }
        // With a height of 30 and ink on rows 6 to 24, above is 6 and below is 30 - 1 - 24 = 5.
        // The height is copied because the surface is freed next.
        int height = ink->h, above = first, below = height - 1 - last;
        SDL_FreeSurface(ink);
        ASSERT_GE(first, 0);
        EXPECT_LE(std::abs(above - below), 6) << "ink rows " << first << ".." << last << " of " << height;
    }
}

// The keyboard serves one field at a time, so attaching b must detach a. The test still holds b
// when it leaves its parent, so the detaching comes from the removal and not from destruction.
TEST_F(UiTest, AttachingAnotherFieldDetachesTheFirstAndRemovalDetaches) {
    auto a = TextField::create("a");
    auto b = TextField::create("b");
    scene->addChild(a);
    scene->addChild(b);
    a->attachWithIME();
    b->attachWithIME();
    EXPECT_FALSE(a->isAttached());
    EXPECT_TRUE(b->isAttached());
    b->removeFromParent();
    EXPECT_EQ(SoftKeyboard::instance().attached(), nullptr);
    SoftKeyboard::instance().insertText("x");  // nobody listening: nothing happens
    EXPECT_EQ(b->getString(), "");
}

TEST_F(UiTest, CloneCopiesTheSubtreeStatesAndHandlers) {
    auto row = Layout::create();
    row->setName("row");
    row->setSize({300, 60});
    row->setBackgroundColor({10, 20, 30, 255});
    auto btn = Button::create("b.png");
    btn->setName("btnBuy");
    btn->setTitleText("Buy");
    btn->setSize({80, 40});
    btn->setPosition(250, 30);
    btn->setEnabled(true);
    // The handler captures this counter by reference, so a click on the copied button raises the
    // same number.
    int clicks = 0;
    btn->addClickEventListener([&](Widget*) { ++clicks; });
    row->addChild(btn);
    auto label = Text::create("Price 10", "", 20);
    label->setName("labPrice");
    label->setPosition(80, 30);
    row->addChild(label);

    auto copy = row->cloneWidget();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    // The casts check that the clone keeps the concrete widget types. The raw pointers stay usable
    // because copy owns the children.
    auto* b2 = dynamic_cast<Button*>(copy->getChildByName("btnBuy").get());
    auto* t2 = dynamic_cast<Text*>(copy->getChildByName("labPrice").get());
    ASSERT_TRUE(b2 && t2);
    EXPECT_EQ(b2->getTitleText(), "Buy");
    EXPECT_EQ(b2->getContentSize(), Size(80, 40));
    EXPECT_EQ(t2->getString(), "Price 10");
    EXPECT_TRUE(dynamic_cast<Layout*>(copy.get())->hasBackgroundColor());
    // Changing the copy leaves the template alone.
    t2->setString("Price 20");
    EXPECT_EQ(label->getString(), "Price 10");

    copy->setPosition(0, 300);
    // The template row is never added to the scene, so the click counted below can only come from
    // the copy. The button's place within the row is converted to world coordinates because the
    // row itself sits at (0, 300).
    scene->addChild(copy);
    tap(copy->convertToWorldSpace({250, 30}));
    EXPECT_EQ(clicks, 1);
}
