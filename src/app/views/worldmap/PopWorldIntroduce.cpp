/*
 * Explains the world map in a popup with three tabs, two of them animated. The constructor
 * measures the "port" area, lays the map picture behind it and builds three hidden pages whose
 * sprites are kept in flights_. switchPage is the one way to change tabs: it stops what was
 * running, shows one page, fills the bullet texts and starts that page's endless turn. Page 3 is a
 * still picture, so the reset, start and bullet steps skip it. Positions come in units of w_, a
 * sixth of the area's width.
 */
#include "src/app/views/worldmap/PopWorldIntroduce.h"

#include <cmath>

#include "engine/scene/Action.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/app/TextTable.h"
#include "src/app/ViewLang.h"
#include "src/app/views/ViewHooks.h"
#include "src/model/GuideTables.h"
#include "src/tools/TextWrap.h"

namespace korvane {

namespace {

using engine::FiniteActionPtr;
using engine::Sprite;

// One row for each of tabs 1 and 2, one column per list item: tab 2, item 0 reads text 2143.
constexpr int kBullets[2][3] = {{2140, 2141, 2142}, {2143, 2144, 2145}};

std::shared_ptr<Sprite> sprite(const std::string& frame, engine::Vec2 at, float scale = 1) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

// Five resource icons rising from a point, one every 0.5 s, with the gain or loss beside them.
FiniteActionPtr resourceRise(engine::Node& host, engine::Vec2 at, const std::string& label, engine::Color4B colour) {
    std::vector<FiniteActionPtr> steps;
    for (const char* icon : {"jewel.png", "iron.png", "oil.png", "cu.png", "si.png"}) {
        std::string name = icon;
        // The icon is made when its step runs, not when the sequence is built, so every repeat
        // gets new sprites. The host is held by reference and must outlive the action; here it is
        // the page that runs it.
        steps.push_back(engine::CallFunc::create([&host, at, name, label, colour] {
            auto s = sprite(name, at);
            auto text = engine::Label::createWithSystemFont(label, 20);
            text->setTextColor(colour);
            text->setPosition(s->getContentSize().width + 20, s->getContentSize().height / 2);
            s->addChild(text);
            s->runAction(engine::Sequence::create(engine::MoveBy::create(1, {0, 70}), engine::FadeOut::create(0.1f),
                                                  engine::RemoveSelf::create()));
            host.addChild(s, 5);
        }));
        // Five steps take 2.5 s. An icon lives 1.1 s, so neighbours overlap and the last one is
        // gone 3.1 s after the start.
        steps.push_back(engine::DelayTime::create(0.5f));
    }
    return engine::Sequence::create(steps);
}

}  // namespace

PopWorldIntroduce::PopWorldIntroduce(const engine::Value&) : ViewClass("PopWorldIntroduce") {
    if (auto t = child<engine::ui::Text>("labTitle")) t->setString(TT(2146).text());
    if (auto b = child<engine::ui::Button>("btnAttack")) b->setTitleText(TT(2147).text());
    if (auto b = child<engine::ui::Button>("btnGetResource")) b->setTitleText(TT(2148).text());
    if (auto b = child<engine::ui::Button>("btnCooperation")) b->setTitleText(TT(2149).text());
    if (auto t = child<engine::ui::Text>("lab1")) t->setString(stringAutoWrap(TT(2139).text(), 500));
    for (const char* n : {"lab1_1", "lab1_2", "lab1_3"})
        if (auto l = child(n)) l->setVisible(false);
    if (auto help = child<engine::ui::Button>("btnHelp")) {
        const auto tex = ViewLang::getTex("guidehelp_cycle.png");
        help->loadTextures(tex, tex, tex);
    }
    if (auto port = child("port")) {
        const auto size = port->getContentSize();
        // Must be set before buildPage, which places its sprites by it. An area 600 wide gives
        // 100, so home is at (100, 200) and the target at (500, 200).
        w_ = size.width / 6;
        // The map picture across the area's width, stacked upward until it covers it.
        auto probe = Sprite::create("WorldMap_V2.jpg");
        // A 1000 x 500 picture in an area 600 x 700 gets scale 0.6 and height 300, so 3 copies
        // cover it. A picture without width keeps scale 1, and one without height gives a single
        // copy, which avoids dividing by zero.
        const float scale = probe->getContentSize().width > 0 ? size.width / probe->getContentSize().width : 1;
        const float h = probe->getContentSize().height * scale;
        const int copies = h > 0 ? static_cast<int>(std::ceil(size.height / h)) : 1;
        for (int i = 0; i < copies; ++i) {
            auto bg = Sprite::create("WorldMap_V2.jpg");
            bg->setAnchorPoint({0, 0});
            bg->setScale(scale);
            bg->setPosition(0, i * h);
            port->addChild(bg, -1);
        }
        for (int n = 1; n <= 3; ++n) {
            pages_[static_cast<std::size_t>(n - 1)] = buildPage(n);
            port->addChild(pages_[static_cast<std::size_t>(n - 1)]);
        }
    }
    bindButtons();
}

engine::NodePtr PopWorldIntroduce::buildPage(int n) {
    auto page = engine::Node::create();
    page->setName("page" + std::to_string(n));
    page->setVisible(false);
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    const engine::Vec2 home{w_, 2 * w_}, target{5 * w_, 2 * w_};
    f.home = sprite("WorldPlayer03.png", home, 0.7f);
    f.target = sprite(n == 1 ? "WorldPlayer02.png" : "worldIron2.png", target, 0.7f);
    f.marker = sprite("l_selectHold.png", target);
    f.shadow = sprite("plane_group_shadow_4.png", home, 0.4f);
    f.plane = sprite("plane_group_4.png", home);
    for (auto& s : {f.marker, f.home, f.target, f.shadow, f.plane}) page->addChild(s);
    // The still page shows the plane halfway, at x 300 when w_ is 100.
    if (n == 3) f.plane->setPosition((home + target) / 2);
    return page;
}

// Stops the page's turn and the marker as well, which resetPose leaves running. Without a port the
// pages were never built, hence the null test.
void PopWorldIntroduce::resetPage(int n) {
    if (n == 3) return;
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    auto* page = pages_[static_cast<std::size_t>(n - 1)].get();
    if (!page || !f.plane) return;
    page->stopAllActions();
    f.marker->stopAllActions();
    resetPose(n);
}

// The start pose of a turn; the marker keeps pulsing.
void PopWorldIntroduce::resetPose(int n) {
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    // Runs as the first step of the page's own turn, so it must not stop the page's actions: that
    // would end the turn it belongs to.
    for (auto& s : {f.home, f.target, f.shadow, f.plane}) s->stopAllActions();
    const engine::Vec2 home{w_, 2 * w_};
    f.target->setSpriteFrame(n == 1 ? "WorldPlayer02.png" : "worldIron2.png");
    // The turn hides the marker when the plane arrives, so it is shown again here.
    f.marker->setVisible(true);
    f.plane->setSpriteFrame("plane_group_4.png");
    f.shadow->setSpriteFrame("plane_group_shadow_4.png");
    f.plane->setPosition(home);
    f.shadow->setPosition(home);
    f.plane->setOpacity(0);
    f.shadow->setOpacity(0);
    f.shadow->setScale(0.4f);
}

void PopWorldIntroduce::startPage(int n) {
    if (n == 3) return;
    auto& f = flights_[static_cast<std::size_t>(n - 1)];
    auto* page = pages_[static_cast<std::size_t>(n - 1)].get();
    if (!page || !f.plane) return;
    f.marker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.3f), engine::ScaleTo::create(0.5f, 1))));
    const engine::Vec2 home{w_, 2 * w_}, target{5 * w_, 2 * w_};
    auto plane = f.plane, shadow = f.shadow, marker = f.marker, tgt = f.target;
    const bool attack = n == 1;
    // A flight lasts 4.5 s: 1 to fade in, 1.5 to move, 1 to wait, 1 to fade out. The plane
    // therefore arrives after 2.5 s, just as the marker hides.
    auto fly = [](const std::shared_ptr<Sprite>& s, engine::Vec2 to) {
        s->runAction(engine::Sequence::create(engine::FadeIn::create(1), engine::MoveTo::create(1.5f, to),
                                              engine::DelayTime::create(1), engine::FadeOut::create(1)));
    };
    // One turn of 14 s: out, strike, plunder, back home, gain.
    auto turn = engine::Sequence::create(
        engine::CallFunc::create([this, n] { resetPose(n); }),
        engine::CallFunc::create([plane, shadow, marker, target, fly] {
            fly(plane, target);
            fly(shadow, target);
            shadow->runAction(engine::ScaleTo::create(1, 0.7f));
            marker->runAction(engine::Sequence::create(engine::DelayTime::create(2.5f), engine::Hide::create()));
        }),
        engine::DelayTime::create(3.5f),
        engine::CallFunc::create([tgt, attack] {
            // Comes 3.5 s into the turn, as the plane begins to fade. Only page 1 swaps the
            // target's picture; resetPose puts the old one back.
            if (attack) tgt->setSpriteFrame("WorldPlayer01.png");
        }),
        engine::DelayTime::create(1),
        resourceRise(*page, target, "-100", {254, 0, 0, 255}),
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([plane, shadow, home, fly] {
            // The flight home starts at 7.5 s, after 4.5 s out, 2.5 s of icons and a 0.5 s pause.
            // It needs no new position, as plane and shadow are still at the target. The gain
            // starts at 11 s and the turn ends at 14 s.
            plane->setSpriteFrame("plane_group_2.png");
            shadow->setSpriteFrame("plane_group_shadow_2.png");
            fly(plane, home);
            fly(shadow, home);
        }),
        engine::DelayTime::create(3.5f),
        resourceRise(*page, home, "+100", {40, 229, 40, 255}),
        engine::DelayTime::create(0.5f));
    page->runAction(engine::RepeatForever::create(turn));
}

void PopWorldIntroduce::setBullets(int tab) {
    // kBullets has no third row, so tab - 1 would index past its end.
    if (tab == 3) return;
    for (int i = 0; i < 3; ++i) {
        auto item = child("item_" + std::to_string(i));
        if (!item) continue;
        auto lab = std::dynamic_pointer_cast<engine::ui::Text>(item->getChildByName("lab"));
        if (!lab) continue;
        lab->setString(stringAutoWrap(TT(kBullets[tab - 1][i]).text(), 490));
        const float h = lab->getContentSize().height;
        // The item grows with the wrapped text, with 5 units to spare above and below. A text 40
        // high gives an item 50 high, the label at y 45 and the dot at y 25, the middle of the
        // text.
        item->setContentSize({530, h + 10});
        lab->setPosition(lab->getPosition().x, h + 5);
        if (auto dot = item->getChildByName("dot")) dot->setPosition(dot->getPosition().x, h + 5 - h / 2);
    }
    // The items have new heights, so the list has to be laid out again.
    if (auto list = child<engine::ui::ListView>("ListView")) list->refreshView();
}

void PopWorldIntroduce::switchPage(int n) {
    // Also covers a press on the tab already shown: the loop below resets only the other pages,
    // and without this one startPage would run a second turn on top of the first.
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
    page_ = n;
    setBullets(n);
    startPage(n);
}

void PopWorldIntroduce::onEnter() {
    ViewClass::onEnter();
    // The first tab is chosen on entering rather than in the constructor, so its turn starts with
    // the popup on screen.
    switchPage(1);
}

void PopWorldIntroduce::onButton(const std::string& name) {
    if (name == "btnAttack") return switchPage(1);
    if (name == "btnGetResource") return switchPage(2);
    if (name == "btnCooperation") return switchPage(3);
    if (name == "btnClose" || name == "btnHelp") {
        // Leaving the parent may drop the last owner, so this reference keeps the object alive
        // until the method ends. The guide starts after the popup has been removed.
        auto self = shared_from_this();
        removeFromParent();
        if (name == "btnHelp") ViewHooks::instance().runGuide(std::string(GuideName::World));
    }
}

}  // namespace korvane
