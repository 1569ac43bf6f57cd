#pragma once
// The campaign's tests run on the English sample tables (main-line chapters 101 to 112 of eight missions, the
// venture chapters 201 and 301 of twelve) with a player record the test fills and a recording transport.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace campaigntest {

class CampaignTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(20001);
        c->set_name("Tester");
        c->set_energy(30);
        c->set_gold1(500);
        korvane::Player::instance().charInfo = c;
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // A chapter record: `won` missions of the chapter won in path order, each with `stars`.
    korvane::proto::ChapterProto& chapter(int id, int type, int won, int stars = 3) {
        auto* r = c->mutable_chapters()->add_chapters();
        r->set_id(id);
        r->set_type(type);
        const auto* rows = korvane::GConfig::getInstancesByChapterId(id);
        int last = 0;
        for (int i = 0; rows && i < won && i < static_cast<int>(rows->size()); ++i) {
            auto* inst = r->add_instances();
            last = (*rows)[static_cast<std::size_t>(i)]->at("instanceId").get<int>();
            inst->set_id(last);
            inst->set_starsnum(stars);
        }
        r->set_lastfinishedinstanceid(last);
        r->set_starsachieved(won * stars);
        return *r;
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& [id, body] : sent) out.push_back(id);
        return out;
    }
    std::vector<int> lastInts(int id) const {
        korvane::proto::IntValuesProto m;
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == id) {
                m.ParseFromString(it->second);
                break;
            }
        return {m.values().begin(), m.values().end()};
    }
    std::shared_ptr<korvane::CharInfoProto> c;
    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace campaigntest
