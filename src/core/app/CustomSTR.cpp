/*
 * Fills the placeholders and sets the segment attributes of the list a RichString owns. The
 * attribute operations share one walk that pairs arguments with segments in list order, and differ
 * only in which segments they accept and what they set. Each operation starts again at the front
 * of the list and returns the same object, so calls can be chained.
 */
#include "src/core/app/CustomSTR.h"

#include <fmt/format.h>

namespace korvane {

namespace {

// Sets one attribute per argument on the segments in order, skipping items that `accepts` refuses.
template <class Arg, class Accepts, class Set>
void applyInOrder(RichList& items, std::initializer_list<Arg> args, Accepts accepts, Set set) {
    // The position carries over between arguments, so each one lands on a later segment. For the
    // list "a", S1, "b", S2 and two colours, S1 takes the first and S2 the second.
    auto it = items.begin();
    for (const auto& arg : args) {
        // This tests presence, not value: an optional holding false is still applied, while an
        // empty optional or an empty handler ends the walk.
        if (!arg) return;
        while (it != items.end() && !(std::holds_alternative<Segment>(*it) && accepts(std::get<Segment>(*it)))) ++it;
        if (it == items.end()) return;
        set(std::get<Segment>(*it), arg);
        ++it;
    }
}

bool anySegment(const Segment&) { return true; }

void setFlags(RichList& items, std::initializer_list<std::optional<bool>> flags, std::optional<bool> Segment::*flag) {
    applyInOrder(items, flags, anySegment, [flag](Segment& s, const std::optional<bool>& f) { s.*flag = f; });
}

}  // namespace

RichString& RichString::format(const TextArgs& values) & {
    // One filler serves the whole list, so the values continue from one item to the next; what is
    // missing is reported once, with the joined text.
    PlaceholderFiller filler(values);
    std::string shown;
    for (auto& item : items_) {
        if (auto* s = std::get_if<std::string>(&item)) {
            filler.fill(*s);
            shown += *s;
        } else {
            auto& seg = std::get<Segment>(item);
            filler.fill(seg.text);
            shown += seg.text;
        }
    }
    filler.reportMissing(fmt::format("\"{}\"", shown));
    return *this;
}

RichString& RichString::formatColor(std::initializer_list<std::optional<Rgb>> colors) & {
    applyInOrder(items_, colors, anySegment, [](Segment& s, const std::optional<Rgb>& c) { s.color = c; });
    return *this;
}

RichString& RichString::formatDeleteLine(std::initializer_list<std::optional<bool>> flags) & {
    setFlags(items_, flags, &Segment::strike);
    return *this;
}

RichString& RichString::formatOutline(std::initializer_list<std::optional<bool>> flags) & {
    setFlags(items_, flags, &Segment::outline);
    return *this;
}

RichString& RichString::formatUnderline(std::initializer_list<std::optional<bool>> flags) & {
    setFlags(items_, flags, &Segment::underline);
    return *this;
}

RichString& RichString::formatFunction(std::initializer_list<std::function<void()>> handlers) & {
    // Segments without a call use up no handler: with S1 plain and S2 carrying a call, the first
    // handler goes to S2.
    applyInOrder(
        items_, handlers, [](const Segment& s) { return s.call.present(); },
        [](Segment& s, const std::function<void()>& h) {
            s.call.kind = SegmentCall::Kind::Handler;
            s.call.handler = h;
        });
    return *this;
}

RichString _STR(const RichList& items) { return RichString(items); }

RichString _STR(const TextEntry& entry) {
    if (entry.form() == TextEntry::Form::Rich) return RichString(entry.rich());
    return RichString(RichList{entry.text()});
}

}  // namespace korvane
