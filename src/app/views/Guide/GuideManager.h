#pragma once
// The guide manager runs one named guide at a time. This is the least that the player model needs until the
// tutorial screens exist: it forms its storage key, tracks the running guide and records finished
// sub-guides in the player record.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace korvane {

class GuideManager {
public:
    // Reads the player's cid for its storage key: the player record must be in place.
    static std::shared_ptr<GuideManager> create(int serverId);

    // Ignored, with a log line, while a guide runs.
    void startGuide(std::string_view guideName, const engine::Value& params);
    // Ends the running guide; a sub-guide type is appended to the record's finished sub-guides once.
    void exitGuide();

    bool isBusy() const { return running_.has_value(); }
    const std::optional<std::string>& runningGuide() const { return running_; }
    const engine::Value& runningParams() const { return params_; }
    // The running guide's sub-guide type, when it has one.
    void setSubGuideType(std::optional<int> type) { subGuideType_ = type; }
    const std::string& storageKey() const { return storageKey_; }

private:
    std::string storageKey_;
    std::optional<std::string> running_;
    engine::Value params_;
    std::optional<int> subGuideType_;
};

// The current guide manager; replaced at every enter-game.
std::shared_ptr<GuideManager>& guideManager();

}  // namespace korvane
