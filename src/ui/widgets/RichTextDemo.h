#pragma once
// Rich-text test material. The login scene loads it only with the ShowTestEntrance switch on; nothing in the
// game calls it. StyledRichTextTest holds sample cases for StyledRichText; CustomRichText is a tag-grammar
// text box on the engine's rich-text element list.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/RichText.h"
#include "src/core/app/ColorConfig.h"

namespace korvane {

class StyledRichText;

// A plain node; each case adds its sample widgets to it.
class StyledRichTextTest : public engine::Node {
public:
    static std::shared_ptr<StyledRichTextTest> create() { return std::make_shared<StyledRichTextTest>(); }
    // Two 200-px boxes: the simple form with coloured runs and a line feed, and the second simple form.
    void case1();
    // A long word in a size-30 label and a button that narrows the label's wrap width to 150.
    void case2();
    // Loading the widget module: linked in, so there is nothing left to do.
    void case3() {}
    // A 200-px box showing the font-tag form.
    void case4();
};

// One piece of a CustomRichText text, in text order.
struct RichTag {
    enum class Kind { Text, Font, LineBreak, Image };
    Kind kind = Kind::Text;
    std::size_t position = 0;   // byte offset in the text
    std::string text;           // plain runs and font-tag contents
    std::optional<Rgb> color;   // font tags; absent: the box's default
    std::optional<int> size;    // font tags; absent: the box's default
    std::optional<int> line;    // font tags: thickness of the bar under the text
    std::string src;            // images
    int width = 0, height = 0;  // images
    bool operator==(const RichTag&) const = default;
};
// Finds the font, "br" and "img" tags and the plain runs around them. An image tag without src, width or
// height, and a tag inside an earlier one, are dropped.
std::vector<RichTag> parseRichTags(const std::string& text);
// One line per piece, for the debug log.
std::string describeRichTags(const std::vector<RichTag>& tags);

class CustomRichText : public engine::ui::RichText {
public:
    struct Options {
        float width = 0;  // the wrap width; line breaks are this wide
        Rgb color = CLR::WHITE;
        int size = 24;
    };
    CustomRichText() : CustomRichText(Options{}) {}
    explicit CustomRichText(const Options& options);
    static std::shared_ptr<CustomRichText> create(const Options& options);
    static std::shared_ptr<CustomRichText> create() { return create(Options{}); }
    // Replaces the elements of the previous text.
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }

private:
    engine::NodePtr underlined(const RichTag& tag) const;
    engine::NodePtr lineBreak() const;
    static engine::NodePtr image(const RichTag& tag);
    Options options_;
    std::string text_;
};

// What the test module exposes once loaded.
struct RichTextTestModule {
    std::function<std::shared_ptr<korvane::StyledRichTextTest>()> StyledRichTextTest;
    std::function<std::shared_ptr<korvane::CustomRichText>(const korvane::CustomRichText::Options&)> CustomRichText;
};
// Empty until loadRichTextDemo() runs.
inline std::optional<RichTextTestModule> Test;
void loadRichTextDemo();

}  // namespace korvane
