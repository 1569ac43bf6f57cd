#pragma once
// A technology's donation popup over the legion science: the technology's level and experience, and the six
// donations of the day (gold and the five resources), each refused locally or sent to the server. Made with
// {"Info": the technology's LegionScienceTypeRef row, with its server record under "info"}.
#include <array>
#include <string>

#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ScienceDonationPopup : public ViewBase {
public:
    explicit ScienceDonationPopup(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    int techId() const { return techId_; }
    // Recomputes the six rows from the donation records and redraws them.
    void getDataByRecords();
    const std::array<legion::DonationRow, legion::kDonationRows>& rows() const { return rows_; }
    void donate(std::size_t row);

protected:
private:
    void showHeader(const std::string& name, std::int64_t level, std::int64_t exp);
    void onContribInfo(EventDispatcher&, const EventDispatcher::Args& a);

    int techId_ = 0;
    std::string name_;
    std::array<legion::DonationRow, legion::kDonationRows> rows_{};
    Subscriptions events_;
};

}  // namespace korvane
