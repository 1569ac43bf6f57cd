/*
 * Keeps the state of the one running guide and, when it exits, notes its sub-guide type in the
 * player record.
 */
#include "src/app/views/Guide/GuideManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/model/Player.h"

namespace korvane {

// Empty until a caller assigns through the returned reference; create() does not install its
// result here.
std::shared_ptr<GuideManager>& guideManager() {
    static std::shared_ptr<GuideManager> manager;
    return manager;
}

std::shared_ptr<GuideManager> GuideManager::create(int serverId) {
    auto m = std::make_shared<GuideManager>();
    const auto& info = Player::instance().charInfo;
    // For cid 7 on server 3 this gives "SaveGuideIndex_7_3"; without a player record the cid part
    // is 0.
    m->storageKey_ = "SaveGuideIndex_" + std::to_string(info ? info->cid() : 0) + "_" + std::to_string(serverId);
    return m;
}

void GuideManager::startGuide(std::string_view guideName, const engine::Value& params) {
    if (running_) {
        engine::log().error("GuideManager: guide {} asked while {} runs", guideName, *running_);
        return;
    }
    running_ = std::string(guideName);
    params_ = params;
}

void GuideManager::exitGuide() {
    const auto& info = Player::instance().charInfo;
    if (subGuideType_ && info) {
        auto* stats = info->mutable_subguidestats();
        const auto& values = stats->values();
        if (std::find(values.begin(), values.end(), *subGuideType_) == values.end()) stats->add_values(*subGuideType_);
    }
    // Cleared even when nothing was recorded, so a sub-guide type cannot carry over to the next
    // guide.
    running_.reset();
    params_ = {};
    subGuideType_.reset();
}

}  // namespace korvane
