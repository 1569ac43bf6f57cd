/*
 * Builds each notice in one call, with its children and timed actions, so nothing has to update it
 * afterwards. word and pos put a picture and a text at the screen centre, while res starts its
 * icon groups one after another from timed callbacks. The factories give the notice no parent: the
 * caller adds it to the scene, and a closing RemoveSelf step takes it out again.
 */
#include "src/ui/ActionNotice.h"

#include <cmath>

#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewsHelper.h"

namespace korvane {
namespace {

engine::Vec2 centre() {
    auto screen = ViewsHelper::screenSize();
    return {screen.width / 2, screen.height / 2};
}

// A positive wrap breaks the text at that width; 0, as pos passes it, sets no limit.
std::shared_ptr<engine::Label> noticeText(const std::string& text, float wrap) {
    auto label = engine::Label::createWithSystemFont(text, ActionNotice::kFontSize, {}, engine::TextHAlign::Center);
    if (wrap > 0) label->setMaxLineWidth(wrap);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(centre());
    label->setName("labText");
    return label;
}

}  // namespace

std::shared_ptr<ActionNotice> ActionNotice::word(const TextEntry& text) {
    auto notice = std::make_shared<ActionNotice>();
    notice->kind_ = "word";
    auto label = noticeText(text.text(), kWrapWidth);
    // Measured after the wrap width is set, so the bar grows with the number of lines. The extra
    // 20 leaves 10 units above and below the text, since both share one centre.
    const float height = label->getContentSize().height + 20;
    auto bar = engine::ui::makeImageNode("gTipsBg.png", true, true, {}, {kBarWidth, height});
    bar->setContentSize({kBarWidth, height});
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setPosition(centre());
    bar->setName("imgBg");
    notice->addChild(bar);
    notice->addChild(label);
    // Still for 1 s, then up 20 units in 0.5 s, then gone.
    notice->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::MoveBy::create(0.5f, {0, 20}),
                                               engine::RemoveSelf::create()));
    return notice;
}

std::shared_ptr<ActionNotice> ActionNotice::pos(engine::Vec2 cell) {
    auto notice = std::make_shared<ActionNotice>();
    notice->kind_ = "pos";
    auto badge = engine::ui::makeImageNode("GuankaFontBg_V2.png", true, false, {}, {160, 40});
    badge->setAnchorPoint({0.5f, 0.5f});
    badge->setPosition(centre());
    badge->setName("imgBg");
    notice->addChild(badge);
    // Rounds to the nearest whole number, halves away from zero: 12.6 and 7.2 show as "13.7".
    const auto x = static_cast<long>(std::lround(cell.x));
    const auto y = static_cast<long>(std::lround(cell.y));
    notice->addChild(noticeText(std::to_string(x) + "." + std::to_string(y), 0));
    // The badge fades out after 1 s while the text stays; the notice goes at 2 s.
    badge->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::FadeOut::create(1.0f)));
    notice->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::RemoveSelf::create()));
    return notice;
}

std::shared_ptr<ActionNotice> ActionNotice::res(const std::vector<std::pair<std::string, engine::Vec2>>& icons) {
    auto notice = std::make_shared<ActionNotice>();
    notice->kind_ = "res";
    ActionNotice* self = notice.get();
    // Captures a plain pointer because copies of this lambda end up in the notice's own actions; a
    // shared pointer there would let the notice keep itself alive.
    auto showGroup = [self](std::size_t i, const std::string& texture, engine::Vec2 at) {
        auto group = engine::Node::create();
        group->setName("res" + std::to_string(i + 1));
        group->setPosition(at);
        group->addChild(engine::ui::ParticleSystem::create("Particles/huodedaojuguangxian.plist", 0.8f));
        group->addChild(engine::ui::ParticleSystem::create("Particles/huodedaojuxingxing.plist", 0.8f));
        group->addChild(engine::ui::makeImageNode(texture, true, false, {}, {60, 60}));
        self->addChild(group);
        group->runAction(engine::Sequence::create(engine::MoveBy::create(0.3f, {0, 30}),
                                                  engine::MoveBy::create(0.5f, {0, 30}), engine::RemoveSelf::create()));
    };
    // Leaves before icons[0] is read.
    if (icons.empty()) return notice;
    // One group every 0.2 s, the first at once; the notice goes with the last, 0.8 s after it came.
    showGroup(0, icons[0].first, icons[0].second);
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> steps;
    for (std::size_t i = 1; i < icons.size(); ++i) {
        steps.push_back(engine::DelayTime::create(0.2f));
        // The icon is copied because the caller's vector may be gone when the step runs. With
        // three icons the groups come at 0, 0.2 and 0.4 s and the notice goes at 1.2 s.
        steps.push_back(
            engine::CallFunc::create([showGroup, i, icon = icons[i]] { showGroup(i, icon.first, icon.second); }));
    }
    steps.push_back(engine::DelayTime::create(0.8f));
    steps.push_back(engine::RemoveSelf::create());
    notice->runAction(engine::Sequence::create(steps));
    return notice;
}

}  // namespace korvane
