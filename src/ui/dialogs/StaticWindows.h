#pragma once
// Three fixed windows that show only a title, column headings and labels from the text table, and close on
// "btnClose". They hold no data of their own.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class StaticInfoWindow : public ViewBase {
public:
    // Node name and text id of every label the window sets.
    using Labels = std::vector<std::pair<std::string, int>>;
    StaticInfoWindow(const std::string& resourceFile, NodeName closeButton, const Labels& labels);

private:
    void close();
};

class FightListWindow : public StaticInfoWindow {
public:
    explicit FightListWindow(const engine::Value& = {});
};

class LevelPowerWindow : public StaticInfoWindow {
public:
    explicit LevelPowerWindow(const engine::Value& = {});
};

class CurrentRankWindow : public StaticInfoWindow {
public:
    explicit CurrentRankWindow(const engine::Value& = {});
};

}  // namespace korvane
