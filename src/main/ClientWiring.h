#pragma once
// The client assembled: every layer's ports filled with the services of the layers above it, and the screen
// list registered. main runs it once before start-up; tests of the assembled client run it after their resets.

namespace korvane {

void wireClient();

}  // namespace korvane
