#pragma once
// The upgrade window of one part, on three tabs: reinforcement raises its level by chance for diamonds (luck
// items and the VIP level add to the chance), transformation raises its star for materials (with an optional
// guarantee), evolution turns it into its target kind. The part card adds it to the card's own parent.
#include <string>

#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PartsReinforceAndTransform : public ViewClass<> {
public:
    explicit PartsReinforceAndTransform(const parts::PartDetail& part);

    // 1 reinforce, 2 transform, 3 evolution (refused with notice 1428 when the part cannot evolve).
    void switchTab(int tab);
    int tab() const { return tab_; }
    int luckChosen() const { return luck_; }
    bool guarantee() const { return guarantee_; }
    void setGuarantee(bool on);
    const parts::PartDetail& part() const { return part_; }
    // The rate line of the reinforce tab ("Chance: 60 +40"), and the need / own texts of a material row.
    std::string rateLine() const;
    std::string rowText(const std::string& row) const;
    std::vector<std::string> boxLines(const std::string& box) const;

    void plus();
    void minus();
    void reinforce();
    void transform();
    void evolve();

    void onEnter() override;
    void onExit() override;

private:
    void drawReinforce();
    void drawTransform();
    void drawEvolution();
    void showTab();
    void reread();
    void close();
    void onStrengthened(EventDispatcher&, const EventDispatcher::Args&);
    void onStar(EventDispatcher&, const EventDispatcher::Args&);
    void onAdded(EventDispatcher&, const EventDispatcher::Args&);

    parts::PartDetail part_;
    int tab_ = 1, luck_ = 0;
    bool guarantee_ = false;
    Subscriptions events_;
};

}  // namespace korvane
