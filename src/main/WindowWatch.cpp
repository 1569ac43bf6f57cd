#include "src/main/WindowWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

#include "engine/core/Log.h"

namespace korvane {

namespace {

std::atomic<bool> g_lost{false};
using XSyncFn = int (*)(Display*, Bool);
XSyncFn g_sync = nullptr;
Display* g_display = nullptr;

int onXError(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        if (!g_lost.exchange(true)) engine::log().info("the window was destroyed from outside; closing");
    } else {
        engine::log().warn("X error {} (request {}.{}) ignored", static_cast<int>(e->error_code),
                           static_cast<int>(e->request_code), static_cast<int>(e->minor_code));
    }
    return 0;
}

}  // namespace

void watchForLostWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL loads Xlib itself, so it is looked up rather than linked.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        set(onXError);
        g_sync = reinterpret_cast<XSyncFn>(dlsym(xlib, "XSync"));
        g_display = info.info.x11.display;
    }
    // The handle is kept: Xlib stays loaded after SDL_Quit, so that its flush and the leak checker's
    // report still know it.
}

bool windowLost() { return g_lost; }

void flushWindowErrors() {
    if (g_sync && g_display) g_sync(g_display, False);
    g_sync = nullptr;
    g_display = nullptr;
}

}  // namespace korvane
