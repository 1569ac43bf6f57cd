#pragma once
// The army area's smaller screens: one troop out on the map, the statistics card of a tank type (with its
// share to the chats), the enemy troops marching on the base, and the advanced tanks at the base.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/ui/ViewBase.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TroopsDetailsLayer : public ViewClass<ViewBase> {
public:
    // The troop's uniqid (or {uniqid}).
    explicit TroopsDetailsLayer(const engine::Value& args = {});
    bool found() const { return found_; }
    TroopsView* troopsView() const { return view_.get(); }

private:
    bool found_ = false;
    std::shared_ptr<TroopsView> view_;
};

class TankDetailLayer : public ViewClass<ViewBase> {
public:
    // {id, count, from, attrInc}
    explicit TankDetailLayer(const engine::Value& args = {});
    // The nine bonuses a card shows for a tank type: the player's own technologies, skills and parts.
    static ChatHelper::TankBonuses ownBonuses(int tankId);
    const ChatHelper::TankBonuses& bonuses() const { return bonuses_; }
    bool shareOffered() const;

private:
    void close();
    void toggleSharePanel();
    void shareToLegion();
    void shareToWorld();
    int id_ = 0;
    ChatHelper::TankBonuses bonuses_{};
};

class EnemyStrikeLayer : public ViewClass<ViewBase> {
public:
    // {info: list of MovingTroopProto}
    explicit EnemyStrikeLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    std::size_t rows() const { return rows_.size(); }
    std::string countdown(std::size_t row) const;
    void refresh();

protected:
    // Opens the army screen on that page.
    void openArmyOnPage(int page);

private:
    struct Row {
        std::shared_ptr<engine::ui::Text> time;
        std::int64_t arrival = 0;  // seconds
    };
    std::vector<Row> rows_;
};

class AdvanceTankLayer : public ViewClass<ViewBase> {
public:
    static constexpr std::array<int, 20> kTanks{100005, 100105, 100205, 100305, 100006, 100106, 100206,
                                                100306, 100007, 100107, 100207, 100307, 100009, 100109,
                                                100209, 100309, 100010, 100110, 100210, 100310};
    explicit AdvanceTankLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    int countOf(int tankId) const;
    engine::NodePtr rowOf(int tankId) const;

private:
    void setCount(std::size_t row, std::int64_t count);
    void onCountChanged(EventDispatcher&, const EventDispatcher::Args& a);
    struct Row {
        int id = 0;
        std::int64_t count = 0;
        engine::ui::WidgetPtr node;
    };
    std::vector<Row> rows_;
    Subscriptions events_;
};

}  // namespace korvane
