#include "src/core/tools/ProcessReset.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace korvane {
namespace {

struct Entry {
    ResetLayer layer;
    int rank;
    std::string name;
    std::function<void()> reset;
};

// Filled from initializers of other files, so it is made on first use.
std::vector<Entry>& entriesProcessReset() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

bool registerReset(ResetLayer layer, int rank, const char* name, std::function<void()> reset) {
    auto& list = entriesProcessReset();
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
    if (it != list.end()) *it = Entry{layer, rank, name, std::move(reset)};
    else list.push_back(Entry{layer, rank, name, std::move(reset)});
    return true;
}

bool registerCoreResets();  // src/core/app/AppCore.cpp

void resetProcess() {
    registerCoreResets();               // idempotent: a name registered again replaces its entry
    auto list = entriesProcessReset();  // a reset may register again
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.layer, a.rank, a.name) < std::tie(b.layer, b.rank, b.name);
    });
    for (const auto& e : list) e.reset();
}

}  // namespace korvane
