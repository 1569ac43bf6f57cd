/*
 * Works out how many tanks can be ordered and keeps the shown needs in step with the chosen count.
 * The constructor reads the cost of one tank, derives maxCount_ from what the player holds and
 * starts at that maximum. Buttons go through setCount and drags through sliderMoved, and both end
 * in refreshLabels, which rewrites the count, the total time and the need rows. While doing so,
 * mark raises noTouch_ for an unmet need, and confirm reads that flag before it calls the opener.
 */
#include "src/features/buildings/ChariotProduceLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ChariotProduceLayer.h"

namespace korvane {
namespace {

using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;

// The first row in table order whose field equals the id.
// The tank's row of a table keyed by tank id; null without one.
template <class Row>
const Row* chariotTankRow(std::int64_t Row::*key, int tankId) {
    // The key is a pointer to member, so the same scan serves the property table by id and the
    // build and refit tables by tankId.
    for (const auto& row : tableRows<Row>())
        if (row.*key == tankId) return &row;
    return nullptr;
}

// Iron, oil, copper and silicon for one tank of a build or refit row.
template <class Row>
production::Resources chariotCostOf(const Row& row) {
    return {static_cast<double>(row.reqIron), static_cast<double>(row.reqOil), static_cast<double>(row.reqCopper),
            static_cast<double>(row.reqSi)};
}

namespace chariotNodes = nodes::ChariotProduceLayer;
using viewnodes::setText;
using viewnodes::under;

// The node names of one resource line in the layout and the text id of its heading.
struct ResourceRow {
    const char* nameLabel;
    const char* needLabel;
    const char* haveLabel;
    const char* mark;
    int text;
};
// The order iron, oil, copper, silicon must match chariotCostOf and held(), because changeReqRes
// walks all three by the same index. Swapping two lines here would compare one resource's need
// under another's name.
constexpr ResourceRow kChariotProduceRows[] = {
    {"labIName", "labNeedI", "labTotalIron", "imgITrue", txt::things::Iron},
    {"labOName", "labNeedO", "labTotalOil", "imgOTrue", txt::things::Oil},
    {"labCuName", "labNeedC", "labTotalCu", "imgCTrue", txt::things::Copper},
    {"labSName", "labNeedS", "labTotalSi", "imgSTrue", txt::things::Silicon}};

production::Resources held() {
    const auto& c = Player::instance().charInfo;
    // Without character data nothing is held, so a need above zero shows as unmet.
    if (!c) return {0, 0, 0, 0};
    return {static_cast<double>(c->ironres()), static_cast<double>(c->oilres()), static_cast<double>(c->copperres()),
            static_cast<double>(c->sires())};
}

}  // namespace

ChariotProduceLayer::ChariotProduceLayer(const engine::Value& args) : ViewBase("ChariotProduceLayer.csb"), args_(args) {
    // Bound before the check for imgBg, so the close button has its handler even when the
    // constructor returns early.
    bindTaps();
    // The refit mode depends on this exact text; another or a missing fromWhere means a normal
    // build.
    refit_ = args.isRecord() && args["fromWhere"].isText() && args["fromWhere"].asText() == "refitLayer";
    tankId_ = args.isRecord() ? static_cast<int>(args["tankId"].asInt()) : 0;
    perTime_ = args.isRecord() ? args["perTime"].asReal() : 0;
    bg_ = child(nodes::ChariotProduceLayer::imgBg);
    if (!bg_) {
        engine::log().error("ChariotProduceLayer.csb has no imgBg");
        return;
    }
    // Has to run before the maximum is worked out: it fills perTank_ and, for a refit, returns the
    // tank that is refitted.
    const int source = readCost();
    showTank(args);

    auto list = under<engine::ui::ListView>(*bg_, chariotNodes::resView);
    // The list's first item holds the four resource lines. For a refit, addCellOfPro appends the
    // source tank's line after it.
    resRows_ = list && !list->getItems().empty() ? list->getItems().front() : nullptr;
    if (resRows_)
        for (const auto& r : kChariotProduceRows) setText(under(*resRows_, r.nameLabel).get(), TT(r.text).text());

    const production::Resources& per = perTank_;
    if (refit_) {
        const auto& c = Player::instance().charInfo;
        // The first non-empty stack of the source tank gives reqCount_; with no such stack it
        // stays 0, and the source row is marked as unmet.
        if (c)
            for (const auto& stack : c->tanksatbase().tanks())
                if (stack.id() == source && stack.count() != 0) {
                    reqCount_ = stack.count();
                    break;
                }
        maxCount_ = production::maxRefitCount(held(), per, reqCount_);
        addCellOfPro(chariotTankRow(&TankPropertyConfigRow::id, source));
    } else {
        maxCount_ = production::maxBuildCount(held(), per);
    }
    slider_ = under<engine::ui::Slider>(*bg_, chariotNodes::Slider);
    if (slider_) {
        // The right end of the slider stands for maxCount_, the count taken as the start below.
        slider_->setPercent(100);
        // With a maximum below 2 there is nothing to choose, so the slider is locked.
        if (maxCount_ < 2) slider_->setEnabled(false);
        slider_->addEventListener(
            [this](engine::ui::Slider* s, engine::ui::Slider::EventType) { sliderMoved(s->getPercent()); });
    }
    proCount_ = maxCount_;
    // Also sets noTouch_ for the starting count, so confirm has a valid answer before the player
    // touches anything.
    refreshLabels();
}

void ChariotProduceLayer::bindTaps() {
    onTap(nodes::ChariotProduceLayer::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::ChariotProduceLayer::btnTankInfo, [this] {
        LayerManager::createModal("TankDetailLayer",
                                  engine::Value::record({{"from", engine::Value("ChariotProduceLayer")},
                                                         {"id", engine::Value(tankId_)},
                                                         {"count", args_["tankNum"]}}));
    });
    onTap(nodes::ChariotProduceLayer::btnSub, [this] {
        // Minus stops at 1 and plus at maxCount_. setCount checks the same range again, as it can
        // be called from outside too.
        if (proCount_ > 1) setCount(proCount_ - 1);
    });
    onTap(nodes::ChariotProduceLayer::btnAdd, [this] {
        if (proCount_ != maxCount_) setCount(proCount_ + 1);
    });
    onTap(nodes::ChariotProduceLayer::btnOk, &ChariotProduceLayer::confirm);
}

// The build or refit row's cost of one tank; the refit's source tank, 0 for a build.
int ChariotProduceLayer::readCost() {
    int source = 0;
    bool costFound = false;
    if (refit_) {
        // The refit table is searched by the tank that comes out, tankId_; reqTankId names the
        // tank that goes in.
        if (const auto* up = chariotTankRow(&TankUpgradeConfigRow::tankId, tankId_)) {
            perTank_ = chariotCostOf(*up);
            source = static_cast<int>(up->reqTankId);
            costFound = true;
        }
    } else if (const auto* build = chariotTankRow(&TankBuildConfigRow::tankId, tankId_)) {
        perTank_ = chariotCostOf(*build);
        costFound = true;
    }
    // Without a row perTank_ stays at zero and the needs come to 0; the warning tells which table
    // and tank to look up.
    if (!costFound)
        engine::log().warn("ChariotProduceLayer: no {} row for tank {}", refit_ ? "refit" : "build", tankId_);
    return source;
}

// The tank's picture, name and figures, the time of one and the table's headers.
void ChariotProduceLayer::showTank(const engine::Value& args) {
    const auto* tank = chariotTankRow(&TankPropertyConfigRow::id, tankId_);
    // A tank missing from the table is replaced by a default row, so the labels below need no null
    // checks.
    const TankPropertyConfigRow shown = tank ? *tank : TankPropertyConfigRow{};

    setText(under(*bg_, chariotNodes::labTitle).get(), TT(txt::production::ProduceTanks).text());
    if (auto img = under<ImageView>(*bg_, chariotNodes::imgTank))
        img->loadTexture(args["tankImg"].isText() ? args["tankImg"].asText() : std::string(), ImageSource::Frame);
    if (auto t = under<Text>(*bg_, chariotNodes::labName)) {
        t->setString(args["tankName"].isText() ? args["tankName"].asText() : std::string());
        // The name keeps its layout colour unless the list holds at least red, green and blue.
        const auto& c = args["color"].asList();
        if (c.size() >= 3)
            t->setTextColor({static_cast<std::uint8_t>(c[0].asInt()), static_cast<std::uint8_t>(c[1].asInt()),
                             static_cast<std::uint8_t>(c[2].asInt()), 255});
    }
    setText(under(*bg_, chariotNodes::labCount).get(),
            TT(txt::production::Held).text() + std::to_string(args["tankNum"].asInt()));
    setText(under(*bg_, chariotNodes::labAName).get(), TT(txt::equipment::Attack).text());
    setText(under(*bg_, chariotNodes::labLName).get(), TT(txt::production::Life).text());
    setText(under(*bg_, chariotNodes::labWName).get(), TT(txt::production::Load).text());
    setText(under(*bg_, chariotNodes::labACount).get(), std::to_string(shown.atk));
    setText(under(*bg_, chariotNodes::labLCount).get(), std::to_string(shown.maxHp));
    setText(under(*bg_, chariotNodes::labWCount).get(), std::to_string(shown.load));
    // The type's name is the picture side's own label; the oil row has one of the same name.
    const auto type = shown.type;
    if (auto t = std::dynamic_pointer_cast<Text>(bg_->getChildByName("labOName")))
        t->setString(type >= 1 && type <= 4 ? TT(txt::things::TankKinds[type - 1]).text() : std::string());
    setText(under(*bg_, chariotNodes::labTime).get(), UtilTools::formatTimeAsHour(std::floor(perTime_)));
    setText(under(*bg_, chariotNodes::labKind).get(), TT(txt::buildings::Kind).text());
    setText(under(*bg_, chariotNodes::labNeed).get(), TT(txt::buildings::Needed).text());
    setText(under(*bg_, chariotNodes::labHave).get(), TT(txt::buildings::Owned).text());
    if (auto ok = under<engine::ui::Button>(*bg_, chariotNodes::btnOk))
        ok->setTitleText(TT(txt::settings::Confirm).text());
}

engine::NodePtr ChariotProduceLayer::at(const std::string& name) const {
    return bg_ ? bg_->findChildByName(name) : nullptr;
}

// Builds the source tank's line in code, as the layout has none. The names given to its nodes are
// the ones changeReqRes looks up later, so they must change together. A null source gives an empty
// icon and name.
void ChariotProduceLayer::addCellOfPro(const TankPropertyConfigRow* source) {
    auto list = bg_ ? under<engine::ui::ListView>(*bg_, chariotNodes::resView) : nullptr;
    if (!list) return;
    auto cell = engine::ui::Widget::create();
    cell->setContentSize({560, 50});
    auto icon = ImageView::create(source ? source->icon : std::string(), ImageSource::Frame);
    icon->setScale(0.5f);
    icon->setPosition(40, 25);
    cell->addChild(icon);
    auto add = [&](const char* name, float x, const std::string& text) {
        auto t = Text::create(text, "", 22);
        t->setName(name);
        t->setPosition(x, 25);
        cell->addChild(t);
        return t;
    };
    add("labPName", 110, source ? source->name : std::string());
    // A placeholder: the constructor's refreshLabels replaces it with the chosen count.
    add("labNeedP", 250, "1");
    auto have = add("labTotalP", 400, std::to_string(reqCount_));
    have->setTextColor({CLR::GREEN.r, CLR::GREEN.g, CLR::GREEN.b, 255});
    auto m = ImageView::create("gl_greenJ.png", ImageSource::Frame);
    m->setName("imgPTrue");
    m->setPosition(510, 25);
    cell->addChild(m);
    list->pushBackCustomItem(cell);
    sourceRow_ = cell;
}

// Colours one line as met or unmet and picks its tick or cross. It can raise noTouch_ but does not
// clear it, so one unmet line blocks the order whatever the following lines say.
void ChariotProduceLayer::mark(engine::Node& row, const std::string& nameLabel, const std::string& needLabel,
                               const std::string& markName, bool met) {
    const Rgb c = met ? CLR::WHITE : CLR::RED;
    for (const auto& name : {nameLabel, needLabel})
        if (auto t = under<Text>(row, name)) t->setTextColor({c.r, c.g, c.b, 255});
    if (auto img = under<ImageView>(row, markName))
        img->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", ImageSource::Frame);
    if (!met) noTouch_ = true;
}

void ChariotProduceLayer::changeReqRes(int count) {
    // Cleared before the lines are marked again; otherwise a shortage at a high count would still
    // block a lower one.
    noTouch_ = false;
    // A count of 0 shows the needs of one tank, so the player sees what is lacking: at 500 iron
    // each with 300 held, the line reads 500 in red and confirm is blocked.
    const int c = count == 0 ? 1 : count;
    if (refit_ && sourceRow_) {
        setText(under(*sourceRow_, "labNeedP").get(), std::to_string(c));
        setText(under(*sourceRow_, "labTotalP").get(), std::to_string(reqCount_));
        // Asks just whether there are source tanks at all; their number was already passed to
        // maxRefitCount when maxCount_ was set.
        mark(*sourceRow_, "labPName", "labNeedP", "imgPTrue", reqCount_ > 0);
    }
    if (!resRows_) return;
    const auto have = held();
    for (std::size_t i = 0; i < have.size(); ++i) {
        const auto& r = kChariotProduceRows[i];
        // For example 120 per tank and a count of 5 need 600: with 550 held the line turns red,
        // with exactly 600 it is met.
        const double need = perTank_[i] * c;
        setText(under(*resRows_, r.needLabel).get(), UtilTools::resFormat(need));
        setText(under(*resRows_, r.haveLabel).get(), UtilTools::resFormat(have[i]));
        mark(*resRows_, r.nameLabel, r.needLabel, r.mark, need <= have[i]);
    }
}

void ChariotProduceLayer::refreshLabels() {
    if (!bg_) return;
    setText(under(*bg_, chariotNodes::labProCount).get(), TT(txt::dialogs::Count).text() + std::to_string(proCount_));
    // The fraction is dropped after multiplying, so parts of a second add up: 90.7 for 10 tanks
    // gives 907, not 900.
    setText(under(*bg_, chariotNodes::labTTime).get(), UtilTools::formatTimeAsHour(std::floor(perTime_ * proCount_)));
    changeReqRes(proCount_);
}

// Takes the count from the slider and leaves the slider where the finger put it; setCount is the
// one that also moves it.
void ChariotProduceLayer::sliderMoved(int percent) {
    proCount_ = production::sliderCount(percent, maxCount_);
    refreshLabels();
}

void ChariotProduceLayer::setCount(int count) {
    // Out of range requests are ignored, not clamped: with a maximum of 10, a call with 11 keeps
    // the present count.
    if (count < 1 || count > maxCount_) return;
    proCount_ = count;
    if (slider_) slider_->setPercent(production::sliderPercent(count, maxCount_));
    refreshLabels();
}

void ChariotProduceLayer::confirm() {
    if (noTouch_) {
        LayerManager::createNotice({TT(txt::production::NotEnoughCount), "word", shared_from_this()});
        return;
    }
    const engine::Value cb = args_.isRecord() ? args_["callback"] : engine::Value();
    const engine::Value result = engine::Value::record({{"tankId", engine::Value(tankId_)},
                                                        {"tankName", args_["tankName"]},
                                                        {"tankImg", args_["tankImg"]},
                                                        {"tankCount", engine::Value(proCount_)}});
    // Keeps the layer alive until the end of this method, since the callback or removeFromParent
    // may drop the last other reference to it.
    auto keep = shared_from_this();
    if (cb.isCallable()) cb.call({result});
    removeFromParent(true);
}

}  // namespace korvane
