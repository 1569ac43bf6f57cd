/*
 * Shows one of a chapter's three star boxes and sends the claim for it. The constructor does most
 * of the work: it picks the box's fields from its own copy of the chapter data, settles whether
 * the box can be claimed, and gives each reward a slot. A slot and its reward share one index,
 * which a tap passes through onSlotTap to cardInfo to open the item card. claim relies on the
 * decision made at construction, sends the request and closes the layer without waiting for an
 * answer.
 */
#include "src/features/campaign/RewardLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/CampaignNodes.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/RewardLayer.h"

namespace korvane {
namespace {

using campaign::field;
using campaign::findIn;
using campaign::setText;
using engine::Value;
using nlohmann::json;

// These three tables are read with the same index, starType_ - 1, so their order has to stay the
// same.
constexpr const char* kNeeded[] = {"levelOneNeededStar", "levelTwoNeededStar", "levelThreeNeededStar"};
constexpr const char* kRewardClaimed[] = {"levelOneRewardClaimed", "levelTwoRewardClaimed", "levelThreeRewardClaimed"};
constexpr const char* kReward[] = {"levelOneReward", "levelTwoReward", "levelThreeReward"};
constexpr float kSlotsWidth = 500, kRewardNameWidth = 120, kRewardNameHeight = 60;
constexpr float kClaimMaskSeconds = 2;

// Gives a string as it is and a number as its digits, so 100 and "100" read alike. A missing key
// or another kind of value gives an empty string. The contains check is needed because operator[]
// on a const json is undefined for a missing key.
std::string textOfReward(const json& e, const char* key) {
    if (!e.contains(key)) return {};
    if (e[key].is_string()) return e[key].get<std::string>();
    if (e[key].is_number()) return e[key].dump();
    return {};
}

Rgb qualityColourReward(std::int64_t q) { return UtilTools::TankQuality(q).value_or(CLR::WHITE); }
std::string qualityFrame(std::int64_t q) { return std::string(UtilTools::ItemBg(q).value_or("gWhite.png")); }

}  // namespace

RewardLayer::RewardLayer(json chapterData, int starType)
    : ViewClass("RewardLayer"), data_(std::move(chapterData)), starType_(std::clamp(starType, 1, 3)) {
    onTap(nodes::RewardLayer::btnClose, [this] {
        // Keeps the layer alive until the handler returns, since removal may drop the last other
        // owner.
        auto self = shared_from_this();
        removeFromParent(true);
    });
    onTap(nodes::RewardLayer::btnReward, [this] { claim(); });
    // The clamp in the initialiser list keeps this within 0 to 2: a starType of 0 becomes 1, and 7
    // becomes 3.
    const auto i = static_cast<std::size_t>(starType_ - 1);
    setText(child(nodes::RewardLayer::labTitle).get(), TT(txt::campaign::StarBox).text());
    if (auto tips = child(nodes::RewardLayer::labTips)) {
        setText(tips.get(), TT(txt::campaign::WinStarsInChapterMissions).text());
        UtilTools::scaleInWidth(tips, 450);
    }
    needed_ = field(data_, kNeeded[i]);
    setText(child(nodes::RewardLayer::labMsg).get(), TF(txt::campaign::WinStarsInChapter, {Value(needed_)}).text());
    setText(child(nodes::RewardLayer::labMsg_0).get(), TT(txt::campaign::BoxHolds).text());
    // With 15 stars needed, 15 achieved and a claimed field of 0 the box can be claimed; 14 stars
    // or a nonzero claimed field closes it. Worked out once, so later changes to the chapter do
    // not reach an open layer.
    canClaim_ = field(data_, kRewardClaimed[i]) == 0 && field(data_, "starsAchieved") >= needed_;
    if (auto claimButton = child<engine::ui::Button>(nodes::RewardLayer::btnReward)) {
        claimButton->setTitleText(TT(txt::dialogs::Claim).text());
        claimButton->setEnabled(canClaim_);
        claimButton->setBright(canClaim_);
    }
    rewards_ = campaign::InfoHelper::parseRewardInfoToTable(textOfReward(data_, kReward[i]));
    auto model = child<engine::ui::Widget>(nodes::RewardLayer::btnGoodsBg);
    // Without the model slot rewards_ is filled but slots_ stays empty, so the two can differ in
    // length.
    if (!model) return;
    if (rewards_.empty()) model->setVisible(false);
    const float n = static_cast<float>(rewards_.size());
    for (std::size_t k = 0; k < rewards_.size(); ++k) {
        // The first reward uses the layout's own slot; the others use clones of it added to the
        // same parent.
        std::shared_ptr<engine::ui::Widget> slot = model;
        if (k > 0) {
            slot = model->cloneWidget();
            model->getParent()->addChild(slot);
        }
        slot->setName("btnGoodsBg");
        // Spreads the slots evenly over the width: three rewards stand at 125, 250 and 375, a
        // single one at 250.
        slot->setPositionX(static_cast<float>(k + 1) * kSlotsWidth / (n + 1));
        // The qualifier is needed because the class's own onTap hides the free function. k is
        // captured by value, so each slot keeps its own index.
        korvane::onTap(*slot, [this, k] { onSlotTap(k); });
        showSlot(*slot, rewards_[k]);
        // Plain pointers that own nothing: they are good only as long as the slots stay in the
        // node tree.
        slots_.push_back(slot.get());
    }
}

void RewardLayer::showSlot(engine::ui::Widget& slot, const json& entry) {
    const auto q = field(entry, "iconbg", 1);
    const Rgb colour = qualityColourReward(q);
    if (auto* frame = dynamic_cast<engine::ui::Button*>(&slot))
        frame->loadTextures(qualityFrame(q), qualityFrame(q), qualityFrame(q), engine::ui::ImageSource::Frame);
    if (auto* icon = findIn<engine::ui::ImageView>(&slot, nodes::RewardLayer::imgSkillBook)) {
        const std::string picture = textOfReward(entry, "icon");
        // An entry without an icon keeps the texture the slot already has.
        if (!picture.empty()) icon->loadTexture(picture, engine::ui::ImageSource::Frame);
        icon->setPosition({slot.getContentSize().width / 2, slot.getContentSize().height / 2});
    }
    if (auto* name = findIn<engine::ui::Text>(&slot, nodes::RewardLayer::labGoodsName)) {
        const std::string text = textOfReward(entry, "name");
        // The wrap measures at the table's 24 points; the label draws smaller.
        const float width = kRewardNameWidth * 24 / std::max(1.0f, name->getFontSize());
        name->setString(stringAutoWrap(text, width));
        name->setTextColor({colour.r, colour.g, colour.b, 255});
        // A clone is made after the first slot was filled, and that slot's name may have been
        // shrunk. Without this a name that fits could keep the smaller scale.
        name->setScale(1);
        const float h = name->getContentSize().height;
        if (h > kRewardNameHeight) {
            // Shrinking by s also lets a line hold 1 / s more text, so the drawn height falls by
            // about s squared; hence the root. At h = 90, s is about 0.82, the wrap width grows
            // from 160 to about 196, and the drawn height comes to roughly 60.
            const float s = std::sqrt(kRewardNameHeight / h);
            name->setScale(s);
            name->setString(stringAutoWrap(text, width / s));
        }
    }
    UtilTools::createSpecsNode(UtilTools::resFormat(textOfReward(entry, "num")), colour, slot.shared_from_this());
}

// Returns a null Value for an index out of range or a type without a card, and onSlotTap relies on
// that to open nothing. Gold and experience use fixed texts, icons and quality 1; items and
// equipment take theirs from the entry. The count comes from the entry in each case.
Value RewardLayer::cardInfo(std::size_t i) const {
    if (i >= rewards_.size()) return {};
    const json& e = rewards_[i];
    const std::string type = textOfReward(e, "type");
    const auto count = field(e, "num");
    auto card = [&](const std::string& desc, std::int64_t q, const std::string& icon, const std::string& name) {
        const Rgb c = qualityColourReward(q);
        return Value::record({{"desc", Value(desc)},
                              {"iconBg", Value(qualityFrame(q))},
                              {"icon", Value(icon)},
                              {"itemName", Value(name)},
                              {"color", Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)})},
                              {"count", Value(count)}});
    };
    if (type == "gold")
        return card(TT(txt::campaign::GoldBuysSpeedUps).text(), 1, "jinbi1.png", TT(txt::things::Gold).text());
    if (type == "exp")
        return card(TT(txt::things::Experience).text(), 1, "zhandoujingyan.png", TT(txt::things::Experience).text());
    if (type == "item" || type == "equip")
        return card(textOfReward(e, "desc"), field(e, "iconbg", 1), textOfReward(e, "icon"), textOfReward(e, "name"));
    return {};
}

void RewardLayer::onSlotTap(std::size_t i) {
    const Value info = cardInfo(i);
    if (info.isNull()) {
        engine::log().info("RewardLayer: reward {} of box {} has no item card", i + 1, starType_);
        return;
    }
    LayerManager::createModal("NoticeLayer", Value::record({{"Info", info}}));
}

void RewardLayer::claim() {
    // claim is public, so the disabled button alone does not keep a call out.
    if (!canClaim_) return;
    LayerManager::showLoading(kClaimMaskSeconds);
    ProtoBuilder::sendC2SClaimChapterStarReward(static_cast<int>(field(data_, "chapterId")), starType_);
    // Held because removal may release the layer while this method is still running on it.
    auto self = shared_from_this();
    removeFromParent(true);
}

}  // namespace korvane
