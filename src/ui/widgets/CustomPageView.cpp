/*
 * Each page has two x values, the node's present position and its target in _pos. pushPage lays
 * the pages out from left to right; turn shifts the targets by one width, brings the page at the
 * far end round, and starts one slide per page. Touch goes off when a turn starts and comes back
 * as the slides end, and the last slide to be counted runs the move-end call.
 */
#include "src/ui/widgets/CustomPageView.h"

#include <cmath>

#include "engine/scene/Action.h"

namespace korvane {

// The view has to be owned by a shared_ptr, as here, because turn calls shared_from_this.
std::shared_ptr<CustomPageView> CustomPageView::create(const std::vector<engine::NodePtr>& list) {
    auto v = std::make_shared<CustomPageView>();
    v->setTouchEnabled(true);
    v->setClippingEnabled(true);
    for (const auto& p : list) v->pushPage(p);
    return v;
}

void CustomPageView::pushPage(engine::NodePtr page) {
    if (!page) return;
    // The first page sets the view's size, and with it the page width; later pages are resized to
    // match.
    if (pages.empty()) {
        setContentSize(page->getContentSize());
        page->setPosition(0, 0);
    } else {
        page->setContentSize(pages.front()->getContentSize());
        page->setPosition(pages.back()->getPosition().x + getContentSize().width, 0);
    }
    _pos.push_back(static_cast<float>(pages.size()) * getContentSize().width);
    pages.push_back(page);
    hooks_.emplace_back();
    addChild(page);
}

void CustomPageView::setPageHooks(const engine::Node* page, Hooks hooks) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == page) hooks_[i] = std::move(hooks);
}

void CustomPageView::turn(bool left) {
    if (pages.empty()) return;
    const float W = getContentSize().width;
    const int n = static_cast<int>(pages.size());
    // With three pages of width 300, farEnd is 600. A left turn from targets -600, -300, 0 gives
    // the first page target 0 and puts it at 300, so it slides in from the right; the others go to
    // -600 and -300.
    const float farEnd = static_cast<float>(n - 1) * W;
    setTouchEnabled(false);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (left && std::lround(_pos[i]) == std::lround(-farEnd)) {
            _pos[i] = 0;
            pages[i]->setPosition(W, 0);
        } else if (!left && std::lround(_pos[i]) == std::lround(farEnd)) {
            _pos[i] = 0;
            pages[i]->setPosition(-W, 0);
        } else {
            _pos[i] += left ? -W : W;
        }
    }
    // With n = 3, left takes index 3 to 1 and right takes 1 to 3.
    _curIndex = left ? 1 + (_curIndex % n) : 1 + ((_curIndex + n - 2) % n);
    std::weak_ptr<CustomPageView> weak = std::static_pointer_cast<CustomPageView>(shared_from_this());
    // A separate loop, so a moveBegan hook already sees the new index and all the new targets.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (hooks_[i].moveBegan) hooks_[i].moveBegan();
        pages[i]->stopAllActions();
        pages[i]->runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, {_pos[i], 0}),
                                                     engine::CallFunc::create([weak, i]() {
                                                         auto self = weak.lock();
                                                         if (!self) return;
                                                         if (self->hooks_[i].moveEnded) self->hooks_[i].moveEnded();
                                                         self->setTouchEnabled(true);
                                                         // Every page's slide counts, with or without a hook, so the end call runs once per move.
                                                         if (++self->__moveEndCount >= self->pages.size()) {
                                                             self->__moveEndCount = 0;
                                                             if (self->_moveEndCall) self->_moveEndCall();
                                                         }
                                                     })));
    }
}

void CustomPageView::onTouchEnded(engine::Touch& touch) {
    engine::ui::Layout::onTouchEnded(touch);
    float d = touch.getLocation().x - touch.getStartLocation().x;
    if (d > kSwipeDistance) turnRight();
    else if (d < -kSwipeDistance) turnLeft();
}

}  // namespace korvane
