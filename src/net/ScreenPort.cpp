/*
 * Holds the one shared ScreenPort, built on the first call.
 */
#include "src/net/ScreenPort.h"

namespace korvane {

ScreenPort& ScreenPort::instance() {
    static ScreenPort port;
    return port;
}

}  // namespace korvane
