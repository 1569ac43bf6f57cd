/*
 * Shows one shard entry handed over as a record, and lets the player combine it or go looking for
 * more. The constructor copies id, count and prop1 out of the record and fills the labels once, so
 * the popup works on a snapshot. A combine runs in two steps: combine() checks the rules,
 * remembers the expected equipment in combining_ and sends the request, then onCombined() waits
 * for the matching answer and closes the popup. The answer is heard only between onEnter and
 * onExit, while the subscription stands.
 */
#include "src/features/equipment/PopupEquipmentShardShow.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipRules.h"
#include "src/core/model/Player.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopupEquipmentShardShow.h"

namespace korvane {
namespace {

// The names follow the layout's buttons, not the words on them: btnResolve reads Get and leads to
// the missions, while btnGet reads Combine and starts the combine.
constexpr TextId kPopupEquipmentShardShowTitleText = txt::equipment::EquipmentShard,
                 kPopupEquipmentShardShowCountText = txt::dialogs::X, kOwnedText = txt::equipment::Owned,
                 kResolveText = txt::equipment::Get, kGetText = txt::equipment::Combine,
                 kCombinedText = txt::equipment::CombinedNewItem;
// The page of ChapterLayer that the btnResolve handler opens.
constexpr int kPopupEquipmentShardShowVentureChapters = 2;
constexpr float kPopupEquipmentShardShowDescWidth = 280, kPopupEquipmentShardShowResolveTitleWidth = 100,
                kCountPadding = 6;

// Lets a config field be text or a number: text comes back as it is, the number 12 as "12", and
// any other kind as an empty string.
std::string textOfPopupEquipmentShardShow(const engine::Value& args, const char* key) {
    const auto& v = args[key];
    if (v.isText()) return v.asText();
    if (v.isNumber()) return std::to_string(v.asInt());
    return {};
}

}  // namespace

PopupEquipmentShardShow::PopupEquipmentShardShow(const engine::Value& args) : ViewClass("PopupEquipmentShardShow") {
    int quality = 1;
    bool glow = false;
    if (args.isRecord()) {
        id_ = static_cast<int>(args["id"].asInt());
        num_ = static_cast<int>(args["num"].asInt());
        prop1_ = textOfPopupEquipmentShardShow(args, "prop1");
        quality = static_cast<int>(args["iconbg"].asInt(1));
        glow = args["isEffect"].asInt() == 1;
    }
    // Quality picks the colour, the frame and the glow below, so anything outside 1 to 6 is logged
    // and shown as 1. A quality of 7, for example, still gives a usable popup.
    if (quality < 1 || quality > 6) {
        engine::log().warn("PopupEquipmentShardShow: shard {} has quality {}, not 1 to 6", id_, quality);
        quality = 1;
    }
    const Rgb colour = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labTitle))
        t->setString(TT(kPopupEquipmentShardShowTitleText).text());
    if (auto frame = child<engine::ui::Button>(nodes::PopupEquipmentShardShow::imgFrame)) {
        frame->loadTextureNormal(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")));
        // The effect gets a quality only when isEffect is 1; otherwise it is handed an empty
        // optional.
        UtilTools::addEffectByType(glow ? std::optional<int>(quality) : std::nullopt, frame);
    }
    if (auto icon = child<engine::ui::ImageView>(nodes::PopupEquipmentShardShow::imgIcon))
        icon->loadTexture(textOfPopupEquipmentShardShow(args, "icon"));
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labName)) {
        t->setString(textOfPopupEquipmentShardShow(args, "name"));
        t->setTextColor(EquipView::color4(colour));
    }
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labCount)) {
        // The badge uses the formatted count, while labOwnedNum further down prints the same num_
        // in plain digits.
        t->setString(TT(kPopupEquipmentShardShowCountText).text() + UtilTools::resFormat(num_));
        t->setTextColor(EquipView::color4(colour));
        // The badge background is fitted to the text, so this has to follow setString. A text 40
        // wide gives a background 46 wide with the text placed at x 23; the height stays as the
        // layout has it.
        if (auto bg = child<engine::ui::ImageView>(nodes::PopupEquipmentShardShow::imgCountBg)) {
            const auto size = bg->getContentSize();
            bg->setSize({t->getContentSize().width + kCountPadding, size.height});
            t->setPosition(bg->getContentSize().width / 2, size.height / 2);
        }
    }
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labOwned)) t->setString(TT(kOwnedText).text());
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labOwnedNum)) {
        t->setString(std::to_string(num_));
        // Places the number by its caption, which is why both texts are set before this runs.
        if (auto owned = child(nodes::PopupEquipmentShardShow::labOwned)) UtilTools::resetLabelPos(owned, t);
    }
    if (auto t = child<engine::ui::Text>(nodes::PopupEquipmentShardShow::labDesc))
        t->setString(stringAutoWrap(textOfPopupEquipmentShardShow(args, "desc"), kPopupEquipmentShardShowDescWidth));
    if (auto b = child<engine::ui::Button>(nodes::PopupEquipmentShardShow::btnResolve)) {
        b->setTitleText(TT(kResolveText).text());
        UtilTools::btnTitleInWidth(b, kPopupEquipmentShardShowResolveTitleWidth);
    }
    if (auto b = child<engine::ui::Button>(nodes::PopupEquipmentShardShow::btnGet))
        b->setTitleText(TT(kGetText).text());
    onTap(nodes::PopupEquipmentShardShow::btnClose, &PopupEquipmentShardShow::close);
    onTap(nodes::PopupEquipmentShardShow::btnGet, &PopupEquipmentShardShow::combine);
    onTap(nodes::PopupEquipmentShardShow::btnResolve, [this] {
        // The old layers go before the mission screen opens; in the other order the clearing could
        // take the new screen along.
        LayerManager::removeAllLayers();
        openOnPage("ChapterLayer", kPopupEquipmentShardShowVentureChapters, engine::Value::record({}));
        close();
    });
}

// Works with num_ as it was when the popup opened, since nothing here refreshes it. A refusal ends
// in a notice, with no mask shown and nothing sent.
void PopupEquipmentShardShow::combine() {
    const auto check = EquipRules::combineCheck(Player::instance(), num_, prop1_);
    if (!check.send) {
        LayerManager::createNotice(LayerManager::Notice(TT(check.noticeText)));
        return;
    }
    LayerManager::showLoading();
    // The request carries the shard's id, but the answer is matched by the equipment's id, so that
    // one is kept. It is set before sending so that onCombined() can recognise the answer.
    combining_ = check.equipId;
    ProtoBuilder::sendC2SCombineEquipment(id_);
}

void PopupEquipmentShardShow::close() {
    auto self = shared_from_this();  // alive until the handler that closes it returns
    removeFromParent(true);
}

void PopupEquipmentShardShow::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED, &PopupEquipmentShardShow::onCombined, this);
}

void PopupEquipmentShardShow::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void PopupEquipmentShardShow::onCombined(EventDispatcher&, const EventDispatcher::Args& args) {
    // The order of the tests matters: combining_ must hold a value before it is dereferenced, and
    // args must not be empty before args[0] is read. With 12 expected, an answer for 15 is ignored
    // and the mask stays up.
    if (!combining_ || args.empty() || args[0].asInt() != *combining_) return;
    LayerManager::removeLoading();
    combining_.reset();
    LayerManager::createNotice(LayerManager::Notice(TT(kCombinedText)));
    close();
}

}  // namespace korvane
