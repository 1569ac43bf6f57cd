/*
 * Turns marked-up text into coloured labels wrapped inside a fixed width, and changes or hit-tests
 * those labels afterwards. The show methods cut the markup into runs and pass them to layoutRuns,
 * which breaks them into lines, places a label for each piece and files flagged pieces in _flags
 * in placement order. updateElementAttr finds pieces through that table and edits them without a
 * new layout. Lines hang from the inner area's top edge and may run below zero; setLimitHeight
 * then moves the inner area so that both tops meet. The width must be set before text is shown, as
 * wrapping reads it during layout.
 */
#include "src/ui/widgets/StyledRichText.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "engine/core/Log.h"
#include "src/ui/widgets/MarkupScan.h"
#include "src/ui/widgets/RichMarkup.h"

namespace korvane {

namespace {

// Height of a line that holds nothing but a line-break marker, and the least height of any other
// line.
constexpr float kMinLineHeight = 15;

// The cast to unsigned char is needed because isspace is undefined for negative values, which the
// bytes of UTF-8 text are where char is signed.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The result holds at least one piece, since an empty text gives one empty string; callers rely on
// this when they read parts[0] unchecked. Neighbouring separators give empty pieces. The separator
// must not be empty, or the search would never move on.
std::vector<std::string> split(const std::string& s, std::string_view sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = s.find(sep, from);
        if (at == std::string::npos) {
            out.push_back(s.substr(from));
            return out;
        }
        out.push_back(s.substr(from, at - from));
        from = at + sep.size();
    }
}

// Accepts digits only, after trimming: " 24 " gives 24, while "-1" and "2x" give nothing. The
// limit of nine digits keeps stoi inside the range of int.
std::optional<int> wholeNumber(const std::string& s) {
    std::string t = trim(s);
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(t);
}

// UTF-8 characters of a text.
std::vector<std::string_view> chars(std::string_view s) {
    // The views point into the caller's text, so they are valid only while that string lives
    // unchanged.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the character. A stray continuation byte counts as a
        // character of its own, and the clip below shortens one that is cut off at the end, so
        // joining the pieces gives back exactly the same bytes.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// The bounds count characters. An end past the last character is cut to it, and a start past it
// gives an empty string, which the pouring in updateElementAttr depends on.
std::string join(const std::vector<std::string_view>& cs, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < cs.size(); ++i) out += cs[i];
    return out;
}

// One-byte characters from "A" to "z": the letters of a Latin word.
bool wordChar(std::string_view c) { return c.size() == 1 && c[0] >= 65 && c[0] <= 122; }
bool breakMark(std::string_view c) {
    static const std::vector<std::string_view> marks{"，", "。", "！", "？", ",", ".", "!", "?"};
    return std::find(marks.begin(), marks.end(), c) != marks.end();
}

engine::Color4B color4(Rgb c) { return {c.r, c.g, c.b, 255}; }

// Overwrites only what the list sets, so the caller must fill in the base colour and size first.
void applyAttrs(RichElement& e, const RichAttrs& a) {
    if (a.color) e.color = *a.color;
    if (a.size) e.size = *a.size;
    if (a.flag) e.flag = a.flag;
    if (a.indivisible) e.indivisible = *a.indivisible;
    for (const auto& [k, v] : a.attrs) e.attrs[k] = v;
}

std::shared_ptr<engine::Label> makeLabel(const RichElement& e) {
    auto label = engine::Label::createWithSystemFont(e.string, static_cast<float>(e.size));
    // With the anchor at the lower left corner, a label's position is its left and bottom edge,
    // which is how the layout, align and packLines reckon.
    label->setAnchorPoint({0, 0});
    label->setTextColor(color4(e.color));
    return label;
}

// What cutting a run that does not fit gives.
struct Cut {
    // Refused leaves the run for the next line, Whole places it although it is wider than the room
    // left, and Split places its first characters and carries the remainder over.
    enum class Kind { Refused, Whole, Split } kind;
    // Counted in characters, not bytes, and meaningful only for Split, where it lies between 1 and
    // one less than the run's length.
    std::size_t k = 0;
};

// The ratio is the room left divided by the run's width. A run is never refused on an empty line,
// so the layout loop always gets ahead.
Cut cutRun(const RichElement& run, float ratio, bool lineEmpty) {
    auto cs = chars(run.string);
    const std::size_t n = cs.size();
    if (run.indivisible) return {lineEmpty ? Cut::Kind::Whole : Cut::Kind::Refused};
    // An estimate that takes all characters as equally wide: ratio 0.7 of the 11 characters in
    // "hello world" gives 7. The step back below then finds "w" before the cut and a space before
    // that, so k becomes 6 and the line gets "hello ".
    std::size_t k = ratio > 0 ? static_cast<std::size_t>(ratio * static_cast<float>(n)) : 0;
    if (k > 0) {
        if (k >= n) {
            k = n;
        } else if (cs[k - 1].size() == 1 && cs[k].size() == 1) {
            // Inside a Latin word: back to just after the last character that is not a word letter.
            std::size_t j = k;
            while (j > 0 && wordChar(cs[j - 1])) --j;
            k = j;
        }
    }
    // This also applies when k is 0: a run that opens with a mark still puts it at the end of the
    // full line, past the width. The exception needs at least two characters after the mark, the
    // first of them a mark too.
    if (k < n && breakMark(cs[k])) {
        // The mark stays with the word before it, unless two marks in a row go on together.
        if (!(n - (k + 1) >= 2 && breakMark(cs[k + 1]))) ++k;
    }
    // An opening bracket moves to the next line with the text it encloses.
    if (k >= 1 && k < n && (cs[k - 1] == "(" || cs[k - 1] == "（")) --k;
    if (k == 0) {
        if (!lineEmpty) return {Cut::Kind::Refused};
        std::size_t lead = 0;
        while (lead < n && lead < 1000 && wordChar(cs[lead])) ++lead;
        // Nothing fits on an empty line, yet something must be taken or the loop would never end.
        // A leading word goes in unbroken even if it overflows, otherwise a single character does.
        k = lead == 0 ? 1 : lead;
    }
    if (k >= n) return {Cut::Kind::Whole};
    return {Cut::Kind::Split, k};
}

}  // namespace

RichAttrs parseRichAttrs(const std::string& list) {
    RichAttrs out;
    // Cutting at the comma and the first equals sign comes before unescaping, so a separator that
    // only appears through unescaping stays part of the name or value.
    for (const std::string& pair : split(list, ",")) {
        std::size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        std::string name = unescapeMarkup(trim(pair.substr(0, eq)));
        std::string value = unescapeMarkup(trim(pair.substr(eq + 1)));
        if (name.empty()) continue;
        if (name == "color") {
            std::string upper = value;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
            // An unknown colour name leaves the field absent, and so does a size that is not a
            // whole number; the run then keeps its base value.
            if (auto c = CLR::byName(upper)) out.color = *c;
        } else if (name == "size") {
            if (auto n = wholeNumber(value)) out.size = *n;
        } else if (name == "flag") {
            out.flag = value;
        } else {
            RichElement::Attr v = value == "true"    ? RichElement::Attr(true)
                                  : value == "false" ? RichElement::Attr(false)
                                                     : RichElement::Attr(value);
            // Only the exact words true and false become booleans. "indivisible=yes" therefore
            // does not set the field but is stored as a string among the other attributes.
            if (name == "indivisible" && std::holds_alternative<bool>(v)) out.indivisible = std::get<bool>(v);
            else out.attrs[name] = v;
        }
    }
    return out;
}

// Walks the text once, taking in turn the plain stretch before a font tag and the tag with its
// content. The names in the colour table are upper case and are compared exactly; an unknown one
// leaves the record's default colour.
std::vector<StringDecode::Record> StringDecode::decode(const std::string& text) {
    static const std::map<std::string, Rgb, std::less<>> colors{
        {"WHITE", CLR::WHITE},   {"GREEN", CLR::GREEN},       {"BLUE", CLR::BLUE},   {"PURPLE", CLR::PURPLE},
        {"ORANGE", CLR::ORANGE}, {"RED", CLR::RED},           {"BLACK", CLR::BLACK}, {"GOLDEN", CLR::GOLDEN},
        {"GRAY", CLR::GRAY},     {"DARKGOLD", CLR::DARKGOLD}, {"PINK", CLR::PINK}};
    std::vector<Record> out;
    const std::string_view all = text;
    std::size_t at = 0;  // the rest of the text starts here
    // Where the next "<font" and "</font>" of the rest lie; each is looked for again only once passed.
    std::size_t open = all.find("<font"), close = all.find("</font>");
    while (at < all.size()) {
        if (open != std::string_view::npos && open < at) open = all.find("<font", at);
        if (close != std::string_view::npos && close < at) close = all.find("</font>", at);
        std::string_view element;
        if (all[at] == '<') {
            // A tag needs both an opening and a later closing part. Without them decoding stops
            // here, and the records gathered so far are still returned.
            if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
                engine::log().warn("StringDecode: no complete font tag in {}", all.substr(at));
                break;
            }
            element = all.substr(open, close + 7 - open);
            // Seven is the length of "</font>".
            at = close + 7;
        } else if (open != std::string_view::npos) {
            element = all.substr(at, open - at);
            at = open;
        } else {
            element = all.substr(at);
            at = all.size();
        }
        Record r;
        r.all = std::string(element);
        if (element.starts_with("<font")) {
            // If the opening tag lacks its ">", the first one found belongs to the closing tag and
            // lies after end, so the content stays empty.
            std::size_t gt = element.find('>'), end = element.rfind("</font>");
            if (gt != std::string_view::npos && end != std::string_view::npos && end > gt)
                r.content = std::string(element.substr(gt + 1, end - gt - 1));
        } else {
            r.content = std::string(element);
        }
        if (auto a = markup::findAttr(element, "color", markup::ValueKind::Name)) {
            auto it = colors.find(a->value);
            if (it != colors.end()) r.color = it->second;
        }
        // At most six digits are read, for size and line alike, so stoi cannot overflow: 12345678
        // is read as 123456.
        if (auto a = markup::findAttr(element, "size", markup::ValueKind::Digits))
            r.size = std::stoi(std::string(a->value.substr(0, 6)));
        if (auto a = markup::findAttr(element, "line", markup::ValueKind::Digits))
            r.line = std::stoi(std::string(a->value.substr(0, 6)));
        out.push_back(std::move(r));
    }
    return out;
}

// ---- inner area ------------------------------------------------------------------------------------------

void LabsImpl::layoutRuns(std::vector<RichElementPtr> runs) {
    // Only the flag table starts afresh. Lines from earlier calls stay and the new ones are added
    // below them, but runs of those earlier calls can no longer be reached by flag.
    _flags.clear();
    // Cut at line feeds: each ends the piece before it and adds a marker.
    std::deque<RichElementPtr> queue;
    for (auto& run : runs) {
        // "a\n\nb" queues a, marker, empty run, marker, b. "\na" queues just a marker and a, so
        // its first line has no label and takes the least height.
        std::vector<std::string> pieces = split(run->string, "\n");
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            bool last = i + 1 == pieces.size();
            // A run with no line feed stays even when empty: a keyed empty run is still updated later.
            const bool afterLastFeed = last && pieces.size() > 1;
            if (!(afterLastFeed && pieces[i].empty()) && !(i == 0 && pieces[i].empty() && pieces.size() > 1)) {
                // A copy keeps the flag and the attributes, so every piece of a flagged run is
                // found under the same flag.
                auto piece = std::make_shared<RichElement>(*run);
                piece->string = pieces[i];
                queue.push_back(piece);
            }
            // A null entry in the queue stands for the line feed and forces the end of the line.
            if (!last) queue.push_back(nullptr);
        }
    }
    const float W = getContentSize().width;
    float top = getContentSize().height;
    // Starts below the lines already there.
    for (const Line& l : lines) top -= l.lineHeight;
    Line current;
    float x = 0;
    // Closes the current line. Its labels share a bottom edge set by the tallest: with top at 100
    // and heights of 20 and 28, both go to y 72, and the next line starts from 72.
    auto endLine = [&]() {
        float h = kMinLineHeight;
        for (auto& e : current.entries)
            if (e.element) h = std::max(h, e.element->label->getContentSize().height);
        for (auto& e : current.entries)
            if (e.element) e.element->label->setPositionY(top - h);
        current.lineHeight = h;
        current._totalWidth = x;
        top -= h;
        lines.push_back(std::move(current));
        current = Line{};
        x = 0;
    };
    // Appends a run at x without checking the room. Filing flagged runs here keeps _flags in
    // reading order, which pouring new content over several pieces requires.
    auto place = [&](const RichElementPtr& run, std::shared_ptr<engine::Label> label) {
        run->label = std::move(label);
        run->label->setPositionX(x);
        addChild(run->label);
        x += run->label->getContentSize().width;
        current.entries.push_back({run});
        if (run->flag) _flags[*run->flag].push_back(run);
    };
    while (!queue.empty()) {
        RichElementPtr run = queue.front();
        queue.pop_front();
        if (!run) {
            current.entries.push_back({nullptr});
            endLine();
            continue;
        }
        auto label = makeLabel(*run);
        float w = label->getContentSize().width;
        if (w <= W - x) {
            place(run, label);
            continue;
        }
        // With a width of 100, x at 40 and a run 120 wide, the ratio is 60 / 120 = 0.5, so a run
        // of ten characters is first cut after five.
        Cut cut = cutRun(*run, w > 0 ? (W - x) / w : 0, current.entries.empty());
        if (cut.kind == Cut::Kind::Refused) {
            // The run goes back unchanged and meets an empty line next time, where cutRun does not
            // refuse.
            queue.push_front(run);
        } else if (cut.kind == Cut::Kind::Whole) {
            place(run, label);
        } else {
            auto cs = chars(run->string);
            auto rest = std::make_shared<RichElement>(*run);
            // The remainder must be built before run->string is overwritten, because cs holds
            // views into that string. The copy is also made before place, so it carries no label
            // yet.
            rest->string = join(cs, cut.k, cs.size());
            run->string = join(cs, 0, cut.k);
            label->setString(run->string);
            place(run, label);
            queue.push_front(rest);
        }
        // All three outcomes leave the line full, so it ends here.
        endLine();
    }
    // After a closing line feed the current line is empty, so no extra line is added.
    if (!current.entries.empty()) endLine();
    align();
}

void LabsImpl::align() {
    if (_horizontalAlignment < 0 || _horizontalAlignment > 2) {
        engine::log().warn("Invalid horizontalAligment({}) for StyledRichText", _horizontalAlignment);
        return;
    }
    const float W = getContentSize().width;
    for (Line& line : lines) {
        float x = _horizontalAlignment == 0   ? 0
                  : _horizontalAlignment == 1 ? (W - line._totalWidth) / 2
                                              : W - line._totalWidth;
        for (auto& e : line.entries) {
            if (!e.element) continue;
            e.element->label->setPositionX(x);
            x += e.element->label->getContentSize().width;
        }
    }
}

// Changes labels in place and then closes up the lines; the text is not wrapped again. An unknown
// flag does nothing, and so does a colour or size whose value has the wrong type.
void LabsImpl::updateElementAttr(const std::string& flag, const std::string& attr,
                                 const std::variant<std::string, Rgb, int>& value) {
    bool known = attr == "content" || attr == "color" || attr == "size";
    if (!known) engine::log().warn("cannot convert attr {}", attr);
    auto it = _flags.find(flag);
    if (it == _flags.end()) return;
    auto& elements = it->second;
    if (attr == "content") {
        const std::string* text = std::get_if<std::string>(&value);
        // A number is written out as text, while a colour given as content yields an empty string.
        std::string number = std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value)) : "";
        if (!text) text = &number;
        if (elements.size() == 1) {
            elements[0]->string = *text;
        } else {
            // Poured in placement order by the pieces' present lengths; the last takes the rest.
            auto cs = chars(*text);
            std::size_t at = 0;
            // The size serves as "none found". If all pieces are empty, the last one takes the
            // text.
            std::size_t lastFilled = elements.size();
            for (std::size_t i = elements.size(); i-- > 0;)
                if (!chars(elements[i]->string).empty()) {
                    lastFilled = i;
                    break;
                }
            if (lastFilled == elements.size()) lastFilled = elements.size() - 1;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                std::size_t held = chars(elements[i]->string).size();
                if (held == 0 && i != lastFilled) continue;
                // With pieces of 6 and 5 characters, "goodbye moon" is poured as "goodby" and "e
                // moon". A shorter text leaves later pieces empty, and at may then exceed the
                // text's length, so the min keeps the unsigned subtraction from wrapping round.
                std::size_t take = i == lastFilled ? cs.size() - std::min(at, cs.size()) : held;
                elements[i]->string = join(cs, at, at + take);
                at += take;
                if (i == lastFilled) break;
            }
        }
        for (auto& e : elements) e->label->setString(e->string);
    } else if (attr == "color") {
        if (const Rgb* c = std::get_if<Rgb>(&value))
            for (auto& e : elements) {
                e->color = *c;
                e->label->setTextColor(color4(*c));
            }
    } else if (attr == "size") {
        if (const int* s = std::get_if<int>(&value))
            for (auto& e : elements) {
                e->size = *s;
                e->label->setFontSize(static_cast<float>(*s));
            }
    } else {
        engine::log().warn("Unkown attr of text {}.", attr);
    }
    packLines();
}

// The first label of a line keeps its x and the others follow edge to edge, so a change in width
// moves only what stands to its right.
void LabsImpl::packLines() {
    for (Line& line : lines) {
        engine::Label* prev = nullptr;
        for (auto& e : line.entries) {
            if (!e.element) continue;
            if (prev) e.element->label->setPositionX(prev->getPosition().x + prev->getContentSize().width);
            prev = e.element->label.get();
        }
    }
}

float LabsImpl::textHeight() const {
    float h = 0;
    for (const Line& l : lines) h += l.lineHeight;
    return h;
}

float LabsImpl::widestLine() const {
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l._totalWidth);
    return w;
}

void LabsImpl::handleTap(engine::Vec2 screenPoint) {
    if (!_touchCall) return;
    // Label boxes are in the inner area's coordinates, so the point must be brought there first.
    engine::Vec2 p = convertScreenToNodeSpace(screenPoint);
    for (Line& line : lines) {
        for (auto& e : line.entries) {
            if (!e.element) continue;
            if (e.element->label->getBoundingBox().containsPoint(p)) {
                _touchCall(*e.element);
                // Leaves only the inner loop: at most one run per line answers, and the search
                // goes on with the next line.
                break;
            }
        }
    }
}

// ---- widget ----------------------------------------------------------------------------------------------

StyledRichText::StyledRichText() : impl_(std::make_shared<LabsImpl>()) {
    setAnchorPoint({0.5f, 0.5f});
    impl_->setAnchorPoint({0, 0});
    // Lines may lie below the inner area's own bottom edge, where clipping would hide them.
    impl_->setClippingEnabled(false);
    addChild(impl_);
}

std::shared_ptr<StyledRichText> StyledRichText::create(const Options& options) {
    auto w = std::make_shared<StyledRichText>();
    w->wordDefaultSize_ = options.fontsize;
    w->setClippingEnabled(options.clipping);
    w->setContentSize(options.size);
    // Must follow setContentSize, because it copies the widget's full size, height included, to
    // the inner area.
    w->setLimitWidth(options.size.width);
    return w;
}

std::shared_ptr<StyledRichText> StyledRichText::createNewInstanceWithFixBoard(engine::Node& reference) {
    Options o;
    // From height 0 the lines lie at negative y in the inner area. For text 60 high,
    // setLimitHeight moves that area up to y 60, and the anchor at the top keeps the upper edge in
    // place.
    o.size = {reference.getContentSize().width, 0};
    auto w = create(o);
    w->setAnchorPoint({0, 1});
    w->setPosition(0, reference.getContentSize().height);
    reference.addChild(w);
    return w;
}

// Lines already laid out are not wrapped again; the new width counts for text shown afterwards.
void StyledRichText::setLimitWidth(float width) {
    setContentSize({width, getContentSize().height});
    impl_->setContentSize(getContentSize());
}

void StyledRichText::setLimitHeight(float height) {
    setContentSize({getContentSize().width, height});
    // Brings the two top edges together: an inner area 80 high in a widget of height 60 goes to y
    // -20.
    impl_->setPosition(0, height - impl_->getContentSize().height);
}

void StyledRichText::setHorizontalAlignment(int alignment) {
    impl_->_horizontalAlignment = alignment;
    impl_->align();
}

// Pieces are separated by a backquote, and "@@" parts a piece's text from its preset number or
// attribute list. With the preset "1@@size=28", the text "Hi@@1` there" gives "Hi" at size 28 and
// " there" in the default style.
void StyledRichText::showStringSimpleStyle(const std::string& text, const std::vector<std::string>& presets) {
    std::map<int, RichAttrs> table;
    table[0].color = wordDefaultColor_;
    table[0].size = wordDefaultSize_;
    for (const std::string& p : presets) {
        std::vector<std::string> parts = split(p, "@@");
        if (parts.size() < 2) continue;
        auto n = wholeNumber(parts[0]);
        if (!n) continue;
        // Presets are read in order, so a copy can refer only to one defined earlier; an unknown
        // number copies preset 0.
        if (auto from = wholeNumber(parts[1])) {
            auto it = table.find(*from);
            table[*n] = it != table.end() ? it->second : table[0];
        } else {
            table[*n] = parseRichAttrs(parts[1]);
        }
    }
    // Preset 0 may have been redefined without a colour or size, hence the fallbacks below. Only
    // those two values underlie every piece; its flag and other attributes reach just the pieces
    // that use preset 0.
    const RichAttrs& base = table[0];
    std::vector<RichElementPtr> runs;
    for (const std::string& piece : split(text, "`")) {
        std::vector<std::string> parts = split(piece, "@@");
        RichAttrs attrs = table[0];
        if (parts.size() >= 2) {
            if (auto n = wholeNumber(parts[1])) {
                auto it = table.find(*n);
                attrs = it != table.end() ? it->second : table[0];
            } else {
                attrs = parseRichAttrs(parts[1]);
            }
        }
        auto e = std::make_shared<RichElement>();
        // Unescaping after the split lets separators that were escaped appear as text.
        e->string = unescapeMarkup(parts[0]);
        e->color = base.color.value_or(wordDefaultColor_);
        e->size = base.size.value_or(wordDefaultSize_);
        applyAttrs(*e, attrs);
        runs.push_back(std::move(e));
    }
    impl_->layoutRuns(std::move(runs));
    // The height is known only once the lines exist, and it includes those of earlier calls.
    setLimitHeight(impl_->textHeight());
}

void StyledRichText::showStringSimpleStyle2(const std::string& text, const std::vector<std::optional<Rgb>>& colors) {
    constexpr int kSize = 24;
    std::vector<RichElementPtr> runs;
    for (const std::string& piece : split(text, "`")) {
        std::vector<std::string> parts = split(piece, "@@");
        if (parts.size() < 2) continue;
        auto n = wholeNumber(parts[1]);
        // Numbers count from 1, so the check must come before the subtraction in the index below.
        if (!n || *n < 1 || static_cast<std::size_t>(*n) > colors.size()) continue;
        auto e = std::make_shared<RichElement>();
        e->string = unescapeMarkup(parts[0]);
        e->color = colors[static_cast<std::size_t>(*n - 1)].value_or(wordDefaultColor_);
        e->size = kSize;
        runs.push_back(std::move(e));
    }
    impl_->layoutRuns(std::move(runs));
    setLimitHeight(impl_->textHeight());
}

void StyledRichText::showStringHtmlStyle(const std::string& text) {
    std::vector<RichElementPtr> runs;
    for (auto& r : StringDecode::decode(text)) {
        auto e = std::make_shared<RichElement>();
        e->string = r.content;
        e->color = r.color;
        e->size = r.size;
        runs.push_back(std::move(e));
    }
    // These runs carry no flag, so updateElementAttr cannot reach them. The widget's height is
    // left as it was.
    impl_->layoutRuns(std::move(runs));
}

void StyledRichText::updateElementAttr(const std::string& flag, const std::string& attr,
                                       const std::variant<std::string, Rgb, int>& value) {
    impl_->updateElementAttr(flag, attr, value);
}

void StyledRichText::onTouched(std::function<void(RichElement&)> handler) {
    impl_->_touchCall = std::move(handler);
    bool on = static_cast<bool>(impl_->_touchCall);
    impl_->setTouchEnabled(on);
    if (!on) {
        impl_->addTouchEventListener(nullptr);
        return;
    }
    // The inner area holds the listener, so a shared pointer captured in it would keep the area
    // alive for ever.
    std::weak_ptr<LabsImpl> weak = impl_;
    impl_->addTouchEventListener([weak](engine::ui::Widget* w, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended) return;
        if (auto impl = weak.lock()) impl->handleTap(w->getTouchEndPosition());
    });
}

}  // namespace korvane
