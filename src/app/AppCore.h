#pragma once
// One call that puts every process-wide object of the application core back to its start state (tests).

namespace korvane {

// Texts and text actions, data tables, banned words, language setting, build switches, stopwatch and
// sound handles. Engine services (files, store, device, clock) are left as they are.
void resetAppCore();

}  // namespace korvane
