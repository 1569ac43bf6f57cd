#pragma once
// Desktop input into the director: the mouse is touch 0; holding Ctrl adds touch 1 mirrored about the
// window's centre, so a drag pinches. Escape is the back key, F1 the menu key; Return, the keypad's Enter and
// a line feed (what some keyboards send for Return) are Enter.
#include <map>

#include "engine/render/Types.h"
#include "engine/scene/Touch.h"

union SDL_Event;

namespace engine {

class SdlInput {
public:
    // Drains SDL's queue; a closed window ends the director's loop.
    void poll();
    void handle(const SDL_Event& e);
    // The engine's key for an SDL key symbol; Other for keys no screen listens to.
    static KeyCode keyCodeOf(int sym);

private:
    bool mouseDown_ = false;
    bool pinching_ = false;
    std::map<long long, int> fingers_;
    int nextFinger_ = 10;
    Vec2 mirror(Vec2 gl) const;
};

}  // namespace engine
