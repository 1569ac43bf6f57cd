#pragma once
// Node helpers for screens that look their nodes up by name below a page.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/NodeName.h"

namespace korvane::viewnodes {

// Breadth first, so that a page's own labels win over the same names in its list rows.
inline engine::Node* findIn(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    std::deque<engine::Node*> queue{root};
    while (!queue.empty()) {
        engine::Node* n = queue.front();
        queue.pop_front();
        for (const auto& c : n->getChildren()) {
            if (c->getName() == name) return c.get();
            queue.push_back(c.get());
        }
    }
    return nullptr;
}
inline engine::Node* findIn(engine::Node* root, NodeName name) { return findIn(root, std::string(name.name)); }
template <class T>
T* findIn(engine::Node* root, NodeName name) {
    return dynamic_cast<T*>(findIn(root, name));
}

// A label's text or a button's title; anything else (or nothing) is left alone.
inline void setText(engine::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) t->setString(text);
    else if (auto* b = dynamic_cast<engine::ui::Button*>(node)) b->setTitleText(text);
    else if (auto* l = dynamic_cast<engine::Label*>(node)) l->setString(text);
}
// The same for a node that may be missing from the layout.
template <class T>
void setText(const std::shared_ptr<T>& node, const std::string& text) {
    setText(static_cast<engine::Node*>(node.get()), text);
}

inline void setColour(engine::Node* node, Rgb c) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) t->setTextColor({c.r, c.g, c.b, 255});
}
inline void setColour(const engine::NodePtr& node, Rgb c) { setColour(node.get(), c); }
inline void setColour(engine::Node* node, engine::Color3B c) { setColour(node, Rgb{c.r, c.g, c.b}); }
inline void setColour(const engine::NodePtr& node, engine::Color3B c) { setColour(node.get(), c); }

// A label's text and then its colour; without a colour the label keeps its own.
template <class N>
void setText(const N& node, const std::string& text, const std::optional<Rgb>& colour) {
    setText(node, text);
    if (colour) setColour(node, *colour);
}

// The named node anywhere below `node` (depth first), as a T; null when there is none or it is another kind.
template <class T = engine::Node>
std::shared_ptr<T> under(const engine::Node& node, const std::string& name) {
    return std::dynamic_pointer_cast<T>(node.findChildByName(name));
}
template <class T = engine::Node>
std::shared_ptr<T> under(const engine::Node& node, NodeName name) {
    return under<T>(node, std::string(name.name));
}
// Below a node that may itself be missing.
template <class T = engine::Node>
std::shared_ptr<T> under(const engine::NodePtr& node, const std::string& name) {
    return node ? under<T>(*node, name) : nullptr;
}
template <class T = engine::Node>
std::shared_ptr<T> under(const engine::NodePtr& node, NodeName name) {
    return node ? under<T>(*node, name) : nullptr;
}

// The named direct child of a node that may be missing, as a T.
template <class T = engine::Node>
std::shared_ptr<T> childOf(const engine::NodePtr& node, NodeName name) {
    return node ? std::dynamic_pointer_cast<T>(node->getChildByName(std::string(name.name))) : nullptr;
}
template <class T = engine::Node>
std::shared_ptr<T> childOf(const engine::Node* node, NodeName name) {
    return node ? std::dynamic_pointer_cast<T>(node->getChildByName(std::string(name.name))) : nullptr;
}

// The text of the named label or button below `root`; nothing when it is not there.
inline void setText(const engine::Node& root, NodeName name, const std::string& text) {
    setText(under(root, name), text);
}
inline void setText(const engine::Node& root, NodeName name, const std::string& text, Rgb colour) {
    setText(under(root, name), text, colour);
}

inline engine::Color4B c4(Rgb c) { return {c.r, c.g, c.b, 255}; }

inline void show(const engine::NodePtr& node, bool on) {
    if (node) node->setVisible(on);
}

// An image view's picture; anything else is left alone.
inline void setImage(engine::Node* node, const std::string& image) {
    if (auto* i = dynamic_cast<engine::ui::ImageView*>(node)) i->loadTexture(image);
}
inline void setImage(const engine::NodePtr& node, const std::string& image) { setImage(node.get(), image); }

// The width a node takes on screen; 0 for none.
inline float shownWidth(const engine::NodePtr& node) {
    return node ? node->getContentSize().width * node->getScaleX() : 0;
}

inline void show(engine::Node* node, bool on) {
    if (node) node->setVisible(on);
}

// The layout's first row becomes the list's row model and the list starts empty; false, with a log line, when
// the layout gave the list no row.
inline bool takeRowModel(engine::ui::ListView* list, std::string_view layout, std::string_view name) {
    if (!list || list->getItems().empty()) {
        engine::log().error("{}: the list \"{}\" has no row template", layout, name);
        return false;
    }
    list->setItemModel(list->getItems().front()->cloneWidget());
    list->removeAllItems();
    return true;
}

// A label's text at scale 1, shrunk to `width` (when above 0) if wider.
inline void setTextInWidth(const std::shared_ptr<engine::ui::Text>& label, const std::string& text, float width = 0) {
    if (!label) return;
    label->setString(text);
    label->setScale(1);
    const float w = label->getContentSize().width;
    if (width > 0 && w > width) label->setScale(width / w);
}

}  // namespace korvane::viewnodes
