#pragma once
// The legion hall: the legion's name, level and experience, the leader's hall upgrade, and the six daily
// donations (gold and the five resources). It reads the legion record and the player's donation records;
// each donation or upgrade goes to the server, and the rows redraw when the server's answer arrives.
#include <array>
#include <memory>
#include <string>

#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class LegionHallLayer : public FullScreenPageBase {
public:
    explicit LegionHallLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // The six rows as last computed (entry and every contribution record).
    const std::array<legion::DonationRow, legion::kDonationRows>& rows() const { return rows_; }
    void donate(std::size_t row);
    void upgrade();
    // Redraws the legion's part (name on full info only) from the legion record.
    void showLegion(bool withName, bool decidePanel);
    void showDonations();

protected:
private:
    void close();
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onExpLevel(EventDispatcher&, const EventDispatcher::Args& a);
    void onContribInfo(EventDispatcher&, const EventDispatcher::Args& a);

    std::array<legion::DonationRow, legion::kDonationRows> rows_{};
    Subscriptions events_;
};

}  // namespace korvane
