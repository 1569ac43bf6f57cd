#pragma once
// The parts screen: the fitted parts of the four tank types, one page per type with eight slots, each page's
// summed bonus and score, and a mark on every slot for which a better part exists. Pages 2 to 4 are built one
// a frame after the screen enters the scene.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/ui/widgets/CustomPageView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PartsLayer : public FullScreenPageBase {
public:
    struct Slot {
        std::shared_ptr<engine::ui::Button> bg, part;
        engine::NodePtr node, empty, mark, starBg;
        bool locked = false;
        std::optional<int> instId;  // the part it shows
        bool marked = false;
    };
    struct Page {
        engine::NodePtr node;
        int tankType = 0;
        std::array<Slot, 8> slots;
        std::string atk, hp, wreck, def, score;  // the summary box's texts
    };

    explicit PartsLayer(const engine::Value& args = {});
    std::string pageName() const override { return "PartsLayer"; }

    std::size_t builtPages() const { return pages_.size(); }
    const Page& page(std::size_t n) const { return pages_.at(n - 1); }  // 1-based
    int currentPage() const { return pager_ ? pager_->getCurrentIndex() : 1; }
    // Taps of a slot of the page shown (1-based slot).
    void tapPart(int slot);
    void tapBackground(int slot);
    void turn(bool next);
    void redrawAll();
    void markAll();

    void onEnter() override;
    void onExit() override;

private:
    void buildPage(int n);
    void drawPage(Page& page);
    void markPage(Page& page);
    void showDots();
    void openCard(int instId, bool compare, bool undress);
    void closeCard();
    void close();
    void onAdded(EventDispatcher&, const EventDispatcher::Args&);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args&);
    void onDressed(EventDispatcher&, const EventDispatcher::Args&);
    void onUndressed(EventDispatcher&, const EventDispatcher::Args&);
    void onChanged(EventDispatcher&, const EventDispatcher::Args&);

    std::vector<Page> pages_;
    std::shared_ptr<CustomPageView> pager_;
    int framesInScene_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
