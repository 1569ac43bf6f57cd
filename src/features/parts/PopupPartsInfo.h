#pragma once
// The part card: one part's icon, name, score, stats, tank type, star and level, optionally beside the best
// part of its type and slot, with fit or take-off, exchange, reinforce, transform, evolution and resolve.
// Its opener adds it as its child "PopupPartsInfo".
#include <optional>
#include <string>

#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PopupPartsInfo : public ViewClass<> {
public:
    // The kind id is not read; the part is read once from the model by its instance id.
    PopupPartsInfo(int kindId, int instId, bool compare);

    PopupPartsInfo& setCanResolve(bool on);
    PopupPartsInfo& showUndress();

    const std::optional<parts::PartDetail>& part() const { return part_; }
    const std::optional<parts::PartDetail>& best() const { return best_; }
    bool undressMode() const { return undress_; }
    bool canResolve() const { return canResolve_; }
    bool hasEvolution() const;
    bool hasExchange() const;
    std::vector<std::string> lines(int block) const;  // the text lines of block 1 or 2

    void onEnter() override;
    void onExit() override;

protected:
    void previewResolve();
    void dressOrUndress();
    void wearBest();

private:
    void drawBlock(int k, const parts::PartDetail& part);
    void openUpgrade(int tab);
    bool slotOpen(const parts::PartDetail& part);
    void close();
    void onDressed(EventDispatcher&, const EventDispatcher::Args&);

    std::optional<parts::PartDetail> part_, best_;
    bool undress_ = false, canResolve_ = true;
    Subscriptions events_;
};

}  // namespace korvane
