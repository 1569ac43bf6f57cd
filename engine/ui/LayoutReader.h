#pragma once
// Reads layout files: "X.csb" names layouts/X.json, found through the search paths. The format is
// described in docs/LAYOUT.md. Unknown properties are load errors so that typos show at once.
// tools/layoutcheck (the CTest layoutcheck_shipped_layouts) validates every shipped layout;
// bench/src/core/app/LayoutLoadBench.cpp loads the largest shipped screens as a screen does.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Node.h"
#include "engine/ui/Timeline.h"

namespace engine::ui {

// The file and the fault: "layouts/X.json: line 3, column 7: ..." or "layouts/X.json: root/btnOk: ...".
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedLayout {
    NodePtr root;
    std::shared_ptr<Timeline> timeline;  // always set; empty when the file has none
};

class LayoutReader {
public:
    // "X.csb" (or "X.json", or "X") to "layouts/X.json".
    static std::string fileFor(const std::string& name);
    // The layout's root; throws LayoutError.
    static NodePtr load(const std::string& name);
    static LoadedLayout loadWithTimeline(const std::string& name);
    // A fresh timeline of the layout, to run on a root loaded from the same file.
    static std::shared_ptr<Timeline> createTimeline(const std::string& name);
    // nullptr and `error` set (and logged) instead of throwing.
    static NodePtr tryLoad(const std::string& name, std::string* error = nullptr);

    // Parses a layout from text; `file` names it in errors.
    static LoadedLayout parse(std::string_view text, const std::string& file);
    static LoadedLayout build(const nlohmann::json& doc, const std::string& file);

    // Called for every named node the reader makes, after its children (custom widget binding).
    using NodeHook = std::function<void(Node&)>;
    static void setNodeHook(NodeHook hook);
};

}  // namespace engine::ui
