/*
 * Prices an order of one recipe for a count from 1 to 100. The constructor fills in what does not
 * depend on the count and reads the held material once. The slider and both buttons then end in
 * changeUI, which clamps the count, multiplies costs and time, and sets the two flags that confirm
 * checks before it calls the opener.
 */
#include "src/features/buildings/ResProduceLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ResProduceLayer.h"

namespace korvane {
namespace {

using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;

namespace resProduceNodes = nodes::ResProduceLayer;
using viewnodes::setText;
using viewnodes::under;

// A missing or non-text field becomes an empty string, so its label is blank.
std::string textOfResProduce(const engine::Value& v) { return v.isText() ? v.asText() : std::string(); }

// Read from the model at each call, so every change of the count compares with the current
// balance; without character data it is 0.
std::int64_t diamonds() {
    const auto& c = Player::instance().charInfo;
    return c ? c->diamondres() : 0;
}

}  // namespace

ResProduceLayer::ResProduceLayer(const engine::Value& args) : ViewBase("ResProduceLayer.csb") {
    onTap(nodes::ResProduceLayer::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::ResProduceLayer::btnSub, &ResProduceLayer::minus);
    onTap(nodes::ResProduceLayer::btnAdd, &ResProduceLayer::plus);
    onTap(nodes::ResProduceLayer::btnSure, &ResProduceLayer::confirm);
    info_ = args.isRecord() ? args["itemInfo"] : engine::Value();
    func_ = args.isRecord() ? args["func"] : engine::Value();
    bg_ = child(nodes::ResProduceLayer::imgBg);
    // Without the background there is nothing to fill. Returning here also leaves slider_ null, so
    // minus and plus do nothing and changeUI only stores the count.
    if (!bg_) {
        engine::log().error("ResProduceLayer.csb has no imgBg");
        return;
    }
    const engine::Value& goods = info_["goods"];
    const engine::Value& needs = info_["needs"];
    setText(under(*bg_, resProduceNodes::labTitle).get(), TT(txt::production::MakeItems).text());
    setText(under(*bg_, resProduceNodes::labKind).get(), TT(txt::buildings::Kind).text());
    setText(under(*bg_, resProduceNodes::labNeed).get(), TT(txt::buildings::Needed).text());
    setText(under(*bg_, resProduceNodes::labHave).get(), TT(txt::buildings::Owned).text());
    // One number picks both the name's colour and the icon's frame; an unknown value falls back to
    // the white frame and keeps the layout's text colour.
    const auto quality = goods["iconbg"].asInt();
    if (auto t = under<Text>(*bg_, resProduceNodes::labName)) {
        t->setString(textOfResProduce(goods["name"]));
        if (auto c = UtilTools::TankQuality(quality)) t->setTextColor({c->r, c->g, c->b, 255});
    }
    if (auto img = under<ImageView>(*bg_, resProduceNodes::imgResBg))
        img->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), ImageSource::Frame);
    if (auto img = under<ImageView>(*bg_, resProduceNodes::imgRes))
        img->loadTexture(textOfResProduce(goods["icon"]), ImageSource::Frame);
    setText(under(*bg_, resProduceNodes::labCurrent).get(),
            TT(txt::production::Held).text() + std::to_string(goods["counts"].asInt()));
    setText(under(*bg_, resProduceNodes::labTime).get(), UtilTools::formatTimeAsHour(goods["reqTime"].asReal()));
    if (auto t = under<Text>(*bg_, resProduceNodes::labInfo)) {
        t->setWrapWidth(520);
        t->setString(textOfResProduce(goods["desc"]));
    }
    if (auto row = bg_->findChildByName("rowJewel")) {
        setText(under(*row, resProduceNodes::labJName).get(), TT(txt::things::Diamonds).text());
        if (auto img = under<ImageView>(*row, resProduceNodes::imgMat))
            img->loadTexture(std::string(UtilTools::ItemBg(1).value_or("gWhite.png")), ImageSource::Frame);
        if (auto img = under<ImageView>(*row, resProduceNodes::imgJewel))
            img->loadTexture("jewel.png", ImageSource::Frame);
        setText(under(*row, resProduceNodes::labTotalJewel).get(),
                UtilTools::resFormat(static_cast<double>(diamonds())));
    }
    // Must be read before the changeUI call at the end, which compares it with the need. It is not
    // read again while the picker is open.
    matCount_ = PlayerRules::getItemNum(Player::instance(), static_cast<int>(needs["Id"].asInt()));
    if (auto row = bg_->findChildByName("rowMat")) {
        if (auto img = under<ImageView>(*row, resProduceNodes::imgMat))
            img->loadTexture(std::string(UtilTools::ItemBg(needs["iconbg"].asInt()).value_or("gWhite.png")),
                             ImageSource::Frame);
        setText(under(*row, resProduceNodes::labMName).get(), textOfResProduce(needs["name"]));
        setText(under(*row, resProduceNodes::labTotalMat).get(), UtilTools::resFormat(static_cast<double>(matCount_)));
    }
    if (auto sure = under<engine::ui::Button>(*bg_, resProduceNodes::btnSure))
        sure->setTitleText(TT(txt::common::OK).text());
    slider_ = under<engine::ui::Slider>(*bg_, resProduceNodes::Slider);
    if (slider_)
        slider_->addEventListener(
            [this](engine::ui::Slider* s, engine::ui::Slider::EventType) { sliderMoved(s->getPercent()); });
    // Fills the count-dependent labels and sets both flags for one unit. The slider itself is not
    // moved.
    changeUI(1);
}

void ResProduceLayer::changeUI(int n) {
    // Values outside the range are pulled in: 0 becomes 1 and 250 becomes 100.
    count_ = std::clamp(n, 1, production::kMaxItemOrder);
    if (!bg_) return;
    const engine::Value& goods = info_["goods"];
    const engine::Value& needs = info_["needs"];
    // With 5 diamonds and 3 pieces of material a unit, a count of 20 needs 100 and 60. Holding
    // exactly that much is enough; 59 pieces would clear ismTrue_.
    const std::int64_t needJ = needs["reqDiamond"].asInt() * count_;
    const std::int64_t needM = needs["counts"].asInt() * count_;
    setText(under(*bg_, resProduceNodes::labNeedJ).get(), UtilTools::resFormat(static_cast<double>(needJ)));
    setText(under(*bg_, resProduceNodes::labNeedM).get(), std::to_string(needM));
    setText(under(*bg_, resProduceNodes::labCount).get(), TT(txt::dialogs::Count).text() + std::to_string(count_));
    isjTrue_ = diamonds() >= needJ;
    ismTrue_ = matCount_ >= needM;
    if (auto m = under<ImageView>(*bg_, resProduceNodes::imgJTrue))
        m->loadTexture(isjTrue_ ? "gl_greenJ.png" : "gl_redCross.png", ImageSource::Frame);
    if (auto m = under<ImageView>(*bg_, resProduceNodes::imgMTrue))
        m->loadTexture(ismTrue_ ? "gl_greenJ.png" : "gl_redCross.png", ImageSource::Frame);
    setText(under(*bg_, resProduceNodes::labTotalTime).get(),
            UtilTools::formatTimeAsHour(goods["reqTime"].asReal() * count_));
}

// The slider can be dragged to 0, which still counts as one unit.
void ResProduceLayer::sliderMoved(int percent) { changeUI(percent == 0 ? 1 : percent); }

void ResProduceLayer::minus() {
    // Stops at 1, and a slider at 0 already stands for 1, so there is nothing lower to go to.
    if (!slider_ || slider_->getPercent() <= 1) return;
    slider_->setPercent(slider_->getPercent() - 1);
    changeUI(slider_->getPercent());
}

void ResProduceLayer::plus() {
    if (!slider_) return;
    // A slider at 0 already shows a count of 1, so it is lifted to 1 before the step and one tap
    // gives 2, not 1 again.
    if (slider_->getPercent() == 0) slider_->setPercent(1);
    if (slider_->getPercent() >= 100) return;
    slider_->setPercent(slider_->getPercent() + 1);
    changeUI(slider_->getPercent());
}

void ResProduceLayer::confirm() {
    // The flags date from the last changeUI. If either cost is not covered, the picker stays open
    // so that the count can be lowered.
    if (!isjTrue_ || !ismTrue_) {
        LayerManager::createNotice({TT(txt::production::NotEnoughDiamondsMaterial), "word", shared_from_this()});
        return;
    }
    if (!func_.isCallable()) return;
    // Holds the picker alive through the callback, which might drop the last other reference
    // before removeFromParent runs.
    auto keep = shared_from_this();
    func_.call({engine::Value::record({{"itemId", info_["id"]}, {"itemCount", engine::Value(count_)}})});
    removeFromParent(true);
}

}  // namespace korvane
