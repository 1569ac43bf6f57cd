#pragma once
// Text measurement and rasterising through SDL_ttf (no window needed). The system font is DejaVu Sans;
// characters it lacks (CJK) come from the fallback font, WenQuanYi Micro Hei, character by character.
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/Types.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextStyle {
    std::string fontFile;  // empty: the system font
    float fontSize = 24;
    Color4B color = {255, 255, 255, 255};
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    float wrapWidth = 0;  // 0: lines break only at "\n"
    Size box;             // fixed box (0: fit the text); text is aligned inside it
    int outlineSize = 0;  // pixels
    Color4B outlineColor = {0, 0, 0, 255};
    bool shadow = false;
    Vec2 shadowOffset = {2, -2};  // y up
    Color4B shadowColor = {0, 0, 0, 128};
};

struct TextLine {
    std::string text;
    float width = 0;
};

class Fonts {
public:
    static Fonts& instance();
    void reset();  // closes every open font

    static void setSystemFontPaths(std::string primary, std::string fallback);
    static const std::string& systemFontPath();
    static const std::string& fallbackFontPath();

    // nullptr (with one log line per file) when the font cannot be opened.
    TTF_Font* font(const std::string& file, int size, int outline = 0);

    // Size of the text laid out with the style (wrapping included; the box is ignored).
    Size measure(const std::string& text, const TextStyle& style);
    std::vector<TextLine> layoutLines(const std::string& text, const TextStyle& style);
    float lineHeight(const TextStyle& style);
    // Size of the picture that render() makes (box, outline and shadow included).
    Size renderSize(const std::string& text, const TextStyle& style);
    // Rasterises into a new RGBA surface; nullptr for empty text without a box.
    SDL_Surface* render(const std::string& text, const TextStyle& style);

    ~Fonts();

private:
    struct Key {
        std::string file;
        int size, outline;
        bool operator<(const Key& o) const {
            return std::tie(file, size, outline) < std::tie(o.file, o.size, o.outline);
        }
    };
    std::vector<std::pair<Key, TTF_Font*>> open_;
    std::vector<std::string> failed_;
    // Widths of runs by font, size and text: screens measure the same titles again and again. Cleared with the
    // fonts.
    std::unordered_map<std::string, float> widths_;
    std::string widthKey_;
    bool ttfReady();
    float runWidth(const std::string& text, const TextStyle& style);
    void drawRun(SDL_Surface* target, const std::string& text, const TextStyle& style, int x, int y, Color4B color,
                 int outline);
};

}  // namespace engine
