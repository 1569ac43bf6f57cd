#pragma once
// The stories and the novice tutorial run on the sample tables through the real guide manager and screen
// registry, with a recording transport: what they send, the dialogue on the guide node and the taps on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "proto/MessageIds.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideView.h"
#include "src/features/story/StoryDialog.h"
#include "src/ui/LayerManager.h"
#include "tests/src/features/campaign/CampaignFixture.h"

namespace storytest {

class StoryTest : public campaigntest::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        c->set_gender(1);
        auto* story = c->mutable_storyquests();
        for (int id : {1, 1001, 1002}) {
            auto* q = story->add_quests();
            q->set_questid(id);
            q->set_targetvalue(1);
        }
        korvane::guideManager() = korvane::GuideManager::create(1);
    }
    void TearDown() override {
        korvane::guideManager().reset();
        CampaignTest::TearDown();
    }
    static korvane::GuideManager& manager() { return *korvane::guideManager(); }
    static std::shared_ptr<korvane::GuideView> guideNode() {
        return std::dynamic_pointer_cast<korvane::GuideView>(korvane::LayerManager::isGuideNode());
    }
    // The dialogue the guide node shows now, or none.
    static std::shared_ptr<korvane::GuideDialogLayer> dialog() {
        auto node = guideNode();
        if (!node) return nullptr;
        for (const auto& child : node->getChildren())
            if (auto d = std::dynamic_pointer_cast<korvane::GuideDialogLayer>(child)) return d;
        return nullptr;
    }
    // Ends the dialogue shown now as the player would (a cinematic by waiting) and returns its talk id.
    std::int64_t goOn() {
        auto d = dialog();
        if (!d) return -1;
        const auto id = d->talkId();
        if (d->isAnimation()) {
            advance(d->animationSeconds() + 0.1f);
        } else {
            advance(0.1f);
            tapAt({320, 480});
        }
        return id;
    }
    // Every dialogue in order, across the short gaps between phases, until none comes.
    std::vector<std::int64_t> playAll(int most = 40) {
        std::vector<std::int64_t> seen;
        while (most-- > 0) {
            if (!dialog()) advance(0.15f);
            if (!dialog()) break;
            seen.push_back(goOn());
        }
        return seen;
    }
    // The values of each request `id` sent, in order.
    std::vector<std::vector<int>> sentValues(int id) const {
        std::vector<std::vector<int>> out;
        for (const auto& [sentId, body] : sent) {
            if (sentId != id) continue;
            korvane::proto::IntValuesProto many;
            korvane::proto::IntValueProto one;
            if (id == svr::C2S_GUIDE_NEXT && one.ParseFromString(body)) {
                out.push_back({one.value()});
            } else if (many.ParseFromString(body)) {
                out.emplace_back(many.values().begin(), many.values().end());
            }
        }
        return out;
    }
    static std::vector<std::int64_t> talks(std::int64_t from, std::int64_t to) {
        std::vector<std::int64_t> v;
        for (auto i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
};

}  // namespace storytest
