#pragma once
// The panel of the war for the super castle: its phase with a countdown and a bar, the holding legion, the
// troops holding it and the player's own troops there, and the ways to the castle and the war's legion
// screens. Everything is read from the castle's record and its node detail, asked for at every refresh.
// The phase, countdown and bar come from the castle's record (a bar without a span stands full), the holder and the
// troops from the node detail of the super castle's tile (UtilTools::SuperCastlePos), the holder's name from the
// awaited legion brief. Rules: legion_war:: (LegionWarRules.h).
#include <cstdint>
#include <optional>
#include <string>

#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class LegionWarLayer : public ViewClass<ViewBase> {
public:
    explicit LegionWarLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // The legion whose name the holder label waits for.
    std::optional<int> awaitedLegion() const { return awaited_; }
    void refreshBaseInfo();
    void showRules();

protected:
    void openLegionChat();

private:
    void close();
    void goToCastle();
    void onCastle(EventDispatcher&, const EventDispatcher::Args&);
    void onDetail(EventDispatcher&, const EventDispatcher::Args&);
    void onBrief(EventDispatcher&, const EventDispatcher::Args&);
    void setLabel(const std::string& name, const std::string& text);

    std::optional<int> awaited_;
    Subscriptions events_;
};

}  // namespace korvane
