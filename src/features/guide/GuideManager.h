#pragma once
// The guide manager lets one guide run at a time: it decides whether a guide may start, hands it to the guide
// node (every guide but the little helper's) and goes idle again when the guide reports its end. A guide with a
// sub-guide type tells the server when it ends and records the type in the player record, so that first-visit
// guides run once per character. The player model reaches it through its hooks (wired in wireClient).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Value.h"

namespace korvane {

class GuideManager {
public:
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kBusy = "busying";

    // Reads the player's cid for its storage key: the player record must be in place.
    static std::shared_ptr<GuideManager> create(int serverId);

    // "idle", "busying", or the empty text while one screen opening must start no guide.
    const std::string& getStatus() const { return status_; }
    void setStatus(std::string status) { status_ = std::move(status); }

    // Starts the named guide when the manager is idle; otherwise one error line and nothing else.
    // `params` carries {chapterId} for "Chapter" and "ChapterEnded".
    void startGuide(std::string_view guideName, const engine::Value& params = engine::Value::record({}));
    // Ends the running guide: a typed guide is sent to the server and recorded once; idle afterwards.
    void exitGuide();
    // The player declined the novice guide for now: the local step index goes past the last phase. Nothing is
    // sent and the record's guide step stays, so the question comes again at the next entry.
    void skipGuide() { stepIndex_ = kStepsEnd; }
    static constexpr int kStepsEnd = 4;  // one past the novice guide's last phase (3, the reinforcements)
    int stepIndex() const { return stepIndex_; }

    bool isSubguideFinished(std::variant<int, std::string_view> typeOrName) const;
    // Whether the named guide should start by itself now.
    bool isNecessaryToStartGuide(std::string_view guideName) const;

    bool isBusy() const { return running_.has_value(); }
    const std::optional<std::string>& runningGuide() const { return running_; }
    const engine::Value& runningParams() const { return params_; }
    // The last guide that started and its params, also after it has ended.
    const std::string& lastStarted() const { return lastStarted_; }
    const engine::Value& lastParams() const { return lastParams_; }
    const std::string& storageKey() const { return storageKey_; }
    // The account's stored world-map guide progress, read when the manager is made.
    int worldGuide() const { return worldGuide_; }

private:
    std::string storageKey_;
    int worldGuide_ = 0;
    std::string status_ = kIdle;
    std::optional<std::string> running_;
    engine::Value params_;
    std::string lastStarted_;
    engine::Value lastParams_;
    int stepIndex_ = 0;
};

// The current guide manager; replaced at every enter-game.
std::shared_ptr<GuideManager>& guideManager();

// Fills the player model's and the UI framework's guide hooks.
void installGuideHooks();

}  // namespace korvane
