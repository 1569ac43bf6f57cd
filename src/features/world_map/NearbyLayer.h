#pragma once
// The nearby finder: the mines and bases the server reports around the map's centre tile, each row going to
// its node on the map. Kept in the scene once made: a row tap only hides it.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
}

namespace korvane {

class RowWindow;

class NearbyLayer : public ViewBase {
public:
    explicit NearbyLayer(const engine::Value& args = {});
    ~NearbyLayer() override;
    void onEnter() override;
    void onExit() override;
    void request();
    void onNearbyNodes(const proto::MapNearByListProto& list);
    void onRowSelected(std::size_t index);
    const std::vector<proto::MapNearByNodeProto>& dataInfo() const { return dataInfo_; }

private:
    void showEmptyWord(engine::ui::ListView& list);
    void onNearbyEvent(EventDispatcher&, const EventDispatcher::Args& args);
    void fillRow(engine::ui::Widget& row, const proto::MapNearByNodeProto& node);
    std::vector<proto::MapNearByNodeProto> dataInfo_;
    engine::ui::WidgetPtr rowModel_;
    std::unique_ptr<RowWindow> rows_;
    Subscriptions events_;
};

}  // namespace korvane
