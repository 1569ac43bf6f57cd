/*
 * Builds and updates the rows of a job queue, each with an icon, a name, a progress bar with its
 * time, and two buttons. A row is either made as a widget of its own or filled into an existing
 * one; after that its taps are wired and countDown is called as time passes. Taking a row off its
 * list also updates the hint for an empty queue. Separately, offerGoldStart lets the player start
 * an upgrade for gold.
 */
#include "src/features/buildings/JobRow.h"

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/BuildingRequests.h"

namespace korvane {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;

JobRow JobRow::make(const std::string& icon, const std::string& frame, const std::string& name,
                    std::optional<Rgb> colour) {
    auto root = engine::ui::Widget::create();
    JobRow r = fill(*root, icon, frame, name, colour);
    r.root = std::move(root);
    // A new row starts almost empty, about 2.6 of 256 wide, where fill alone leaves the bar at
    // full width.
    r.bar->setScaleX(0.01f);
    return r;
}

// Adds its nodes to the given widget and leaves root empty, so takeOff does nothing for such a
// row. A second call on the same widget would add a second set of nodes.
JobRow JobRow::fill(engine::ui::Widget& on, const std::string& icon, const std::string& frame, const std::string& name,
                    std::optional<Rgb> colour) {
    JobRow r;
    on.setContentSize({kWidth, kHeight});
    auto bg = ImageView::create("panel3.png", ImageSource::Frame);
    bg->setScale9Enabled(true);
    bg->setContentSize({kWidth, kHeight});
    bg->setPosition(kWidth / 2, kHeight / 2);
    on.addChild(bg);
    // The frame is optional and goes in before the icon, at the same spot, so that the icon is
    // drawn over it.
    if (!frame.empty()) {
        auto f = ImageView::create(frame, ImageSource::Frame);
        f->setPosition(70, kHeight / 2);
        f->setName("imgFrame");
        on.addChild(f);
    }
    r.icon = ImageView::create(icon, ImageSource::Frame);
    r.icon->setPosition(70, kHeight / 2);
    r.icon->setName("imgIcon");
    on.addChild(r.icon);
    r.name = Text::create(name, "", 24);
    r.name->setAnchorPoint({0, 0.5f});
    r.name->setPosition(140, 80);
    if (colour) r.name->setTextColor({colour->r, colour->g, colour->b, 255});
    on.addChild(r.name);
    auto barBg = ImageView::create("gl_barBg.png", ImageSource::File);
    barBg->setScale9Enabled(true);
    barBg->setContentSize({260, 24});
    barBg->setAnchorPoint({0, 0.5f});
    barBg->setPosition(140, 40);
    on.addChild(barBg);
    r.bar = ImageView::create("gl_bar.png", ImageSource::File);
    r.bar->setScale9Enabled(true);
    // Two less on each side than the 260 by 24 back, which leaves an even rim. The left anchor
    // below makes the bar grow to the right when countDown scales it.
    r.bar->setContentSize({256, 20});
    r.bar->setAnchorPoint({0, 0.5f});
    r.bar->setPosition(2, 12);
    barBg->addChild(r.bar);
    r.time = Text::create("00m00s", "", 20);
    // The middle of the 260 by 24 back. The time is a child of the back and not of the bar, whose
    // scaling would squeeze the digits.
    r.time->setPosition(130, 12);
    barBg->addChild(r.time);
    auto button = [&on](const char* buttonName, const char* iconName, float x) {
        auto b = Button::create("button5.png", "", "", ImageSource::Frame);
        b->setName(buttonName);
        b->setScale9Enabled(true);
        b->setContentSize({70, 70});
        b->setPosition(x, kHeight / 2);
        auto i = ImageView::create(iconName, ImageSource::Frame);
        i->setPosition(35, 35);
        b->addChild(i);
        on.addChild(b);
        return b;
    };
    r.speed = button("btnSpeed", "l_FF.png", 460);
    r.cancel = button("btnCancel", "gsignx.png", 545);
    return r;
}

void JobRow::onTaps(std::function<void()> speedUp, std::function<void()> cancelJob) const {
    // A row that was never built or filled has no buttons, and its handlers are then dropped.
    if (speed) korvane::onTap(*speed, std::move(speedUp));
    if (cancel) korvane::onTap(*cancel, std::move(cancelJob));
}

// Start and end are in milliseconds, firstTime and now in seconds. With an end of 200000, now at
// 170 and a firstTime of 120, 30 seconds remain and the bar stands at 0.75.
void JobRow::countDown(std::int64_t startMs, std::int64_t& endMs, std::int64_t firstTime, std::int64_t now) const {
    // An end of 0 marks a job that isn't running, and one that starts later is left alone until
    // its second comes.
    if (endMs == 0 || startMs / 1000 > now || !time) return;
    const std::int64_t remaining = endMs / 1000 - now;
    time->setString(UtilTools::formatTime(static_cast<double>(remaining)));
    // A job of no length leaves its bar as it is.
    if (firstTime > 0) {
        // Both sides are cast because whole-number division would give 0 until the job's last
        // moment. A share outside 0 to 1, as when the end has passed, leaves the bar where it was.
        const double share = 1 - static_cast<double>(remaining) / static_cast<double>(firstTime);
        if (share >= 0 && share <= 1) bar->setScaleX(static_cast<float>(share));
    }
    // The caller's end time is cleared through the reference, which tells it that the job is over
    // and makes further calls return at once.
    if (remaining <= 0) endMs = 0;
}

void JobRow::takeOff(engine::ui::ListView& list) const {
    if (!root) return;
    const long at = list.getIndex(root.get());
    // A negative index means the row isn't in this list; cast to an unsigned size it would become
    // a huge position. The hint is refreshed either way.
    if (at >= 0) list.removeItem(static_cast<std::size_t>(at));
    showEmptyQueueHint(list);
}

void showEmptyQueueHint(engine::ui::ListView& list) {
    constexpr const char* kName = "labQueueEmpty";
    auto hint = std::dynamic_pointer_cast<engine::ui::Text>(list.getChildByName(kName));
    if (!hint) {
        hint = engine::ui::Text::create(TT(txt::production::NoJobsInQueue).text(), "", 24);
        hint->setTextColor({180, 180, 180, 255});
        // On the list itself, not among its rows: the list's own addChild would take it for a row's place.
        hint->setName(kName);
        list.engine::Node::addChild(hint, 1);
    }
    // Placed anew on each call, so it follows a list whose size has changed: a height of 400 puts
    // it at 340.
    hint->setPosition({list.getContentSize().width / 2, list.getContentSize().height - 60});
    hint->setVisible(list.getItems().empty());
}

// Returns true only when the dialog was put up. Without a table row or an instance id it returns
// false and shows nothing, which leaves the next step to the caller.
bool offerGoldStart(engine::Node& screen, int buildingType, int level, int instId) {
    const auto* row = GConfig::getBuildingUpgradeConfig(buildingType, level);
    if (!row || !instId) return false;
    const int gold = static_cast<int>(row->value("reqGold", std::int64_t{0}));
    MessageBox::Params params;
    params.str = engine::Value(TF(txt::production::NotEnoughResourcesBuild, {gold}).text());
    params.btnVisible = true;
    params.sureCall = [gold, instId] {
        // The gold is counted when the player confirms, since it may change while the dialog is
        // open. Having exactly the price is enough; with less, the not-enough-gold popup opens and
        // no request is sent.
        if (PlayerRules::getGold(Player::instance()) < gold) {
            LayerManager::createModal("GoldNotEnoughLayer");
            return;
        }
        playSoundByName("building");
        LayerManager::showLoading();
        ProtoBuilder::sendC2SStartUpgradeBuilding(instId, engine::Value(gold));
    };
    screen.addChild(MessageBox::create(std::move(params)), 10);
    return true;
}

}  // namespace korvane
