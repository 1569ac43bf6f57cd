/*
 * Lays out the stacks from army::pickerOffers as cards, three to a row, and lets the player take a
 * count from one of them. offers_ and cards_ run in step: a card's tag is its place plus 1, and
 * lookups go back through tag - 1. select() sets the limit most_ and starts the count there; the
 * slider and the two step buttons then move count_ within that limit, and showCount() writes the
 * labels after each change. ok() packs the selected id and count_ into a troop unit for the
 * caller's callback.
 */
#include "src/features/army/ChooseArmyLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/ChooseArmyLayer.h"

namespace korvane {
namespace {

using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchEventType;

// Three cards take 5 + 3 * 180 + 2 * 10 = 565 of the 580 row width, so a wider card or gap needs a
// wider row too.
constexpr float kCardW = 180, kCardH = 200, kRowW = 580;

using viewnodes::setText;

}  // namespace

ChooseArmyLayer::ChooseArmyLayer(const engine::Value& args) : ViewClass("ChooseArmyLayer") {
    for (auto node : {nodes::ChooseArmyLayer::btnClose, nodes::ChooseArmyLayer::btnCancel})
        onTap(node, [this] { close(); });
    onTap(nodes::ChooseArmyLayer::btnSub, [this] { change(-1); });
    onTap(nodes::ChooseArmyLayer::btnAdd, [this] { change(1); });
    onTap(nodes::ChooseArmyLayer::btnOk, [this] { ok(); });
    index_ = static_cast<int>(args["index"].asInt());
    callback_ = args["callback"];
    setText(child(nodes::ChooseArmyLayer::labTitle), TT(txt::army::ChooseTanks));
    setText(child(nodes::ChooseArmyLayer::labCaption), TT(txt::shop::Count));
    if (auto b = child<engine::ui::Button>(nodes::ChooseArmyLayer::btnCancel))
        b->setTitleText(TT(txt::common::Cancel).text());
    if (auto b = child<engine::ui::Button>(nodes::ChooseArmyLayer::btnOk))
        b->setTitleText(TT(txt::settings::Confirm).text());
    if (auto slider = child<engine::ui::Slider>(nodes::ChooseArmyLayer::Slider))
        slider->addEventListener([this](engine::ui::Slider* s, engine::ui::Slider::EventType t) {
            if (t == engine::ui::Slider::EventType::PercentChanged) setFromSlider(s->getPercent());
        });

    const auto& p = Player::instance();
    maxTanks_ = PlayerRules::getMaxUnitCountPerSlot(p);
    std::vector<proto::TroopUnitProto> ready;
    // List entries that hold no TroopUnitProto are passed over; the others are the units whose
    // tanks pickerOffers takes off the base stock.
    for (const auto& v : args["tanksReady"].asList())
        if (auto u = v.messageAs<proto::TroopUnitProto>()) ready.push_back(*u);
    offers_ = army::pickerOffers(p, ready);

    auto list = child<engine::ui::ListView>(nodes::ChooseArmyLayer::lvTanks);
    std::shared_ptr<engine::ui::Layout> row;
    for (std::size_t i = 0; i < offers_.size(); ++i) {
        // The first pass has i = 0, so a row exists before any card is added to one.
        if (i % 3 == 0) {
            row = engine::ui::Layout::create();
            row->setContentSize({kRowW, kCardH + 10});
            if (list) list->pushBackCustomItem(row);
        }
        const auto& o = offers_[i];
        const auto* tank = tableRows<TankPropertyConfigRow>().byKey(std::int64_t{o.id});
        // An offer without a config row still gets a card, with empty icon and name: leaving it
        // out would shift the later tags away from their offers.
        if (!tank) engine::log().warn("ChooseArmyLayer: tank {} has no TankPropertyConfig row", o.id);
        auto card = ImageView::create("c_selectBg.png", ImageSource::Frame);
        card->setName("imageBg");
        card->setTag(static_cast<int>(i + 1));
        card->setScale9Enabled(true);
        card->setSize({kCardW, kCardH});
        // Centre of the card within its row: the fifth offer (i = 4) is in column 1, at x = 90 + 5
        // + 190 = 285.
        card->setPosition({kCardW / 2 + 5 + static_cast<float>(i % 3) * (kCardW + 10), (kCardH + 10) / 2});
        const int tag = static_cast<int>(i + 1);
        korvane::onTap(*card, [this, tag] { select(tag); });
        auto icon = ImageView::create(tank ? tank->icon : std::string(), ImageSource::Frame);
        icon->setName("imgIcon");
        icon->setPosition({kCardW / 2, 120});
        card->addChild(icon);
        auto name = Text::create(tank ? tank->name : std::string(), "", 20);
        name->setName("labName");
        name->setPosition({kCardW / 2, 50});
        if (auto c = UtilTools::TankQuality(o.color)) name->setTextColor({c->r, c->g, c->b, 255});
        card->addChild(name);
        auto left = Text::create(std::to_string(o.count), "", 20);
        // select() and showCount() find labCount, labChosen and imgMark by name, so a rename has
        // to be made there too.
        left->setName("labCount");
        // Anchored at its right edge, so longer numbers grow leftwards and stay inside the card.
        left->setAnchorPoint({1, 0.5f});
        left->setPosition({kCardW - 12, kCardH - 20});
        card->addChild(left);
        auto chosen = Text::create("", "", 22);
        chosen->setName("labChosen");
        chosen->setTextColor({40, 229, 40, 255});
        chosen->setPosition({kCardW / 2, 20});
        chosen->setVisible(false);
        card->addChild(chosen);
        auto mark = ImageView::create("c_selectFront.png", ImageSource::Frame);
        mark->setName("imgMark");
        mark->setScale9Enabled(true);
        mark->setSize({kCardW, kCardH});
        mark->setPosition({kCardW / 2, kCardH / 2});
        mark->setVisible(false);
        card->addChild(mark);
        row->addChild(card);
        cards_.push_back(card);
    }
    // Runs last because select() reads both offers_ and cards_. With nothing to offer, selected_
    // stays -1 and showCount() writes 0.
    if (!offers_.empty()) select(1);
    else showCount();
}

// Null for -1, 0 and tags past the end; select() and showCount() use that as their test for a real
// card.
engine::NodePtr ChooseArmyLayer::card(int tag) const {
    return tag >= 1 && tag <= static_cast<int>(cards_.size()) ? cards_[static_cast<std::size_t>(tag - 1)] : nullptr;
}

// Puts all cards back to their full stock before marking the new one. The limit is the smaller of
// slot maximum and stock: 50 idle tanks and a maximum of 30 give most_ = 30 and count_ = 30, with
// 20 shown as left. Choosing the same tag again returns early, so a count already set is kept.
void ChooseArmyLayer::select(int tag) {
    if (tag == selected_ || !card(tag)) return;
    for (int k = 1; k <= static_cast<int>(cards_.size()); ++k) {
        auto c = std::dynamic_pointer_cast<engine::ui::Widget>(card(k));
        setText(c->getChildByName("labCount"), std::to_string(offers_[static_cast<std::size_t>(k - 1)].count));
        c->getChildByName("labChosen")->setVisible(false);
        c->getChildByName("imgMark")->setVisible(false);
        c->setTouchEnabled(true);
    }
    selected_ = tag;
    const int available = offers_[static_cast<std::size_t>(tag - 1)].count;
    most_ = std::min(maxTanks_, available);
    count_ = most_;
    auto c = std::dynamic_pointer_cast<engine::ui::Widget>(card(tag));
    c->getChildByName("labChosen")->setVisible(true);
    c->getChildByName("imgMark")->setVisible(true);
    c->setTouchEnabled(false);
    if (auto slider = child<engine::ui::Slider>(nodes::ChooseArmyLayer::Slider)) slider->setPercent(100);
    showCount();
}

void ChooseArmyLayer::showCount() {
    setText(child(nodes::ChooseArmyLayer::labTanks), std::to_string(count_));
    if (auto c = card(selected_)) {
        const int available = offers_[static_cast<std::size_t>(selected_ - 1)].count;
        setText(c->getChildByName("labChosen"), std::to_string(count_));
        setText(c->getChildByName("labCount"), std::to_string(available - count_));
    }
}

void ChooseArmyLayer::setFromSlider(int percent) {
    if (selected_ < 0 || most_ <= 0) return;
    count_ = army::sliderCount(percent, most_);
    showCount();
}

void ChooseArmyLayer::change(int by) {
    // With most_ at 0 the clamp below would get an upper bound under its lower one, and the
    // percent would divide by zero.
    if (selected_ < 0 || most_ <= 0) return;
    count_ = std::clamp(count_ + by, 1, most_);
    // Rounded down to match sliderCount's rounding up: 3 of 7 gives 42 percent, and 42 percent of
    // 7 is 2.94, which rounds up to 3 again.
    if (auto slider = child<engine::ui::Slider>(nodes::ChooseArmyLayer::Slider))
        slider->setPercent(count_ * 100 / most_);
    showCount();
}

void ChooseArmyLayer::ok() {
    if (selected_ >= 1 && count_ >= 1) {
        auto unit = std::make_shared<proto::TroopUnitProto>();
        unit->set_slotid(index_);
        unit->mutable_tankinfo()->set_id(offers_[static_cast<std::size_t>(selected_ - 1)].id);
        unit->mutable_tankinfo()->set_count(count_);
        // Copied to a local because close() may release the last reference to this layer, and
        // callback_ with it. Closing first also means the caller's code runs with the picker
        // already removed.
        const engine::Value callback = callback_;
        close();
        if (callback.isCallable()) callback.call({engine::Value(engine::MessagePtr(unit))});
        return;
    }
    LayerManager::createNotice({TT(txt::army::ChooseTankFirst), "word", nullptr});
    close();
}

void ChooseArmyLayer::close() { removeFromParent(true); }

}  // namespace korvane
