#include "src/ui/widgets/RowWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace korvane {

using engine::ui::ScrollView;

RowWindow::RowWindow(std::shared_ptr<engine::ui::ListView> list, Fill fill, Key key)
    : list_(std::move(list)), fill_(std::move(fill)), key_(std::move(key)) {
    if (list_)
        list_->addEventListener([this](ScrollView*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::Scrolling && above_) place(true);
        });
}

RowWindow::~RowWindow() {
    if (list_) list_->addEventListener(nullptr);
}

void RowWindow::show(std::size_t count) {
    count_ = count;
    place(false);
}

void RowWindow::refill() {
    std::fill(shown_.begin(), shown_.end(), nullptr);
    place(false);
}

engine::ui::Widget* RowWindow::rowOf(std::size_t index) const {
    if (!list_ || index < first_ || index >= first_ + shown_.size()) return nullptr;
    return list_->getItem(index - first_ + (above_ ? 1 : 0));
}

std::optional<std::size_t> RowWindow::entryAt(long item) const {
    const long row = item - (above_ ? 1 : 0);
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return std::nullopt;
    return first_ + static_cast<std::size_t>(row);
}

void RowWindow::place(bool scrolled) {
    if (!list_ || placing_) return;
    const auto* model = list_->getItemModel();
    const float gap = list_->getItemsMargin();
    const float pitch = (model ? model->getContentSize().height : 0) + gap;
    const float sight = list_->getContentSize().height;
    // The rows in sight, one more for a row cut at each edge, and one beyond either end.
    const std::size_t room = pitch > 0 ? static_cast<std::size_t>(std::ceil(sight / pitch)) + 3 : count_;
    const bool windowed = count_ > room;
    const std::size_t rows = windowed ? room : count_;
    std::size_t first = 0;
    if (windowed && above_) {
        const float hidden = list_->getInnerContainerSize().height + list_->getInnerContainerPosition().y - sight;
        const auto top = hidden > 0 ? static_cast<std::size_t>(hidden / pitch) : std::size_t{0};
        first = std::min(top > 0 ? top - 1 : 0, count_ - room);
    }
    if (scrolled && first == first_ && shown_.size() == rows) return;
    placing_ = true;
    // The list's top edge stays where it was, as it does when a plain list's rows change; laying the rows
    // out while the spacers are away would move it.
    const bool hadRows = !shown_.empty();
    const float topEdge = list_->getInnerContainerPosition().y + list_->getInnerContainerSize().height;
    if (below_) list_->removeLastItem();
    if (above_) list_->removeItem(0);
    // A move by fewer rows than the window carries the rows that scrolled out to the other end, where they
    // show the entries that come in; the others keep what they show.
    if (shown_.size() == rows && first != first_) {
        const bool down = first > first_;
        const std::size_t by = down ? first - first_ : first_ - first;
        if (by < rows) {
            for (std::size_t k = 0; k < by; ++k) {
                if (down) {
                    auto row = list_->getItems().front();
                    list_->removeItem(0);
                    list_->pushBackCustomItem(row);
                } else {
                    auto row = list_->getItems().back();
                    list_->removeLastItem();
                    list_->insertCustomItem(row, 0);
                }
            }
            if (down) std::rotate(shown_.begin(), shown_.begin() + static_cast<long>(by), shown_.end());
            else std::rotate(shown_.rbegin(), shown_.rbegin() + static_cast<long>(by), shown_.rend());
        } else {
            std::fill(shown_.begin(), shown_.end(), nullptr);
        }
    }
    while (shown_.size() < rows) {
        list_->pushBackDefaultItem();
        shown_.push_back(nullptr);
    }
    while (shown_.size() > rows) {
        list_->removeItem(0);
        shown_.erase(shown_.begin());
    }
    first_ = first;
    for (std::size_t k = 0; k < rows; ++k) {
        const void* key = key_ ? key_(first + k) : nullptr;
        engine::ui::Widget* row = list_->getItem(k);
        if (row && (!key || shown_[k] != key) && fill_) fill_(*row, first + k);
        shown_[k] = key;
    }
    if (windowed) {
        const float width = list_->getContentSize().width;
        auto spacer = [&](std::shared_ptr<engine::ui::Widget>& s, float height) {
            if (!s) s = engine::ui::Widget::create();
            s->setContentSize({width, std::max(0.f, height)});
        };
        spacer(above_, static_cast<float>(first) * pitch - gap);
        spacer(below_, static_cast<float>(count_ - first - rows) * pitch - gap);
        list_->insertCustomItem(above_, 0);
        list_->pushBackCustomItem(below_);
    } else {
        above_.reset();
        below_.reset();
    }
    list_->refreshView();
    if (hadRows) {
        const float x = list_->getInnerContainerPosition().x;
        const float low = std::min(0.f, sight - list_->getInnerContainerSize().height);
        list_->setInnerContainerPosition({x, std::clamp(topEdge - list_->getInnerContainerSize().height, low, 0.f)});
    }
    placing_ = false;
}

}  // namespace korvane
