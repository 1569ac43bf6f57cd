#pragma once
// The rows of a list view for the entries in sight only. A screen whose list a server message fills keeps
// its entries itself and tells the window how many there are; the window builds rows (copies of the list's
// item model) for the entries in sight and one or two beyond, fills each through the screen's function, and
// carries rows along as the list scrolls. Two spacers stand for the entries without rows, so the list
// scrolls as far as every entry reaches. A list short enough to fit has one row per entry and no spacer,
// as a plain list view would. A row keeps what it shows until its entry's key changes.
// A list may begin with items of the screen's own (a lead, kept above the rows) or end with some (a tail, kept
// below them: a show-more button), and its entries may differ in height (a row as tall as its text): the
// spacers then stand for the heights the screen gives.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow {
public:
    using Fill = std::function<void(engine::ui::Widget& row, std::size_t index)>;
    // What an entry shows: a row is filled again only when its entry's key differs from the one it shows.
    using Key = std::function<const void*(std::size_t index)>;
    // How many of the list's items are the screen's own: its first ones (the lead, above the rows) or its last
    // ones (the tail, below them).
    using OwnItems = std::function<std::size_t()>;
    // An entry's height; the item model's height is the least any entry has.
    using Height = std::function<float(std::size_t index)>;

    RowWindow(std::shared_ptr<engine::ui::ListView> list, Fill fill, Key key);
    ~RowWindow();
    RowWindow(const RowWindow&) = delete;
    RowWindow& operator=(const RowWindow&) = delete;

    // The list now shows `count` entries: rows come, go or move, and the rows whose entry changed are filled.
    void show(std::size_t count);
    // Every row is filled again (what the entries show changed without their keys).
    void refill();
    void setLead(OwnItems lead) { lead_ = std::move(lead); }
    void setTail(OwnItems tail) { tail_ = std::move(tail); }
    // Heights may change as rows are filled (a text measured when first shown).
    void setHeights(Height height) { height_ = std::move(height); }

    // The row of an entry, or null when it has none (out of sight).
    engine::ui::Widget* rowOf(std::size_t index) const;
    // The entry of the list's item at this index (as the list's selection counts), or none for a spacer.
    std::optional<std::size_t> entryAt(long item) const;
    std::size_t count() const { return count_; }
    std::size_t first() const { return first_; }
    std::size_t rowsBuilt() const { return shown_.size(); }
    // Rows filled since the window was made.
    std::size_t fills() const { return fills_; }

private:
    void place(bool scrolled);
    // The entry the window starts at: one above the first in sight, as far as the window then still fits.
    std::size_t firstInSight(std::size_t lead, std::size_t room, float pitch) const;
    // The window's rows for entries first.. (rows of them): rows that scrolled out carry over, the count fits.
    void moveWindow(std::size_t first, std::size_t rows, std::size_t lead);
    // Fills the rows whose entry changed; whether any was filled.
    bool fillRows(std::size_t first, std::size_t rows, std::size_t lead);
    std::size_t lead() const { return lead_ ? lead_() : 0; }
    std::size_t tail() const { return tail_ ? tail_() : 0; }
    // Where the rows end: the index of the first item after them (and after the lower spacer, once placed).
    std::size_t end() const;
    // The offset of entry i's top from the first entry's, margins included (i up to count_).
    float topOf(std::size_t i) const;

    std::shared_ptr<engine::ui::ListView> list_;
    Fill fill_;
    Key key_;
    std::size_t count_ = 0, first_ = 0;
    std::vector<const void*> shown_;  // the key each row shows, top first
    std::shared_ptr<engine::ui::Widget> above_, below_;
    bool placing_ = false;
    OwnItems lead_, tail_;
    Height height_;
    std::vector<float> tops_;  // with heights: topOf(i) for i up to count_
    std::size_t fills_ = 0;
};

}  // namespace korvane
