#pragma once
// The war season notice of the start-up queue: what the season is doing, a close button that lets the
// queue go on and a go button that opens the war rooms with fast entry.
#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/PopChain.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class CrossWarPopupNotice : public ViewClass<>, public ClosablePopup {
public:
    // The notice's text for a season state (mdl::CrossWarStatus).
    static int contentText(int season);

    explicit CrossWarPopupNotice(const engine::Value& args = {});
    // Run after the close button removed the notice; the go button does not run it.
    void setOnClosed(std::function<void()> onClosed) override { onClosed_ = std::move(onClosed); }
    bool hasOnClosed() const { return static_cast<bool>(onClosed_); }

private:
    std::function<void()> onClosed_;
};

}  // namespace korvane
