#pragma once
// The item order picker: the product with its description and held count, the time of one unit and of
// the order, and the diamonds and material the count needs beside what the player has. It hands the recipe
// and the count to its opener and closes; the opener sends the order.
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class ResProduceLayer : public ViewBase {
public:
    // {itemInfo: the item factory's recipe record, func: receives {itemId, itemCount}}
    explicit ResProduceLayer(const engine::Value& args = {});

    int count() const { return count_; }
    int matCount() const { return matCount_; }
    bool diamondsSuffice() const { return isjTrue_; }
    bool materialSuffices() const { return ismTrue_; }
    void changeUI(int n);
    void sliderMoved(int percent);
    void minus();
    void plus();
    void confirm();
    engine::ui::Slider* slider() const { return slider_.get(); }

private:
    engine::Value info_, func_;
    int count_ = 1, matCount_ = 0;
    bool isjTrue_ = true, ismTrue_ = true;
    engine::NodePtr bg_;
    std::shared_ptr<engine::ui::Slider> slider_;
};

}  // namespace korvane
