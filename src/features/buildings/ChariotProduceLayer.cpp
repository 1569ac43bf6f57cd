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
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ChariotProduceLayer.h"

namespace korvane {
namespace {

using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;

// The first row in table order whose field equals the id.
const nlohmann::json* firstRow(const char* table, const char* field, int id) {
    for (const auto& row : GCfg(table).rows())
        if (buildings::number(&row, field) == id) return &row;
    return nullptr;
}

using viewnodes::under;

void setTextChariotProduce(const engine::Node& in, const std::string& name, const std::string& text) {
    if (auto t = under<Text>(in, name)) t->setString(text);
}

struct ResourceRow {
    const char* cost;
    const char* nameLabel;
    const char* needLabel;
    const char* haveLabel;
    const char* mark;
    int text;
};
constexpr ResourceRow kChariotProduceRows[] = {
    {"reqIron", "labIName", "labNeedI", "labTotalIron", "imgITrue", txt::things::Iron},
    {"reqOil", "labOName", "labNeedO", "labTotalOil", "imgOTrue", txt::things::Oil},
    {"reqCopper", "labCuName", "labNeedC", "labTotalCu", "imgCTrue", txt::things::Copper},
    {"reqSi", "labSName", "labNeedS", "labTotalSi", "imgSTrue", txt::things::Silicon}};

production::Resources held() {
    const auto& c = Player::instance().charInfo;
    if (!c) return {0, 0, 0, 0};
    return {static_cast<double>(c->ironres()), static_cast<double>(c->oilres()), static_cast<double>(c->copperres()),
            static_cast<double>(c->sires())};
}

}  // namespace

ChariotProduceLayer::ChariotProduceLayer(const engine::Value& args) : ViewBase("ChariotProduceLayer.csb"), args_(args) {
    onTap(nodes::ChariotProduceLayer::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::ChariotProduceLayer::btnTankInfo, [this] {
        LayerManager::createModal("TankDetailLayer",
                                  engine::Value::record({{"from", engine::Value("ChariotProduceLayer")},
                                                         {"id", engine::Value(tankId_)},
                                                         {"count", args_["tankNum"]}}));
    });
    onTap(nodes::ChariotProduceLayer::btnSub, [this] {
        if (proCount_ > 1) setCount(proCount_ - 1);
    });
    onTap(nodes::ChariotProduceLayer::btnAdd, [this] {
        if (proCount_ != maxCount_) setCount(proCount_ + 1);
    });
    onTap(nodes::ChariotProduceLayer::btnOk, &ChariotProduceLayer::confirm);
    refit_ = args.isRecord() && args["fromWhere"].isText() && args["fromWhere"].asText() == "refitLayer";
    tankId_ = args.isRecord() ? static_cast<int>(args["tankId"].asInt()) : 0;
    perTime_ = args.isRecord() ? args["perTime"].asReal() : 0;
    bg_ = child(nodes::ChariotProduceLayer::imgBg);
    if (!bg_) {
        engine::log().error("ChariotProduceLayer.csb has no imgBg");
        return;
    }
    row_ = firstRow(refit_ ? "TankUpgradeConfig" : "TankBuildConfig", "tankId", tankId_);
    if (!row_) engine::log().warn("ChariotProduceLayer: no {} row for tank {}", refit_ ? "refit" : "build", tankId_);
    const auto* tank = firstRow("TankPropertyConfig", "id", tankId_);

    setTextChariotProduce(*bg_, "labTitle", TT(txt::production::ProduceTanks).text());
    if (auto img = under<ImageView>(*bg_, "imgTank"))
        img->loadTexture(args["tankImg"].isText() ? args["tankImg"].asText() : std::string(), ImageSource::Frame);
    if (auto t = under<Text>(*bg_, "labName")) {
        t->setString(args["tankName"].isText() ? args["tankName"].asText() : std::string());
        const auto& c = args["color"].asList();
        if (c.size() >= 3)
            t->setTextColor({static_cast<std::uint8_t>(c[0].asInt()), static_cast<std::uint8_t>(c[1].asInt()),
                             static_cast<std::uint8_t>(c[2].asInt()), 255});
    }
    setTextChariotProduce(*bg_, "labCount", TT(txt::production::Held).text() + std::to_string(args["tankNum"].asInt()));
    setTextChariotProduce(*bg_, "labAName", TT(txt::equipment::Attack).text());
    setTextChariotProduce(*bg_, "labLName", TT(txt::production::Life).text());
    setTextChariotProduce(*bg_, "labWName", TT(txt::production::Load).text());
    setTextChariotProduce(*bg_, "labACount", std::to_string(static_cast<std::int64_t>(buildings::number(tank, "atk"))));
    setTextChariotProduce(*bg_, "labLCount",
                          std::to_string(static_cast<std::int64_t>(buildings::number(tank, "maxHp"))));
    setTextChariotProduce(*bg_, "labWCount",
                          std::to_string(static_cast<std::int64_t>(buildings::number(tank, "load"))));
    // The type's name is the picture side's own label; the oil row has one of the same name.
    const int type = static_cast<int>(buildings::number(tank, "type"));
    if (auto t = std::dynamic_pointer_cast<Text>(bg_->getChildByName("labOName")))
        t->setString(type >= 1 && type <= 4 ? TT(txt::things::TankKinds[type - 1]).text() : std::string());
    setTextChariotProduce(*bg_, "labTime", UtilTools::formatTimeAsHour(std::floor(perTime_)));
    setTextChariotProduce(*bg_, "labKind", TT(txt::buildings::Kind).text());
    setTextChariotProduce(*bg_, "labNeed", TT(txt::buildings::Needed).text());
    setTextChariotProduce(*bg_, "labHave", TT(txt::buildings::Owned).text());
    if (auto ok = under<engine::ui::Button>(*bg_, "btnOk")) ok->setTitleText(TT(txt::settings::Confirm).text());

    auto list = under<engine::ui::ListView>(*bg_, "resView");
    resRows_ = list && !list->getItems().empty() ? list->getItems().front() : nullptr;
    if (resRows_)
        for (const auto& r : kChariotProduceRows) setTextChariotProduce(*resRows_, r.nameLabel, TT(r.text).text());

    production::Resources per{};
    for (std::size_t i = 0; i < per.size(); ++i) per[i] = buildings::number(row_, kChariotProduceRows[i].cost);
    if (refit_) {
        const int source = static_cast<int>(buildings::number(row_, "reqTankId"));
        const auto& c = Player::instance().charInfo;
        if (c)
            for (const auto& stack : c->tanksatbase().tanks())
                if (stack.id() == source && stack.count() != 0) {
                    reqCount_ = stack.count();
                    break;
                }
        maxCount_ = production::maxRefitCount(held(), per, reqCount_);
        addCellOfPro(firstRow("TankPropertyConfig", "id", source));
    } else {
        maxCount_ = production::maxBuildCount(held(), per);
    }
    slider_ = under<engine::ui::Slider>(*bg_, "Slider");
    if (slider_) {
        slider_->setPercent(100);
        if (maxCount_ < 2) slider_->setEnabled(false);
        slider_->addEventListener(
            [this](engine::ui::Slider* s, engine::ui::Slider::EventType) { sliderMoved(s->getPercent()); });
    }
    proCount_ = maxCount_;
    refreshLabels();
}

engine::NodePtr ChariotProduceLayer::at(const std::string& name) const {
    return bg_ ? bg_->findChildByName(name) : nullptr;
}

void ChariotProduceLayer::addCellOfPro(const nlohmann::json* source) {
    auto list = bg_ ? under<engine::ui::ListView>(*bg_, "resView") : nullptr;
    if (!list) return;
    auto cell = engine::ui::Widget::create();
    cell->setContentSize({560, 50});
    auto icon = ImageView::create(buildings::text(source, "icon"), ImageSource::Frame);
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
    add("labPName", 110, buildings::text(source, "name"));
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
    noTouch_ = false;
    const int c = count == 0 ? 1 : count;
    if (refit_ && sourceRow_) {
        setTextChariotProduce(*sourceRow_, "labNeedP", std::to_string(c));
        setTextChariotProduce(*sourceRow_, "labTotalP", std::to_string(reqCount_));
        mark(*sourceRow_, "labPName", "labNeedP", "imgPTrue", reqCount_ > 0);
    }
    if (!resRows_) return;
    const auto have = held();
    for (std::size_t i = 0; i < have.size(); ++i) {
        const auto& r = kChariotProduceRows[i];
        const double need = buildings::number(row_, r.cost) * c;
        setTextChariotProduce(*resRows_, r.needLabel, UtilTools::resFormat(need));
        setTextChariotProduce(*resRows_, r.haveLabel, UtilTools::resFormat(have[i]));
        mark(*resRows_, r.nameLabel, r.needLabel, r.mark, need <= have[i]);
    }
}

void ChariotProduceLayer::refreshLabels() {
    if (!bg_) return;
    setTextChariotProduce(*bg_, "labProCount", TT(txt::dialogs::Count).text() + std::to_string(proCount_));
    setTextChariotProduce(*bg_, "labTTime", UtilTools::formatTimeAsHour(std::floor(perTime_ * proCount_)));
    changeReqRes(proCount_);
}

void ChariotProduceLayer::sliderMoved(int percent) {
    proCount_ = production::sliderCount(percent, maxCount_);
    refreshLabels();
}

void ChariotProduceLayer::setCount(int count) {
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
    auto keep = shared_from_this();
    if (cb.isCallable()) cb.call({result});
    removeFromParent(true);
}

}  // namespace korvane
