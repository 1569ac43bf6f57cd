#pragma once
// The small speech bubble beside the little helper's button: outside fields are free to build on. Its left link
// runs the display's `onGo` (the switch to the outside view with its entry tips), its right link only closes the
// bubble; both remove it.
#include <functional>
#include <memory>

#include "engine/scene/Node.h"

namespace korvane {

class FieldBubble : public engine::Node {
public:
    static constexpr const char* kName = "FieldBubble";
    static constexpr float kWidth = 220, kHeight = 70;

    explicit FieldBubble(std::function<void()> onGo = nullptr);
    void goLink();
    void closeLink();

private:
    std::function<void()> go_;
};

// Makes the bubbles of its current kind; there is one kind, so every kind given makes field bubbles.
class BubbleFactory {
public:
    enum class Imp { FieldBubble };
    static BubbleFactory& instance();
    void setImpType(Imp) { imp_ = Imp::FieldBubble; }
    std::shared_ptr<engine::Node> createBubble(std::function<void()> go) const;

private:
    Imp imp_ = Imp::FieldBubble;
};

}  // namespace korvane
