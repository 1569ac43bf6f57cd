/*
 * Turns a list of rich text pieces into one node tree, flowing them left to right and wrapping
 * whole pieces at the width limit. Each piece becomes a label or a fixed-size image holder and is
 * first recorded with its distance from the top. Node positions are set in a second pass, because
 * they count from the bottom and need the total height. The piece nodes are also kept by index, so
 * that link records can be matched to what was drawn.
 */
#include "src/features/chat/components/ChatRichNode.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"

namespace korvane {

namespace {

constexpr float kFaceSize = 36;

using viewnodes::c4;

struct Placed {
    engine::NodePtr node;
    float x, top, height;
};

}  // namespace

ChatRichNode buildChatRichNode(const ChatHelper::ChatRichText& text) {
    ChatRichNode out;
    out.node = engine::Node::create();
    const float limit = ChatHelper::ChatRichText::kWidth;
    std::vector<Placed> placed;
    std::vector<engine::NodePtr> pieceNodes(text.pieces.size());
    float x = 0, top = 0, lineHeight = 0, width = 0;
    // The x > 0 test keeps a piece wider than the limit from leaving an empty line before it. With
    // a limit of 450, a piece 100 wide at x = 400 would end at 500, so it starts the next line.
    auto place = [&](const engine::NodePtr& node, float w, float h) {
        if (x > 0 && x + w > limit) {
            top += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        placed.push_back({node, x, top, h});
        x += w;
        width = std::max(width, x);
        lineHeight = std::max(lineHeight, h);
    };
    for (std::size_t i = 0; i < text.pieces.size(); ++i) {
        const auto& p = text.pieces[i];
        engine::NodePtr node;
        if (p.kind == ChatHelper::RichPiece::Kind::Image) {
            auto face = engine::Sprite::createWithSpriteFrameName(p.image, {kFaceSize, kFaceSize});
            const auto s = face->getContentSize();
            // The smaller ratio fits the whole image into the square: a 72 by 36 frame is scaled
            // by 0.5. The size test avoids a division by zero.
            if (s.width > 0 && s.height > 0) face->setScale(std::min(kFaceSize / s.width, kFaceSize / s.height));
            face->setAnchorPoint({0, 0});
            auto holder = engine::Node::create();
            holder->setContentSize({kFaceSize, kFaceSize});
            holder->addChild(face);
            node = holder;
        } else {
            const std::string shown = p.wrapWidth > 0 ? stringAutoWrap(p.text, p.wrapWidth) : p.text;
            auto label = engine::ui::Text::create(shown, std::string(p.font), static_cast<float>(p.fontSize));
            label->setTextColor(c4(p.color));
            label->setAnchorPoint({0, 0});
            if (p.maxWidth > 0 && label->getContentSize().width > p.maxWidth) label->setWrapWidth(p.maxWidth);
            // The underline copies the label's width, so it has to come after the wrap width is
            // set.
            if (p.underlineHeight > 0) {
                auto line = engine::LayerColor::create(c4(p.color));
                line->setContentSize({label->getContentSize().width, p.underlineHeight});
                line->setPosition(0, 0);
                label->addChild(line);
            }
            node = label;
        }
        pieceNodes[i] = node;
        const auto s = node->getContentSize();
        place(node, std::min(s.width, limit), s.height);
    }
    const float height = top + lineHeight;
    for (const auto& p : placed) {
        p.node->setPosition(p.x, height - p.top - p.height);
        out.node->addChild(p.node);
    }
    out.extent = {width, height};
    out.node->setContentSize(out.extent);
    out.links = text.links;
    // A link whose index has no piece still gets a null entry, so linkNodes stays parallel to
    // links.
    for (const auto& link : text.links)
        out.linkNodes.push_back(link.btn < pieceNodes.size() ? pieceNodes[link.btn] : nullptr);
    return out;
}

}  // namespace korvane
