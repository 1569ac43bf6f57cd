#pragma once
// Equal pages side by side, turned in a ring: a swipe or a call slides every page by one page width and the
// page that falls off one end comes back at the other, so turning never stops at the first or last page.
#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/Layout.h"

namespace korvane {

class CustomPageView : public engine::ui::Layout {
public:
    struct Hooks {
        std::function<void()> moveBegan, moveEnded;
    };
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr float kSwipeDistance = 10;

    static std::shared_ptr<CustomPageView> create(const std::vector<engine::NodePtr>& pages);
    void pushPage(engine::NodePtr page);
    void setPageHooks(const engine::Node* page, Hooks hooks);
    // Shows the next page (the content slides left) / the previous one.
    void turnLeft() { turn(true); }
    void turnRight() { turn(false); }
    void setMoveEndCall(std::function<void()> fn) { _moveEndCall = std::move(fn); }
    // 1-based.
    int getCurrentIndex() const { return _curIndex; }
    engine::NodePtr getCurrentPage() const {
        return pages.empty() ? nullptr : pages[static_cast<std::size_t>(_curIndex - 1)];
    }
    std::size_t getPageCount() const { return pages.size(); }
    const std::vector<float>& targets() const { return _pos; }

protected:
    void onTouchEnded(engine::Touch& touch) override;

private:
    void turn(bool left);
    std::vector<engine::NodePtr> pages;
    std::vector<Hooks> hooks_;
    std::vector<float> _pos;
    int _curIndex = 1;
    std::size_t __moveEndCount = 0;
    std::function<void()> _moveEndCall;
};

}  // namespace korvane
