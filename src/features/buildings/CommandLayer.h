#pragma once
// The command centre: page 1 its upgrade page, page 2 the five secretaries, each serving one resource,
// with up to five general slots that open by the secretary's level. Slots open the general chooser or
// take their general out; a row's button opens the secretary's level-up popup.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/buildings/UpgradePage.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class StyledRichText;

class CommandLayer : public UpgradePage, public PagedScreen {
public:
    static constexpr int kSecretaries = 5;
    static constexpr int kSlots = 5;

    // {level (a number or its text), instId, posId, id} of the command centre's record.
    explicit CommandLayer(const engine::Value& args = {});
    static const UpgradePageRules& rules();

    void switchToPage(int n) override;
    int page() const { return page_; }
    void updateLay2();
    void refreshSecItem(int i);
    // Sends the assign request; nothing without a secretary or a card.
    void chooseGeneral(std::optional<int> secretaryId, int slot, std::optional<int> cardInstId);
    // The static id of one of the player's general cards.
    static std::optional<std::int64_t> getGeneralid(int cardInstId);

    struct SlotState {
        enum Kind { Locked, Empty, Filled } kind = Locked;
        int card = 0;  // Filled: the card's instance id
    };
    SlotState slot(int secretary, int index) const { return slots_.at(secretary - 1).at(index); }
    // Secretary i's row (1 to 5), its record while it is available.
    engine::NodePtr row(int i) const;
    const std::optional<proto::SecretaryProto>& record(int i) const { return records_.at(i - 1); }
    double generalsBonus(int i) const { return bonus_.at(i - 1); }

    void onEnter() override;
    void onExit() override;
    void onShowFinished() override;
    void onLanguageChanged() override;

protected:
    void afterRefresh() override;

private:
    void bindRows();
    void tapRow(int i);
    void tapSlot(int i, int index);
    void refreshDescription(bool rebuild);
    void upfraded(EventDispatcher&, const EventDispatcher::Args& a);
    void changeraded(EventDispatcher&, const EventDispatcher::Args& a);

    int page_ = 1;
    bool rowsBound_ = false;
    std::array<std::optional<proto::SecretaryProto>, kSecretaries> records_;
    std::array<std::array<SlotState, kSlots>, kSecretaries> slots_{};
    std::array<double, kSecretaries> bonus_{};
    std::shared_ptr<StyledRichText> descriptionText_;
    Subscriptions events_;
};

}  // namespace korvane
