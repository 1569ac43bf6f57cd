#pragma once
// One reset for the whole process (tests): every process-wide object registers its reset once, where it is
// defined or in its layer's wiring, and `resetProcess()` runs them all, layers top-down (what a layer holds
// may point into the layers below it), then by rank inside a layer.
#include <functional>

namespace korvane {

enum class ResetLayer { Main, Features, UI, Net, Core, Engine };

// Returns true so that a file can register from a namespace-scope initializer. A second registration under
// the same name replaces the first.
bool registerReset(ResetLayer layer, int rank, const char* name, std::function<void()> reset);

// Back to the state of a fresh process. Search paths, the writable folder and texts are the caller's to
// set afterwards; the wiring (`wireClient()`) too.
void resetProcess();

}  // namespace korvane
