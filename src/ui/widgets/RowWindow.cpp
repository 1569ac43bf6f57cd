/*
 * Keeps a short run of list rows matched to the part of a long entry list that is in view. show(),
 * refill() and scroll events all go through place(), which picks the first entry, lets
 * moveWindow() shift or resize the run and fillRows() write changed rows, then sizes the spacers
 * and restores the scroll position. Item indexes rest on one layout: lead, upper spacer, rows,
 * lower spacer, tail. shown_ runs parallel to the rows, so both must change together.
 */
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
            // Without spacers every entry has its row already, so scrolling needs no work.
            if (type == ScrollView::EventType::Scrolling && above_) place(true);
        });
}

RowWindow::~RowWindow() {
    // The listener captures this, and the shared list can outlive the window.
    if (list_) list_->addEventListener(nullptr);
}

void RowWindow::show(std::size_t count) {
    count_ = count;
    place(false);
}

void RowWindow::refill() {
    // Null differs from any real key, so fillRows() fills these rows again; entries with a null
    // key are filled on each pass anyway.
    std::fill(shown_.begin(), shown_.end(), nullptr);
    place(false);
}

engine::ui::Widget* RowWindow::rowOf(std::size_t index) const {
    if (!list_ || index < first_ || index >= first_ + shown_.size()) return nullptr;
    return list_->getItem(lead() + index - first_ + (above_ ? 1 : 0));
}

std::optional<std::size_t> RowWindow::entryAt(long item) const {
    // Lead items and the upper spacer come out negative, the lower spacer and tail at or past
    // shown_.size(). With one lead item, a spacer and first_ at 5, item 4 is row 2, so entry 7;
    // item 1 gives -1, so none.
    const long row = item - static_cast<long>(lead()) - (above_ ? 1 : 0);
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return std::nullopt;
    return first_ + static_cast<std::size_t>(row);
}

std::size_t RowWindow::end() const { return list_->getItems().size() - tail(); }

float RowWindow::topOf(std::size_t i) const {
    if (height_) return i < tops_.size() ? tops_[i] : (tops_.empty() ? 0.f : tops_.back());
    const auto* model = list_->getItemModel();
    return static_cast<float>(i) * ((model ? model->getContentSize().height : 0) + list_->getItemsMargin());
}

void RowWindow::place(bool scrolled) {
    // A scroll event raised while rows are being moved comes back here through the listener;
    // placing_ turns it away.
    if (!list_ || placing_) return;
    const auto* model = list_->getItemModel();
    const float gap = list_->getItemsMargin();
    const float pitch = (model ? model->getContentSize().height : 0) + gap;
    const float sight = list_->getContentSize().height;
    const std::size_t lead = this->lead();
    if (height_) {
        // Rows filled since the last placing may have changed their entries' heights.
        tops_.assign(count_ + 1, 0.f);
        for (std::size_t i = 0; i < count_; ++i) tops_[i + 1] = tops_[i] + std::max(0.f, height_(i)) + gap;
    }
    // The rows in sight, one more for a row cut at each edge, and one beyond either end.
    const std::size_t room = pitch > 0 ? static_cast<std::size_t>(std::ceil(sight / pitch)) + 3 : count_;
    // With 300 in sight and a pitch of 50, room is 6 + 3 = 9, so spacers start at ten entries. A
    // zero pitch makes room equal count_, which keeps firstInSight() from dividing by it.
    const bool windowed = count_ > room;
    const std::size_t rows = windowed ? room : count_;
    const std::size_t first = windowed && above_ ? firstInSight(lead, room, pitch) : 0;
    if (scrolled && first == first_ && shown_.size() == rows) return;
    placing_ = true;
    // The list's top edge stays where it was, as it does when a plain list's rows change; laying the rows
    // out while the spacers are away would move it.
    const bool hadRows = !shown_.empty();
    const float topEdge = list_->getInnerContainerPosition().y + list_->getInnerContainerSize().height;
    if (below_) list_->removeItem(end() - 1);
    if (above_) list_->removeItem(lead);
    moveWindow(first, rows, lead);
    const bool filled = fillRows(first, rows, lead);
    if (windowed) {
        if (height_ && filled)
            for (std::size_t i = first; i < count_; ++i) tops_[i + 1] = tops_[i] + std::max(0.f, height_(i)) + gap;
        const float width = list_->getContentSize().width;
        auto spacer = [&](std::shared_ptr<engine::ui::Widget>& s, float height) {
            if (!s) s = engine::ui::Widget::create();
            s->setContentSize({width, std::max(0.f, height)});
        };
        // The spacer is followed by a margin of its own, hence the gap taken off: five entries at
        // pitch 50 with gap 10 give 240, and the first row starts at 250.
        spacer(above_, topOf(first) - gap);
        spacer(below_, topOf(count_) - topOf(first + rows) - gap);
        list_->insertCustomItem(above_, lead);
        list_->insertCustomItem(below_, end());
    } else {
        above_.reset();
        below_.reset();
    }
    list_->refreshView();
    if (hadRows) {
        const float x = list_->getInnerContainerPosition().x;
        const float low = std::min(0.f, sight - list_->getInnerContainerSize().height);
        // At sight 300, height 1000 and y -700 the top edge is 300; growing to 1200 gives y -900,
        // still the top. The clamp stops a shortened list from resting past its end.
        list_->setInnerContainerPosition({x, std::clamp(topEdge - list_->getInnerContainerSize().height, low, 0.f)});
    }
    placing_ = false;
}

std::size_t RowWindow::firstInSight(std::size_t lead, std::size_t room, float pitch) const {
    const float gap = list_->getItemsMargin();
    float hidden = list_->getInnerContainerSize().height + list_->getInnerContainerPosition().y -
                   list_->getContentSize().height;
    for (std::size_t k = 0; k < lead && k < list_->getItems().size(); ++k)
        hidden -= list_->getItem(k)->getContentSize().height + gap;
    std::size_t top = 0;
    if (hidden > 0 && height_) {
        // With tops_ 0, 50, 130, 180 and hidden 130, past is index 3, so top is entry 2, which
        // starts at 130.
        const auto past = std::upper_bound(tops_.begin(), tops_.end(), hidden);
        top = static_cast<std::size_t>(std::max(0L, static_cast<long>(past - tops_.begin()) - 1));
    } else if (hidden > 0) {
        top = static_cast<std::size_t>(hidden / pitch);
    }
    // place() calls this only when count_ exceeds room, so the subtraction cannot wrap.
    return std::min(top > 0 ? top - 1 : 0, count_ - room);
}

void RowWindow::moveWindow(std::size_t first, std::size_t rows, std::size_t lead) {
    // A move by fewer rows than the window carries the rows that scrolled out to the other end, where they
    // show the entries that come in; the others keep what they show.
    if (shown_.size() == rows && first != first_) {
        const bool down = first > first_;
        const std::size_t by = down ? first - first_ : first_ - first;
        if (by < rows) {
            for (std::size_t k = 0; k < by; ++k) {
                if (down) {
                    auto row = list_->getItems()[lead];
                    list_->removeItem(lead);
                    list_->insertCustomItem(row, end());
                } else {
                    auto row = list_->getItems()[end() - 1];
                    list_->removeItem(end() - 1);
                    list_->insertCustomItem(row, lead);
                }
            }
            // Keys turn with their rows; otherwise fillRows() would compare an entry with another
            // row's key.
            if (down) std::rotate(shown_.begin(), shown_.begin() + static_cast<long>(by), shown_.end());
            else std::rotate(shown_.rbegin(), shown_.rbegin() + static_cast<long>(by), shown_.rend());
        } else {
            std::fill(shown_.begin(), shown_.end(), nullptr);
        }
    }
    while (shown_.size() < rows) {
        list_->insertDefaultItem(end());
        shown_.push_back(nullptr);
    }
    while (shown_.size() > rows) {
        list_->removeItem(lead);
        shown_.erase(shown_.begin());
    }
    first_ = first;
}

bool RowWindow::fillRows(std::size_t first, std::size_t rows, std::size_t lead) {
    bool filled = false;
    for (std::size_t k = 0; k < rows; ++k) {
        const void* key = key_ ? key_(first + k) : nullptr;
        engine::ui::Widget* row = list_->getItem(lead + k);
        // Keys compare by address, so an object edited in place needs refill().
        if (row && (!key || shown_[k] != key) && fill_) {
            fill_(*row, first + k);
            ++fills_;
            filled = true;
        }
        shown_[k] = key;
    }
    return filled;
}

}  // namespace korvane
