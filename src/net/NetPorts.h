#pragma once
// The message layer's side of the ports of the core below it: the requests and the screen calls the player
// model and its stores make. Run once by the client's start-up wiring (wireClient).
namespace korvane {

void installNetPorts();

}  // namespace korvane
