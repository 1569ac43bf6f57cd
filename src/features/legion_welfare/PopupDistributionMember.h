#pragma once
// The leader's hand-out, first step: the member who gets the legion item, the members by war contribution
// in the super castle's occupation, then by legion contribution. A pick opens the count choice.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class PopupDistributionMember : public ViewBase {
public:
    struct Member {
        int playerId = 0;
        std::string name;
        std::int64_t contribution = 0;
        std::int64_t warContribution = 0;
        std::string head;  // the head picture's frame name
    };

    // {id, num}: the item and the legion's stock of it; both -1 without an item.
    explicit PopupDistributionMember(const engine::Value& args = {});
    ~PopupDistributionMember() override;
    void showMemebers();
    const std::vector<Member>& members() const { return members_; }
    // The row's button: the count choice for that member, and this popup closes.
    void choose(std::size_t row);
    int itemId() const { return itemId_; }
    int stock() const { return stock_; }

private:
    void fillRow(engine::ui::Widget& row, std::size_t index);
    int itemId_ = -1, stock_ = -1;
    std::vector<Member> members_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::unique_ptr<RowWindow> rows_;
};

}  // namespace korvane
