#pragma once
// Text on screen: the system font or a TTF file at any size, bitmap fonts (".fnt") and char maps.
// Bitmap and char-map labels fall back to the system font when their files are not shipped.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
public:
    enum class Kind { System, TTF, BMFont, CharMap };
    // What one label rasterises at most: text from outside (a name, a chat line) can be any length, and a
    // picture larger than the largest the client draws only costs memory and time.
    static constexpr std::size_t kMaxChars = 2048;
    static constexpr float kMaxSide = 4096;
    static constexpr const char* kEllipsis = "\u2026";

    Label();
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, float fontSize, Size box = {},
                                                       TextHAlign h = TextHAlign::Left, TextVAlign v = TextVAlign::Top);
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                                Size box = {}, TextHAlign h = TextHAlign::Left,
                                                TextVAlign v = TextVAlign::Top);
    static std::shared_ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                                   TextHAlign h = TextHAlign::Left, float maxLineWidth = 0);
    // An image of equal cells, the first holding `startChar`, left to right then top to bottom.
    static std::shared_ptr<Label> createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                                    int startChar);

    // Size of a text in the system font (or a TTF file) at a size; works without a window.
    static Size measure(const std::string& text, float fontSize, float wrapWidth = 0, const std::string& fontFile = "");

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // The text as drawn: cut with an ellipsis where it is longer than kMaxChars, or more than its box (or
    // kMaxSide on a side) can show.
    const std::string& getShownString() const { return shown_; }
    void setFontSize(float size);
    float getFontSize() const { return style_.fontSize; }
    void setFontFile(const std::string& file);
    void setTextColor(Color4B c);
    Color4B getTextColor() const { return style_.color; }
    void enableOutline(Color4B color, int size = 1);
    void enableShadow(Color4B color = {0, 0, 0, 128}, Vec2 offset = {2, -2});
    void disableEffects();
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);
    TextHAlign getHorizontalAlignment() const { return style_.hAlign; }
    // A fixed box: the text is aligned inside it and cut at its edges. Zero: fit the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return style_.box; }
    // Lines wrap at this width (0: only at "\n").
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return style_.wrapWidth; }
    const TextStyle& getStyle() const { return style_; }
    Kind getKind() const { return kind_; }
    // Lines as laid out (system and TTF labels).
    std::vector<TextLine> getLines();

    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<Label>(); }
    void copyProperties(const Node& from) override;

protected:
    bool isReplayable() const override;

private:
    struct Glyph {
        Rect src;  // texture pixels, top-left origin
        int advance = 0;
        int xOffset = 0, yOffset = 0;
    };
    struct BitmapFont {
        TexturePtr page;
        std::map<char32_t, Glyph> glyphs;
        float lineHeight = 0;
    };
    void relayout();
    std::string fitText() const;
    bool loadBMFont(const std::string& file);
    bool loadCharMap(const std::string& file, int w, int h, int start);
    void layoutGlyphs();

    Kind kind_ = Kind::System;
    std::string text_, shown_;
    TextStyle style_;
    TexturePtr texture_;
    bool textureDirty_ = true;
    std::shared_ptr<BitmapFont> bitmap_;
    struct Placed {
        Rect src;
        Rect dst;  // local, y up
    };
    std::vector<Placed> placed_;
};

}  // namespace engine
