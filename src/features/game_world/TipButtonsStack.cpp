/*
 * Keeps each button both as a child node and as a record in entries_, and lays out the whole
 * column again after a push or a removal. The sort changes entries_ itself, so getButtons()
 * returns the buttons from the bottom up.
 */
#include "src/features/game_world/TipButtonsStack.h"

#include <algorithm>

namespace korvane::game_world {

void TipButtonsStack::pushButton(engine::NodePtr button, const std::string& key, int priority) {
    if (!button) return;
    addChild(button);
    entries_.push_back({std::move(button), key, priority});
    publishToView();
}

void TipButtonsStack::removeButton(const std::string& key) {
    // Walking backwards means an erase shifts just the entries already looked at.
    for (auto i = entries_.size(); i-- > 0;) {
        if (entries_[i].key != key) continue;
        removeChild(entries_[i].button.get());
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    publishToView();
}

bool TipButtonsStack::isButtonExist(const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

void TipButtonsStack::publishToView() {
    if (entries_.empty()) return;
    // Stable, so buttons of equal priority keep the order they came in.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    // top is the upper edge of the last button placed, and y its centre: heights 40 and 60 give
    // centres 0 and 50.
    float top = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& b = *entries_[i].button;
        const float h = b.getContentSize().height;
        const float y = i == 0 ? 0 : top + h / 2;
        b.setPosition(0, y);
        top = y + h / 2;
    }
}

std::vector<engine::NodePtr> TipButtonsStack::getButtons() const {
    std::vector<engine::NodePtr> out;
    for (const auto& e : entries_) out.push_back(e.button);
    return out;
}

}  // namespace korvane::game_world
