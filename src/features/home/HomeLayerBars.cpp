// The heads-up display's player and resource bar and its column of queue buttons.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/app/ViewLang.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/core/tools/ServerValues.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/MainMenu.h"

namespace korvane {

namespace {

using engine::ui::Text;
namespace BT = mdl::BuildingType;

// The pointer is borrowed from the player model and may be null, so each method fetches it afresh
// and checks it before use rather than keeping it in a field.
const CharInfoProto* recordHomeLayerBars() { return Player::instance().charInfo.get(); }

using viewnodes::c4;

struct HomeLayerBarsResourceRow {
    NodeName bar;
    NodeName label;
    int buildingType;
};
// The building type picks both the amount, through amountOf, and the capacity in updateResource,
// so one row here is enough to tie a bar and its label to a resource.
constexpr HomeLayerBarsResourceRow kResources[] = {
    {nodes::MainMenu::imgJewelBg, nodes::MainMenu::labJewelCount, BT::DiamondFactory},
    {nodes::MainMenu::imgIronBg, nodes::MainMenu::labIronCount, BT::IronFactory},
    {nodes::MainMenu::imgOilBg, nodes::MainMenu::labOilCount, BT::OilFactory},
    {nodes::MainMenu::imgCopperBg, nodes::MainMenu::labCopperCount, BT::CopperFactory},
    {nodes::MainMenu::imgSiBg, nodes::MainMenu::labSiCount, BT::SiFactory},
};

// The default branch answers for silicon and for any type without a case of its own, so a new row
// in kResources needs a new case here or it would show the silicon amount.
std::int64_t amountOf(const CharInfoProto& c, int buildingType) {
    switch (buildingType) {
        case BT::DiamondFactory: return c.diamondres();
        case BT::IronFactory: return c.ironres();
        case BT::OilFactory: return c.oilres();
        case BT::CopperFactory: return c.copperres();
        default: return c.sires();
    }
}

// One size taken from the VIP row serves both the item queue and the research queue; the tank and
// building queues get their capacity elsewhere.
int queueSize() { return UtilTools::VIP::row(UtilTools::currentVipLevel()).waitingQueueCount; }

// A null building gives a record of zeros instead of failing, so the opened screen finds the same
// four keys either way.
engine::Value buildingArgs(const proto::BuildingProto* b) {
    return engine::Value::record({{"level", b ? b->level() : 0},
                                  {"instId", b ? b->instid() : 0},
                                  {"posId", b ? b->positionid() : 0},
                                  {"id", b ? b->id() : 0}});
}

// The upgrade times of buildings or technologies; `busy` counts those with both times set.
template <class List>
std::vector<HomeRules::JobTimes> upgradeJobs(const List& records, int& busy) {
    // `busy` is added to and not reset, so the caller must start it at zero.
    std::vector<HomeRules::JobTimes> jobs;
    for (const auto& r : records) {
        // Idle records go into the list as well, with their zero times; a zero end is what
        // updateQuickButtons reads as no job.
        jobs.push_back({r.upgradestarttime(), r.upgradeendtime()});
        if (r.upgradestarttime() != 0 && r.upgradeendtime() != 0) ++busy;
    }
    return jobs;
}

// Eight frames of 0.05 s, twice.
engine::FiniteActionPtr shineAnimation() {
    // Without the animation a delay of 0.05 * 8 * 2 = 0.8 s takes its place, so the shine cycle
    // built around it still has a length and its rhythm.
    auto anim = engine::AnimationCache::instance().getAnimation("buttonShining");
    if (anim && !anim->frames.empty()) return engine::Animate::create(anim);
    return engine::DelayTime::create(0.05f * 8 * 2);
}

}  // namespace

// ---- player and resource bar ----------------------------------------------------------------------------

void HomeLayer::onUpdateHeadBtnInfo() {
    const auto* c = recordHomeLayerBars();
    if (!c) return;
    const auto& levels = tableRows<LevelConfigsRow>();
    // Level 1 sits at position 0. The check for at least 1 comes before the cast, because level 0
    // would turn into a huge unsigned position.
    if (const auto* row = c->lv() >= 1 ? levels.byPosition(static_cast<std::size_t>(c->lv() - 1)) : nullptr) {
        const auto required = static_cast<double>(row->experience);
        // The test for a positive requirement keeps the division valid. With 50 of 200 points the
        // bar scales to 0.25, and anything past the requirement stays at 1.
        if (auto exp = child(nodes::MainMenu::imgExp); exp && required > 0)
            exp->setScaleX(static_cast<float>(std::min(c->exp() / required, 1.0)));
    }
    // The bar is full at 100 energy: 45 gives 0.45 and 130 is cut to 1. The badge below still gets
    // the uncut number.
    if (auto power = child(nodes::MainMenu::imgPower)) power->setScaleX(std::min(c->energy() / 100.0f, 1.0f));
    for (const auto& b : btnNames)
        if (b->getName() == "btnPoints") UtilTools::AddRedTipsWithNormalizedPos(b, c->energy(), {1, 1});
}

void HomeLayer::headChange() {
    const auto* c = recordHomeLayerBars();
    if (!c) return;
    if (auto head = child<engine::ui::ImageView>(nodes::MainMenu::imgHead))
        head->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(c->photo())) + ".png");
    auto frame = child<engine::ui::ImageView>(nodes::MainMenu::imgSubPhoto);
    if (!frame) return;
    // Both a zero id and an id without a known picture end as an empty name, which hides the
    // frame; the last texture stays loaded but unseen.
    const auto name = c->subphoto() > 0 ? UtilTools::getSubPhoto(c->subphoto()) : std::nullopt;
    if (!name) {
        frame->setVisible(false);
        return;
    }
    frame->loadTexture(ViewLang::getTex(*name));
    frame->setScale(HomeRules::subPhotoScale(c->subphoto()));
    // The frame may have been hidden by an earlier call, so it has to be shown again once a
    // picture is set.
    frame->setVisible(true);
}

void HomeLayer::onLevelup() {
    const auto* c = recordHomeLayerBars();
    if (!c) return;
    if (auto level = child<Text>(nodes::MainMenu::labLevel)) level->setString(UtilTools::levelText(c->lv()));
    // This tests the level reached and not the step across it, so each call at or above
    // kArrowLevel asks for the arrow again.
    if (castleWarEnabled && c->lv() >= HomeRules::kArrowLevel) showArrowAction();
}

void HomeLayer::onVipChanged() {
    // append, not "v" + ...: GCC 12 warns falsely (-Wrestrict) on a literal before a temporary string
    if (auto vip = child<Text>(nodes::MainMenu::labVip))
        vip->setString(std::string("v").append(std::to_string(UtilTools::currentVipLevel())));
    // Queue sizes depend on the VIP level, so a new level can free places and the shines have to
    // be worked out again.
    refreshBtnArrayAndBtnBuild();
}

void HomeLayer::updateMaxPower() {
    const auto* c = recordHomeLayerBars();
    if (auto power = child<Text>(nodes::MainMenu::labFighting); power && c)
        power->setString(UtilTools::resFormat(c->maxpower()));
}

void HomeLayer::updateGold() {
    const auto* c = recordHomeLayerBars();
    auto label = child<Text>(nodes::MainMenu::labCoins);
    if (!c || !label) return;
    label->setString(UtilTools::resFormat(static_cast<double>(PlayerRules::getGold(Player::instance()))));
    // The icon goes to the left edge of the label, which is taken as centred on its position: at x
    // 200 with a width of 60 it lands on 170. This must follow setString, since the width changes
    // with the text.
    if (auto gold = child(nodes::MainMenu::imgGold))
        gold->setPositionX(label->getPosition().x - label->getContentSize().width / 2);
}

// The protected amount has to be found before the rows are drawn, because each label's colour is
// chosen by comparing its amount with protectRes.
void HomeLayer::updateResource() {
    const auto& p = Player::instance();
    const auto* c = recordHomeLayerBars();
    if (!c) return;
    // The protected amount comes from the storages' rows; with none it keeps its last value.
    for (const auto& b : c->buildings().buildings()) {
        if (b.id() != BT::Storage) continue;
        // A storage's cap is looked up by building id and level together; a level without a row
        // leaves protectRes as it was.
        for (const auto& row : tableRows<BuildingResourceConfigRow>())
            if (row.id == BT::Storage && row.level == b.level()) protectRes = row.cap;
    }
    for (const auto& r : kResources) {
        const auto amount = amountOf(*c, r.buildingType);
        const double capacity = PlayerRules::getAllBuildingsResourceCapacity(p, r.buildingType);
        if (auto label = child<Text>(r.label)) {
            label->setString(UtilTools::resFormat(static_cast<double>(amount)));
            label->setTextColor(c4(HomeRules::resourceColour(amount, protectRes)));
        }
        if (auto bar = child(r.bar)) bar->setScaleX(HomeRules::resourceBarScale(static_cast<double>(amount), capacity));
    }
}

void HomeLayer::prosperityChange() {
    const auto* c = recordHomeLayerBars();
    auto bg = child(nodes::MainMenu::imgBoomBg);
    auto boom = child<Text>(nodes::MainMenu::labBoom), have = child<Text>(nodes::MainMenu::labHave),
         total = child<Text>(nodes::MainMenu::labTotal);
    // Leaving here keeps prosperityLaidOut_ false, so the one-time layout is still done by a later
    // call that finds all four nodes.
    if (!bg || !boom || !have || !total) return;
    // The numbers are written before anything is placed, because the positions and the background
    // width below are measured from the finished texts.
    have->setString(std::to_string(c ? c->curprosperity() : 0));
    total->setString(std::string("/").append(std::to_string(c ? c->totalprosperity() : 0)));
    // The next label starts where the previous one ends, which holds for labels anchored at their
    // left edge: a caption at x 10 with width 80 puts the next at 90.
    auto after = [](const engine::NodePtr& next, const engine::NodePtr& prev) {
        next->setPositionX(prev->getPosition().x + prev->getContentSize().width);
    };
    if (!prosperityLaidOut_) {
        prosperityLaidOut_ = true;
        // At construction the three labels are laid out and the background takes their width.
        boom->setString(TT(txt::homelayer::Prosperity).text());
        after(have, boom);
        // The background is sized once from the first numbers. Later calls keep this width and
        // move just the total.
        bg->setContentSize({boom->getContentSize().width + have->getContentSize().width + total->getContentSize().width,
                            bg->getContentSize().height});
    }
    // This runs on every call, since the current value's width changes with its digits and the
    // total must stay right behind it.
    after(total, have);
}

// ---- queue buttons --------------------------------------------------------------------------------------

void HomeLayer::buildQueueButtons() {
    const TextId labels[4] = {txt::homelayer::Items, txt::homelayer::Research, txt::homelayer::Tanks,
                              txt::homelayer::Build};
    namespace n = nodes::MainMenu;
    // This order fixes the indexes used everywhere else: 0 items, 1 research, 2 tanks, 3 building,
    // 4 the VIP building button. setQueueCounts, the shines and restackColumn rely on it.
    const NodeName names[5] = {n::btnTools, n::btnTeach, n::btnTanks, n::btnNormalBuilding, n::btnVipBuilding};
    for (int i = 0; i < 5; ++i) {
        auto b = child(names[i]);
        if (!b) {
            // A button the layout lacks is made here under the same name, so btnArray keeps five
            // entries and its indexes do not shift. R must already be set, as it becomes the
            // parent.
            b = engine::ui::Button::create();
            b->setName(std::string(names[i].name));
            R->addChild(b);
        }
        btnArray.push_back(b);
        const auto size = b->getContentSize();
        auto shine = decoration("BtnEffectShining0.png");
        // refreshBtnArrayAndBtnBuild finds this sprite again by the name "shine"; without the name
        // the button would never shine.
        shine->setName("shine");
        shine->setPosition(size.width / 2, size.height / 2);
        b->addChild(shine, 1);
        // The fifth button gets a shine sprite but no caption or countdown, which is why the
        // label, time and shining arrays hold four entries.
        if (i == 4) continue;
        // The caption sits inside the button's upper band, clear of its rim; a long word shrinks to fit.
        constexpr float kInset = 8;
        auto label = Text::create(TT(labels[i]).text(), "", 18);
        label->enableOutline({0, 0, 0, 255}, 3);
        label->setAnchorPoint({0, 1});
        label->setPosition(kInset, size.height - kInset / 2);
        const float width = label->getContentSize().width;
        // On a button 90 wide the room is 90 - 16 = 74, so a caption 100 wide is scaled to 0.74.
        // Shorter captions keep their size.
        if (width > size.width - 2 * kInset) label->setScale((size.width - 2 * kInset) / width);
        b->addChild(label, 2);
        auto bg = engine::Scale9Sprite::createWithSpriteFrameName("gNumBg.png");
        bg->setName("timeBg");
        // A negative y puts the countdown below the button's lower edge, so a visible one needs
        // extra room in the column; restackColumn provides it.
        bg->setPosition(size.width / 2, -12);
        b->addChild(bg, 2);
        auto time = Text::create("", "", 20);
        time->setName("labTime");
        time->setPosition(size.width / 2, -12);
        b->addChild(time, 3);
        // Kept by index so that the timer tick can reach the nodes without a search by name.
        queueTimeBgs_[static_cast<std::size_t>(i)] = bg;
        queueTimeLabels_[static_cast<std::size_t>(i)] = time;
    }
}

void HomeLayer::setQueueCounts(int index, int busy, int capacity, int freeCount, HomeRules::JobTimes pick) {
    // at() throws when the column has not been built, so buildQueueButtons must run before any of
    // the count setters.
    auto b = btnArray.at(static_cast<std::size_t>(index));
    UtilTools::createSpecsNode(std::to_string(busy) + "/" + std::to_string(capacity), CLR::WHITE, b, true);
    UtilTools::AddRedTipsWithNormalizedPos(b, freeCount, {1, 1});
    // The picked job is just stored here. Its countdown appears or changes at the next
    // updateQuickButtons tick.
    switch (index) {
        case 0: itemTimes = pick; break;
        case 1: techTimes = pick; break;
        case 2: planeTimes = pick; break;
        default: buildTimes = pick; break;
    }
    refreshBtnArrayAndBtnBuild();
}

void HomeLayer::setProduceCount() {
    const auto* c = recordHomeLayerBars();
    std::vector<HomeRules::JobTimes> jobs;
    if (c)
        for (const auto& j : c->itemsinbuild().itemsinbuild()) jobs.push_back({j.starttime(), j.endtime()});
    // Every entry in this list counts as a busy place, unlike research and buildings, where idle
    // records are listed too.
    const int busy = static_cast<int>(jobs.size());
    setQueueCounts(0, busy, queueSize(), queueSize() - busy, HomeRules::shortestJob(jobs));
}

void HomeLayer::setTechingCount() {
    const auto* c = recordHomeLayerBars();
    int busy = 0;
    // The list holds all technologies, so busy comes from those with an upgrade under way and not
    // from the list's length.
    const auto jobs = c ? upgradeJobs(c->technologies().techs(), busy) : std::vector<HomeRules::JobTimes>{};
    setQueueCounts(1, busy, queueSize(), queueSize() - busy, HomeRules::shortestJob(jobs));
}

void HomeLayer::setCreatingPlaneCount() {
    const auto& p = Player::instance();
    const auto* c = recordHomeLayerBars();
    std::vector<HomeRules::JobTimes> jobs;
    if (c)
        for (const auto& j : c->buildingtanks().buildingtanks()) jobs.push_back({j.starttime(), j.endtime()});
    // The busy number comes from the player rules, not from the length of the list above; the list
    // serves just to pick the job to count down.
    const int busy = PlayerRules::getTotalTankCreatingQueueLen(p);
    setQueueCounts(2, busy, PlayerRules::getPlaneFactoryQueueCapacity(p),
                   PlayerRules::getFreePlaneFactoryQueueIdlenessNum(p), HomeRules::shortestJob(jobs));
}

void HomeLayer::setBuildingsCount() {
    const auto* c = recordHomeLayerBars();
    int busy = 0;
    const auto jobs = c ? upgradeJobs(c->buildings().buildings(), busy) : std::vector<HomeRules::JobTimes>{};
    // Builder seats are a handful; the free count below is seats minus busy ones.
    const int workers = c ? clampedServerValue(c->buildingworkercount(), 0, 1000, "builder seats") : 0;
    // With five seats and two upgrades under way the button shows 2/5 and passes 3 as the free
    // count.
    setQueueCounts(3, busy, workers, workers - busy, HomeRules::shortestJob(jobs));
}

void HomeLayer::refreshBtnArrayAndBtnBuild() {
    // This can be called before the buttons exist, for example on a VIP change, and then does
    // nothing.
    if (btnArray.size() < 4) return;
    const auto& p = Player::instance();
    const bool shines[4] = {
        PlayerRules::getFreeItemsBuildQueueIdlenessNum(p) > 0, PlayerRules::getFreeTechQueueIdlenessNum(p) > 0,
        PlayerRules::getFreePlaneFactoryQueueIdlenessNum(p) > 0, PlayerRules::getFreeBuildingWorkerCount(p) > 0};
    for (int i = 0; i < 4; ++i) {
        auto shine = std::dynamic_pointer_cast<engine::Sprite>(
            btnArray[static_cast<std::size_t>(i)]->getChildByName("shine"));
        if (!shine) continue;
        auto& on = shining_[static_cast<std::size_t>(i)];
        auto firstFrame = [&shine] {
            if (auto f = engine::SpriteFrameCache::instance().getSpriteFrameByName("BtnEffectShining0.png"))
                shine->setSpriteFrame(f);
        };
        if (shines[i]) {
            // A running cycle is stopped and started anew on each refresh. Without the stop a
            // second cycle would run on the same sprite, and restarting all shining buttons
            // together keeps their offsets aligned.
            shine->stopActionByTag(HomeRules::SHINING_ACTION_TAG);
            firstFrame();
            const float lead = 0.1f * static_cast<float>(i + 1);
            // The lead runs from 0.1 s on the first button to 0.4 s on the fourth, so the shines
            // pass down the column. Taking it off the closing pause gives every button the same
            // period, shine plus SHINING_INTERVAL, so they never drift apart. The interval must
            // therefore not be shorter than 0.4 s.
            std::vector<engine::FiniteActionPtr> steps{engine::DelayTime::create(lead), shineAnimation(),
                                                       engine::DelayTime::create(HomeRules::SHINING_INTERVAL - lead)};
            auto cycle = engine::RepeatForever::create(engine::Sequence::create(steps));
            cycle->setTag(HomeRules::SHINING_ACTION_TAG);
            shine->runAction(cycle);
            on = true;
        } else if (on) {
            // shining_ limits this to the moment the last free place goes. The first frame is put
            // back because the cycle may stop in the middle of the animation.
            shine->stopActionByTag(HomeRules::SHINING_ACTION_TAG);
            firstFrame();
            on = false;
        }
    }
}

void HomeLayer::updateQuickButtons() {
    const auto now = Player::instance().getServerTime();
    // The order matches the label and background arrays, so one index serves all three.
    const HomeRules::JobTimes* times[4] = {&itemTimes, &techTimes, &planeTimes, &buildTimes};
    // Set only when a countdown appears or disappears, so the column is not moved on every tick.
    bool changed = false;
    for (std::size_t i = 0; i < 4; ++i) {
        auto& label = queueTimeLabels_[i];
        auto& bg = queueTimeBgs_[i];
        if (!label || !bg) continue;
        // A job whose end has passed has nothing left to count (the server's finished message removes it).
        if (times[i]->end != 0 && times[i]->end / 1000 > now) {
            // Job ends are in milliseconds and the server clock in seconds: an end of 90000 is
            // counted at 89 and hidden from 90 on.
            if (!label->isVisible()) {
                label->setVisible(true);
                bg->setVisible(true);
                changed = true;
            }
            label->setString(HomeRules::countdownText(times[i]->end, now));
            const auto s = label->getContentSize();
            // The background follows the new text, 5 wider than it, so it has to be sized after
            // setString.
            bg->setContentSize({s.width + 5, s.height});
        } else if (label->isVisible()) {
            label->setVisible(false);
            bg->setVisible(false);
            changed = true;
        }
    }
    if (changed) restackColumn();
}

void HomeLayer::restackColumn() {
    if (btnArray.size() < 5) return;
    std::vector<bool> shown;
    for (const auto& l : queueTimeLabels_) shown.push_back(l && l->isVisible());
    // The building button at index 3 is the fixed point from which the other places are worked
    // out, depending on which countdowns show. It is never moved here, so repeated restacking
    // starts from the same height.
    const auto y = HomeRules::stackColumn(btnArray[3]->getPosition().y, shown);
    for (std::size_t i = 0; i < 5; ++i)
        if (i != 3) btnArray[i]->setPositionY(y[i]);
}

void HomeLayer::openQueue(const std::string& button) {
    auto target = LayerManager::live("GameWorldLayer");
    const auto* c = recordHomeLayerBars();
    if (button == "btnTools") {
        // Below command centre level 7 a notice is shown instead of the screen. From level 7 on, a
        // player without an items factory gets neither.
        if (PlayerRules::getCommandCenterLevel(Player::instance()) >= 7) {
            if (const auto* factory = UtilTools::getInfoById(BT::ItemsFactory))
                LayerManager::createLayer("ManuFactoryLayer", target, buildingArgs(factory));
        } else {
            LayerManager::createNotice({TT(txt::home::ItemsFactoryOpensCommand), "word", shared_from_this()});
        }
    } else if (button == "btnTeach") {
        if (const auto* centre = UtilTools::getInfoById(BT::ScienceCenter))
            LayerManager::createLayer("TechnologyLayer", target, buildingArgs(centre));
    } else if (button == "btnTanks") {
        const proto::BuildingProto* best = nullptr;
        // The comparison accepts equal levels, so among factories of levels 5, 8 and 8 the last
        // one is opened.
        if (c)
            for (const auto& b : c->buildings().buildings())
                if (b.id() == BT::TankFactory && (!best || b.level() >= best->level())) best = &b;
        // Without a tank factory there is nothing to open.
        if (!best) return;
        auto args = buildingArgs(best);
        // buildingArgs returns a record, so this adds a fifth key to it; the building's own four
        // stay.
        args.mutableRecord()["layerName"] = engine::Value(std::string("shortcut"));
        LayerManager::createLayer("TankFactoryLayer", target, args);
    } else if (button == "btnNormalBuilding") {
        constexpr int kBuildingsPage = 3;
        openOnPage("PersonalInfoLayer", kBuildingsPage, engine::Value::record({}));
    }
}

void HomeLayer::buyBuilder() {
    const int workers = recordHomeLayerBars() ? recordHomeLayerBars()->buildingworkercount() : 0;
    // The offer decides everything below: either of the two refusals ends in a notice, and
    // otherwise it carries the owned count, the buyable count and the price.
    const auto offer = HomeRules::builderOffer(UtilTools::currentVipLevel(), workers);
    if (offer.kind == HomeRules::BuilderOffer::Kind::AllBought) {
        LayerManager::createNotice({TT(txt::common::EveryBuildingQueueBought), "word", shared_from_this()});
        return;
    }
    if (offer.kind == HomeRules::BuilderOffer::Kind::NoneBuyable) {
        LayerManager::createNotice({TT(txt::homelayer::NoBuildingQueuesBought), "word", shared_from_this()});
        return;
    }
    auto green = [](int n) {
        Segment s;
        s.text = std::to_string(n);
        s.color = CLR::GREEN;
        return RichItem(s);
    };
    // Texts and green numbers alternate to form one sentence, so a translation has to fit this
    // fixed order of owned, buyable, price and one.
    RichList text{TT(txt::homelayer::YouHave).text(),
                  green(offer.owned),
                  TT(txt::homelayer::BuildingQueuesBuy).text(),
                  green(offer.buyable),
                  TT(txt::homelayer::Spend).text(),
                  green(offer.price),
                  TT(txt::homelayer::GoldBuy).text(),
                  green(1),
                  TT(txt::homelayer::More).text()};
    MessageBox::Params params;
    params.entry = TextEntry(text);
    params.btnVisible = true;
    const int price = offer.price;
    // The price is copied in, because this runs after buyBuilder has returned. Gold is compared at
    // the moment of confirming, since it may have changed while the box was open.
    params.sureCall = [price] {
        if (PlayerRules::getGold(Player::instance()) >= price) {
            LayerManager::showLoading();
            // This just sends the request; neither gold nor the seat count is changed here.
            ProtoBuilder::sendC2SBuyBuildingWorker();
        } else {
            LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
        }
    };
    // On the scene view among the other popups: inside the display it would lie beneath the tip buttons.
    auto box = MessageBox::create(std::move(params));
    engine::NodePtr view = LayerManager::getCurrentScene();
    // The running scene stands in when no scene view exists. With neither, the box is not added
    // anywhere and nothing appears.
    engine::Node* at = view ? view.get() : engine::Director::instance().getRunningScene();
    if (at) at->addChild(box, LayerManager::kModalZOrder);
}

}  // namespace korvane
