/*
 * Declares three arena views of one shape: each takes an engine::Value, overrides onEnter and
 * onExit and keeps its event registrations in a Subscriptions member. The report box holds two
 * separate lists of mail briefs and one list widget to show them in. The reward and shop views
 * also each declare an onSelfInfo handler that takes event arguments.
 */
#pragma once
// The arena window's own screens: the report box (own ladder reports and the server-wide list), the daily
// rank reward and the arena points shop.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

struct ShopConfigRow;

class RowWindow;

class ArenaReportBox : public ViewClass<> {
public:
    explicit ArenaReportBox(const engine::Value& args = {});
    // RowWindow is incomplete here and held by unique_ptr, so the destructor has to be defined
    // where RowWindow is complete; a defaulted one in this header would not compile.
    ~ArenaReportBox() override;
    void showTab(int n);
    const std::string& listType() const { return listType_; }
    void openReport(const proto::MailBriefProto& brief);
    void askToDelete();
    // Non-owning: null when list_ is empty, and not to be kept beyond the life of the box.
    engine::ui::ListView* list() const { return list_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    void reloadOwn();
    void fillRows();
    void fillRow(engine::ui::Widget& row, std::size_t index);
    void openScreen(const proto::MailProto& mail);

    std::string listType_ = "personal";
    std::vector<proto::MailBriefProto> personal_, global_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::Widget> rowModel_;
    std::unique_ptr<RowWindow> rows_;
    bool waiting_ = false;
    Subscriptions events_;
};

class PVPClaimRewardLayer : public ViewClass<> {
public:
    struct Band {
        int rankDown, rankUp;
        const char* ranking;
        // Bare pointers: the text must outlive the band, as string literals do.
        const char* reward;
    };
    static const std::vector<Band>& bands();
    struct RewardEntry {
        std::string kind;
        std::int64_t id = 0;
        std::string amount;
    };
    // A reward text split into its entries (kind:id:amount, joined by ",").
    static std::vector<RewardEntry> parseReward(const std::string& text);

    explicit PVPClaimRewardLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

private:
    static void fillCell(engine::Node& cell, const RewardEntry& e);
    void onSelfInfo(const EventDispatcher::Args& args);
    std::int64_t yesterdayRanking_ = 0, canClaim_ = 0;
    Subscriptions events_;
};

class PVPExchangeLayer : public ViewClass<> {
public:
    static constexpr int BUY_DEFALT_COUNT = 1;
    explicit PVPExchangeLayer(const engine::Value& args = {});
    void showTab(int n);
    std::int64_t points() const { return pvpPoints_; }
    engine::ui::ListView* list(int n) const;
    void buy(const nlohmann::json& good);
    void onEnter() override;
    void onExit() override;

protected:
private:
    void onSelfInfo(const EventDispatcher::Args& args);
    std::int64_t pvpPoints_ = 0;
    struct Row {
        std::shared_ptr<engine::ui::Widget> node;
        // Points at a config row the shop does not own, so that row must outlive this entry.
        const ShopConfigRow* good;
    };
    std::vector<Row> rows_;
    Subscriptions events_;
};

}  // namespace korvane
