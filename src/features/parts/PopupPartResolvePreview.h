#pragma once
// What resolving one part, or a chosen number of shards of one kind, gives back, and the resolve itself.
// The warehouse hosts it.
#include <optional>
#include <string>
#include <vector>

#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PopupPartResolvePreview : public ViewClass<> {
public:
    explicit PopupPartResolvePreview(const parts::PartDetail& part);   // kind 1
    explicit PopupPartResolvePreview(const parts::ItemDetail& shard);  // kind 2

    int kind() const { return part_ ? 1 : 2; }
    int chosen() const { return chosen_; }
    int most() const { return most_; }
    void setPercent(int percent);  // as the slider does
    void resolve();
    // The count texts of the entries, in order ("+500").
    std::vector<std::string> counts() const;
    std::vector<engine::Vec2> positions() const;
    float height() const;

    void onEnter() override;
    void onExit() override;

private:
    PopupPartResolvePreview();
    void build(std::vector<parts::Refund> refunds);
    void showCounts();
    void close();
    void onRemoved(EventDispatcher&, const EventDispatcher::Args&);

    std::optional<parts::PartDetail> part_;
    std::optional<parts::ItemDetail> shard_;
    std::vector<parts::Refund> refunds_;
    std::vector<engine::NodePtr> entries_;
    int chosen_ = 1, most_ = 1;
    Subscriptions events_;
};

}  // namespace korvane
