#pragma once
// What the director draws through while drawing only on change: a renderer that records a frame's commands,
// then draws the frame against the last one drawn, whole, in part or not at all (FrameRecord.cpp).
#include <memory>
#include <utility>

#include "engine/render/Renderer.h"

namespace engine {

class FrameRecord : public Renderer {
public:
    // Two records that take turns as the next frame and the last one drawn; they share the backdrop of what
    // stands still and the layer kept above what moves.
    static std::pair<std::unique_ptr<FrameRecord>, std::unique_ptr<FrameRecord>> makePair(Renderer& real);

    enum class Drawn {
        Unchanged,  // as the last frame: nothing reached the renderer
        Hidden,     // changed only beneath what hides it: the pixels stand
        Partial,    // drawn where it changed
        Whole,
    };

    virtual Renderer* real() const = 0;
    virtual bool sameAs(const FrameRecord& last) const = 0;
    // Draws this recorded frame after `last` (the other of the pair) and, unless Unchanged, makes it the last
    // one; `forced` draws it whole. `area` is the share drawn, in design units squared.
    virtual Drawn present(FrameRecord& last, bool forced, float& area) = 0;
};

}  // namespace engine
