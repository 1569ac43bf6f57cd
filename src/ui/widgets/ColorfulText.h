#pragma once
// A box of texts in their own colours wrapped to a width: word mode for English (words estimated at 12 px
// a byte), character mode otherwise (every character one font size wide). Widths are estimated, never
// measured.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widget.h"

namespace korvane {

class ColorfulText : public engine::ui::Widget {
public:
    static constexpr std::uint32_t kWhite = 16777215;
    struct Piece {
        std::string text;
        std::uint32_t colour = kWhite;
        int line = 1;
        bool operator==(const Piece&) const = default;
    };
    // A run of the content: a text and the colour id that followed it.
    struct Run {
        std::string text;
        std::uint32_t colour = kWhite;
    };

    // `content`: texts, each optionally followed by a colour id 0xRRGGBB; other items are ignored.
    static std::shared_ptr<ColorfulText> create(const engine::Value& content = {}, float fontSize = 24,
                                                float maxWidth = 400);
    ColorfulText(float fontSize, float maxWidth);

    // Lays out the new content in the current language's mode, replacing the old pieces.
    void setString(const engine::Value& content);

    static std::vector<Run> runsOf(const engine::Value& content);
    static std::vector<Piece> wordLayout(const std::vector<Run>& runs, float maxWidth);
    static std::vector<Piece> charLayout(const std::vector<Run>& runs, float fontSize, float maxWidth);

    const std::vector<Piece>& pieces() const { return pieces_; }
    int lines() const { return lines_; }
    float fontSize() const { return fontSize_; }
    float maxWidth() const { return maxWidth_; }

    engine::NodePtr createCloneInstance() const override {
        return std::make_shared<ColorfulText>(fontSize_, maxWidth_);
    }

private:
    // The laid-out pieces as labels, line by line (not the node's own draw).
    void placePieces();

    float fontSize_, maxWidth_;
    std::vector<Piece> pieces_;
    int lines_ = 0;
};

}  // namespace korvane
