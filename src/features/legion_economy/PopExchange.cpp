/*
 * Lets the player choose how many units of one store entry to exchange, up to a given maximum, by
 * slider or in single steps. The constructor fills the widgets from its arguments and starts at
 * the maximum. Slider and buttons both change count_, which showCount() prints. Confirming hands
 * count_ to the caller's callback, and the popup then waits for the contribution event, to which
 * it listens between onEnter() and onExit(), before closing itself.
 */
#include "src/features/legion_economy/PopExchange.h"

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/features/legion_economy/LegionEconomyViews.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopExchange.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::setText;

constexpr float kPopExchangeDescWidth = 414;

}  // namespace

PopExchange::PopExchange(const engine::Value& args) : ViewBase("PopExchange.csb") {
    setText(child<ui::Text>(nodes::PopExchange::labTitle),
            args.has("title") ? args["title"].toText() : std::string("title"));
    // A negative maximum becomes 0. The count then starts at 0, step() cannot move it and
    // confirm() does nothing.
    maxNum_ = std::max<std::int64_t>(0, args["maxNum"].asInt());
    call_ = args["call"];
    const nlohmann::json item = args["itemData"].toJson();
    // Without an item object the picker still works; the frame, icon, name and description keep
    // what the layout gave them.
    if (item.is_object()) {
        const std::int64_t quality = legion::whole(item, "iconbg");
        if (auto frame = child<ui::ImageView>(nodes::PopExchange::imgFrame))
            frame->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), ui::ImageSource::Frame);
        if (auto icon = child<ui::ImageView>(nodes::PopExchange::imgIcon))
            icon->loadTexture(legion::textOf(item, "icon"), ui::ImageSource::Frame);
        auto name = child<ui::Text>(nodes::PopExchange::labName);
        setText(name, legion::textOf(item, "name"));
        const Rgb c = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
        legion::setColour(name, {c.r, c.g, c.b});
        if (auto desc = child<ui::Text>(nodes::PopExchange::labDesc)) {
            desc->setWrapWidth(kPopExchangeDescWidth);
            desc->setString(legion::textOf(item, "desc"));
        }
    }
    setText(child<ui::Text>(nodes::PopExchange::labCountTitle), TT(txt::shop::Count2).text());
    legion::setTitle(child<ui::Button>(nodes::PopExchange::btnSure), txt::battle::Exchange);
    count_ = maxNum_;
    if (auto slider = child<ui::Slider>(nodes::PopExchange::Slider)) {
        slider->setPercent(100);
        slider->addEventListener([this](ui::Slider* s, ui::Slider::EventType t) {
            if (t == ui::Slider::EventType::PercentChanged) slideTo(s->getPercent());
        });
    }
    onTap(nodes::PopExchange::btnClose, [this] { close(); });
    onTap(nodes::PopExchange::btnSub, [this] { step(-1); });
    onTap(nodes::PopExchange::btnAdd, [this] { step(1); });
    onTap(nodes::PopExchange::btnSure, [this] { confirm(); });
    showCount();
}

void PopExchange::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, &PopExchange::onWarContribution, this);
}

void PopExchange::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void PopExchange::close() { removeFromParent(); }

int PopExchange::sliderPercent() const {
    auto slider = child<ui::Slider>(nodes::PopExchange::Slider);
    return slider ? slider->getPercent() : 0;
}

void PopExchange::slideTo(int percent) {
    // The slider already stands where the player put it, so just the count is derived from it.
    // step() works the other way round and moves the slider to fit the count.
    count_ = legion::pickerCountAt(percent, maxNum_);
    showCount();
}

void PopExchange::step(int by) {
    // The sign of by decides and its size is ignored. With maxNum_ 5, a step up from 5 and a step
    // down from 1 both leave the count alone.
    if (by < 0 && count_ > 1) --count_;
    if (by > 0 && count_ < maxNum_) ++count_;
    if (auto slider = child<ui::Slider>(nodes::PopExchange::Slider))
        slider->setPercent(legion::pickerPercent(count_, maxNum_));
    showCount();
}

void PopExchange::confirm() {
    if (count_ < 1) return;
    // With no callback there is no answer to wait for, so the popup closes at once.
    if (call_.isCallable()) call_.call({engine::Value(count_)});
    else close();
}

void PopExchange::showCount() { setText(child<ui::Text>(nodes::PopExchange::labCount), std::to_string(count_)); }

void PopExchange::onWarContribution(EventDispatcher&, const EventDispatcher::Args& a) {
    // Closes when the first value is below the second: 80 and 100 close it, while 100 and 100 or
    // 120 and 100 leave it open.
    if (a.size() < 2 || a[0].asInt() >= a[1].asInt()) return;
    LayerManager::removeLoading();
    close();
}

}  // namespace korvane
