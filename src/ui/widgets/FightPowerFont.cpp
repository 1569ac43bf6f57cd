/*
 * Shows a number at once through setPower, or counts to it through changeTo. changeTo stores both
 * ends of the count, adds the fading label and, on its first call, starts a wait; once counting_
 * is set, update moves shown_ from from_ to newValue_ over kCount seconds.
 */
#include "src/ui/widgets/FightPowerFont.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/scene/Action.h"

namespace korvane {

std::shared_ptr<FightPowerFont> FightPowerFont::create() { return std::make_shared<FightPowerFont>(); }

FightPowerFont::FightPowerFont() : number_(engine::Label::createWithCharMap("LineNumberFont2.png", 39, 69, '0')) {
    number_->setString("1");
    number_->setAnchorPoint({0.5f, 0.5f});
    addChild(number_);
}

void FightPowerFont::show(std::int64_t value) {
    shown_ = value;
    number_->setString(std::to_string(value));
}

void FightPowerFont::setPower(std::int64_t value) {
    // With the total equal to the number on show, update has nothing left to count.
    oldValue_ = newValue_ = value;
    show(value);
}

void FightPowerFont::changeTo(std::int64_t newValue, std::int64_t change) {
    // Every change counts from the number on show to the new total, so a second change mid-count still
    // ends on the right value.
    from_ = shown_;
    newValue_ = newValue;
    clock_ = 0;
    // The change is printed as given, not worked out from the two totals.
    auto label = engine::Label::createWithSystemFont(fmt::format("{:+d}", change), 60);
    label->setTextColor(change > 0 ? engine::Color4B{0, 255, 0, 255} : engine::Color4B{255, 0, 0, 255});
    label->enableShadow({0, 0, 0, 255}, {2, -2});
    const auto numberSize = number_->getContentSize();
    const auto labelSize = label->getContentSize();
    label->setPosition(labelSize.width / 2 + numberSize.width, numberSize.height / 2);
    // Centres number and label as a pair: beside a label 80 wide, the number moves to x = -40.
    number_->setPositionX(-labelSize.width / 2);
    number_->addChild(label);
    labChanges_.push_back(label);
    // A strong pointer would let the label keep itself alive through its own action.
    std::weak_ptr<engine::Label> weak = label;
    label->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), engine::FadeOut::create(0.3f),
                                              engine::CallFunc::create([this, weak] {
                                                  if (auto l = weak.lock()) std::erase(labChanges_, l);
                                              }),
                                              engine::RemoveSelf::create()));
    // changed_ stays true, so only the first change waits.
    if (!changed_) {
        changed_ = true;
        counting_ = false;
        scheduleOnce([this](float) { counting_ = true; }, "countStart", kCount);
        scheduleUpdate();
    }
}

void FightPowerFont::update(float dt) {
    if (!counting_ || shown_ == newValue_) return;
    clock_ += dt;
    // p is the share still to go. From 100 to 200 after 0.25 s it is 0.75, which shows 125; from 1
    // s on it is 0, which gives the new total.
    const double p = std::max(0.0, 1.0 - clock_ / kCount);
    show(static_cast<std::int64_t>(
        std::floor(static_cast<double>(newValue_) - static_cast<double>(newValue_ - from_) * p)));
}

}  // namespace korvane
