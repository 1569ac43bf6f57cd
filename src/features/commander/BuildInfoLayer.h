#pragma once
// The card of one of the player's buildings over the commander page's buildings tab: its next upgrade's
// time and needs against the player's stock, its output, capacity and prosperity, and a description by type.
// It reads the moment it is made and is closed by a tap on its backdrop.
#include <memory>
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class BuildInfoLayer : public ViewBase {
public:
    explicit BuildInfoLayer(const proto::BuildingProto& building);
    static std::shared_ptr<BuildInfoLayer> create(const proto::BuildingProto& building);
    void refreshBuildingDescription();
    const std::string& description() const { return description_; }

private:
    int type_ = 0, level_ = 0;
    std::string description_;
};

}  // namespace korvane
