#pragma once
// A clean message layer for each test: every service reset, a running scene with a "HomeScene" view,
// a manual clock, the shipped English texts and data tables, and requests recorded instead of sent.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"

namespace servertest {

struct Sent {
    int id = 0;
    std::optional<std::string> body;
};

// Every service back to its start state; requests go to `sent` when `record` is set.
void resetMessageLayer(bool record = true);
// Leaves the director, the clock and the search paths as the process had them.
void tearDownMessageLayer();

std::vector<Sent>& sent();
engine::ManualClock& clock();

bool hasAckMask();
bool hasPlainMask();
int reconnectPrompts();

// A serialised enter-game reply for character `cid` with the server clock at `nowMs`.
std::string enterGameBody(int cid, std::int64_t nowMs = 1'700'000'000'000);
void enterGame(int cid = 500001);

}  // namespace servertest
