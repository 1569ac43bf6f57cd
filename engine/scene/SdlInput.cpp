/*
 * Translates SDL events into director calls and into touch, wheel and key dispatches. poll empties
 * the queue through handle, which converts window positions with convertToGL before sending them
 * on. A mouse press sets flags that its moves and release rely on, and a finger keeps one touch id
 * in the map from down to up.
 */
#include "engine/scene/SdlInput.h"

#include <SDL.h>

#include "engine/scene/Director.h"

namespace engine {

Vec2 SdlInput::mirror(Vec2 gl) const {
    Size v = Director::instance().getVisibleSize();
    // In a visible size of 800 by 600 the point (100, 200) becomes (700, 400).
    return {v.width - gl.x, v.height - gl.y};
}

KeyCode SdlInput::keyCodeOf(int sym) {
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_F1:
        case SDLK_MENU: return KeyCode::Menu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case '\n': return KeyCode::Enter;
        default: return KeyCode::Other;
    }
}

void SdlInput::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlInput::handle(const SDL_Event& e) {
    auto& d = Director::instance();
    auto& events = d.getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT: d.end(); break;
        case SDL_WINDOWEVENT:
            // This event follows size changes made by the program as well as by the user.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) d.setWindowSize(e.window.data1, e.window.data2);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as made-up mouse events under this id; the finger cases
            // handle those, so accepting them would send a touch twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Vec2 at = d.convertToGL({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                mouseDown_ = true;
                // Ctrl is read only at the press, so letting it go during a drag still moves and
                // ends touch 1.
                pinching_ = (SDL_GetModState() & KMOD_CTRL) != 0;
                std::vector<TouchPoint> pts{{0, at}};
                if (pinching_) pts.push_back({1, mirror(at)});
                events.dispatchTouches(TouchPhase::Began, pts);
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                Vec2 at = d.convertToGL({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                std::vector<TouchPoint> pts{{0, at}};
                if (pinching_) pts.push_back({1, mirror(at)});
                events.dispatchTouches(TouchPhase::Moved, pts);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                Vec2 at = d.convertToGL({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                std::vector<TouchPoint> pts{{0, at}};
                if (pinching_) pts.push_back({1, mirror(at)});
                // Cleared after the touch list is built, which needs pinching_, and before the
                // dispatch, so handlers run with the press already over.
                mouseDown_ = pinching_ = false;
                events.dispatchTouches(TouchPhase::Ended, pts);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Size w = d.getWindowSize();
            // Finger positions are fractions of the window: 0.25 in a window 800 wide is 200.
            Vec2 at = d.convertToGL({e.tfinger.x * w.width, e.tfinger.y * w.height});
            long long key = static_cast<long long>(e.tfinger.fingerId);
            // Numbers rise from 10, so a finger never shares an id with the mouse's touches 0 and
            // 1.
            if (e.type == SDL_FINGERDOWN) fingers_[key] = nextFinger_++;
            auto it = fingers_.find(key);
            // A move or release whose press was not recorded is dropped.
            if (it == fingers_.end()) break;
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            events.dispatchTouches(phase, {{it->second, at}});
            if (e.type == SDL_FINGERUP) fingers_.erase(it);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                float notches = static_cast<float>(e.wheel.y);
                // A flipped wheel reports the opposite sign, so 2 becomes -2 and the direction
                // means the same on both settings.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                events.dispatchMouseWheel(notches, d.convertToGL({static_cast<float>(x), static_cast<float>(y)}));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key gives one press and one release, without the repeats between.
            if (e.key.repeat) break;
            const KeyCode code = keyCodeOf(e.key.keysym.sym);
            if (code != KeyCode::Other) events.dispatchKey(code, e.type == SDL_KEYDOWN);
            break;
        }
        default: break;
    }
}

}  // namespace engine
