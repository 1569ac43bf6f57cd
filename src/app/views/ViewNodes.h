#pragma once
// Node helpers for screens that look their nodes up by name below a page.
#include <deque>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "src/app/ColorConfig.h"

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

// A label's text or a button's title; anything else is left alone.
inline void setText(engine::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(node))
        t->setString(text);
    else if (auto* b = dynamic_cast<engine::ui::Button*>(node))
        b->setTitleText(text);
}

inline void setColour(engine::Node* node, Rgb c) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) t->setTextColor({c.r, c.g, c.b, 255});
}

}  // namespace korvane::viewnodes
