#pragma once
// The small box with two buttons that posts a mail report or a general to the legion or the world chat.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/ui/ViewBase.h"

namespace korvane {

class ShareTo : public ViewClass<ViewBase> {
public:
    // Result 1: the player is in no legion, nothing was sent.
    using FinishCall = std::function<void(std::optional<int> result)>;
    static constexpr int kNoLegion = 1;

    ShareTo();
    static std::shared_ptr<ShareTo> create();

    void setSharedMail(std::int64_t mailId, std::string text) { shareContents_ = Shared{mailId, std::move(text)}; }
    void setSharedGeneral(std::int64_t generalId, std::string text) {
        shareGeneral_ = Shared{generalId, std::move(text)};
    }
    void setShareFinishCall(FinishCall fn) { func_ = std::move(fn); }

    // Opens a box over the current scene behind a full-screen mask; a tap on the mask closes both.
    struct MaskCalls {
        std::function<bool(std::optional<int> result)> keepOpen = {};  // true: leave the box up
        std::function<void()> dismissed = {};                          // the mask was tapped
        std::function<void(std::optional<int> result)> closed = {};    // the box finished and went
    };
    static engine::NodePtr openMasked(int zOrder, const std::function<void(ShareTo&)>& fill, MaskCalls calls);

    void shareToGuild();
    void shareToWorld();

private:
    struct Shared {
        std::int64_t id;
        std::string msg;
    };
    std::optional<Shared> shareContents_, shareGeneral_;
    FinishCall func_;
};

}  // namespace korvane
