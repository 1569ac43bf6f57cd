// Still widgets and labels replayed from their subtree's record: every change of what they draw, through a
// widget's setters or straight on the images and text it draws, is drawn afresh; kinds that draw from
// anything else are never replayed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Special.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using scenetest::sameFrames;
using scenetest::visitedFromNothing;
using uitest::UiTest;

namespace {

// Pictures by file name, each its own texture, so that a picture swapped shows in the quads.
void addPicture(const std::string& name, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    // Callers here pass the same size and the fill colour is fixed, so swapping one picture for
    // another changes which texture a quad uses and not its shape.
    TextureCache::instance().addTexture(name, std::make_shared<Texture>(s, name));
}

// A screen's worth of widgets under a plain holder, inside a clipping panel that holds a clipping list.
struct StillScreen {
    // Sits between the scene and the panel, so a change deep in the panel has to be noticed
    // through one more level that draws nothing itself.
    NodePtr holder = Node::create();
    std::shared_ptr<Layout> panel = Layout::create();
    std::shared_ptr<Button> button, zoomer;
    std::shared_ptr<ImageView> image;
    std::shared_ptr<Text> text;
    std::shared_ptr<TextBMFont> digits;
    std::shared_ptr<CheckBox> box;
    std::shared_ptr<Slider> slider;
    std::shared_ptr<LoadingBar> bar;
    std::shared_ptr<TextField> field;
    std::shared_ptr<RichText> rich;
    // Kept apart from the rich text that draws it, so that a test can turn the sprite directly and
    // can still hold it after the rich text is gone.
    std::shared_ptr<Sprite> richPicture;
    std::shared_ptr<ListView> list;
    std::vector<std::shared_ptr<Text>> rows;
    std::shared_ptr<DrawNode> shapes = DrawNode::create();
    std::shared_ptr<Sprite> sweepPicture;
    std::shared_ptr<ProgressTimer> sweep;

    // Builds the whole screen and hangs it under the scene. The pictures are registered first
    // because the widgets below name them. The starting values (slider 30, bar 40, sweep 30)
    // differ from the ones the change table sets later, so that setting them is a real change.
    explicit StillScreen(Scene& scene) {
        for (const char* p : {"normal.png", "pressed.png", "other.png", "box.png", "cross.png", "track.png", "fill.png",
                              "ball.png", "row.png"})
            addPicture(p, 40, 20);
        // Positions are in the panel's space, and the panel itself sits at (10, 20) in the holder.
        auto place = [&](const WidgetPtr& w, float x, float y) {
            w->setPosition(x, y);
            panel->addChild(w);
        };
        panel->setContentSize({600, 900});
        panel->setPosition(10, 20);
        panel->setClippingEnabled(true);
        panel->setBackgroundColor({30, 30, 60, 255});
        button = Button::create("normal.png", "pressed.png");
        button->setTitleText("Go");
        place(button, 100, 850);
        zoomer = Button::create("normal.png");
        place(zoomer, 200, 850);
        image = ImageView::create("other.png");
        place(image, 300, 850);
        text = Text::create("Words on a screen", "", 22);
        place(text, 150, 780);
        digits = TextBMFont::create("12345");
        place(digits, 400, 780);
        box = CheckBox::create("box.png", "cross.png");
        place(box, 100, 700);
        slider = Slider::create("track.png");
        slider->loadSlidBallTextures("ball.png", "pressed.png");
        slider->loadProgressBarTexture("fill.png");
        slider->setPercent(30);
        place(slider, 250, 700);
        bar = LoadingBar::create("fill.png", 40);
        place(bar, 400, 700);
        field = TextField::create("Your name", "", 20);
        place(field, 150, 620);
        rich = RichText::create();
        rich->pushBackElement(RichElement::textRun(0, {255, 255, 0}, 255, "Rich ", "", 20));
        rich->pushBackElement(RichElement::textRun(0, {0, 255, 255}, 255, "text runs", "", 20));
        richPicture = Sprite::create("ball.png");
        rich->pushBackElement(RichElement::custom(0, richPicture));
        place(rich, 400, 620);
        list = ListView::create();
        list->setContentSize({200, 200});
        list->setItemsMargin(4);
        // Twelve rows at font size 20 with gaps of 4 overflow the list's height of 200, which
        // gives the scrolling cases something to scroll and the list something to clip.
        for (int i = 0; i < 12; ++i) {
            auto row = Text::create("Row " + std::to_string(i), "", 20);
            rows.push_back(row);
            list->pushBackCustomItem(row);
        }
        place(list, 200, 300);
        // Two shapes are there from the start, so adding a dot and clearing the node both change
        // what is drawn.
        shapes->drawSolidRect({0, 0}, {30, 10}, {255, 255, 255, 255});
        shapes->drawSegment({0, 20}, {40, 30}, 2, {255, 0, 0, 255});
        place(shapes, 450, 400);
        sweepPicture = Sprite::create("fill.png");
        sweep = ProgressTimer::create(sweepPicture);
        sweep->setPercentage(30);
        place(sweep, 500, 300);
        holder->addChild(panel);
        scene.addChild(holder);
    }
};

struct WidgetChange {
    const char* what;
    // Runs on a screen that has just been wholly replayed, and is followed by a single frame.
    std::function<void(StillScreen&)> apply;
    // When set, the comparison with the frame before the change is skipped; the record must still
    // be dropped.
    bool pixelsOnly = false;  // a text's colour or alignment: seen only in the picture
};

}  // namespace

// For each change, a new screen is stepped until its quads all come from records, then changed
// once. The next frame must replay fewer quads than it draws, look different and equal a fresh
// visit of the scene; after that the screen must settle into full replay again.
TEST_F(UiTest, StillWidgetsReplayTheirQuadsAndAnyChangeDrawsThemAfresh) {
    long quads = 0, replayed = 0;
    auto step = [&] {
        // The renderer's counters keep running, so a frame's own share is the difference: 500
        // quads before and 560 after means 60 in this frame. This needs a copy of the stats, as
        // the frame changes them.
        const RenderStats before = null->stats();
        frame(0.016f);
        quads = null->stats().quads - before.quads;
        replayed = null->stats().replayed - before.replayed;
    };
    // Frames until one is wholly replayed (within a deadline), each equal to the scene visited afresh.
    auto untilReplayed = [&] {
        // At most 200 frames of 0.016 s, about 3.2 s of scene time, so a screen that never settles
        // fails instead of hanging the test.
        for (int i = 0; i < 200; ++i) {
            step();
            // The frame's counts are already taken and the next step starts from new ones, so
            // whatever the fresh visit adds to the counters does not disturb them. EXPECT is used
            // since ASSERT cannot return from a lambda that yields a bool.
            EXPECT_TRUE(sameFrames(null->submitted(), visitedFromNothing(*scene))) << "frame " << i;
            // Without the check for quads, an empty frame would pass as wholly replayed, 0 of 0.
            if (quads > 0 && replayed == quads) return true;
        }
        return false;
    };
    // The cases come in two sorts: setters of the widget itself, and changes made behind its back
    // on the label, sprite or node it draws. The second sort checks that the inner node's change
    // also reaches the records above it.
    const std::vector<WidgetChange> changes = {
        {"button pressed", [](StillScreen& s) { s.button->setHighlighted(true); }},
        {"button without a pressed image pressed", [](StillScreen& s) { s.zoomer->setHighlighted(true); }},
        {"button disabled", [](StillScreen& s) { s.button->setEnabled(false); }},
        {"button greyed", [](StillScreen& s) { s.zoomer->setBright(false); }},
        {"button title", [](StillScreen& s) { s.button->setTitleText("Stop now"); }},
        {"button title size", [](StillScreen& s) { s.button->setTitleFontSize(34); }},
        {"button title colour",
         [](StillScreen& s) {
             s.button->setTitleColor({255, 0, 0});
         },
         true},
        {"button title fitted", [](StillScreen& s) { s.button->setTitleFitWidth(10); }},
        {"button picture", [](StillScreen& s) { s.button->loadTextureNormal("other.png"); }},
        {"button stretched",
         [](StillScreen& s) {
             s.button->setScale9Enabled(true);
             s.button->setContentSize({120, 40});
         }},
        {"title changed on its label", [](StillScreen& s) { s.button->getTitleRenderer()->setString("Far"); }},
        {"title hidden on its label", [](StillScreen& s) { s.button->getTitleRenderer()->setVisible(false); }},
        {"image picture", [](StillScreen& s) { s.image->loadTexture("normal.png"); }},
        {"image turned on its sprite", [](StillScreen& s) { s.image->getImageRenderer()->setRotation(30); }},
        {"image tinted",
         [](StillScreen& s) {
             s.image->setColor({0, 255, 0});
         }},
        {"text", [](StillScreen& s) { s.text->setString("Other words"); }},
        {"text size", [](StillScreen& s) { s.text->setFontSize(30); }},
        {"text area",
         [](StillScreen& s) {
             s.text->setTextAreaSize({300, 80});
         }},
        {"text outline",
         [](StillScreen& s) {
             s.text->enableOutline({0, 0, 0, 255}, 2);
         }},
        {"text colour",
         [](StillScreen& s) {
             s.text->setTextColor({255, 0, 0, 255});
         },
         true},
        {"text aligned", [](StillScreen& s) { s.text->setTextHorizontalAlignment(TextHAlign::Right); }, true},
        {"text coloured on its label",
         [](StillScreen& s) {
             // The widget's own setter is bypassed here, so the label has to pass the change on by
             // itself.
             s.text->getLabel()->setTextColor({0, 0, 255, 255});
         },
         true},
        {"bitmap text", [](StillScreen& s) { s.digits->setString("678"); }},
        {"check box selected", [](StillScreen& s) { s.box->setSelected(true); }},
        {"check box disabled", [](StillScreen& s) { s.box->setEnabled(false); }},
        {"slider percent", [](StillScreen& s) { s.slider->setPercent(80); }},
        {"slider pressed", [](StillScreen& s) { s.slider->setHighlighted(true); }},
        {"loading bar percent", [](StillScreen& s) { s.bar->setPercent(75); }},
        {"loading bar side", [](StillScreen& s) { s.bar->setDirection(LoadingBar::Direction::Right); }},
        {"text field typed", [](StillScreen& s) { s.field->setString("Ann"); }},
        {"text field placeholder", [](StillScreen& s) { s.field->setPlaceHolder("Who are you?"); }},
        {"text field password",
         [](StillScreen& s) {
             s.field->setString("secret");
             s.field->setPasswordEnabled(true);
         }},
        {"rich text run",
         [](StillScreen& s) {
             // Appended after the two text runs and the sprite, so the earlier runs stay as they
             // were.
             s.rich->pushBackElement(RichElement::textRun(0, {255, 0, 0}, 255, " more", "", 20));
         }},
        {"rich text wraps", [](StillScreen& s) { s.rich->setWrapWidth(60); }},
        {"rich text's own node turned", [](StillScreen& s) { s.richPicture->setRotation(45); }},
        {"list scrolled", [](StillScreen& s) { s.list->jumpToPercentVertical(60); }},
        {"list row added", [](StillScreen& s) { s.list->insertCustomItem(Text::create("New row", "", 20), 0); }},
        {"list row removed", [](StillScreen& s) { s.list->removeItem(0); }},
        {"list row text", [](StillScreen& s) { s.rows[1]->setString("Changed row"); }},
        {"list narrower",
         [](StillScreen& s) {
             s.list->setContentSize({120, 200});
         }},
        {"panel background",
         [](StillScreen& s) {
             s.panel->setBackgroundColor({90, 10, 10, 255});
         }},
        {"panel picture", [](StillScreen& s) { s.panel->setBackgroundImage("row.png"); }},
        {"panel clip off", [](StillScreen& s) { s.panel->setClippingEnabled(false); }},
        {"panel smaller",
         [](StillScreen& s) {
             s.panel->setContentSize({300, 500});
         }},
        {"shape drawn",
         [](StillScreen& s) {
             // Adds to the shapes already there, so only this node's own content grows; no
             // position, size or child changes.
             s.shapes->drawDot({10, 40}, 5, {0, 255, 0, 255});
         }},
        {"shapes cleared", [](StillScreen& s) { s.shapes->clear(); }},
        {"sweep percentage", [](StillScreen& s) { s.sweep->setPercentage(65); }},
        {"sweep as a bar", [](StillScreen& s) { s.sweep->setType(ProgressTimer::Type::Bar); }},
        {"sweep reversed", [](StillScreen& s) { s.sweep->setReverseDirection(true); }},
        {"sweep picture tinted",
         [](StillScreen& s) {
             // The sprite is tinted directly; the sweep that draws with it is not called.
             s.sweepPicture->setColor({0, 0, 255});
         }},
        {"sweep greyed", [](StillScreen& s) { s.sweep->setBright(false); }},
        {"widget hidden", [](StillScreen& s) { s.box->setVisible(false); }},
        {"widget removed", [](StillScreen& s) { s.slider->removeFromParent(); }},
    };
    for (auto& c : changes) {
        SCOPED_TRACE(c.what);
        // The last case's holder still hangs in the scene, though its StillScreen is gone. Taking
        // it out first means that a case sees one screen and none of the earlier changes.
        scene->removeAllChildren();
        StillScreen screen(*scene);
        // Later checks rest on this: if the screen were not wholly replayed before the change, a
        // partly drawn frame after it would prove nothing.
        ASSERT_TRUE(untilReplayed());
        // A copy, because the next step submits a new frame.
        const auto before = null->submitted();
        c.apply(screen);
        // One step only, so the change has to show in the very next frame and not some frames
        // later.
        step();
        // Equal counts would mean that the whole frame still came from records. For example, 60 of
        // 60 replayed is a failure, while 52 of 60 passes, as unchanged parts may still be
        // replayed.
        EXPECT_LT(replayed, quads) << "the change reaches the record above it";
        if (!c.pixelsOnly) {
            // Catches a case whose change has no visible effect, which would match the fresh visit
            // without testing anything.
            EXPECT_FALSE(sameFrames(null->submitted(), before)) << "the change shows";
        }
        EXPECT_TRUE(sameFrames(null->submitted(), visitedFromNothing(*scene)));
        EXPECT_TRUE(untilReplayed()) << "still again, it is recorded again";
    }
}

// Covers the cases where no setter call announces a change: a list moving by itself and a widget
// reading a variable from outside. It then destroys widgets while the nodes they drew live on, and
// changes those nodes.
TEST_F(UiTest, WidgetsThatDrawFromElsewhereAreNeverReplayedStale) {
    StillScreen screen(*scene);
    auto matchesFresh = [&] { return sameFrames(null->submitted(), visitedFromNothing(*scene)); };
    // Gives the records time to form; the check after it only asks that something has been
    // replayed since counting began.
    for (int i = 0; i < 10; ++i) frame(0.016f);
    ASSERT_GT(null->stats().replayed, 0);
    // A list scrolling by itself (an auto scroll) is drawn afresh in every frame it moves.
    screen.list->scrollToPercentVertical(100, 0.3f);
    // Thirty frames of 0.016 s are 0.48 s, longer than the 0.3 s scroll, so the loop covers the
    // moving frames, the stop and some still frames after it.
    for (int i = 0; i < 30; ++i) {
        frame(0.016f);
        ASSERT_TRUE(matchesFresh()) << "frame " << i;
    }
    // A widget of a kind made outside the engine may draw from anything: whatever holds one is never
    // replayed, while the list beside it still replays its own rows.
    struct FromElsewhere : Widget {
        // Points at a variable of the test, so the value can change without the widget or the
        // scene being told.
        const float* x = nullptr;
        void draw(VisitState& st, const Mat4& m, Color4B color) override {
            Quad q;
            // Reads the value anew in each draw; when the rectangle yields no quad to draw,
            // nothing is submitted.
            if (!projectQuad(st, m, Rect(*x, 0, 8, 8), q.pos)) return;
            q.color = color;
            q.source = this;
            st.renderer->drawQuad(nullptr, q);
        }
    };
    float x = 0;
    auto elsewhere = std::make_shared<FromElsewhere>();
    // Set before the widget joins the panel, since drawing follows this pointer unchecked.
    elsewhere->x = &x;
    screen.panel->addChild(elsewhere);
    for (int i = 0; i < 10; ++i) frame(0.016f);
    // A copy taken after ten still frames, so the counts below cover only the frames in which x is
    // stepped.
    const RenderStats still = null->stats();
    for (int i = 0; i < 10; ++i) {
        // Runs 0, 5, 10 up to 45. No setter is called, so from the second round on, a replayed
        // record would show the quad 5 units behind and fail the comparison.
        x = static_cast<float>(5 * i);
        frame(0.016f);
        ASSERT_TRUE(matchesFresh()) << "frame " << i;
    }
    const long quads = null->stats().quads - still.quads, replayed = null->stats().replayed - still.replayed;
    // Both bounds matter: above zero shows that the outside widget does not switch replay off for
    // its neighbours, and below the total shows that some quads were drawn anew.
    EXPECT_GT(replayed, 0);
    EXPECT_LT(replayed, quads);
    elsewhere->removeFromParent();
    // Nodes drawn by a widget tell nothing once they are no longer drawn there, and nothing dangles: a sweep's
    // picture after the sweep, a rich text's own node taken out of its runs after the rich text.
    auto picture = screen.sweepPicture;
    // The panel and the screen each hold the sweep, so both must let go before it is destroyed;
    // the sprite lives on through its own pointers.
    screen.sweep->removeFromParent();
    screen.sweep.reset();
    picture->setColor({1, 2, 3});
    // Index 2 is the sprite's element, after the text runs at 0 and 1. It leaves the runs while
    // the rich text is alive, and is turned only once the rich text has been let go.
    screen.rich->removeElement(2);
    screen.rich->removeFromParent();
    screen.rich.reset();
    screen.richPicture->setRotation(10);
    // A label drawn by a widget that is gone tells nobody of its changes, and nothing dangles.
    auto label = std::static_pointer_cast<Label>(screen.button->getTitleRenderer()->shared_from_this());
    // The label has its own shared pointer by now, which keeps it alive when the button goes.
    screen.button->removeFromParent();
    screen.button.reset();
    label->setString("after");
    // One more frame after these late changes shows that what remains on the screen is still drawn
    // as a fresh visit would draw it.
    frame(0.016f);
    EXPECT_TRUE(matchesFresh());
}
