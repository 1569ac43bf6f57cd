#pragma once
// A long vertical list that keeps every data entry but builds row nodes only for a window around the
// visible area, adding and dropping one row at either end per scroll event. Rows are copies of one template
// row and share its height.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollView.h"
#include "src/core/tools/NodeContainer.h"

namespace korvane {

class CustomListView : public engine::Node {
public:
    using InitFunction = std::function<void(engine::ui::Widget& row, const engine::Value& data)>;
    struct Entry {
        engine::Value data;
        std::optional<int> itemType;  // entries made by insertItem
    };

    CustomListView();
    static std::shared_ptr<CustomListView> create() { return std::make_shared<CustomListView>(); }

    void setContentSize(engine::Size size) override;
    void setAnchorPoint(engine::Vec2 point) override;
    void setItemModel(engine::ui::WidgetPtr model);
    void setItemInitfunction(InitFunction fn) { _itemInitFunction = std::move(fn); }

    void pushItem(engine::Value data);
    // Indexes count from 1. Throws std::out_of_range for an index above the entry count.
    void refreshItem(std::size_t index, engine::Value data);
    void refreshWithAllData(const std::vector<engine::Value>& list);
    // Inserts into the data only; rows and window stay.
    void insertItem(std::size_t index, int itemType, engine::Value data);
    // The rows that exist, top first.
    std::vector<engine::ui::Widget*> getShowItems() const;

    engine::ui::ListView& listView() { return *_listView; }
    std::size_t windowStart() const { return _start; }
    std::size_t windowEnd() const { return _ended; }
    std::size_t dataCount() const { return _datas.size(); }
    void cleanup() override;

private:
    float bottomSlack() const;
    float topSlack() const;
    void onScrolled();
    void addBottom();
    void dropBottom();
    void addTop();
    void dropTop();
    engine::ui::WidgetPtr makeRow(std::size_t entry);

    std::shared_ptr<engine::ui::ListView> _listView;
    engine::Size _listSize;
    std::shared_ptr<NodeContainer> _itemModels = NodeContainer::create();
    float _itemHeight = 0;
    InitFunction _itemInitFunction;
    std::vector<Entry> _datas;
    std::size_t _start = 0, _ended = 0;
    bool adjusting_ = false;
};

}  // namespace korvane
