#pragma once
// One war troop at the moment it was opened: its legion, name, tank count, time left and server, and its
// formation with the general.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class TroopsView;

class CrossWarTroopsDetailsLayer : public ViewClass<> {
public:
    // The open arguments: the troop record and, when the opener names it otherwise, the name to show.
    static engine::Value openArgs(const proto::MovingTroopProto& troop, std::optional<std::string> showName = {});

    // Args: openArgs(...), or the troop record itself.
    explicit CrossWarTroopsDetailsLayer(const engine::Value& args = {});

    // The five values in line order: legion, name, tanks, time left, server.
    const std::vector<std::string>& values() const { return values_; }
    TroopsView* formation() const { return formation_.get(); }

private:
    void show(const proto::MovingTroopProto& troop, const std::string& showName);

    std::vector<std::string> values_;
    std::shared_ptr<TroopsView> formation_;
};

}  // namespace korvane
