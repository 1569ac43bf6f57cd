#pragma once
// The client's own multi-colour text box. One marked-up text is cut into runs with their own colour, size
// and keys, laid out in lines inside a fixed width with our line-breaking rules (Latin words, Chinese
// punctuation, brackets); keyed runs can be changed in place and tapped afterwards. Build markup that holds
// outside text with RichMarkup (RichMarkup.h).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "src/core/app/ColorConfig.h"

namespace korvane {

// One run of text: the unit of layout, update and tapping.
struct RichElement {
    using Attr = std::variant<bool, std::string>;
    std::string string;
    Rgb color;
    int size = 24;
    std::optional<std::string> flag;
    bool indivisible = false;
    std::map<std::string, Attr> attrs;  // any other markup attribute, for tap handlers ("fortId")
    std::shared_ptr<engine::Label> label;
};
using RichElementPtr = std::shared_ptr<RichElement>;

// What an attribute list sets; absent fields are left to the preset.
struct RichAttrs {
    std::optional<Rgb> color;
    std::optional<int> size;
    std::optional<std::string> flag;
    std::optional<bool> indivisible;
    std::map<std::string, RichElement::Attr> attrs;
};
// "color=green, size=24, flag=1": pairs without "=" add nothing.
RichAttrs parseRichAttrs(const std::string& list);

// The font-tag form: plain runs and "<font color=RED size=28>...</font>" tags.
struct StringDecode {
    struct Record {
        std::string content;
        Rgb color;
        int size = 24;
        std::optional<int> line;
        std::string all;
    };
    static std::vector<Record> decode(const std::string& text);
};

// The inner text area.
class LabsImpl : public engine::ui::Layout {
public:
    struct Entry {
        RichElementPtr element;  // null: the line-break marker
    };
    struct Line {
        std::vector<Entry> entries;
        float _totalWidth = 0;
        float lineHeight = 0;
    };
    std::vector<Line> lines;
    std::map<std::string, std::vector<RichElementPtr>> _flags;
    int _horizontalAlignment = 0;
    std::function<void(RichElement&)> _touchCall;

    void layoutRuns(std::vector<RichElementPtr> runs);
    void align();
    void updateElementAttr(const std::string& flag, const std::string& attr,
                           const std::variant<std::string, Rgb, int>& value);
    float textHeight() const;
    float widestLine() const;
    void handleTap(engine::Vec2 screenPoint);

private:
    void packLines();
};

class StyledRichText : public engine::ui::Layout {
public:
    struct Options {
        engine::Size size{100, 80};
        bool clipping = false;
        int fontsize = 24;
    };
    StyledRichText();
    static std::shared_ptr<StyledRichText> create(const Options& options);
    static std::shared_ptr<StyledRichText> create() { return create(Options{}); }
    // Anchored at its top-left corner, as wide as `reference`, added at its top-left corner; grows downward.
    static std::shared_ptr<StyledRichText> createNewInstanceWithFixBoard(engine::Node& reference);

    // Extra arguments define presets: "N@@attribute list" or "N@@M" (a copy of preset M).
    void showStringSimpleStyle(const std::string& text, const std::vector<std::string>& presets = {});
    void showStringHtmlStyle(const std::string& text);
    // Only the pieces "text@@N" whose N (from 1) names an entry of `colors` are shown, each a size-24 run of
    // that colour (the default colour for an absent entry); every other piece is dropped. The box grows to
    // the text as with the simple form.
    void showStringSimpleStyle2(const std::string& text, const std::vector<std::optional<Rgb>>& colors);
    // Offered for callers and deliberately without effect: the widget draws no underline or strike-through
    // of its own, and taps go through onTouched.
    void showStringJsonStyle(const std::string&) {}
    void setTouchCallback(const std::function<void(RichElement&)>&) {}
    void enableUnderline(bool = true) {}
    void enableDeleteLine(bool = true) {}
    void setUnderlineDefaultColor(Rgb) {}
    void setLimitWidth(float width);
    void setLimitHeight(float height);
    void setHorizontalAlignment(int alignment);
    float getTextAreaWidth() const { return impl_->widestLine(); }
    void updateString(const std::string& flag, const std::string& text) {
        impl_->updateElementAttr(flag, "content", text);
    }
    void updateString(const std::string& flag, long long number) { updateString(flag, std::to_string(number)); }
    void updateColor(const std::string& flag, Rgb color) { impl_->updateElementAttr(flag, "color", color); }
    void updateElementAttr(const std::string& flag, const std::string& attr,
                           const std::variant<std::string, Rgb, int>& value);
    // A handler makes runs tappable; an empty one switches taps off.
    void onTouched(std::function<void(RichElement&)> handler);

    LabsImpl& textArea() { return *impl_; }
    bool autoHeight() const { return autoHeight_; }

private:
    std::shared_ptr<LabsImpl> impl_;
    bool autoHeight_ = true;
    int wordDefaultSize_ = 24;
    Rgb wordDefaultColor_ = CLR::WHITE;
};

}  // namespace korvane
