/*
 * Draws a panel's background, places its children and clips the panel to its box. Background
 * colour and image are renderer nodes that onSizeChanged fits to the panel. arrangeChildren
 * applies each widget child's own settings, then stacks the children from the top or the left, or
 * leaves them to arrangeRelative, which puts them against the panel or a sibling. The placing
 * helpers find a box's lower-left corner and turn it into an anchor position, with y pointing up.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

Layout::Layout() { setAnchorPoint({0, 0}); }

void Layout::setBackgroundColor(Color4B c) {
    bgColorValue_ = c;
    // The colour node is made once and then reused; at -2 it lies under the background image at
    // -1.
    if (!bgColor_) {
        bgColor_ = LayerColor::create(c, size_);
        bgColor_->setAnchorPoint({0, 0});
        addRenderer(bgColor_, -2);
    }
    bgColor_->setColor({c.r, c.g, c.b});
    // setColor takes no alpha, so the alpha is passed on as the node's opacity.
    bgColor_->setOpacity(c.a);
    bgColor_->setContentSize(size_);
}

void Layout::removeBackgroundColor() {
    if (bgColor_) removeRenderer(bgColor_.get());
    bgColor_.reset();
}

void Layout::setBackgroundImage(const std::string& name, bool frame) {
    if (bgImage_) removeRenderer(bgImage_.get());
    bgImage_.reset();
    // Name and frame flag are kept so that a nine-slice switch or a copy of the panel can build
    // the image again.
    bgImageName_ = name;
    bgFrame_ = frame;
    if (name.empty()) return;
    bgImage_ = makeImageNode(name, frame, bgScale9_, bgInsets_, size_);
    bgImage_->setAnchorPoint({0.5f, 0.5f});
    addRenderer(bgImage_, -1);
    onSizeChanged();
}

void Layout::setBackgroundImageScale9Enabled(bool on) {
    if (bgScale9_ == on) return;
    bgScale9_ = on;
    // makeImageNode chooses the node by the nine-slice flag, so a changed flag needs a new node.
    if (!bgImageName_.empty()) setBackgroundImage(bgImageName_, bgFrame_);
}

void Layout::setBackgroundImageCapInsets(Rect insets) {
    // Kept even without a nine-slice image, for the next image that is built.
    bgInsets_ = insets;
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(bgImage_.get())) s9->setCapInsets(insets);
}

void Layout::onSizeChanged() {
    if (bgColor_) bgColor_->setContentSize(size_);
    if (bgImage_) {
        bgImage_->setPosition(size_.width / 2, size_.height / 2);
        if (bgScale9_) {
            // A nine-slice image takes the panel's size itself; scaling it would stretch its
            // corners too.
            bgImage_->setContentSize(size_);
        } else {
            // Each axis is scaled on its own, so proportions may change: a 50 by 50 image in a 200
            // by 100 panel gets scales 4 and 2. An image without size is left alone, which avoids
            // a division by zero.
            Size img = bgImage_->getContentSize();
            // A plain image is scaled to cover the panel.
            if (img.width > 0 && img.height > 0) bgImage_->setScale(size_.width / img.width, size_.height / img.height);
        }
    }
}

void Layout::arrangeChildren() {
    Size box = size_;
    const auto& kids = getChildren();
    using A = LayoutSettings::Align;
    // A child's settings (placed by them first) and the box it takes up.
    struct Placed {
        LayoutSettings s;
        Vec2 a;
        float bw, bh;
    };
    auto place = [&](Node& c) {
        auto* w = dynamic_cast<Widget*>(&c);
        // Settings act before the measuring, so the box below already includes what they changed.
        if (w) applyLayoutSettings(*w, box);
        Rect bb = c.getBoundingBox();
        // A child that is not a widget has no settings and is placed with the defaults.
        return Placed{w ? w->layoutSettings() : LayoutSettings{}, c.getAnchorPoint(), bb.size.width, bb.size.height};
    };
    if (type_ == Type::Vertical) {
        // Runs from the top edge down. In a box 300 high, a child 100 high with top margin 10 and
        // anchor 0.5 is set at 240, and the next one starts from 190 less the bottom margin.
        float y = box.height;
        for (auto& c : kids) {
            auto [s, a, bw, bh] = place(*c);
            y -= s.marginTop;
            float x = s.marginLeft + a.x * bw;
            if (s.align == A::Right) x = box.width - s.marginRight - (1 - a.x) * bw;
            if (s.align == A::Center || s.align == A::CenterTop || s.align == A::CenterBottom)
                x = (box.width - bw) / 2 + a.x * bw;
            c->setPosition(x, y - (1 - a.y) * bh);
            y -= bh + s.marginBottom;
        }
    } else if (type_ == Type::Horizontal) {
        // Runs from the left edge; the right margin of one child and the left margin of the next
        // add up.
        float x = 0;
        for (auto& c : kids) {
            auto [s, a, bw, bh] = place(*c);
            x += s.marginLeft;
            float y = box.height - s.marginTop - (1 - a.y) * bh;
            if (s.align == A::Bottom) y = s.marginBottom + a.y * bh;
            if (s.align == A::Center || s.align == A::CenterLeft || s.align == A::CenterRight)
                y = (box.height - bh) / 2 + a.y * bh;
            c->setPosition(x + a.x * bw, y);
            x += bw + s.marginRight;
        }
    } else {
        for (auto& c : kids)
            if (auto* w = dynamic_cast<Widget*>(c.get())) applyLayoutSettings(*w, box);
        // Comes after all settings are applied, since siblings are measured against each other's
        // final sizes.
        if (type_ == Type::Relative) arrangeRelative();
    }
}

namespace {

using A = LayoutSettings::Align;

// Where the anchor goes for a box of size (bw, bh) whose lower-left corner is at (x, y).
Vec2 anchorAt(const Node& c, float x, float y, float bw, float bh) {
    // Bounding boxes are reckoned by corner but nodes are set by anchor: a 40 by 20 box at (10,
    // 30) with a centred anchor gives (30, 40).
    Vec2 a = c.getAnchorPoint();
    return {x + a.x * bw, y + a.y * bh};
}

// Against the panel's own box.
Vec2 placeInParent(const Node& c, const LayoutSettings& s, Size box) {
    Rect bb = c.getBoundingBox();
    float bw = bb.size.width, bh = bb.size.height;
    // Starts centred on both axes; each switch then overrides its own axis only. Top, for one,
    // changes y and stays centred in x, where margins have no effect.
    float x = (box.width - bw) / 2, y = (box.height - bh) / 2;
    switch (s.align) {
        case A::TopLeft:
        case A::Left:
        case A::CenterLeft:
        case A::BottomLeft: x = s.marginLeft; break;
        case A::TopRight:
        case A::Right:
        case A::CenterRight:
        case A::BottomRight: x = box.width - s.marginRight - bw; break;
        default: break;
    }
    switch (s.align) {
        case A::TopLeft:
        case A::Top:
        case A::CenterTop:
        case A::TopRight: y = box.height - s.marginTop - bh; break;
        case A::BottomLeft:
        case A::Bottom:
        case A::CenterBottom:
        case A::BottomRight: y = s.marginBottom; break;
        default: break;
    }
    return anchorAt(c, x, y, bw, bh);
}

// Beside a sibling whose box (in the panel's space) is `o`.
Vec2 placeBySibling(const Node& c, const LayoutSettings& s, const Rect& o) {
    Rect bb = c.getBoundingBox();
    float bw = bb.size.width, bh = bb.size.height;
    // Centred on the sibling until a switch moves an axis. The gap is the child's own margin on
    // the side facing the sibling: below one whose lower edge is at 200, with top margin 10 and
    // height 50, y becomes 140.
    float x = o.midX() - bw / 2, y = o.midY() - bh / 2;
    switch (s.align) {
        case A::AboveLeft:
        case A::BelowLeft: x = o.minX() + s.marginLeft; break;
        case A::AboveRight:
        case A::BelowRight: x = o.maxX() - s.marginRight - bw; break;
        case A::LeftOfTop:
        case A::LeftOfCenter:
        case A::LeftOfBottom: x = o.minX() - s.marginRight - bw; break;
        case A::RightOfTop:
        case A::RightOfCenter:
        case A::RightOfBottom: x = o.maxX() + s.marginLeft; break;
        default: break;
    }
    switch (s.align) {
        case A::AboveLeft:
        case A::AboveCenter:
        case A::AboveRight: y = o.maxY() + s.marginBottom; break;
        case A::BelowLeft:
        case A::BelowCenter:
        case A::BelowRight: y = o.minY() - s.marginTop - bh; break;
        case A::LeftOfTop:
        case A::RightOfTop: y = o.maxY() - s.marginTop - bh; break;
        case A::LeftOfBottom:
        case A::RightOfBottom: y = o.minY() + s.marginBottom; break;
        default: break;
    }
    return anchorAt(c, x, y, bw, bh);
}

}  // namespace

void Layout::arrangeRelative() {
    Size box = size_;
    // A child placed against a sibling waits until that sibling has its place, so chains work in any
    // order of the children; what is still waiting when nothing moves on (a missing name or a loop)
    // keeps the place its own settings gave it.
    std::vector<Widget*> waiting;
    std::vector<const Node*> placed;
    for (auto& c : getChildren()) {
        auto* w = dynamic_cast<Widget*>(c.get());
        if (!w) {
            // Without settings it cannot wait for anything, so siblings may lean on it at once.
            placed.push_back(c.get());
            continue;
        }
        const LayoutSettings& s = w->layoutSettings();
        if (s.alignsToSibling()) {
            waiting.push_back(w);
            continue;
        }
        // Without an align the child keeps the position its other settings gave it.
        if (s.align != A::None) w->setPosition(placeInParent(*w, s, box));
        placed.push_back(w);
    }
    auto isPlaced = [&](const Node* n) { return std::find(placed.begin(), placed.end(), n) != placed.end(); };
    // Each pass must place at least one child or the loop ends. With C beside B and B beside A,
    // listed C, B, A, the first pass places B and the second C.
    for (bool moved = true; moved && !waiting.empty();) {
        moved = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const LayoutSettings& s = (*it)->layoutSettings();
            Node* other = s.relativeTo.empty() ? nullptr : getChildByName(s.relativeTo).get();
            if (!other || other == *it || !isPlaced(other)) {
                ++it;
                continue;
            }
            (*it)->setPosition(placeBySibling(**it, s, other->getBoundingBox()));
            placed.push_back(*it);
            it = waiting.erase(it);
            moved = true;
        }
    }
    for (Widget* w : waiting)
        engine::log().warn("relative panel \"{}\": \"{}\" cannot be placed beside \"{}\" (no such sibling, or a loop)",
                           getName(), w->getName(), w->layoutSettings().relativeTo);
}

void Layout::visitClipped(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    Rect clip = screenBounds(st, parent * getNodeToParentTransform(), Rect(0, 0, size_.width, size_.height));
    st.renderer->pushClip(clip);
    // The visit state is shared with the nodes drawn afterwards, so the cull rectangle is put back
    // and the clip popped once the panel is done.
    Rect savedCull = st.cullRect;
    // Intersected with the outer rectangle, so a panel inside another clipped panel cannot widen
    // it.
    st.cullRect = st.cullRect.intersection(clip);
    Widget::visit(st, parent, op, col);
    st.cullRect = savedCull;
    st.renderer->popClip();
}

void Layout::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_) return;
    if (clipping_) return visitClipped(st, parent, op, col);
    Widget::visit(st, parent, op, col);
}

void Layout::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* l = dynamic_cast<const Layout*>(&from);
    // A source that is not a panel gives only its widget properties.
    if (!l) return;
    type_ = l->type_;
    clipping_ = l->clipping_;
    // Nine-slice flag and insets go first because setBackgroundImage builds the image from them.
    bgScale9_ = l->bgScale9_;
    bgInsets_ = l->bgInsets_;
    // The copy gets background nodes of its own instead of sharing those of the source.
    if (l->bgColor_) setBackgroundColor(l->bgColorValue_);
    if (!l->bgImageName_.empty()) setBackgroundImage(l->bgImageName_, l->bgFrame_);
    onSizeChanged();
}

}  // namespace engine::ui
