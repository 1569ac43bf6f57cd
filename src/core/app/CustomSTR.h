#pragma once
// Rich strings: a copy of a rich-string list with chainable operations that fill placeholders and set the
// attributes of its segments one after another.
#include <functional>
#include <initializer_list>
#include <optional>

#include "src/core/app/TextTable.h"

namespace korvane {

class RichString {
public:
    RichString() = default;
    explicit RichString(RichList items) : items_(std::move(items)) {}

    const RichList& items() const { return items_; }
    RichList& items() { return items_; }
    operator const RichList&() const { return items_; }

    // Placeholders of string items and of segment texts, values handed out in order across the list.
    RichString& format(const TextArgs& values) &;
    // One argument per segment, from the first segment on; an absent argument ends the list.
    RichString& formatColor(std::initializer_list<std::optional<Rgb>> colors) &;
    RichString& formatDeleteLine(std::initializer_list<std::optional<bool>> flags) &;
    RichString& formatOutline(std::initializer_list<std::optional<bool>> flags) &;
    RichString& formatUnderline(std::initializer_list<std::optional<bool>> flags) &;
    // One handler per segment that already has a call (the marker or a handler); others are passed over.
    RichString& formatFunction(std::initializer_list<std::function<void()>> handlers) &;

    RichString&& format(const TextArgs& values) && { return std::move(format(values)); }
    RichString&& formatColor(std::initializer_list<std::optional<Rgb>> c) && { return std::move(formatColor(c)); }
    RichString&& formatDeleteLine(std::initializer_list<std::optional<bool>> f) && {
        return std::move(formatDeleteLine(f));
    }
    RichString&& formatOutline(std::initializer_list<std::optional<bool>> f) && { return std::move(formatOutline(f)); }
    RichString&& formatUnderline(std::initializer_list<std::optional<bool>> f) && {
        return std::move(formatUnderline(f));
    }
    RichString&& formatFunction(std::initializer_list<std::function<void()>> h) && {
        return std::move(formatFunction(h));
    }

private:
    RichList items_;
};

// A rich string over a copy of the list. An entry of another form gives one string item with its text.
RichString _STR(const RichList& items);
RichString _STR(const TextEntry& entry);

}  // namespace korvane
