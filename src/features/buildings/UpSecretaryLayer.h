#pragma once
// A secretary's level-up popup: this level and the next with their bonus texts, the items the step takes
// against the bag, and the request when nothing is short.
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class UpSecretaryLayer : public ViewBase {
public:
    static constexpr int kTopLevel = 100;

    // The secretary's record (a SecretaryProto), or {id, level}.
    explicit UpSecretaryLayer(const engine::Value& args = {});

    int secretaryId() const { return id_; }
    int level() const { return level_; }
    bool canUpgrade() const { return canUpgrade_; }
    void needUpRes();

    void onEnter() override;
    void onExit() override;

private:
    void onUpgraded(EventDispatcher&, const EventDispatcher::Args& a);

    int id_ = 0;
    int level_ = 0;
    bool canUpgrade_ = false;
    Subscriptions events_;
};

}  // namespace korvane
