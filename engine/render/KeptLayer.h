#pragma once
// A back end that keeps a layer of still pictures as pixels and lays it over what is drawn beneath it: the
// pictures above a moving region (a panel and its buttons over drifting smoke) are then not drawn again in every
// frame. The layer is drawn twice, over transparent black and over opaque white. Where the two agree it hides
// what lies beneath; where they differ each channel is taken on the line between them, which is what blending
// the pictures over a pixel makes of it, up to rounding (a level at most where translucent pictures overlap).
//
// The director (Overlay in engine/scene/Director.cpp) makes the layer of the quads settled for kSettledFrames that
// nothing drawn after them but each other reaches, once some of them lie over moving quads. A quad of it that
// changes, moves or goes, a clip about one that changes, or a new quad over one takes it down; one taken down soon
// after it was drawn makes the next wait twice as long. A render target the layer shows is kept with the drawing
// the layer saw; where the target's drawing differs since, that part is drawn without the layer. SdlRenderer keeps
// layers where its drawing is software.
#include <functional>
#include <memory>

#include "engine/render/Types.h"

namespace engine {

class LayerKeeper {
public:
    struct Layer {
        virtual ~Layer() = default;
    };
    virtual ~LayerKeeper() = default;
    // Runs `draw`, which sends the layer's quads and clips to this renderer as into a frame, into a layer of the
    // frame's size; nullptr where none can be kept (the frame's pixels are not ours to blend into).
    virtual std::shared_ptr<Layer> keepLayer(const std::function<void()>& draw) = 0;
    // Lays `layer` over the frame within `where` (design units) and the clip in force; false where it cannot.
    virtual bool drawLayer(const Layer& layer, const Rect& where) = 0;
};

}  // namespace engine
