#pragma once
// The panel of one castle of the world map: holder and holding time, the NPC attack stage and its countdown,
// tribute and hand-in, the output items, the two levy slots and the garrison, and the attack button. Opened
// with the node detail of the castle's tile and refreshed by every detail of that castle, whoever asked.
// The world view's castle taps and the world tour open it; it closes when the castle turns protected. Its levy
// slots are CastleLevySlot.h, its node-free rules castle:: functions (SuperCastleRules.h); layout:
// tools/gen_castlepanel_layouts.py. The test server's castle war is testserver/areas/CastleWars.cpp.
// Garrison rows exist for the troops in sight, below the panel's own items; a detail refills a row only
// where its troop changed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/castle_war/CastleLevySlot.h"
#include "src/features/castle_war/SuperCastleRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class RowWindow;

class SuperCastleLayer : public ViewClass<> {
public:
    explicit SuperCastleLayer(const engine::Value& args = {});
    ~SuperCastleLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onEnterForeground(double secondsAway) override;

    int castleId() const { return castleId_; }
    const proto::MapNodeDetailProto& detail() const { return detail_; }
    int rememberedStatus() const { return status_; }
    const std::vector<proto::MovingTroopProto>& garrisonTroops() const { return garrison_; }
    CastleLevySlot& slot(int i) { return *slots_[static_cast<std::size_t>(i)]; }
    bool levyShown() const { return !levyTakenOut_; }
    // The list's row of a garrison troop, or null while it is out of sight; garrison rows filled since opening.
    engine::ui::Widget* garrisonRow(std::size_t index) const;
    std::size_t garrisonFills() const;

    // What the server's messages do to the panel (the listeners call these).
    void onNodeDetail(const proto::MapNodeDetailProto& detail);
    void onMainBldgInfo(const proto::EmpireMainBldgNodeProto& info);
    void onGuildBrief(const proto::GuildBriefInfoProto& brief);
    void onChangedCastles(const std::vector<int>& ids);
    void onTroopStatus(std::int64_t uniqid);
    void onTroopReturned(std::int64_t uniqid);

    void attack();
    void close();

private:
    void readDetail(const engine::Value& args);
    void makeList();
    void makeLevySlots();
    void setCaptions();
    void buildOutput();
    void fillBase(const proto::EmpireMainBldgNodeProto& info);
    void fillHolder(const proto::EmpireMainBldgNodeProto& info);
    void fillGarrison();
    void fillRow(engine::ui::Widget& row, const proto::MovingTroopProto& troop);
    void refreshLevy();
    void refresh();
    void openArmy(std::optional<int> slot);
    bool ownLegionHolds() const;

    void onNodeEvent(EventDispatcher&, const EventDispatcher::Args& args);
    void onMainBldgEvent(EventDispatcher&, const EventDispatcher::Args& args);
    void onBriefEvent(EventDispatcher&, const EventDispatcher::Args& args);
    void onChangedEvent(EventDispatcher&, const EventDispatcher::Args& args);
    void onStatusEvent(const engine::ValueList& numbers);
    void onReturnedEvent(EventDispatcher&, const EventDispatcher::Args& args);

    int castleId_ = 0;
    int x_ = 0, y_ = 0;
    const nlohmann::json* row_ = nullptr;
    proto::MapNodeDetailProto detail_;
    int status_ = 0;
    int askedGuild_ = 0;
    bool holdSettled_ = false;
    std::vector<proto::MovingTroopProto> garrison_;
    std::unique_ptr<RowWindow> garrisonRows_;
    // A troop's row key stays while the troop reads the same (by its bytes).
    std::vector<std::uintptr_t> garrisonKeys_;
    std::unordered_map<std::string, std::uintptr_t> garrisonKeyOf_;
    std::uintptr_t nextGarrisonKey_ = 1;
    std::size_t ownItems_ = 0;  // the panel's own items when it has no garrison caption
    std::shared_ptr<engine::ui::ListView> list_;
    engine::ui::WidgetPtr rowModel_, levyCaption_, levyItem_;
    bool levyTakenOut_ = false;
    std::size_t levyIndex_ = 0;
    std::array<std::unique_ptr<CastleLevySlot>, castle_war::kLevySlots> slots_;
    Subscriptions events_;
};

}  // namespace korvane
