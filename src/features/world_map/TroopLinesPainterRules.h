#pragma once
// The march line painter's node-free rules: a march's heading and its plane art, where the plane stands at
// a given time, and the painter's own smooth clock.
#include <algorithm>
#include <cmath>

namespace korvane::TroopLines {

inline constexpr double kSpeed = 20;        // dot speed along the line, px/s
inline constexpr double kDotInterval = 30;  // dot spacing, px
inline constexpr double kClockSlack = 1.2;  // seconds the clock may run off the server time

// A plane's picture by heading: "new_plane_group_<image>.png" and its shadow, whether both are mirrored, and
// the exhaust flame's place (in the picture's own coordinates) and turn.
struct PlaneArt {
    int image;
    bool mirrored;
    float flameX, flameY;
    float flameRotation;
};
// By sector of the heading, the first one centred on +Y; the art has five headings, the rest are mirrored.
// The flame is drawn behind the plane in every sector but the first.
inline constexpr PlaneArt kPlaneArt[8] = {
    {1, false, 130, 65, 0},    {2, true, 112, 91, 61},   {3, true, 90, 103, 90},    {4, true, 141, 95, 118},
    {5, false, 132, 110, 180}, {4, false, 98, 92, -118}, {3, false, 122, 101, -90}, {2, false, 122, 92, -61},
};

// Heading of a march in degrees, 0 toward +Y and growing clockwise toward +X, in [0, 360).
inline double heading(double dx, double dy) {
    double deg = std::atan2(dx, dy) * 180 / 3.14159265358979323846;
    if (deg < 0) deg += 360;
    return deg >= 360 ? deg - 360 : deg;
}

// Row of the plane art table (1 to 8) by heading: sectors of 45 degrees, the first one centred on +Y.
inline int planeSector(double deg) {
    const double shifted = std::fmod(deg + 22.5, 360.0);
    return 1 + static_cast<int>(std::floor(shifted / 45.0)) % 8;
}

// Share of the march flown at `clock`, within 0 and 1. A march whose end equals its start is at its end.
inline double flownShare(double clock, double start, double end) {
    if (end <= start) return clock >= start ? 1.0 : 0.0;
    return std::clamp((clock - start) / (end - start), 0.0, 1.0);
}

// The clock after a frame of `dt`: set to the server time once it runs more than 1.2 s off it (a micro-second
// of rounding in the summed frame times does not count).
inline double advanceClock(double clock, double dt, double serverTime) {
    clock += dt;
    return std::abs(clock - serverTime) > kClockSlack + 1e-6 ? serverTime : clock;
}

}  // namespace korvane::TroopLines
