/*
 * Builds reward cards from text entries and moves them down three reels. A spin is a series of
 * equal steps: each symbol on a reel moves down one slot, the lowest is put back on top with
 * perhaps a new card, and the next step begins until the reel's length is reached. The result
 * symbol is slipped in at the top shortly before the end, so it arrives by ordinary movement.
 * Reels report to the machine as they finish, and the last report frees the machine and calls its
 * owner. Results must therefore be set before the spin starts.
 */
#include "src/features/slots/SlotReels.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Ease.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"

namespace korvane::slots {
namespace {

namespace ui = engine::ui;
using nlohmann::json;

using viewnodes::c4;

// One lookup serves three row types. The member pointer says which column holds the quality, as
// each table names it differently.
template <class Row>
std::optional<ThingLook> lookIn(const std::string& key, std::int64_t Row::*quality) {
    return thingLook(quality, tableRows<Row>().byKey(std::string_view(key)));
}

struct CardLook {
    std::string icon, frame, count, name;
    Rgb countColour = CLR::WHITE;
    std::optional<Rgb> nameColour;  // 3x3 item and tank cards only
};

// What a reward-text entry shows; absent for an unknown kind or a missing row.
std::optional<CardLook> lookOf(const std::string& info, CardStyle style) {
    const auto fields = UtilTools::stringSplit(info, ':');
    if (fields.empty()) return std::nullopt;
    const std::string& kind = fields[0];
    const bool daily = style == CardStyle::Daily;
    CardLook look;
    const std::string white(UtilTools::ItemBg(1).value_or("gWhite.png"));
    if (kind == "Gold" || kind == "PrestigeExp") {
        // Currencies have no id, so "Gold:500" carries its amount in the second field, whereas
        // "item:12:3" has the id second and the amount third.
        if (fields.size() < 2) return std::nullopt;
        look.count = fields[1];
        look.frame = white;
        look.icon = kind == "Gold" ? "jinbi1.png" : daily ? "shengwang.png" : "zhandoujingyan.png";
        look.countColour = kind == "Gold" ? CLR::GOLDEN : CLR::WHITE;
        return look;
    }
    struct Source {
        const char* kind;
        const char* table;
        std::optional<ThingLook> (*find)(const std::string& key);
        bool named;
    };
    // The captureless lambdas convert to plain function pointers, which lets one loop handle the
    // three row types. The last value tells whether the kind can show a name under its card.
    static const Source kSources[] = {
        {"equip", "equipsDataConfig", [](const std::string& k) { return lookIn(k, &EquipsDataConfigRow::ColorLvl); },
         false},
        {"item", "ItemConfig", [](const std::string& k) { return lookIn(k, &ItemConfigRow::iconbg); }, true},
        {"tank", "TankPropertyConfig", [](const std::string& k) { return lookIn(k, &TankPropertyConfigRow::color); },
         true}};
    for (const auto& s : kSources) {
        if (kind != s.kind) continue;
        if (fields.size() < 3) return std::nullopt;
        const std::optional<ThingLook> row = s.find(fields[1]);
        if (!row) {
            engine::log().warn("slot card: {} {} has no row in {}", kind, fields[1], s.table);
            return std::nullopt;
        }
        const std::int64_t quality = row->quality;
        look.icon = row->icon;
        // A quality without a background of its own falls back to the white frame, so the card
        // always has a frame to load.
        look.frame = std::string(UtilTools::ItemBg(quality).value_or(white));
        look.count = fields[2];
        // Daily cards and equipment show the amount in red. Only items and tanks on the other
        // styles get green, and those same cards carry a name.
        look.countColour = daily || !s.named ? CLR::RED : CLR::GREEN;
        if (!daily && s.named) {
            look.name = row->name;
            look.nameColour = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
        }
        return look;
    }
    engine::log().warn("slot card: unknown reward kind in '{}'", info);
    return std::nullopt;
}

}  // namespace

// A card comes back even when the entry cannot be shown: its icon and count are hidden or emptied
// and the layout's background remains. Callers can add the result to the scene without checking
// the entry first.
engine::NodePtr createRewardIcon(const std::string& info, CardStyle style) {
    auto card = ui::LayoutReader::load("DailyRewardIcon.csb");
    const auto look = lookOf(info, style);
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(card->findChildByName("icon"));
    auto bg = std::dynamic_pointer_cast<ui::ImageView>(card->findChildByName("Bg"));
    auto num = std::dynamic_pointer_cast<ui::Text>(card->findChildByName("num"));
    auto numbg = std::dynamic_pointer_cast<ui::ImageView>(card->findChildByName("numbg"));
    if (!look) {
        if (icon) icon->setVisible(false);
        if (numbg) numbg->setVisible(false);
        if (num) num->setString("");
        return card;
    }
    if (icon) {
        if (style == CardStyle::Slot3X3) icon->setSizeFollowsContent(true);
        icon->loadTexture(look->icon, ui::ImageSource::Frame);
    }
    if (bg) bg->loadTexture(look->frame, ui::ImageSource::Frame);
    if (num) {
        num->setString(look->count);
        num->setTextColor(c4(look->countColour));
        if (numbg) {
            // Measured after the text is set, because the backing is fitted to it: a count of 40
            // by 20 gets a backing of 55 by 38.
            const auto size = num->getContentSize();
            numbg->setSize({size.width + 15, size.height + 18});
        }
    }
    if (look->nameColour && icon && !card->findChildByName("name")) {
        auto name = ui::Text::create(look->name, "", 20);
        name->setName("name");
        name->setWrapWidth(120);
        name->setTextHorizontalAlignment(engine::TextHAlign::Center);
        name->setTextColor(c4(*look->nameColour));
        name->setAnchorPoint({0.5f, 1});
        const auto at = icon->getPosition();
        // Finds the icon's lower edge from its anchor and scale. An icon at y 50, 80 high, with
        // anchor 0.5 and scale 1, ends at 10, so the top of the label sits at 5.
        const float bottom = at.y - icon->getContentSize().height * icon->getAnchorPoint().y * icon->getScaleY();
        name->setPosition({at.x, bottom - 5});
        if (auto parent = icon->getParent()) parent->addChild(name);
    }
    return card;
}

std::string madeUpTankEntry(std::mt19937& random) {
    std::uniform_int_distribution<int> type(0, 3), grade(1, 8);
    // Drawn into separate variables so that the order of the two draws is fixed. Type 2 and grade
    // 7 give "tank:100207:1". If the tank table lacks that id, the card is shown without icon or
    // count.
    const int a = type(random);
    const int b = grade(random);
    return "tank:100" + std::to_string(a) + "0" + std::to_string(b) + ":1";
}

// ---- symbol -----------------------------------------------------------------------------------------

Symbol::Symbol(std::weak_ptr<Reel> reel, int symbolId, const MachineParams& params)
    : reel_(std::move(reel)), params_(&params) {
    // The parameters are kept as a pointer, not a copy, so they must outlive the symbol. The
    // pointer is already set here, which the first translation needs.
    translateWithID(symbolId);
}

void Symbol::translateWithID(int symbolId) {
    id_ = symbolId;
    // Only the card inside is replaced. The symbol node keeps its position and its place in the
    // reel, so it can change identity between steps.
    removeAllChildren();
    const std::string text = params_->rewardText ? params_->rewardText(symbolId) : std::string();
    addChild(createRewardIcon(text, params_->card));
}

void Symbol::setOutstanding() {
    // A second call while pulsing would stack another scale action on the first.
    if (pulse_) return;
    if (params_->bringToFront) {
        if (auto* parent = getParent()) {
            // Taking the symbol out and adding it again puts it last among its siblings, so it is
            // drawn over its neighbours when enlarged. The local pointer keeps it alive while it
            // has no parent, and the pulse starts only after the move.
            auto self = shared_from_this();
            removeFromParent(false);
            parent->addChild(self);
        }
    }
    pulse_ = engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.2f), engine::ScaleTo::create(0.5f, 0.8f)));
    runAction(pulse_);
}

void Symbol::setNormal() {
    if (pulse_) stopAction(pulse_.get());
    pulse_ = nullptr;
    // The pulse can be stopped anywhere between 0.8 and 1.2, so the scale is set back explicitly.
    // Without a pulse this call changes nothing else.
    setScale(1);
}

// ---- reel -------------------------------------------------------------------------------------------

Reel::Reel(SlotMachine& machine, int reelId, engine::Vec2 position)
    : machine_(machine), id_(reelId), position_(position) {}

engine::Vec2 Reel::slotPosition(int slot) const {
    // The centre slot lies exactly on the reel's position and others are whole steps away: two
    // slots above the centre is two step distances higher.
    return {position_.x, position_.y + static_cast<float>(slot - kCentreSlot) * machine_.stepDistance()};
}

void Reel::build(engine::Node& reelsNode) {
    for (int slot = 1; slot <= kSymbolsPerReel; ++slot) {
        // The weak pointer exists only once a shared pointer owns the reel, which is why the
        // symbols are made here and not in the constructor. They are stored from the lowest slot
        // upwards, an order the end of each step relies on.
        auto symbol = std::make_shared<Symbol>(weak_from_this(), machine_.getSymbolIDRandom(id_), machine_.params_);
        symbol->setPosition(slotPosition(slot));
        reelsNode.addChild(symbol);
        symbols_.push_back(symbol);
    }
    state_ = kReelWaiting;
}

void Reel::beginSpin() {
    // Only a reel the machine has prepared may start, so a stray call cannot restart one that is
    // turning.
    if (state_ != kReelSpinInit) return;
    state_ = kReelSpin;
    step_ = 0;
    stepBegin();
}

void Reel::stepBegin() {
    if (state_ != kReelSpin) return;
    ++step_;
    // Reset before the moves are started, as each symbol adds one when its move ends.
    moveEndCount_ = 0;
    const int length = reelLength(id_);
    // The first step eases in and the last eases out, with even speed between. For a reel of
    // length 1 the start type would win.
    const SymbolMoveType type = step_ == 1 ? kMoveStart : step_ == length ? kMoveStop : kMoveNormal;
    for (const auto& symbol : symbols_) {
        symbol->setMoveType(type);
        std::shared_ptr<engine::ActionInterval> move = engine::MoveBy::create(kStepSeconds,
                                                                              {0, -machine_.stepDistance()});
        if (type == kMoveStart) move = engine::EaseBackIn(move);
        if (type == kMoveStop) move = engine::EaseBackOut(move);
        // The action holds the reel weakly. The reel owns its symbols and they own their actions,
        // so a strong pointer would form a cycle, and a move that ends after the reel is gone does
        // nothing.
        std::weak_ptr<Reel> self = weak_from_this();
        symbol->runAction(engine::Sequence::create(move, engine::CallFunc::create([self] {
                                                       if (auto reel = self.lock()) reel->onSymbolMoveEnd();
                                                   })));
    }
}

void Reel::onSymbolMoveEnd() {
    if (state_ != kReelSpin) return;
    // The step is over when the last symbol reports. Acting earlier would reposition symbols that
    // are still moving.
    if (++moveEndCount_ == static_cast<int>(symbols_.size())) stepEnd();
}

void Reel::stepEnd() {
    if (state_ != kReelSpin || symbols_.empty()) return;
    // The front symbol has just moved below the lowest slot. Moving it to the back of the list
    // makes it the top one when positions are reassigned.
    auto bottom = symbols_.front();
    symbols_.erase(symbols_.begin());
    symbols_.push_back(bottom);
    // Every symbol back on its slot exactly, so that nothing drifts over a spin.
    for (std::size_t i = 0; i < symbols_.size(); ++i) symbols_[i]->setPosition(slotPosition(static_cast<int>(i) + 1));
    const int length = reelLength(id_);
    // Counts the steps still to come. For a length of 10, steps 1 to 5 bring in new fillers, step
    // 8 brings in the result, and steps 6, 7, 9 and 10 reuse the card that came round. The result
    // then moves down two more slots before the reel stops. A length under 3 would never reach
    // this point and would place no result.
    const int k = length - step_;
    if (k >= 5) {
        bottom->translateWithID(machine_.getSymbolIDRandom(id_));
    } else if (k == 2) {
        bottom->translateWithID(machine_.resultId(id_));
        result_ = bottom;
    }
    if (step_ >= length) {
        // The state changes before the report, so a new spin begun from the callback finds this
        // reel finished.
        state_ = kReelSpinEnd;
        machine_.onReelSpinEndCallback();
        return;
    }
    stepBegin();
}

// ---- machine ----------------------------------------------------------------------------------------

SlotMachine::SlotMachine(engine::Node& reelsNode, MachineParams params, std::function<void()> onSpinEnd)
    : reelsNode_(reelsNode), params_(std::move(params)), onSpinEnd_(std::move(onSpinEnd)) {
    // The ids start at 1 to match the holder names in the layout. A missing holder is replaced by
    // a position 200 apart: 200, 400 and 600 at height 0.
    for (int id = 1; id <= 3; ++id) {
        auto holder = reelsNode_.getChildByName("reel" + std::to_string(id) + "Pos");
        if (!holder) engine::log().warn("slot machine: the layout has no reel{}Pos", id);
        const engine::Vec2 at = holder ? holder->getPosition() : engine::Vec2{200.f * static_cast<float>(id), 0};
        auto reel = std::make_shared<Reel>(*this, id, at);
        // Building is a separate call because the reel must already be held by its shared pointer.
        reel->build(reelsNode_);
        reels_.push_back(reel);
    }
}

// The reel's id is ignored, so the three reels draw from the same filler range. Without a filler
// each symbol is 1.
int SlotMachine::getSymbolIDRandom(int) const { return params_.filler ? params_.filler() : 1; }

bool SlotMachine::slotSpin() {
    // Refusing a spin while one is running protects the count of finished reels. The caller learns
    // from the false return that nothing started.
    if (state_ != kSlotWaiting) return false;
    state_ = kSlotSpinBegin;
    spinEndCount_ = 0;
    // The reels are all prepared before the first one begins, since a reel starts only from this
    // state.
    for (auto& reel : reels_) reel->state_ = kReelSpinInit;
    state_ = kSlotSpin;
    for (auto& reel : reels_) reel->beginSpin();
    return true;
}

void SlotMachine::onReelSpinEndCallback() {
    if (++spinEndCount_ < static_cast<int>(reels_.size())) return;
    // The machine is free again before the owner is told, so the callback sees it waiting. An
    // owner that wants a pause before the next spin has to keep its own flag.
    state_ = kSlotWaiting;
    if (onSpinEnd_) onSpinEnd_();
}

void SlotMachine::highlightResults() {
    // A reel has no result symbol until its first spin is nearly over, so both highlight methods
    // skip it until then. The symbol is remembered after the stop, which lets the reset find the
    // same one again.
    for (auto& reel : reels_)
        if (reel->result_) reel->result_->setOutstanding();
}

void SlotMachine::resetHighlights() {
    for (auto& reel : reels_)
        if (reel->result_) reel->result_->setNormal();
}

}  // namespace korvane::slots
