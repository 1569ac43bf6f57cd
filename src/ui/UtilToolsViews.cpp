// The build-worker offer shown on a node: a confirmation box or a notice.
#include "src/ui/UtilToolsViews.h"

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/net/requests/BuildingRequests.h"

namespace korvane::UtilTools {

// The offer is worked out once and its type picks the branch. Only CAN_BUY leads to a purchase;
// the other two cases show a notice, and a type outside the three shows nothing.
void buildCountTips(const std::shared_ptr<engine::Node>& parent) {
    const auto offer = buildWorkerOffer();
    switch (offer.type) {
        case BuildMsgType::CAN_BUY: {
            const int price = offer.price;
            // The four figures stand out in green.
            auto text = _STR(TT(txt::rich::BuyMoreBuildingQueues)).format({offer.owned, offer.buyable, price, 1});
            text.formatColor({CLR::GREEN, CLR::GREEN, CLR::GREEN, CLR::GREEN});
            MessageBox::Params params;
            params.entry = TextEntry(text.items());
            params.btnVisible = true;
            // The price is captured by value because the box can call this after the function has
            // returned. The balance is read when the call runs, so gold gained or spent while the
            // box was open counts.
            params.sureCall = [price] {
                const auto& c = Player::instance().charInfo;
                // Casting the first amount makes the addition 64-bit. Absent character data counts
                // as 0 gold, so any positive price then opens the not-enough-gold popup. With a
                // price of 500, amounts of 300 and 200 just pass.
                const std::int64_t gold = c ? static_cast<std::int64_t>(c->gold1()) + c->gold2() : 0;
                if (gold >= price) {
                    LayerManager::showLoading();
                    ProtoBuilder::sendC2SBuyBuildingWorker();
                } else {
                    LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record());
                }
            };
            auto box = MessageBox::create(std::move(params));
            if (parent) parent->addChild(box);
            break;
        }
        case BuildMsgType::VIP_UP:
            LayerManager::createNotice({TT(txt::common::RaiseVIPLevelBuy), "word", parent});
            break;
        case BuildMsgType::MAX_LEVEL:
            LayerManager::createNotice({TT(txt::common::EveryBuildingQueueBought), "word", parent});
            break;
    }
}

}  // namespace korvane::UtilTools
