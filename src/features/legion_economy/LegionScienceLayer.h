#pragma once
// The legion science: the technology centre's level and the leader's upgrade, and one row per legion technology
// with its level, experience and a donation popup (ScienceDonationPopup, a child of this screen). It reads the
// legion record only; the server's answers redraw it.
#include <memory>
#include <string>
#include <vector>

#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class LegionScienceLayer : public FullScreenPageBase {
public:
    explicit LegionScienceLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    void updateTechnologyList();
    void setBtnVisibleAndEnable(std::int64_t centreLevel, std::int64_t exp);
    static std::optional<std::int64_t> getScoreByLevel(std::int64_t level) { return legion::centreNeedScore(level); }

    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The row of a technology (1 is the first), or null.
    engine::ui::Widget* row(std::size_t tech) const;
    void openDonation(std::size_t tech);
    void showInfo(std::size_t tech);
    void upgrade();

private:
    void close();
    void showHeader(std::int64_t centreLevel);
    void onContribInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onUpgraded(EventDispatcher&, const EventDispatcher::Args& a);
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);

    std::shared_ptr<engine::ui::ListView> list_;
    Subscriptions events_;
};

}  // namespace korvane
