/*
 * Builds a message box whose height follows its text. Text given as an id, a string or a nested
 * list is flattened into pieces, wrapped into rows by measured character widths, and then placed
 * as labels, tappable texts and line bars in a scroll view. Wrapping must come first, because the
 * row count gives the text height, which decides the panel height and whether the view scrolls.
 * The buttons, the mask, a tap on long text and tappable pieces all end in one closing routine,
 * which keeps the box alive while its callback runs.
 */
#include "src/ui/dialogs/MessageBox.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/TextIds.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/layout_nodes/Popup11.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;
using engine::ui::Widget;

constexpr const char* kTextNode = "popup11Text";

RichList richOf(const TextEntry& entry);

// Flattens a value into `out`, in order and at any depth of nesting. An integer is taken as a text
// id, so a number meant to be read as a number must arrive as text. Null adds nothing.
void appendText(const engine::Value& str, RichList& out) {
    if (str.isInteger()) {
        const auto rich = richOf(TT(static_cast<int>(str.asInt())));
        out.insert(out.end(), rich.begin(), rich.end());
    } else if (str.isText()) {
        out.emplace_back(str.asText());
    } else if (str.isList()) {
        for (const auto& item : str.asList()) appendText(item, out);
    } else if (!str.isNull()) {
        out.emplace_back(str.toText());
    }
}

RichList richOf(const TextEntry& entry) {
    if (entry.form() == TextEntry::Form::Rich) return entry.rich();
    return {entry.text()};
}

// The reference points into `item`, so it must not outlive it.
const std::string& textOfItem(const RichItem& item) {
    return item.index() == 0 ? std::get<std::string>(item) : std::get<Segment>(item).text;
}

// Height as drawn, scale included. A missing node counts as 0, so the height sums still work
// without it.
float heightOf(const engine::NodePtr& node) { return node ? node->getContentSize().height * node->getScaleY() : 0.f; }

engine::Color4B colour4(const std::optional<Rgb>& c, Rgb fallback = {}) {
    const Rgb v = c.value_or(fallback);
    return {v.r, v.g, v.b, 255};
}

}  // namespace

// Measured on the first call and kept for the process; later calls return the same table.
const CharWidths& MessageBox::widths() {
    static const CharWidths table = CharWidths::measure(kFontSize, TT(txt::dialogs::Ah).text());
    return table;
}

float MessageBox::lineHeight() {
    static const float height = engine::Label::measure(TT(txt::dialogs::Ah).text(), kFontSize).height;
    return height;
}

// Cuts `part` so that the first half stays under `w`; the two halves joined give `part` again.
// English breaks after the last space reached, other languages between characters. With 10 per
// character and w = 35, "ab cd" gives "ab " and "cd" in English, but "ab " and "cd" become "abc"
// and "d" for "abcd" since it holds no space. The first half is empty when not even one character
// fits.
std::pair<std::string, std::string> MessageBox::splitAt(std::string_view part, float w, const CharWidths& widths,
                                                        std::string_view language) {
    const bool words = language == "en";
    float sum = 0;
    std::size_t pos = 0, afterSpace = std::string_view::npos;
    bool fitsAll = true;
    for (auto ch : utf8Chars(part)) {
        // Noted before the width test, so a space that itself no longer fits still serves as the
        // break and stays at the end of the row.
        if (words && ch == " ") afterSpace = pos + ch.size();
        const float cw = widths.of(ch);
        if (!(sum + cw < w)) {
            fitsAll = false;
            break;
        }
        sum += cw;
        pos += ch.size();
    }
    std::size_t cut = fitsAll ? part.size() : (afterSpace != std::string_view::npos ? afterSpace : pos);
    return {std::string(part.substr(0, cut)), std::string(part.substr(cut))};
}

// Fills rows from left to right; `used` carries over from one item to the next, so differently
// styled pieces can share a row. Only a line break inside an item or a lack of width starts a new
// row. There is at least one row, even for an empty text.
MessageBox::Rows MessageBox::stringReformat(const RichList& text, const CharWidths& widths, std::string_view language,
                                            float rowWidth) {
    Rows rows(1);
    float used = 0;
    auto newRow = [&] {
        rows.emplace_back();
        used = 0;
    };
    for (const auto& item : text) {
        const bool styled = item.index() == 1;
        const auto parts = splitLines(textOfItem(item));
        for (std::size_t k = 0; k < parts.size(); ++k) {
            std::string rest = parts[k];
            auto join = [&](std::string piece) {
                if (piece.empty()) return;
                // Each piece gets its own copy of the segment's style and call, so a styled
                // segment wrapped over two rows stays coloured and tappable in both.
                Piece p{styled ? std::get<Segment>(item) : Segment{}, styled};
                p.seg.text = std::move(piece);
                rows.back().push_back(std::move(p));
            };
            for (;;) {
                const float width = widths.width(rest);
                if (width <= rowWidth - used) {
                    join(rest);
                    used += width;
                    break;
                }
                // On a partly filled row the first half may be empty. Nothing is joined then, and
                // the whole rest is tried again on a fresh row.
                auto [first, remainder] = splitAt(rest, rowWidth - used, widths, language);
                if (first.empty() && used == 0) {
                    // Not one character fits an empty row: it takes one anyway, or the part never ends.
                    const auto ch = utf8Chars(rest).front();
                    first = std::string(ch);
                    remainder = rest.substr(ch.size());
                }
                join(std::move(first));
                newRow();
                if (remainder.empty()) break;
                rest = std::move(remainder);
            }
            if (k + 1 < parts.size()) newRow();
        }
    }
    return rows;
}

MessageBox::Params MessageBox::paramsOf(const engine::Value& args) {
    Params p;
    p.str = args["str"];
    p.btnVisible = args["btnVisible"].asBool();
    p.align = static_cast<int>(args["align"].asInt());
    // The lambda holds its own copy of the value. Anything not callable leaves sureCall empty, and
    // confirming then just closes the box.
    if (args["sureCall"].isCallable()) {
        engine::Value call = args["sureCall"];
        p.sureCall = [call] { call.call(); };
    }
    return p;
}

MessageBox::MessageBox(const engine::Value& args) : MessageBox(paramsOf(args)) {}

// Visibility and alignment are set before the body runs because the layout done at its end reads
// both.
MessageBox::MessageBox(Params params)
    : ViewBase("Popup11.csb"),
      btnVisible_(params.btnVisible),
      align_(params.align),
      sureCall_(std::move(params.sureCall)) {
    adoptResourceChildren();
    widths();  // measured once for every box
    btnSure = child<engine::ui::Button>(nodes::Popup11::btnSure);
    btnQuit = child<engine::ui::Button>(nodes::Popup11::btnQuit);
    for (const auto& button : {btnSure, btnQuit})
        if (button) button->setVisible(btnVisible_);
    if (btnSure) btnSure->setTitleText(TT(txt::common::OK).text());
    if (btnQuit) btnQuit->setTitleText(TT(txt::common::Cancel).text());
    if (btnVisible_) {
        // The buttons are then the only way out; the mask only swallows.
        onTap(nodes::Popup11::btnSure, [this] { confirm(); });
        onTap(nodes::Popup11::btnQuit, [this] { cancel(); });
    } else {
        onTap(nodes::Popup11::mask, [this] { close(); });
        if (auto scroll = child<Widget>(nodes::Popup11::scroll)) {
            scroll->addTouchEventListener([this](Widget* w, TouchEventType type) {
                // Serves long texts only: resetPopHeight turns touch off on the scroll view when
                // the text fits.
                if (type != TouchEventType::Ended || !scrolls()) return;
                const auto d = w->getTouchEndPosition() - w->getTouchBeganPosition();
                if (std::hypot(d.x, d.y) >= 10) return;  // a longer move only scrolls
                playSoundByName("click");
                shutLater();
            });
        }
    }
    // `str` wins over `entry`. With neither, only the panel is sized and no rows are placed.
    if (!params.str.isNull()) setString(params.str);
    else if (!params.entry.text().empty()) setString(richOf(params.entry));
    else resetPopHeight();
}

std::shared_ptr<MessageBox> MessageBox::create(Params params) {
    return std::make_shared<MessageBox>(std::move(params));
}

std::shared_ptr<MessageBox> MessageBox::create(const engine::Value& args) { return std::make_shared<MessageBox>(args); }

// With nothing to delete, `send` runs at once and no box appears, so it must not be empty.
// Otherwise it becomes the confirm call, and cancelling drops it.
void MessageBox::askBeforeDeleting(engine::Node& parent, std::int64_t count, std::int64_t unread,
                                   std::function<void()> send) {
    constexpr TextId kDeleteQuestion = txt::mail::DeleteMailsTabThem;  // "%d ... %d unread"
    if (count == 0) return send();
    Params params;
    params.str = engine::Value(TF(kDeleteQuestion, {engine::Value(count), engine::Value(unread)}).text());
    params.btnVisible = true;
    params.align = 1;
    params.sureCall = std::move(send);
    auto box = create(std::move(params));
    box->setName("Popup11");
    parent.addChild(box, 10);
}

void MessageBox::setString(const engine::Value& str) {
    RichList text;
    appendText(str, text);
    setString(text);
}

// The order matters: the rows give textHeight_, resetPopHeight sizes the view from it, and
// placeRows then lays the rows out in that height. A single row is centred whatever alignment was
// asked for.
void MessageBox::setString(const RichList& text) {
    entry_ = TextEntry(text);
    text_ = entry_.text();
    rows_ = stringReformat(text, widths(), UtilTools::language());
    if (rows_.size() == 1) align_ = 1;
    textHeight_ = std::max(static_cast<float>(rows_.size()) * lineHeight(), kMinTextHeight);
    resetPopHeight();
    placeRows();
}

// The view's height was set to the visible part of the text, so a taller text means scrolling. The
// 0.01 absorbs float rounding.
bool MessageBox::scrolls() const {
    auto scroll = child(nodes::Popup11::scroll);
    return scroll && textHeight_ > scroll->getContentSize().height + 0.01f;
}

void MessageBox::placeRows() {
    auto scroll = child<engine::ui::ScrollView>(nodes::Popup11::scroll);
    if (!scroll) return;
    // A new text replaces the old rows.
    scroll->removeAllChildren();
    auto content = engine::Node::create();
    content->setName(kTextNode);
    content->setContentSize({kAreaWidth, textHeight_});
    scroll->addChild(content);
    const float lh = lineHeight();
    const float n = static_cast<float>(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        // Centre line of row r, with the block of rows centred in the text height. Three rows of
        // 30 in a height of 90 get 75, 45 and 15.
        const float y = textHeight_ / 2 + (n - 1) / 2 * lh - static_cast<float>(r) * lh;
        float x = kMargin;
        std::vector<engine::NodePtr> placed;
        for (const auto& piece : rows_[r]) {
            const auto& seg = piece.seg;
            engine::NodePtr node;
            float w = 0;
            if (piece.styled && seg.call.present()) {
                auto text = engine::ui::Text::create(seg.text, "", kFontSize);
                text->setTextColor(colour4(seg.color));
                if (seg.outline.value_or(false)) text->enableOutline(colour4(seg.color), 2);
                // Copied because `seg` refers into rows_, which a later setString replaces.
                const Segment copy = seg;
                korvane::onTap(*text, [this, copy] {
                    // The piece's call runs before the box closes, unlike the buttons' calls,
                    // which run after. A Marker piece only closes the box.
                    if (copy.call.kind != SegmentCall::Kind::Marker) copy.call.run(copy);
                    closeThen(nullptr, "Popup11 piece");
                });
                w = text->getContentSize().width;
                node = text;
            } else {
                auto label = engine::Label::createWithSystemFont(seg.text, kFontSize);
                if (piece.styled && seg.color) label->setTextColor(colour4(seg.color));
                if (piece.styled && seg.outline.value_or(false)) label->enableOutline(colour4(seg.color), 2);
                w = label->getContentSize().width;
                node = label;
            }
            node->setAnchorPoint({0, 0.5f});
            node->setPosition(x, y);
            content->addChild(node);
            placed.push_back(node);
            // Bars join `placed` so that the alignment shift below moves them along with their
            // text.
            auto bar = [&](float bottom) {
                auto line = engine::LayerColor::create(colour4(seg.color), {w, 2});
                line->setPosition(x, bottom);
                content->addChild(line);
                placed.push_back(line);
            };
            if (piece.styled && seg.strike.value_or(false)) bar(y);
            if (piece.styled && seg.underline.value_or(false)) bar(y - lh / 2);
            x += w;
        }
        // `x` is now the right end of the row. With an area of 400, a margin of 10 and a row 100
        // wide, x is 110 and centring shifts by 140, so the row spans 150 to 250.
        const float shift = align_ == 1 ? (kAreaWidth - kMargin - x) / 2 : align_ == 2 ? kAreaWidth - kMargin - x : 0;
        for (auto& node : placed) node->setPositionX(node->getPosition().x + shift);
    }
}

void MessageBox::resetPopHeight() {
    auto panel = child(nodes::Popup11::imgBack);
    auto scroll = child<engine::ui::ScrollView>(nodes::Popup11::scroll);
    if (!panel || !scroll) return;
    const float S = engine::Director::instance().getVisibleSize().height;
    const float T = heightOf(child(nodes::Popup11::imgTop)), B = heightOf(child(nodes::Popup11::imgTop_0));
    const float R = btnVisible_ ? heightOf(btnQuit) : 0.f;
    // The text gets what the screen leaves after the top, bottom and button row. With S = 600, T =
    // 50, B = 30 and R = 70, a text of 200 shows whole in a panel of 350, while one of 500 shows
    // 450 in a panel of 600 and scrolls.
    const float visible = std::min(S - R - T - B, textHeight_);
    const float height = std::min(S, textHeight_ + R + T + B);
    const bool scrolling = textHeight_ > visible;
    scroll->setContentSize({kAreaWidth, visible});
    scroll->setInnerContainerSize({kAreaWidth, textHeight_});
    scroll->setDirection(scrolling ? engine::ui::ScrollView::Direction::Vertical
                                   : engine::ui::ScrollView::Direction::None);
    scroll->setBounceEnabled(scrolling);
    scroll->setTouchEnabled(scrolling);
    scroll->jumpToTop();
    const float width = panel->getContentSize().width;
    panel->setContentSize({width, height});
    scroll->setAnchorPoint({0, 0});
    scroll->setPosition((width - kAreaWidth) / 2, height - T - visible);
    if (auto top = child(nodes::Popup11::imgTop)) top->setPosition(width / 2, height - T / 2);
    if (auto bottom = child(nodes::Popup11::imgTop_0)) bottom->setPosition(width / 2, B / 2);
    panel->setPositionY(S / 2);
    // The buttons sit over the panel (children of the box) on its button row.
    const float panelBottom = S / 2 - height * (1 - panel->getAnchorPoint().y);
    for (const auto& button : {btnQuit, btnSure})
        if (button) button->setPositionY(panelBottom + B + R / 2);
}

// Read when the button is tapped, so it may be set or replaced after the box is built.
MessageBox& MessageBox::setSureCall(std::function<void()> call) {
    sureCall_ = std::move(call);
    return *this;
}

MessageBox& MessageBox::setCancelCall(std::function<void()> call) {
    cancelCall_ = std::move(call);
    return *this;
}

// The short delay lets the touch callback return before the box is removed.
void MessageBox::shutLater() {
    scheduleOnce([this](float) { closeThen(nullptr, "Popup11 close"); }, "shutLater", 0.05f);
}

void MessageBox::confirm() { closeThen(sureCall_, "Popup11 btnSure"); }
void MessageBox::cancel() { closeThen(cancelCall_, "Popup11 btnQuit"); }
void MessageBox::close() { closeThen(nullptr, "Popup11 close"); }

void MessageBox::onExit() {
    ViewBase::onExit();
    if (exitCall_) runGuarded("Popup11 exit", exitCall_);
}

// `self` holds the box through removeFromParent, which may drop the last other owner; the box must
// therefore be owned by a shared_ptr, as create makes it. The callback runs once the box is
// detached, and an empty one is skipped.
void MessageBox::closeThen(const std::function<void()>& call, const char* what) {
    auto self = shared_from_this();
    const auto callback = call;  // the box may go away with its parent
    runGuarded(what, [&] {
        removeFromParent();
        if (callback) callback();
    });
}

}  // namespace korvane
