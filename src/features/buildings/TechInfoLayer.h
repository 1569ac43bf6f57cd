#pragma once
// A technology's information popup: name, icon, description and level, the next level's research time,
// and its needs beside what the player has (the science centre, the rank and the three largest resource
// needs), unmet ones in red. Filled once; a tap closes it.
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/core/data/TableRows.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class TechInfoLayer : public ViewBase {
public:
    // {level (a number or its text), id: the technology, tlevel: the science centre's level}
    explicit TechInfoLayer(const engine::Value& args = {});

    struct Resource {
        int nameText = 0;
        std::string image;
        double have = 0, need = 0;
    };
    // The five resources, largest need first, as the rows show the first three.
    const std::vector<Resource>& resources() const { return resources_; }

private:
    void setLabel(NodeName label, const std::string& text) const;
    void markUnmet(NodeName label, NodeName needLabel, NodeName check, bool met) const;
    void showTechnology();
    void showResources(const TechUpgradeConfigRow& row);
    void showRankAndCentre(const TechUpgradeConfigRow& row);

    int currentLevel_ = 0;
    int techLevel_ = 0;
    int id_ = 0;
    std::vector<Resource> resources_;
};

}  // namespace korvane
