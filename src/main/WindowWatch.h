#pragma once
// A window destroyed from outside. Xlib's own error handler ends the process from inside a draw call, and
// static objects then go down under live scenes; this one notes the loss so the frame loop ends in order.
struct SDL_Window;

namespace korvane {

// Installs the handler when the window is an X11 one; does nothing otherwise.
void watchForLostWindow(SDL_Window* window);
// True once the X server said the window is gone.
bool windowLost();
// Hands the errors of the window's last requests to the handler. Call after the window is destroyed and
// before SDL_Quit, which puts Xlib's own handler back before it closes the display.
void flushWindowErrors();

}  // namespace korvane
