#pragma once
// The notice that the legions' war for the super castle is being prepared or is open, with the way to the
// castle on the world map while it is open. Its layout follows the phase it was made in.
#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/PopChain.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupLegionWarNotice : public ViewClass<>, public ClosablePopup {
public:
    static constexpr int kSuperCastleX = 300, kSuperCastleY = 300;

    explicit PopupLegionWarNotice(const engine::Value& args = {});

    // Run when "btnOk" or "btnCancel" closes the notice; not when "btnGoIn" does.
    void setOnClosed(std::function<void()> onClosed) override { onClosed_ = std::move(onClosed); }
    bool hasOnClosed() const { return static_cast<bool>(onClosed_); }
    bool openPhase() const { return open_; }

protected:
    void goToSuperCastle();

private:
    void close();
    std::function<void()> onClosed_;
    bool open_ = false;
};

}  // namespace korvane
