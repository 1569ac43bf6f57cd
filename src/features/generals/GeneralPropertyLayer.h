#pragma once
// The general card: one general's picture, attack priority, properties and resource bonus, with level-up,
// decompose, batch decompose, choosing for a troop or secretary, and sharing, as far as its opener allows.
#include <cstdint>
#include <functional>
#include <memory>

#include "src/features/generals/GeneralView.h"
#include "src/ui/ViewBase.h"

namespace korvane::generals {

class GeneralPropertyLayer : public ViewClass<ViewBase> {
public:
    // The static id, as a number or as {id}.
    explicit GeneralPropertyLayer(const engine::Value& args = {});

    void setCannotOperate();
    void setEnableBatchDecompose();
    void setStateInChoosingGeneral();
    void setBattleBtnEnable(bool enable);
    void addSetBattleGeneralCallback(std::function<void(const engine::Value&)> callback) {
        callback_ = std::move(callback);
    }

    std::int64_t staticId() const { return staticId_; }
    std::shared_ptr<GeneralView> picture() const { return picture_; }
    bool batchDecompose() const { return batch_; }
    // Set by the opener before use.
    int generalTotalCount = 0;
    int generalOnTaskCount = 0;

protected:
    void openLevelUp();
    // Batch mode picks cards to decompose; otherwise the chooser's call gets a free card of this general.
    void sendToBattle();

private:
    void close();
    void openDecompose(bool batch, int available);
    void share();

    std::int64_t staticId_ = 0;
    bool batch_ = false;
    std::function<void(const engine::Value&)> callback_;
    std::shared_ptr<GeneralView> picture_;
};

}  // namespace korvane::generals
