#pragma once
// The military school: the player's generals, one row per static general, filtered by quality class, and the
// door to the codex, recruiting, advancing and the general card. In chooser mode (a troop, the ladder arena
// or a secretary opened it) the card's go-to-battle button hands the opener the instance id of a free card.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::generals {

class MilitarySchoolLayer : public ViewClass<FullScreenPageBase>, public GeneralChooser, public PagedScreen {
public:
    // One row per static general held.
    struct Row {
        nlohmann::json config;
        std::int64_t staticId = 0;
        int quality = 0;
        int count = 0;
        int busy = 0;
        std::vector<proto::GeneralCardProto> cards;
    };
    static constexpr int kRowsPerFrameAfterFirst = 1;

    // {resourceType}: only generals of that secretary kind are listed.
    explicit MilitarySchoolLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    void setStateInChoosingGeneral() override { choosing_ = true; }
    void addSetBattleGeneralCallback(std::function<void(const engine::Value&)> callback) override {
        chooserCallback_ = std::move(callback);
    }
    void switchToPage(int) override { selectFilter(0); }

    bool choosing() const { return choosing_; }
    int filter() const { return filter_; }
    std::optional<int> resourceType() const { return resourceType_; }
    const std::map<std::int64_t, Row>& rows() const { return rows_; }
    // The rows as listed now: filtered, highest static id first.
    const std::vector<std::int64_t>& shownIds() const { return shown_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // What a tap on a list row does (the tutorial taps the first row this way).
    void touchRow(engine::ui::Widget* row, engine::ui::TouchEventType type);
    void selectFilter(int filter);

private:
    void buildRows();
    void addCard(const proto::GeneralCardProto& card);
    void refreshList();
    void fillNext();
    void fillRow(engine::ui::Widget& item, const Row& row);
    engine::ui::WidgetPtr makeRow();
    void openCard(std::int64_t staticId);
    void showFilterButtons();

    void onAdded(int general, int level, std::int64_t instId, std::int64_t troopId, const engine::Value& modelCard);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args& a);
    void onBatchRemoved(EventDispatcher&, const EventDispatcher::Args& a);
    void onStateChanged(EventDispatcher&, const EventDispatcher::Args& a);
    void onResult(EventDispatcher&, const EventDispatcher::Args& a);

    void explainEmptyChoice(engine::Node& empty);
    std::optional<int> resourceType_;
    bool choosing_ = false;
    std::function<void(const engine::Value&)> chooserCallback_;
    int filter_ = 0;
    std::map<std::int64_t, Row> rows_;
    std::vector<std::int64_t> shown_;
    std::size_t nextFill_ = 0;
    std::shared_ptr<engine::ui::ListView> list_;
    Subscriptions events_;
};

}  // namespace korvane::generals
