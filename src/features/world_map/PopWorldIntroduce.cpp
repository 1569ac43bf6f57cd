/*
 * Explains the world map with three tabbed pages: two play an endless looping flight from a home
 * base to a target and back, the third is a still picture. The constructor builds the pages
 * hidden, and switchPage() resets the one on show, reveals the chosen one, sets its bullet texts
 * and starts it. Each turn is one sequence run on the page node, whose instant steps start actions
 * on the sprites and whose waits leave time for them. Page numbers run from 1 to 3 while the
 * arrays start at 0, and page 3 has no shadow or explosions, so the animation methods return early
 * for it.
 */
#include "src/features/world_map/PopWorldIntroduce.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/GuideTables.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopWorldIntroduce.h"

namespace korvane {

namespace {

using engine::FiniteActionPtr;
using engine::Sprite;

// Row is the tab number less one, column the bullet's place in the list. There is no row for tab
// 3, so setBullets() must return before it indexes.
constexpr int kBullets[2][3] = {
    {txt::worldview::TapEnemyBaseChoose, txt::worldview::WonBattlePlundersEnemy, txt::worldview::SpyFirstSeeDefends},
    {txt::worldview::TapMineChooseAttack, txt::worldview::HigherMinesYieldBut,
     txt::worldview::TroopBringsGatheredHome}};
constexpr float kClimb = 20;  // how far the plane rises over the ground as it takes off
// Where the explosion points sit on the target.
constexpr engine::Vec2 kBooms[3] = {{-25, 10}, {20, 25}, {5, -20}};
// Seven frames at this rate take 0.007 s, so the burst is over almost at once and its last frame
// fills the rest of the strike's second.
constexpr float kBoomFrameSeconds = 0.001f;
// The name shared by all rising icons; resetPage() finds leftover ones by it.
const std::string kResource = "resource";

std::shared_ptr<Sprite> makeSprite(const std::string& frame, engine::Vec2 at, float scale = 1) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

// An instant step: the sequence moves on at once, even if the function has started an action
// lasting seconds. That is why each such step in turn() is followed by a wait of the same length.
FiniteActionPtr callPopWorldIntroduce(std::function<void()> f) { return engine::CallFunc::create(std::move(f)); }
FiniteActionPtr waitPopWorldIntroduce(float seconds) { return engine::DelayTime::create(seconds); }

// The five resource icons rising from a point, one every 0.5 s, with the gain or loss beside them: 3 s in all.
FiniteActionPtr resourceRise(engine::Node& host, engine::Vec2 at, const std::string& label, engine::Color4B colour) {
    // The host is captured by reference and must outlive the sequence. turn() passes the page that
    // runs the sequence, so the steps end with it.
    std::vector<FiniteActionPtr> steps;
    for (const char* icon : {"jewel.png", "iron.png", "oil.png", "cu.png", "si.png"}) {
        std::string name = icon;
        steps.push_back(callPopWorldIntroduce([&host, at, name, label, colour] {
            auto s = makeSprite(name, at);
            s->setName(kResource);
            // The amount is a child of the icon, so it needs cascading opacity to fade out
            // together with it.
            s->setCascadeOpacityEnabled(true);
            auto text = engine::Label::createWithSystemFont(label, 20);
            text->setTextColor(colour);
            text->setPosition(s->getContentSize().width + 20, s->getContentSize().height / 2);
            s->addChild(text);
            // Each icon lives 1.1 s and removes itself. It runs on its own, not as part of the
            // sequence, so two or three icons can be on screen together.
            s->runAction(engine::Sequence::create(engine::MoveBy::create(1, {0, 70}), engine::FadeOut::create(0.1f),
                                                  engine::RemoveSelf::create()));
            host.addChild(s, 5);
        }));
        steps.push_back(waitPopWorldIntroduce(0.5f));
    }
    // Icons start at 0, 0.5, 1, 1.5 and 2 s; this extra half second brings the sequence to 3 s.
    // The last icon goes at 3.1 s, slightly into the next step.
    steps.push_back(waitPopWorldIntroduce(0.5f));
    return engine::Sequence::create(steps);
}

}  // namespace

PopWorldIntroduce::PopWorldIntroduce(const engine::Value&) : ViewClass("PopWorldIntroduce") {
    if (auto t = child<engine::ui::Text>(nodes::PopWorldIntroduce::labTitle))
        t->setString(TT(txt::worldview::WorldMap).text());
    if (auto b = child<engine::ui::Button>(nodes::PopWorldIntroduce::btnAttack))
        b->setTitleText(TT(txt::worldview::Attack).text());
    if (auto b = child<engine::ui::Button>(nodes::PopWorldIntroduce::btnGetResource))
        b->setTitleText(TT(txt::worldview::Gather).text());
    if (auto b = child<engine::ui::Button>(nodes::PopWorldIntroduce::btnCooperation))
        b->setTitleText(TT(txt::worldview::Cooperate).text());
    if (auto t = child<engine::ui::Text>(nodes::PopWorldIntroduce::lab1))
        t->setString(stringAutoWrap(TT(txt::worldview::WorldMapSharedEvery).text(), 500));
    for (NodeName n :
         {nodes::PopWorldIntroduce::lab1_1, nodes::PopWorldIntroduce::lab1_2, nodes::PopWorldIntroduce::lab1_3})
        if (auto l = child(n)) l->setVisible(false);
    if (auto help = child<engine::ui::Button>(nodes::PopWorldIntroduce::btnHelp)) {
        const auto tex = ViewLang::getTex("guidehelp_cycle.png");
        help->loadTextures(tex, tex, tex);
    }
    if (auto port = child(nodes::PopWorldIntroduce::port)) {
        const auto size = port->getContentSize();
        // The unit for the pages' layout, needed before buildPage() runs. In an area 600 wide it
        // is 100, which puts home at (100, 200) and the target at (500, 200).
        w_ = size.width / 6;
        // The map picture across the area's width, stacked upward until it covers it.
        auto probe = Sprite::create("WorldMap_V2.jpg");
        // Fits the picture to the area's width; a picture of no width keeps scale 1 so that
        // nothing is divided by zero.
        const float scale = probe->getContentSize().width > 0 ? size.width / probe->getContentSize().width : 1;
        const float h = probe->getContentSize().height * scale;
        // For an area of 600 by 900 and a picture of 1200 by 800, the scale is 0.5, the height
        // 400, and 900 / 400 rounds up to 3 copies.
        const int copies = h > 0 ? static_cast<int>(std::ceil(size.height / h)) : 1;
        for (int i = 0; i < copies; ++i) {
            auto bg = Sprite::create("WorldMap_V2.jpg");
            bg->setAnchorPoint({0, 0});
            bg->setScale(scale);
            bg->setPosition(0, i * h);
            port->addChild(bg, -1);
        }
        // Pages exist only if the layout has the port node. Without it the entries of pages_ stay
        // null, which the methods below check before they touch a flight's sprites.
        for (int n = 1; n <= 3; ++n) {
            pages_[static_cast<std::size_t>(n - 1)] = buildPage(n);
            port->addChild(pages_[static_cast<std::size_t>(n - 1)]);
        }
    }
    onTap(nodes::PopWorldIntroduce::btnAttack, [this] { switchPage(1); });
    onTap(nodes::PopWorldIntroduce::btnGetResource, [this] { switchPage(2); });
    onTap(nodes::PopWorldIntroduce::btnCooperation, [this] { switchPage(3); });
    onTap(nodes::PopWorldIntroduce::btnClose, [this] {
        auto self = shared_from_this();
        removeFromParent();
    });
    onTap(nodes::PopWorldIntroduce::btnHelp, [this] {
        // The popup removes itself before the guide starts; this pointer keeps it alive until the
        // handler is through.
        auto self = shared_from_this();
        removeFromParent();
        ViewHooks::instance().runGuide(std::string(GuideName::World));
    });
}

// Null for a number outside 1 to 3, for a page not built and for a name the page lacks, such as
// "shadow" on page 3.
std::shared_ptr<engine::Sprite> PopWorldIntroduce::sprite(int n, const std::string& name) const {
    auto* p = n >= 1 && n <= 3 ? page(n) : nullptr;
    return p ? std::dynamic_pointer_cast<Sprite>(p->getChildByName(name)) : nullptr;
}

// Fills both the node tree and flights_[n - 1]: the sprites are children of the page, and the
// flight keeps pointers to them for the animation.
engine::NodePtr PopWorldIntroduce::buildPage(int n) {
    auto page = engine::Node::create();
    page->setName("page" + std::to_string(n));
    page->setVisible(false);
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    const engine::Vec2 home{w_, 2 * w_}, target{5 * w_, 2 * w_};
    f.targetFrame = n == 1 ? "WorldPlayer02.png" : "worldIron2.png";
    // An empty name means the target keeps its look when struck; only the enemy base of page 1
    // changes.
    f.struckFrame = n == 1 ? "WorldPlayer01.png" : "";
    f.home = makeSprite("WorldPlayer03.png", home, 0.7f);
    f.target = makeSprite(f.targetFrame, target, n == 1 ? 0.7f : 1);
    f.marker = makeSprite("l_selectHold.png", target);
    f.plane = makeSprite("plane_group_4.png", home);
    const std::pair<const char*, std::shared_ptr<Sprite>> named[] = {
        {"marker", f.marker}, {"home", f.home}, {"target", f.target}, {"plane", f.plane}};
    for (const auto& [name, s] : named) {
        s->setName(name);
        page->addChild(s);
    }
    // Page 3 is finished here, with the plane at the midpoint: for a unit of 100 that is (300,
    // 220). The shadow and explosion pointers stay null, so resetPose() must not be called for it.
    if (n == 3) {
        // The still picture: the plane on its way to the marked mine.
        f.plane->setPosition((home + target) / 2 + engine::Vec2{0, kClimb});
        return page;
    }
    f.shadow = makeSprite("plane_group_shadow_4.png", home, 0.4f);
    f.shadow->setName("shadow");
    page->addChild(f.shadow);
    // The shadow was added after the plane, so the plane needs a higher order to be drawn over it;
    // the explosions at 2 lie above both.
    f.plane->setLocalZOrder(1);
    for (std::size_t i = 0; i < f.booms.size(); ++i) {
        f.booms[i] = makeSprite("bh1.png", target + kBooms[i]);
        f.booms[i]->setName("boom" + std::to_string(i + 1));
        page->addChild(f.booms[i], 2);
    }
    // Needs the shadow and all explosion sprites, so it comes last.
    resetPose(n);
    return page;
}

// Brings a page to rest, unlike resetPose(), which also runs at the start of every turn. The
// page's own sequence is stopped first so that no later step can fire on the reset sprites.
void PopWorldIntroduce::resetPage(int n) {
    if (n == 3) return;
    auto* page = pages_[static_cast<std::size_t>(n - 1)].get();
    if (!page) return;
    page->stopAllActions();
    // The pulse has to be stopped before resetPose(), which puts the marker back to scale 1 only
    // when no action runs on it.
    flights_[static_cast<std::size_t>(n - 1)].marker->stopAllActions();
    // Icons still rising from the last turn go with it (a new turn lets them finish).
    while (auto icon = page->getChildByName(kResource)) icon->removeFromParent();
    resetPose(n);
}

// The start pose of a turn; the marker's pulse goes on.
void PopWorldIntroduce::resetPose(int n) {
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    // Clears what the last turn may have left running, so that old moves and fades do not work
    // against the new pose. The marker is left out on purpose: its pulse spans turns.
    for (auto& s : {f.home, f.target, f.shadow, f.plane}) s->stopAllActions();
    const engine::Vec2 home{w_, 2 * w_};
    // Undoes the struck look from the turn before.
    f.target->setSpriteFrame(f.targetFrame);
    f.marker->setVisible(true);
    if (f.marker->getNumberOfRunningActions() == 0) f.marker->setScale(1);
    f.plane->setSpriteFrame("plane_group_4.png");
    f.shadow->setSpriteFrame("plane_group_shadow_4.png");
    f.plane->setPosition(home);
    f.shadow->setPosition(home);
    // Both start invisible because take-off fades them in; the shadow's small scale below is
    // likewise the start of its growth to 0.7.
    f.plane->setOpacity(0);
    f.shadow->setOpacity(0);
    f.shadow->setScale(0.4f);
    for (auto& b : f.booms) {
        b->stopAllActions();
        b->setSpriteFrame("bh1.png");
        b->setVisible(false);
    }
}

// One turn, 14 s: take-off 1, flight 1.5, strike 1, leaving 1, plunder 3, return 3.5 (1 in, 1.5 over, 1 out),
// gain 3. The steps run on the page and its sprites, so resetting the page or closing the popup stops them.
std::shared_ptr<engine::Action> PopWorldIntroduce::turn(int n) {
    // The action returned has to run on this page: the resource steps hold a reference to it, and
    // resetPage() stops the turn through it.
    auto* page = pages_[static_cast<std::size_t>(n - 1)].get();
    const Flight& f = flights_[static_cast<std::size_t>(n - 1)];
    const engine::Vec2 home{w_, 2 * w_}, target{5 * w_, 2 * w_}, up{0, kClimb};
    auto plane = f.plane, shadow = f.shadow, marker = f.marker, struck = f.target;
    const std::string struckFrame = f.struckFrame;
    const auto booms = f.booms;
    const float onward = w_ / 2;  // how far the plane goes on past the target as it leaves
    // Calls make once for each sprite, since one action object cannot drive two nodes. The flag
    // tells the plane (true) from its shadow, whose path lies kClimb lower.
    auto both = [plane, shadow](auto make) {
        plane->runAction(make(true));
        shadow->runAction(make(false));
    };
    // The waits alone set the length of a turn: 1 + 1.5 + 1 + 1 + 3 + 1 + 1.5 + 1 + 3 = 14.
    // Changing the duration of an action means changing the wait after it too, or the next step
    // starts early or late.
    return engine::RepeatForever::create(engine::Sequence::create(std::vector<FiniteActionPtr>{
        callPopWorldIntroduce([this, n] { resetPose(n); }),
        // Take-off: the plane fades in while climbing, its shadow grows and fades in.
        callPopWorldIntroduce([plane, shadow, up] {
            plane->runAction(engine::Spawn::create(engine::FadeIn::create(1), engine::MoveBy::create(1, up)));
            shadow->runAction(engine::Spawn::create(engine::ScaleTo::create(1, 0.7f), engine::FadeIn::create(1)));
        }),
        waitPopWorldIntroduce(1),
        callPopWorldIntroduce([both, target, up] {
            // With a unit of 100 the plane heads for (500, 220) and the shadow for (500, 200),
            // which keeps the height gained at take-off.
            both([&](bool isPlane) { return engine::MoveTo::create(1.5f, isPlane ? target + up : target); });
        }),
        waitPopWorldIntroduce(1.5f),
        // Strike: the explosion points play once and stay until the strike ends.
        callPopWorldIntroduce([booms, marker] {
            const auto frames = engine::Animate::animationFromFrameNames(
                {"bh1.png", "bh2.png", "bh3.png", "bh4.png", "bh5.png", "bh6.png", "bh7.png"}, kBoomFrameSeconds);
            // Taken off the pause below so that a burst lasts exactly the strike's 1 s: 0.007
            // played plus 0.993 held.
            const float played = kBoomFrameSeconds * 7;
            for (const auto& b : booms)
                b->runAction(engine::Sequence::create(engine::Show::create(), engine::Animate::create(frames),
                                                      engine::DelayTime::create(1 - played), engine::Hide::create()));
            // The marker stays hidden for the rest of the turn; resetPose() shows it again at the
            // start of the next.
            marker->setVisible(false);
        }),
        waitPopWorldIntroduce(1),
        callPopWorldIntroduce([struck, struckFrame, both, onward] {
            if (!struckFrame.empty()) struck->setSpriteFrame(struckFrame);
            both([&](bool) {
                return engine::Spawn::create(engine::FadeOut::create(1), engine::MoveBy::create(1, {onward, 0}));
            });
        }),
        waitPopWorldIntroduce(1),
        resourceRise(*page, target, "-100", {254, 0, 0, 255}),
        // Back home, facing it.
        callPopWorldIntroduce([plane, shadow, both, target, up] {
            // Both sprites are faded out by now and stand half a unit past the target, so the
            // change of frame and the jump back to it go unseen.
            plane->setSpriteFrame("plane_group_2.png");
            shadow->setSpriteFrame("plane_group_shadow_2.png");
            plane->setPosition(target + up);
            shadow->setPosition(target);
            both([](bool) { return engine::FadeIn::create(1); });
        }),
        waitPopWorldIntroduce(1),
        callPopWorldIntroduce([both, home, up] {
            both([&](bool isPlane) { return engine::MoveTo::create(1.5f, isPlane ? home + up : home); });
        }),
        waitPopWorldIntroduce(1.5f),
        callPopWorldIntroduce([both] { both([](bool) { return engine::FadeOut::create(1); }); }),
        waitPopWorldIntroduce(1),
        resourceRise(*page, home, "+100", {40, 229, 40, 255}),
    }));
}

// Expects a page at rest, as switchPage() leaves it: a second call without a reset would run two
// turns and two pulses at once.
void PopWorldIntroduce::startPage(int n) {
    if (n == 3) return;
    auto* page = pages_[static_cast<std::size_t>(n - 1)].get();
    if (!page) return;
    const auto& f = flights_[static_cast<std::size_t>(n - 1)];
    // The pulse takes 1 s and runs on the marker itself, apart from the page's 14 s turn, so it
    // goes on unbroken when a turn starts over.
    f.marker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.3f), engine::ScaleTo::create(0.5f, 1))));
    page->runAction(turn(n));
}

void PopWorldIntroduce::setBullets(int tab) {
    if (tab == 3) return;
    for (int i = 0; i < 3; ++i) {
        auto item = child("item_" + std::to_string(i));
        // An item or label absent from the layout is skipped and the other bullets are still set.
        if (!item) continue;
        auto lab = std::dynamic_pointer_cast<engine::ui::Text>(item->getChildByName("lab"));
        if (!lab) continue;
        // Wrapped first, because the item's height and the places of label and dot all follow from
        // the wrapped text's height.
        lab->setString(stringAutoWrap(TT(kBullets[tab - 1][i]).text(), 490));
        const float h = lab->getContentSize().height;
        // For a text 60 high the item becomes 70, the label sits at 65 and the dot at 35, half way
        // up the item.
        item->setContentSize({530, h + 10});
        lab->setPosition(lab->getPosition().x, h + 5);
        if (auto dot = item->getChildByName("dot")) dot->setPosition(dot->getPosition().x, h + 5 - h / 2);
    }
    // The items' heights have changed, so the list has to lay them out again.
    if (auto list = child<engine::ui::ListView>(nodes::PopWorldIntroduce::ListView)) list->refreshView();
}

void PopWorldIntroduce::switchPage(int n) {
    // Resets the page on show even when it is the one chosen again, which the second loop does not
    // do. Tapping the current tab thus restarts its turn from the beginning.
    for (int i = 1; i <= 3; ++i) {
        auto* p = page(i);
        if (p && p->isVisible()) resetPage(i);
    }
    static const char* const kTabs[] = {"btnAttack", "btnGetResource", "btnCooperation"};
    for (int i = 1; i <= 3; ++i) {
        auto* p = page(i);
        auto tab = child<engine::ui::Button>(kTabs[i - 1]);
        if (i == n) {
            if (p) p->setVisible(true);
            if (tab) tab->loadTextureNormal("button1.png");
        } else {
            if (p) {
                p->setVisible(false);
                resetPage(i);
            }
            if (tab) tab->loadTextureNormal("button2.png");
        }
    }
    // The new page is visible and at rest by now, so its turn can start from the first step.
    page_ = n;
    setBullets(n);
    startPage(n);
}

void PopWorldIntroduce::onEnter() {
    ViewClass::onEnter();
    // Every entry into the scene begins at the first tab, and with it the first flight.
    switchPage(1);
}

}  // namespace korvane
