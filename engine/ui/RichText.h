#pragma once
// Rich text: runs of text with their own colour, size, font, outline, underline and strike-through,
// images, custom nodes and line breaks, wrapped at a width. Runs with a touch tag report taps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

struct RichElement {
    enum class Kind { Text, Image, Custom, NewLine };
    Kind kind = Kind::Text;
    int tag = 0;  // reported by touches on the run (0: the run takes no touches)
    Color3B color = Color3B::white();
    std::uint8_t opacity = 255;
    std::string text;  // text runs; the image file for images
    std::string font;  // a TTF file, empty: the system font
    float fontSize = 24;
    bool underline = false, strikethrough = false;
    int outlineSize = 0;
    Color4B outlineColor{0, 0, 0, 255};
    Size imageSize;  // images: zero takes the image's own size
    NodePtr node;    // custom nodes

    static RichElement textRun(int tag, Color3B c, std::uint8_t opacity, std::string text, std::string font,
                               float size);
    static RichElement image(int tag, Color3B c, std::uint8_t opacity, std::string file, Size size = {});
    static RichElement custom(int tag, NodePtr node);
    static RichElement newLine(int tag = 0);
};

class RichText : public Widget {
public:
    using RunCallback = std::function<void(RichText*, int tag, const RichElement& element)>;

    RichText();
    static std::shared_ptr<RichText> create() { return std::make_shared<RichText>(); }

    void pushBackElement(RichElement e);
    void insertElement(RichElement e, std::size_t index);
    void removeElement(std::size_t index);
    void clearElements();
    const std::vector<RichElement>& elements() const { return elements_; }
    // 0: one line per line break only.
    void setWrapWidth(float width);
    float getWrapWidth() const { return wrap_; }
    void setVerticalSpace(float space);
    void setHorizontalAlignment(TextHAlign a);
    // Lays the runs out now (setters do it too) and sets the content size.
    void formatText();
    void setRunTouchCallback(RunCallback cb) { runCallback_ = std::move(cb); }

    // Where each laid-out piece went (local space), for hit tests and tests.
    struct Piece {
        std::size_t element;
        int line;
        Rect rect;
        std::string text;
    };
    const std::vector<Piece>& pieces() const { return pieces_; }
    int lineCount() const { return lines_; }
    // The element whose run is under a screen point; -1 when none.
    long elementAt(Vec2 screenPoint) const;

    NodePtr createCloneInstance() const override { return std::make_shared<RichText>(); }
    void copyProperties(const Node& from) override;

protected:
    void onTouchEnded(Touch& touch) override;

private:
    void updateTouch();
    void drawRun(const RichElement& e, const std::string& text, Size size, Vec2 at);
    std::vector<RichElement> elements_;
    std::vector<Piece> pieces_;
    float wrap_ = 0, vspace_ = 0;
    TextHAlign align_ = TextHAlign::Left;
    int lines_ = 0;
    RunCallback runCallback_;
};

}  // namespace engine::ui
