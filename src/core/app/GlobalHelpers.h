#pragma once
// Process-wide helpers that belong to no single feature: per-account storage keys, screen anchors, the
// projection of the world map's tilted ground, draw orders, army target kinds and the game reset.
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"

namespace korvane {

// A key of the key-value store scoped to the selected server and the signed-in account:
// server id, passport and the arguments joined by "&" ("12&p&skipBattle").
template <class... Parts>
std::string _KK(const Parts&... parts) {
    std::string key = fmt::format("{}&{}", Global.selectedServerId(), UtilTools::userid);
    ((key += '&', key += fmt::format("{}", parts)), ...);
    return key;
}

inline constexpr int Z_ORDER_SCENE = 0;
inline constexpr int Z_ORDER_LAYER_BACKGROUND = 4;
inline constexpr int Z_ORDER_LAYER_SHOW = 5;

namespace ArmTgtTyp {
inline constexpr std::string_view Home = "homeDefend";
inline constexpr std::string_view PVE = "pve";
inline constexpr std::string_view WorldPos = "worldPos";
inline constexpr std::string_view CrossWar = "crossWar";
}  // namespace ArmTgtTyp

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// The visible screen in design units; start-up sets it from the director, tests as they need.
struct ScreenSize {
    double width = 640, height = 960;
};
ScreenSize& visibleScreen();

// Screen anchors: an offset from a corner, an edge centre or the centre of the visible screen.
Point Dlt(double x, double y);
Point Drt(double x, double y);
Point Dlb(double x, double y);
Point Drb(double x, double y);
Point Dtc(double x, double y);
Point Dbc(double x, double y);
Point Dlc(double x, double y);
Point Drc(double x, double y);
Point Dce(double x, double y);
inline Point Dtl(double x, double y) { return Dlt(x, y); }
inline Point Dtr(double x, double y) { return Drt(x, y); }
inline Point Dbl(double x, double y) { return Dlb(x, y); }
inline Point Dbr(double x, double y) { return Drb(x, y); }

// The world map's plane and its tiles, through the world map view; absent while there is none.
std::optional<Point> tileToScreen(double tileX, double tileY);
std::optional<Point> screenToTile(double screenX, double screenY);

// The tilted ground of the world map and the screen, both ways. The two are close to, not exact,
// inverses (the forward depth term uses sin where the inverse uses tan).
Point pGroundToScreenForPerps(double x, double y);
Point pScreenToGroundForPerps(double x, double y);
// Where segment p1-p2 meets segment p3-p4, ends included; absent for parallel lines, a segment of no
// length, or a crossing outside either segment.
std::optional<Point> pGetSegmentIntersect(Point p1, Point p2, Point p3, Point p4);

// Returns the frame name unchanged after making sure its sheet is loaded (once) when the sprite-sheet
// index knows it; logs "--Global : no <name>" when it does not.
std::string _RP(const std::string& frameName);
// Height of a one-line label of the system font at that size, measured on "T" once per size.
float getSystemFontLineHeight(float size);
// Closes the soft keyboard.
inline void shutIME() { AppHooks.shutIME(); }

// The caller's place. The compiler built-ins work with every clang and gcc we build with, which
// std::source_location does not (clang before 15 with the GNU library lacks it).
struct CallerPlace {
    const char* file;
    int line;
};

// Writes the caller's file (trimmed to its name) and line, then the text (a diagnostic aid).
void debug_print(std::string_view text, CallerPlace where = {__builtin_FILE(), __builtin_LINE()});

// Resets the client for a new game entry: the screen registry, the chat store and the own legion's
// record. Global, the player record, mail, activities and the event bus stay.
void OnGameRest();

}  // namespace korvane
