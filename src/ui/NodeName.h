#pragma once
// A node of a layout file, as tools/gen_layout_nodes.py writes them in src/ui/layout_nodes/<Layout>.h: a screen
// binds `nodes::MailLayer::btnCompose` rather than a string, so a node its layout lost fails the build.
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct NodeName {
    std::string_view layout;  // the layout file's name without its extension
    std::string_view name;
};

// A bound node that was not found where the view looked: a layout and its screen's code disagree. Kept for the
// test that opens every screen; each is logged as it happens as well.
struct NodeMiss {
    std::string view;  // the view's layout file
    std::string layout, name;
};
const std::vector<NodeMiss>& nodeMisses();
void clearNodeMisses();
void reportNodeMiss(std::string_view view, NodeName node);

}  // namespace korvane
