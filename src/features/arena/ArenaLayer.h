#pragma once
// The arena window: page 1 lists the opponents the server offers (challenge with a token, buy tokens, another
// player's card, the reports, the points shop and the daily rank reward); page 2 edits the ladder troop, the
// standing troop the server fights with in the arena.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class RowWindow;

class ArenaLayer : public ViewClass<FullScreenPageBase>, public PagedScreen {
public:
    static constexpr int kTokenCap = 5, kTokenPrice = 20, kTopVip = 12, kNotRanked = 99999999;

    explicit ArenaLayer(const engine::Value& args = {});
    ~ArenaLayer() override;

    void switchToPage(int n) override;
    int page() const { return page_; }

    // --- page 2, the ladder troop ---
    std::optional<proto::StaticTroopProto> getArenaStaticTroopsData() const;
    bool hasPvpTroops() const;
    void setTheTroopDataToDefault();
    void chooseGeneral(std::optional<int> generalInstId);
    void onChooseUnit(const proto::TroopUnitProto& choseUnit);
    void onTroopsInSlotChange();
    // Tank id to free count: the tanks at base less what the slots hold.
    std::map<int, int> getUnitsInFree() const;
    void onSlotTap(int slot);
    void onGeneralTap();
    void fillMaxPower();
    void save();
    TroopsView* troopsView() const { return troops_.get(); }
    const std::optional<proto::GeneralCardProto>& general() const { return general_; }

    // --- page 1 ---
    // The token purchase: the first check that holds decides.
    void buyToken();
    void challenge(const proto::RankEntryProto& entry);
    const proto::RankListProto& opponents() const { return data_; }
    struct SelfInfo {
        std::int64_t pvpPoints = 0, yesterdayRanking = 0, canClaimYesterdayReward = 0;
    };
    const SelfInfo& selfInfo() const { return pvpdata_; }
    engine::ui::ListView* rankList() const { return rankList_.get(); }
    std::optional<int> requestedPlayer() const { return requestedPlayer_; }
    // Rows filled since the window opened: a list that comes again fills only the rows whose entry changed.
    std::size_t rowFills() const { return rowFills_; }
    const RowWindow* rankRows() const { return rows_.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    void openParts();

private:
    void preparePage1();
    void preparePage2();
    void onOpponents(const EventDispatcher::Args& args);
    void onSelfInfo(const EventDispatcher::Args& args);
    void onBattleFinished(const EventDispatcher::Args& args);
    void onOtherPlayer(const EventDispatcher::Args& args);
    void onTroopSaved(const EventDispatcher::Args& args);
    void showTokens();
    void fillRow(engine::ui::Widget& row, const proto::RankEntryProto& entry);
    void notice(int textId, bool onWindow = true);

    SelfInfo pvpdata_;
    proto::RankListProto data_;
    // One record per entry; an entry that comes again unchanged keeps its record, so its row stays as it is.
    std::vector<std::shared_ptr<const proto::RankEntryProto>> rowEntries_;
    std::unique_ptr<RowWindow> rows_;
    std::size_t rowFills_ = 0;
    std::shared_ptr<engine::ui::ListView> rankList_;
    std::shared_ptr<engine::ui::Widget> rowModel_;
    std::shared_ptr<TroopsView> troops_;
    std::optional<proto::GeneralCardProto> general_;
    std::optional<int> requestedPlayer_;  // the player whose card was asked for
    bool attackHeld_ = false;             // a row's attack button holds the touch
    int page_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
