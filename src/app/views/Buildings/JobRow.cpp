/*
 * Lays out a row for a timed job and, separately, offers a building start paid in gold.
 * JobRow::make builds a detached widget tree and returns pointers to the parts that change later;
 * the caller attaches the root, drives the bar and time label, and gives the two buttons their
 * listeners. offerGoldStart takes the price from the upgrade config row and leaves the decision to
 * a popup, whose confirm callback checks the player's gold before the request is sent.
 */
#include "src/app/views/Buildings/JobRow.h"

#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Popup11.h"
#include "src/app/views/ViewHooks.h"
#include "src/model/Player.h"
#include "src/model/PlayerRules.h"
#include "src/server/GConfig.h"
#include "src/server/ProtoBuilder.h"

namespace korvane {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;

JobRow JobRow::make(const std::string& icon, const std::string& frame, const std::string& name,
                    std::optional<Rgb> colour) {
    constexpr float kWidth = 600, kHeight = 110;
    JobRow r;
    r.root = engine::ui::Widget::create();
    r.root->setContentSize({kWidth, kHeight});
    auto bg = ImageView::create("panel3.png", ImageSource::Frame);
    bg->setScale9Enabled(true);
    bg->setContentSize({kWidth, kHeight});
    bg->setPosition(kWidth / 2, kHeight / 2);
    r.root->addChild(bg);
    if (!frame.empty()) {
        auto f = ImageView::create(frame, ImageSource::Frame);
        f->setPosition(70, kHeight / 2);
        f->setName("imgFrame");
        r.root->addChild(f);
    }
    // Added after the frame at the same centre, so the icon draws over it.
    auto img = ImageView::create(icon, ImageSource::Frame);
    img->setPosition(70, kHeight / 2);
    img->setName("imgIcon");
    r.root->addChild(img);
    r.name = Text::create(name, "", 24);
    r.name->setAnchorPoint({0, 0.5f});
    r.name->setPosition(140, 80);
    if (colour) r.name->setTextColor({colour->r, colour->g, colour->b, 255});
    r.root->addChild(r.name);
    auto barBg = ImageView::create("gl_barBg.png", ImageSource::File);
    barBg->setScale9Enabled(true);
    barBg->setContentSize({260, 24});
    barBg->setAnchorPoint({0, 0.5f});
    barBg->setPosition(140, 40);
    r.root->addChild(barBg);
    r.bar = ImageView::create("gl_bar.png", ImageSource::File);
    r.bar->setScale9Enabled(true);
    r.bar->setContentSize({256, 20});
    r.bar->setAnchorPoint({0, 0.5f});
    // The fill sits 2 in from the left of the 260 wide trough (2 + 256 + 2 = 260) at half its 24
    // height. With the left anchor, changing scaleX moves only the right end; barFraction() reads
    // that scale, so a new row reports 0.01.
    r.bar->setPosition(2, 12);
    r.bar->setScaleX(0.01f);
    barBg->addChild(r.bar);
    r.time = Text::create("00m00s", "", 20);
    r.time->setPosition(130, 12);
    barBg->addChild(r.time);
    auto button = [&r](const char* buttonName, const char* iconName, float x) {
        auto b = Button::create("button5.png", "", "", ImageSource::Frame);
        b->setName(buttonName);
        b->setScale9Enabled(true);
        b->setContentSize({70, 70});
        b->setPosition(x, kHeight / 2);
        auto i = ImageView::create(iconName, ImageSource::Frame);
        i->setPosition(35, 35);
        b->addChild(i);
        r.root->addChild(b);
        return b;
    };
    r.speed = button("btnSpeed", "l_FF.png", 460);
    r.cancel = button("btnCancel", "gsignx.png", 545);
    return r;
}

bool offerGoldStart(engine::Node& screen, int buildingType, int level, int instId) {
    const auto* row = GConfig::getBuildingUpgradeConfig(buildingType, level);
    // An instId of 0 is refused as well, before the popup is created, so false means nothing was
    // put on screen.
    if (!row || !instId) return false;
    const int gold = static_cast<int>(row->value("reqGold", std::int64_t{0}));
    Popup11::Params params;
    params.str = engine::Value(TF(8046, {gold}).text());
    params.btnVisible = true;
    // The price is fixed when the popup opens, but the balance is read at the press, so gold spent
    // or gained in between counts.
    params.sureCall = [gold, instId] {
        if (PlayerRules::getGold(Player::instance()) < gold) {
            LayerManager::createModal("GoldNotEnoughLayer");
            return;
        }
        playSoundByName("building");
        LayerManager::showLoading();
        ProtoBuilder::sendC2SStartUpgradeBuilding(instId, engine::Value(gold));
    };
    screen.addChild(Popup11::create(std::move(params)), 10);
    return true;
}

}  // namespace korvane
