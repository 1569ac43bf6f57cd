#pragma once
// Advancing generals: six free cards of one quality (tabs 1 to 4) become one card of the next quality, for
// compose items (item 9601) and gold for the missing ones. Slots fill automatically or through the
// multi-select chooser PopupChooseGeneralBatch.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/generals/GeneralView.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::generals {

// A free card with its general's row.
struct AdvanceEntry {
    nlohmann::json config;
    proto::GeneralCardProto card;
    std::int64_t staticId() const { return card.staticid(); }
    int instId() const { return card.instid(); }
};

class GeneralAdvancedLayer : public ViewClass<ViewBase> {
public:
    static constexpr int kSlots = 6;
    static constexpr int kComposeItem = 9601;
    static constexpr int kGoldPerItem = 5;
    static constexpr float kAnimationSeconds = 1;
    // Compose items needed by tab quality 1 to 4.
    static int itemsNeeded(int quality);

    explicit GeneralAdvancedLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    int tab() const { return tab_; }
    void selectTab(int quality);
    void autoFill();
    void tapSlot(int slot);  // 1 to 6
    void advance();
    void addSelectedGenerals(const std::vector<AdvanceEntry>& entries);
    const std::array<std::optional<AdvanceEntry>, kSlots>& slots() const { return slots_; }
    const std::vector<AdvanceEntry>& candidates(int quality) const { return lists_.at(quality - 1); }
    std::optional<std::int64_t> outputGeneral() const { return output_; }
    bool touchBlocked() const;

protected:
    void showHelp();

private:
    void buildLists();
    void drawSlots(bool notice);
    void drawOutput();
    void drawItemLine(std::optional<int> held = std::nullopt);
    void send();
    void onComposed(EventDispatcher&, const EventDispatcher::Args& a);
    void onItem(int item, int count);

    int tab_ = 1;
    std::array<std::vector<AdvanceEntry>, 4> lists_;
    std::array<std::optional<AdvanceEntry>, kSlots> slots_;
    std::array<std::shared_ptr<GeneralView>, kSlots> slotViews_;
    std::shared_ptr<GeneralView> outputView_;
    std::optional<std::int64_t> output_;
    Subscriptions events_;
};

// Choosing up to `limit` of the offered cards, two to a row, 20 at a time.
class PopupChooseGeneralBatch : public ViewClass<ViewBase> {
public:
    static constexpr float kRowHeight = 220;
    PopupChooseGeneralBatch(int limit, std::vector<AdvanceEntry> offered, GeneralAdvancedLayer* owner);

    int windowStart() const { return start_; }
    int shownCount() const;
    // Ticks or unticks the entry at a window position (0-based).
    void tick(int position, bool on);
    bool ticked(int position) const;
    const std::vector<int>& chosen() const { return chosen_; }  // offered indexes, most recent first
    void bounceBottom();
    void bounceTop();
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }

protected:
    void confirm();

private:
    void redraw();
    void syncTicks();

    int limit_;
    std::vector<AdvanceEntry> offered_;
    GeneralAdvancedLayer* owner_;
    int start_ = 1;
    std::vector<int> chosen_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<std::shared_ptr<engine::ui::CheckBox>> boxes_;
    std::vector<std::shared_ptr<GeneralView>> cells_;
};

}  // namespace korvane::generals
