/*
 * Fills and runs a page with three tabs for the commander's record, skills and buildings, and
 * builds the rich texts that explain rank, prosperity and leadership. The constructor sets fixed
 * texts and tap handlers; onEnter subscribes to server events and opens the information tab, and
 * onExit drops the subscriptions. The draw methods read the player record afresh and write it into
 * named rows of the first list, so an event handler can redraw one part alone. A tap on an action
 * checks the record, then shows a refusal, asks for confirmation or sends a request. Actions do
 * not change the record here: the page redraws when the server's event arrives.
 */
#include "src/features/commander/PersonalInfoLayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "proto/MessageIds.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/commander/CommanderRules.h"
#include "src/features/commander/PersonalInfoReaders.h"
#include "src/ui/Taps.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PersonalInfoLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
namespace PI = commander;
using engine::Value;

constexpr TextId kPersonalInfoTitle = txt::personalinfo::Commander;
// Indexed by page number minus 1, because pages count from 1.
constexpr TextId kTabs[3] = {txt::personalinfo::Info, txt::personalinfo::Skills, txt::buildings::Build};
constexpr TextId kPersonalInfoBuy = txt::personalinfo::Buy, kUpgrade = txt::command::Upgrade,
                 kRecover = txt::personalinfo::Recover, kBoost = txt::personalinfo::Boost, kShop = txt::shop::Buy2;
constexpr const char* kMalePic = "Male_V2.png";
constexpr const char* kFemalePic = "Female_V2.png";
// The order is a contract: infoRow takes these positions, bindInfoTab pairs rows 1 to 4 with its
// action arrays, and explain switches on the same numbers.
constexpr const char* kPersonalInfoRows[5] = {"itemCommander", "itemRank", "itemProsperity", "itemLeadership",
                                              "itemRankExp"};

namespace personalNodes = nodes::PersonalInfoLayer;
using commander::record;
using commander::seg;

// Table keys start at 1 while the record's rank starts at 0, so rank 0 reads key 1 and rank 3
// reads key 4. The result is null when the table has no such key, and callers must check it.
const MilitaryRankConfigRow* rankRow(int militaryRank) {
    return tableRows<MilitaryRankConfigRow>().byKey(std::int64_t{militaryRank} + 1);
}
// Unlike the rank table, this one is keyed by the level itself, with no shift. Null when there is
// no row.
const LeadershipConfigRow* leadershipRow(int level) {
    return tableRows<LeadershipConfigRow>().byKey(std::int64_t{level});
}
// The rank's name; empty without its row.
std::string rankName(const MilitaryRankConfigRow* row) { return row ? row->rankName : std::string(); }

using viewnodes::setColour;
using viewnodes::setText;
using viewnodes::under;
// Takes a fraction, not a percentage: 0.25 sets the bar to 25, and 1.3 is clamped to 100. A node
// that is null or not a loading bar is ignored.
void setPercent(const engine::NodePtr& node, double fraction) {
    if (auto b = std::dynamic_pointer_cast<ui::LoadingBar>(node))
        b->setPercent(static_cast<float>(std::clamp(fraction, 0.0, 1.0) * 100));
}

// "+0.2" prints as "20" (no trailing zeros).
std::string percent(double rate) { return fmt::format("{:.14g}", rate * 100); }

}  // namespace

// ---- explanations ---------------------------------------------------------------------------------------

namespace commander {

// Chooses between three texts by the level the current rank's row asks for. A missing record
// counts as rank 0 and level 0; a missing row gives an empty name, a requirement of 0 and a daily
// figure of -1, which ends in the last return.
RichList getMilitaryDesc() {
    const auto& c = record();
    const int rank = c ? c->militaryrank() : 0;
    const auto* r = rankRow(rank);
    // The row of the next rank supplies only its name and daily experience. The price of promotion
    // stands in the current row: at rank 3 the level and diamonds come from key 4, while the name
    // of rank 4 comes from key 5.
    const auto* n = rankRow(rank + 1);
    const std::int64_t cap = GConfig::getPlayerLvLmt();
    const std::int64_t reqLvl = r ? r->reqLvl : 0;
    const std::int64_t daily = r ? r->dailyRankExp : -1;
    if (reqLvl > 0 && reqLvl < cap) {
        const bool lvShort = reqLvl > (c ? c->lv() : 0);
        // Meeting the requirement exactly is enough: with 50 diamonds needed and 50 held, the line
        // is green.
        const bool diamondShort = (r ? r->reqDiamond : 0) > (c ? c->diamondres() : 0);
        RichList list{TT(txt::personalinfo::RankDailyRankExperience).text(), std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsPlayerLevel).text()), std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsDiamonds).text())};
        // The values must keep the order of the placeholders in the joined text: current rank,
        // next rank, then the two requirements. The colours follow the order of the two
        // requirement lines, level first and diamonds second.
        return _STR(list)
            .format({rankName(r), daily, rankName(n), n ? n->dailyRankExp : -1, reqLvl, r ? r->reqDiamond : 0})
            .formatColor({lvShort ? CLR::RED : CLR::GREEN, diamondShort ? CLR::RED : CLR::GREEN});
    }
    // A required level at or above the level limit marks the highest rank, so no next rank or
    // price is shown.
    if (reqLvl >= cap)
        return _STR(RichList{TT(txt::personalinfo::HighestRankDailyRank).text()}).format({rankName(r), daily});
    return _STR(RichList{TT(txt::personalinfo::RankDailyRankExperience2).text(), std::string("\n")})
        .format({rankName(r), daily});
}

// Joins three parts: the fixed explanation, the buffs that cut prosperity loss, and the tanks per
// slot that the total prosperity gives. Numbers for the last part are collected in values while
// the segments are added, and are filled in by the single format call at the end.
RichList getProspDesc() {
    const auto& p = Player::instance();
    const auto& c = record();
    RichList list{TT(txt::personalinfo::ProsperityAddsTanksEvery).text(), std::string("\n\n"),
                  TT(txt::personalinfo::ProsperityLossCut).text() + ":"};
    const auto buffs = PlayerRules::getBuff(p, mdl::BuffType::ProsperityHurt);
    if (buffs) {
        for (const auto& b : *buffs) {
            // Buffs with a zero or negative rate add nothing to the list. A rate of 0.2 appears as
            // "+20%".
            if (b.rateInc <= 0) continue;
            Segment s = seg("+" + percent(b.rateInc) + "%");
            // The colour tells where a buff comes from: purple for VIP, golden for the empire
            // building. Buffs from other sources keep the segment's default colour.
            if (b.from == mdl::BuffFrom::Vip) s.color = CLR::PURPLE;
            else if (b.from == mdl::BuffFrom::EmpireBuff1Bldg) s.color = CLR::GOLDEN;
            list.emplace_back(std::move(s));
        }
        Segment red = seg("\n" + TT(txt::personalinfo::CutsProsperityLostBase).text());
        red.color = CLR::RED;
        list.emplace_back(std::move(red));
        list.emplace_back(std::string("\n"));
    } else {
        // Without a buff list the line still gets a figure, so the sentence before it does not end
        // in a bare colon.
        list.emplace_back(std::string("+0%\n"));
    }
    const std::int64_t total = c ? c->totalprosperity() : 0;
    const int level = prosperityLevel(total);
    // One green segment serves both tank figures: it is appended by copy here and again further
    // down, and each copy takes its own number from values.
    Segment plus = seg("+%d");
    plus.color = CLR::GREEN;
    list.emplace_back(std::string("\n") + TT(txt::personalinfo::TanksPerSlotProsperity).text());
    list.emplace_back(plus);
    list.emplace_back(std::string("\n"));
    // This number belongs to the first "+%d", so it must stay ahead of the values pushed in the
    // branches below.
    TextArgs values{prosperityTanks(level)};
    // A level spans 600 prosperity, so 6000 is the threshold of level 10, the highest one this
    // text describes.
    if (total < 6000) {
        Segment redNum = seg("%d");
        redNum.color = CLR::RED;
        list.emplace_back(TT(txt::personalinfo::LevelProsperityTanksPer).text());
        list.emplace_back(redNum);
        list.emplace_back(TT(txt::personalinfo::Prosperity2).text());
        list.emplace_back(plus);
        for (const auto& v : TextArgs{level, level * 600, prosperityTanks(level), level + 1, (level + 1) * 600,
                                      prosperityTanks(level + 1)})
            values.push_back(v);
    } else {
        list.emplace_back(TT(txt::personalinfo::LevelProsperityTanksPer).text());
        Segment redNum = seg("%d");
        redNum.color = CLR::RED;
        list.emplace_back(redNum);
        list.emplace_back(TT(txt::personalinfo::Prosperity2).text());
        list.emplace_back(plus);
        // From 6000 on the line is fixed at level 10, 6000 prosperity and 110 tanks, however large
        // the total grows.
        for (const auto& v : TextArgs{10, 6000, 110}) values.push_back(v);
    }
    return _STR(list).format(values);
}

// Describes the step from the current level to the next one, or only the number of manuals held
// once the level has reached the limit. A missing record is treated as level 0.
RichList getLeadershipDesc() {
    const auto& c = record();
    const int l = c ? c->leadershiplevel() : 0;
    const int items = PlayerRules::getUpgradeLeadershipItemNum(Player::instance());
    if (l < GConfig::getPlayerLvLmt()) {
        // The current level's row holds the conditions and the chance for leaving that level, so
        // it is read with l while the text names l + 1.
        const auto* row = leadershipRow(l);
        const std::int64_t req = row ? row->reqPlayerLvl : 0;
        RichList list{TT(txt::personalinfo::LeadershipLvTanksPer).text(),           std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsPlayerLevel2).text()),         std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsLeadershipManualHeld).text()), std::string("\n")};
        // The success chance is rounded up to a whole percent: 0.125 gives 12.5 and shows 13. The
        // literal 1 is the number of manuals one attempt needs, followed by the number held; the
        // colours are in the same order, player level first, then manuals.
        return _STR(list)
            .format({l + 1, leadershipBonus(l + 1), static_cast<int>(std::ceil((row ? row->succeedChance : 0) * 100)),
                     req, 1, items})
            .formatColor({(c ? c->lv() : 0) >= req ? CLR::GREEN : CLR::RED, items >= 1 ? CLR::GREEN : CLR::RED});
    }
    return _STR(TT(txt::rich::LeadershipBooksHeld)).format({items}).formatColor({CLR::GREEN});
}

}  // namespace commander

// ---- the page -------------------------------------------------------------------------------------------

PersonalInfoLayer::PersonalInfoLayer(const Value&) : ViewClass("PersonalInfoLayer") {
    // Only fixed texts, handlers and row models are set up here. The player's own figures are
    // first drawn when onEnter calls switchToPage.
    setText(child(nodes::PersonalInfoLayer::labPageTitle).get(), TT(kPersonalInfoTitle).text());
    if (auto close = child<ui::Widget>(nodes::PersonalInfoLayer::btnClose))
        korvane::onTap(*close, [] { LayerManager::removeLayer("PersonalInfoLayer"); });
    if (auto title = child<ui::Widget>(nodes::PersonalInfoLayer::btnTitle)) {
        // This listener receives every phase of a touch, so it waits for the release and lets
        // titleTapCloses decide whether the tap counts.
        title->addTouchEventListener([](ui::Widget* w, ui::TouchEventType t) {
            if (t == ui::TouchEventType::Ended && titleTapCloses(*w)) {
                UtilTools::playSoundByName("click");
                LayerManager::removeLayer("PersonalInfoLayer");
            }
        });
    }
    for (int k = 1; k <= 3; ++k)
        if (auto b = child<ui::Button>("btnTab" + std::to_string(k))) {
            b->setTitleText(TT(kTabs[k - 1]).text());
            // switchToPage finds the button of page n at index n - 1, so the buttons must be added
            // in page order. The list holds plain pointers and does not keep the buttons alive;
            // the layout's node tree does.
            tabs_.push_back(b.get());
            korvane::onTap(*b, [this, k] { switchToPage(k); });
        }
    lay1_ = child<ui::ListView>(nodes::PersonalInfoLayer::lay1);
    lay2_ = child<ui::ListView>(nodes::PersonalInfoLayer::lay2);
    lay3_ = child<ui::ListView>(nodes::PersonalInfoLayer::lay3);
    // The layouts' rows of the skills and buildings lists serve as row models.
    for (auto [list, model] : {std::pair{lay2_, &skillModel_}, std::pair{lay3_, &buildingModel_}}) {
        if (!list) continue;
        // The first row has to be cloned before removeAllItems takes the originals out of the
        // list. With an empty list the model stays unset.
        if (!list->getItems().empty()) *model = list->getItems().front()->cloneWidget();
        list->removeAllItems();
    }
    bindInfoTab();
    if (auto shop = child<ui::Button>(nodes::PersonalInfoLayer::btnShop)) {
        shop->setTitleText(TT(kShop).text());
        korvane::onTap(*shop, [this] {
            auto screen = LayerManager::createLayer("ShopLayer", shared_from_this(), Value::record({}));
            // The shop is opened first and then turned to page 3. The cast gives null both when no
            // screen came back and when the screen has no pages, and then the switch is skipped.
            if (auto paged = std::dynamic_pointer_cast<PagedScreen>(screen)) paged->switchToPage(3);
        });
    }
    if (auto slide = child<ui::Widget>(nodes::PersonalInfoLayer::btnSlide))
        korvane::onTap(*slide, [this] { slideBottom(true); });
    if (auto back = child<ui::Widget>(nodes::PersonalInfoLayer::btnBack))
        korvane::onTap(*back, [this] { slideBottom(false); });
    if (auto box = child<ui::CheckBox>(nodes::PersonalInfoLayer::chkSwitch)) {
        const auto show = [this](bool on) {
            setText(child(nodes::PersonalInfoLayer::labSwitch).get(),
                    TT(on ? txt::settings::Off : txt::settings::On).text());
            setColour(child(nodes::PersonalInfoLayer::labSwitch), on ? Rgb{0, 255, 0} : Rgb{255, 0, 0});
        };
        // The listener reports changes only, so the label's starting state is drawn once by hand.
        show(box->isSelected());
        // The listener outlives the constructor, so it takes its own copy of show; a reference to
        // the local would dangle.
        box->addEventListener(
            [show](ui::CheckBox*, ui::CheckBox::EventType e) { show(e == ui::CheckBox::EventType::Selected); });
    }
}

// Runs once, from the constructor. The handlers stay on the rows for the life of the page, while
// later redraws change only texts, pictures and bars.
void PersonalInfoLayer::bindInfoTab() {
    const auto commander = infoRow(0);
    setText(under(commander, personalNodes::labGuildCap).get(), TT(txt::personalinfo::Legion).text());
    setText(under(commander, personalNodes::labProspCap).get(), TT(txt::personalinfo::Prosperity4).text());
    setText(under(commander, personalNodes::labPowerCap).get(), TT(txt::personalinfo::Power).text());
    // The two bars say what they count.
    setText(under(commander, personalNodes::labExpCap).get(), TT(txt::personalinfo::Experience).text());
    setText(under(commander, personalNodes::labEnergyCap).get(), TT(txt::personalinfo::Energy).text());
    if (auto head = under<ui::Widget>(commander, personalNodes::btnHead))
        korvane::onTap(*head, [this] {
            LayerManager::createLayer("SettingLayer", shared_from_this(),
                                      Value::record({{"portraitsFrom", std::string("personal")}}));
        });
    if (auto rename = under<ui::Text>(commander, personalNodes::labRename)) {
        rename->setString(TT(txt::personalinfo::Rename).text());
        // The underline takes its width from the label, so the text has to be set before this. It
        // is centred on the label's bottom edge and, being a child, moves along with it.
        auto line = UtilTools::getUnderLine(CLR::GREEN, rename->getContentSize().width, 2);
        line->setPosition(rename->getContentSize().width / 2, 0);
        rename->addChild(line);
        korvane::onTap(*rename, [this] { openRename(); });
    }
    if (auto energy = under<ui::Button>(commander, personalNodes::btnEnergy)) {
        energy->setTitleText(TT(kPersonalInfoBuy).text());
        korvane::onTap(*energy, [this] { buyEnergy(); });
    }
    // These three arrays run in parallel: entry k - 1 belongs to information row k. Adding or
    // moving a row means changing all of them together with kPersonalInfoRows and explain.
    const std::function<void()> actions[] = {[this] { upgradeMilitaryRank(); }, [this] { recoveryProsperity(); },
                                             [this] { upgradeLeadership(); }, [this] { openDecorate(); }};
    const int titles[] = {kUpgrade, kRecover, kUpgrade, kBoost};
    // A 0 stands for a row without a caption; its label is then left alone.
    const int captions[] = {0, txt::personalinfo::Prosperity5, txt::personalinfo::TanksPerSlot2, 0};
    for (int k = 1; k <= 4; ++k) {
        const auto r = infoRow(k);
        if (!r) continue;
        if (captions[k - 1]) setText(under(r, personalNodes::labCaption).get(), TT(captions[k - 1]).text());
        if (auto b = under<ui::Button>(r, personalNodes::btnAction)) {
            b->setTitleText(TT(titles[k - 1]).text());
            korvane::onTap(*b, actions[k - 1]);
        }
        if (auto b = under<ui::Widget>(r, personalNodes::btnInfo)) korvane::onTap(*b, [this, k] { explain(k); });
        // The whole row triggers the same action as its button, so a tap beside the button works
        // too. The info button keeps its own handler, which explains the row.
        if (auto w = std::dynamic_pointer_cast<ui::Widget>(r))
            korvane::onTap(*w, actions[k - 1], {.pressedRow = true, .scrollThrough = true});
    }
}

// Finds a row by name at each call, so it does not depend on the row's position in the list.
// Returns null when the list or the row is absent. The index must be 0 to 4; it is not checked.
engine::NodePtr PersonalInfoLayer::infoRow(int index) const {
    return lay1_ ? lay1_->findChildByName(kPersonalInfoRows[index]) : nullptr;
}

std::shared_ptr<ui::ListView> PersonalInfoLayer::getLay1() const { return lay1_; }

void PersonalInfoLayer::onEnter() {
    ViewClass::onEnter();
    // Subscriptions are made on each entry and cleared in onExit. The two must stay paired,
    // otherwise a second entry would register the handlers twice.
    events_.on<svr::S2C_MILITARY_RANK_UP>(&PersonalInfoLayer::onRankUp, this);
    // Registered without a payload type because onLeadership needs the raw arguments to tell
    // success from failure.
    events_.on(svr::S2C_LEADERSHIP_LEVEL_CHANGED, &PersonalInfoLayer::onLeadership, this);
    events_.on<svr::S2C_NAME_CHANGED>(&PersonalInfoLayer::onRedraw, this);
    events_.on<svr::S2C_PHOTO_CHANGED>(&PersonalInfoLayer::onPhoto, this);
    events_.on<svr::S2C_ENERGY_CHANGE>(&PersonalInfoLayer::onEnergy, this);
    events_.on<svr::S2C_RANK_EXPERIENCE_CHANGE>(&PersonalInfoLayer::onRankExp, this);
    events_.on<svr::S2C_PLAYER_PROSPERITY_CHANGED>(&PersonalInfoLayer::onProsperity, this);
    events_.on<svr::S2C_PLAYERSKILL_UPGRADE_FINISHED>(&PersonalInfoLayer::onSkill, this);
    events_.on<svr::S2C_ITEM_NUM_CHANGE>(&PersonalInfoLayer::onItem, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_STARTED>(&PersonalInfoLayer::onUpgradeStarted, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(&PersonalInfoLayer::onUpgradeFinished, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_CANCELED>(&PersonalInfoLayer::onResort, this);
    events_.on<svr::S2C_SPEEDUP_SUCCEEDED>(&PersonalInfoLayer::onSpeedup, this);
    events_.on<svr::S2C_RESOURCE_CHANGED>(&PersonalInfoLayer::onResources, this);
    // Each entry starts on the information tab, whichever tab was open before. It comes after the
    // subscriptions, so the page is already listening when it is first drawn.
    switchToPage(kInfoPage);
    scheduleUpdate();
}

void PersonalInfoLayer::onExit() {
    // Handlers are dropped before the base class leaves, so no event redraws a page that is off
    // the scene.
    events_.clear();
    unscheduleUpdate();
    ViewClass::onExit();
}

void PersonalInfoLayer::onShowFinished() { LayerManager::removeLoadingEx("loadingProtection"); }

void PersonalInfoLayer::switchToPage(int n) {
    // Pages run from kInfoPage to kBuildingsPage. Any other number is logged and the current page
    // stays as it is.
    if (n < kInfoPage || n > kBuildingsPage) {
        engine::log().warn("PersonalInfoLayer: no page {}", n);
        return;
    }
    page_ = n;
    if (n - 1 < static_cast<int>(tabs_.size()))
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(n - 1)], tabs_, {},
                                    {"btnTab1", "btnTab2", "btnTab3"});
    const std::shared_ptr<ui::ListView> lists[] = {lay1_, lay2_, lay3_};
    // Exactly one list matches: for page 2, k = 1 shows lay2_ and hides the other two. The bottom
    // bars below follow the same rule.
    for (int k = 0; k < 3; ++k)
        if (lists[k]) lists[k]->setVisible(k + 1 == n);
    if (auto b = child(nodes::PersonalInfoLayer::pnlBottom1)) b->setVisible(n == kInfoPage);
    if (auto b = child(nodes::PersonalInfoLayer::pnlBottom2)) b->setVisible(n == kSkillsPage);
    // The buildings tab's bar is the layout's; its own slide buttons move it.
    if (auto b = child(nodes::PersonalInfoLayer::pnlBottom3)) b->setVisible(n == kBuildingsPage);
    if (n == kInfoPage) {
        updatePersonanDetailLay();
    } else if (n == kSkillsPage) {
        // Information and skills are refreshed on each visit. The buildings list is filled only
        // while it is empty, so later visits keep the rows already there.
        updateSkillLay();
        updateSkillBookNum();
    } else if (lay3_ && lay3_->getItems().empty()) {
        initializeBuildingsList();
    }
}

void PersonalInfoLayer::notice(const TextEntry& text) {
    // shared_from_this requires the layer to be owned by a shared pointer already, so this must
    // not be called from the constructor.
    LayerManager::createNotice({text, "word", shared_from_this()});
}

// Asks before an action; onSure holds what follows the confirmation. The box is added as a child
// of this layer, above its content, and so leaves the scene together with it.
void PersonalInfoLayer::confirm(const TextEntry& text, std::function<void()> onSure) {
    MessageBox::Params p;
    p.entry = text;
    p.btnVisible = true;
    p.sureCall = std::move(onSure);
    addChild(MessageBox::create(std::move(p)), 10);
}

// The plain form of the box: no callback is given and btnVisible keeps its default.
void PersonalInfoLayer::message(const RichList& text) {
    MessageBox::Params p;
    p.entry = TextEntry(text);
    addChild(MessageBox::create(std::move(p)), 10);
}

// ---- information tab ------------------------------------------------------------------------------------

void PersonalInfoLayer::updatePersonanDetailLay() {
    // Logs the missing record once for the whole tab. The draw methods repeat the check silently
    // because event handlers also call some of them directly.
    if (!record()) {
        engine::log().warn("PersonalInfoLayer: no player record to show");
        return;
    }
    drawCommander();
    drawRank();
    drawProsperity();
    drawLeadership();
    drawRankExp();
}

// Draws the picture, its optional frame and the sex icon. It runs as part of drawCommander and on
// its own when the photo changes.
void PersonalInfoLayer::drawPortrait() {
    const auto& c = record();
    const auto r = infoRow(0);
    auto head = under<ui::ImageView>(r, personalNodes::imgHead);
    if (!c || !head) return;
    const int photo = UtilTools::getRealPhotoId(c->photo());
    head->loadTexture(fmt::format("big_{}.png", photo), ui::ImageSource::Frame);
    // At most one frame; a redraw reloads it, a portrait without a frame loses it.
    auto frame = head->getChildByName("imgFrame");
    if (c->subphoto() != 0) {
        const auto file = UtilTools::getSubPhoto(c->subphoto());
        if (file) {
            // The cast also yields null when there was no frame yet, so a new one is created only
            // then and an existing one just gets another picture.
            auto img = std::dynamic_pointer_cast<ui::ImageView>(frame);
            if (!img) {
                img = ui::ImageView::create();
                img->setName("imgFrame");
                head->addChild(img, 1);
            }
            img->loadTexture(*file, ui::ImageSource::Frame);
            // Centred across the portrait, at seven eighths of its height: on a portrait 160 high
            // the frame sits at 140.
            img->setPosition(head->getContentSize().width / 2, head->getContentSize().height * 7 / 8);
        } else if (frame) {
            frame->removeFromParent(true);
        }
    } else if (frame) {
        frame->removeFromParent(true);
    }
    // The icon is derived from the picture number, not from a field of the record: 0, 1 and 4 show
    // the female icon, all others the male one.
    if (auto sex = under<ui::ImageView>(r, personalNodes::imgSex))
        sex->loadTexture(photo == 0 || photo == 1 || photo == 4 ? kFemalePic : kMalePic, ui::ImageSource::Frame);
    // A chain from left to right: the icon is placed after the name, then the position label after
    // the icon. The order matters because the second call starts from where the first put the
    // icon.
    UtilTools::resetLabelPos(under(r, personalNodes::labName), under(r, personalNodes::imgSex));
    UtilTools::resetLabelPos(under(r, personalNodes::imgSex), under(r, personalNodes::labPos));
}

void PersonalInfoLayer::drawCommander() {
    const auto& p = Player::instance();
    const auto& c = record();
    const auto r = infoRow(0);
    if (!c || !r) return;
    setText(under(r, personalNodes::labName).get(), c->name());
    setText(under(r, personalNodes::labId).get(), "(ID:" + std::to_string(c->cid()) + ")");
    setText(under(r, personalNodes::labPos).get(), UtilTools::tileText(c->basex(), c->basey()));
    // Must follow the name and position texts above, since it lines those labels up by their size.
    drawPortrait();
    std::string guild = TT(txt::homeboards::NoneText).text();
    if (c->guildid() > 0) {
        // A member whose guild details have not been loaded gets an empty name; the "none" text is
        // reserved for players without a guild.
        const auto& full = p.guildInfo.fullInfo();
        guild = full ? full->name() : std::string();
    }
    setText(under(r, personalNodes::labGuild).get(), guild);
    setText(under(r, personalNodes::labProsp).get(), std::to_string(c->curprosperity()));
    setText(under(r, personalNodes::labLevel).get(), UtilTools::levelText(c->lv()));
    setText(under(r, personalNodes::labPower).get(),
            TT(txt::personalinfo::CP).text() + UtilTools::resFormat(static_cast<double>(c->maxpower())));
    setText(under(r, personalNodes::labVip).get(), "v" + std::to_string(c->vip().level()));
    const std::int64_t cap = GConfig::getPlayerLvLmt();
    if (c->lv() < cap) {
        const auto* level = tableRows<LevelConfigsRow>().byPosition(static_cast<std::size_t>(c->lv()));
        const std::int64_t need = level ? level->experience : 0;
        // With 250 of 1000 experience the bar stands at 25 and the label reads "250/1000". A
        // missing row or a need of 0 gives a full bar instead of a division by zero.
        setPercent(under(r, personalNodes::barExp),
                   need > 0 ? static_cast<double>(c->exp()) / static_cast<double>(need) : 1.0);
        setText(under(r, personalNodes::labExp).get(), std::to_string(c->exp()) + "/" + std::to_string(need));
    } else {
        // At the level limit there is no next level to count towards, so the bar keeps a one
        // percent sliver and the label shows dashes.
        setPercent(under(r, personalNodes::barExp), 0.01);
        setText(under(r, personalNodes::labExp).get(), "--/--");
    }
    drawEnergy();
}

void PersonalInfoLayer::drawEnergy() {
    const auto& c = record();
    const auto r = infoRow(0);
    if (!c || !r) return;
    // The cast keeps the division from being done in whole numbers, which would give 0 for any
    // energy below the maximum. Energy above the maximum fills the bar, while the label still
    // shows the real figure.
    setPercent(under(r, personalNodes::barEnergy), c->energy() / static_cast<double>(PI::kEnergyMax));
    setText(under(r, personalNodes::labEnergy).get(),
            std::to_string(c->energy()) + "/" + std::to_string(PI::kEnergyMax));
}

void PersonalInfoLayer::drawRank() {
    const auto& c = record();
    const auto r = infoRow(1);
    if (!c || !r) return;
    const auto* row = rankRow(c->militaryrank());
    if (!row) engine::log().warn("PersonalInfoLayer: no MilitaryRankConfig row for rank {}", c->militaryrank());
    setText(under(r, personalNodes::labTitle).get(), TT(txt::personalinfo::Rank).text() + rankName(row));
    // Without a table row the icon already on display is kept; the title then has no rank name and
    // the daily figure is -1.
    if (auto icon = under<ui::ImageView>(r, personalNodes::imgIcon); icon && row)
        icon->loadTexture(row ? row->rankIcon : std::string(), ui::ImageSource::Frame);
    setText(under(r, personalNodes::labLine).get(),
            TF(txt::personalinfo::DailyRankExperience, {row ? row->dailyRankExp : -1}).text());
}

void PersonalInfoLayer::drawProsperity() {
    const auto& c = record();
    const auto r = infoRow(2);
    if (!c || !r) return;
    // The level and its tanks depend on the total prosperity, not on the current value, so losing
    // current prosperity does not change them here.
    const int level = PI::prosperityLevel(c->totalprosperity());
    setText(under(r, personalNodes::labTitle).get(),
            TT(txt::personalinfo::Prosperity3).text() + " Lv." + std::to_string(level));
    setText(under(r, personalNodes::labLine).get(),
            TT(txt::personalinfo::TanksPerSlot).text() + std::to_string(PI::prosperityTanks(level)));
    setText(under(r, personalNodes::labValue).get(),
            std::to_string(c->curprosperity()) + "/" + std::to_string(c->totalprosperity()));
    // Repeated after each change of the value, because its width changes with the number of
    // digits.
    UtilTools::resetLabelPos(under(r, personalNodes::labCaption), under(r, personalNodes::labValue));
    if (auto icon = under<ui::ImageView>(r, personalNodes::imgIcon))
        icon->loadTexture("prosperity.png", ui::ImageSource::Frame);
    // The commander card shows the same current value. It is updated here because a prosperity
    // event redraws only this method.
    setText(under(infoRow(0), personalNodes::labProsp).get(), std::to_string(c->curprosperity()));
}

void PersonalInfoLayer::drawLeadership() {
    const auto& c = record();
    const auto r = infoRow(3);
    if (!c || !r) return;
    const int l = c->leadershiplevel();
    setText(under(r, personalNodes::labTitle).get(),
            TT(txt::personalinfo::Leadership).text() + " Lv." + std::to_string(l));
    // Shown as two parts rather than a sum: the tanks from the player's level, then the bonus from
    // the leadership level.
    setText(under(r, personalNodes::labValue).get(),
            std::to_string(PI::baseTanks(c->lv())) + "+" + std::to_string(PI::leadershipBonus(l)));
    UtilTools::resetLabelPos(under(r, personalNodes::labCaption), under(r, personalNodes::labValue));
    if (auto icon = under<ui::ImageView>(r, personalNodes::imgIcon))
        icon->loadTexture("leadership.png", ui::ImageSource::Frame);
}

void PersonalInfoLayer::drawRankExp() {
    const auto& c = record();
    const auto r = infoRow(4);
    if (!c || !r) return;
    setText(under(r, personalNodes::labTitle).get(),
            TT(txt::things::RankExperience).text() + " Lv." + std::to_string(c->ranklv()));
    // A negative level is raised to 0 before the cast; otherwise -1 would turn into a huge
    // unsigned position.
    const auto* rank = tableRows<RanksConfigsRow>().byPosition(static_cast<std::size_t>(std::max(0, c->ranklv())));
    const std::int64_t need = rank ? rank->experience : 0;
    setText(under(r, personalNodes::labValue).get(), std::to_string(c->rankexp()) + "/" + std::to_string(need));
    setPercent(under(r, personalNodes::barRank),
               need > 0 ? static_cast<double>(c->rankexp()) / static_cast<double>(need) : 1.0);
    if (auto icon = under<ui::ImageView>(r, personalNodes::imgIcon))
        icon->loadTexture("rank_exp.png", ui::ImageSource::Frame);
}

void PersonalInfoLayer::buyEnergy() {
    const auto& p = Player::instance();
    const auto& c = record();
    if (!c) return;
    // The offer is worked out from the purchases counted in the record, the day of the last one
    // and the server's current day. A refusal other than 0 is the id of the text to show.
    const auto offer = PI::energyOffer(c->energy(), c->vip().level(), c->buyenergycount(), c->lastbuyenergyday(),
                                       p.getServerDay());
    if (offer.refusal) return notice(TT(offer.refusal));
    confirm(TF(txt::personalinfo::BuyEnergyGold, {offer.price}), [] { ProtoBuilder::sendC2SBuyEnergy(); });
}

void PersonalInfoLayer::upgradeMilitaryRank() {
    const auto& c = record();
    if (!c) return;
    const auto* r = rankRow(c->militaryrank());
    // A missing row is passed on as a required level of -1 with 0 diamonds, leaving the decision
    // to rankRefusal. When nothing is refused, the request goes out at once, without a
    // confirmation.
    const int refusal = PI::rankRefusal(r ? r->reqLvl : -1, r ? r->reqDiamond : 0, GConfig::getPlayerLvLmt(), c->lv(),
                                        c->diamondres());
    if (refusal) return notice(TT(refusal));
    ProtoBuilder::sendC2SUpgradeMilitaryRank();
}

void PersonalInfoLayer::recoveryProsperity() {
    const auto& c = record();
    if (!c) return;
    if (c->curprosperity() >= c->totalprosperity()) return notice(TT(txt::personalinfo::ProsperityAlreadyFull));
    const int need = PlayerRules::getGoldRecoveryProsperityNeed(Player::instance());
    confirm(TF(txt::personalinfo::RecoverProsperityGold, {UtilTools::resFormat(static_cast<double>(need))}),
            [this, need] {
                // The price is the one quoted in the box, but the gold is read again on
                // confirmation because it may have changed while the box was open.
                if (PlayerRules::getGold(Player::instance()) < need)
                    return notice(TT(txt::personalinfo::NotEnoughGoldRecover));
                ProtoBuilder::sendC2SRecoverProsperity();
            });
}

void PersonalInfoLayer::upgradeLeadership() {
    const auto& c = record();
    if (!c) return;
    const auto* row = leadershipRow(c->leadershiplevel());
    if (!row) engine::log().warn("PersonalInfoLayer: no LeadershipConfig row for level {}", c->leadershiplevel());
    // One of three results: a refusal with its text, an immediate request, or the offer to pay
    // gold handled below. A missing row is logged above and passed on as a required level of -1.
    const auto step = PI::leadershipStep(row ? row->reqPlayerLvl : -1, c->lv(), GConfig::getPlayerLvLmt(),
                                         PlayerRules::getUpgradeLeadershipItemNum(Player::instance()));
    using K = PI::LeadershipStep::Kind;
    if (step.kind == K::Refuse) return notice(TT(step.refusal));
    if (step.kind == K::SendNow) return ProtoBuilder::sendC2SUpgradeLeadershipLevel();
    confirm(TF(txt::personalinfo::NoLeadershipManualHeld, {PI::kLeadershipGold}), [this] {
        if (PlayerRules::getGold(Player::instance()) < PI::kLeadershipGold)
            return notice(TT(txt::dialogs::NotEnoughGold));
        // The paid way sends the same request as the immediate one; nothing in the call says that
        // gold is to be used.
        ProtoBuilder::sendC2SUpgradeLeadershipLevel();
    });
}

void PersonalInfoLayer::openDecorate() {
    LayerManager::createLayer("DecorateLayer", shared_from_this(), Value::record({}));
}

void PersonalInfoLayer::openRename() { LayerManager::createModal("PopRename"); }

void PersonalInfoLayer::showProsperityInfo() { message(PI::getProspDesc()); }

// Takes the row numbers handed out by bindInfoTab. Row 0 and unknown numbers show nothing.
void PersonalInfoLayer::explain(int row) {
    switch (row) {
        case 1: return message(PI::getMilitaryDesc());
        case 2: return showProsperityInfo();
        case 3: return message(PI::getLeadershipDesc());
        case 4:
            return message(RichList{TT(txt::personalinfo::RankExperienceRaisesRank).text() + "\n" +
                                    TT(txt::personalinfo::BoostOnceDayDiamonds).text()});
        default: break;
    }
}

void PersonalInfoLayer::slideBottom(bool down) {
    auto bar = child(nodes::PersonalInfoLayer::pnlBottom3);
    // The move is relative, so a second slide in the same direction would carry the bar another
    // 180 away. slid_ is set as the move starts, which also blocks repeated taps during the
    // animation.
    if (!bar || !lay3_ || slid_ == down) return;
    slid_ = down;
    constexpr float kSlide = 180;
    // The bar moves in 0.1 s, then the slide button gives way to the back button (or the other way round).
    bar->stopAllActions();
    bar->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, {0, down ? -kSlide : kSlide}),
                                            engine::CallFunc::create([this, down] {
                                                if (auto s = child(nodes::PersonalInfoLayer::btnSlide))
                                                    s->setVisible(!down);
                                                if (auto b = child(nodes::PersonalInfoLayer::btnBack))
                                                    b->setVisible(down);
                                            })));
    // The list is resized at once, not over the 0.1 s of the move. A height of 700 becomes 880
    // when the bar goes down and 700 again when it returns.
    const auto size = lay3_->getContentSize();
    // The list hangs from its top edge: growing by the bar's travel lowers its bottom with the bar.
    lay3_->setContentSize({size.width, size.height + (down ? kSlide : -kSlide)});
}

// ---- events ---------------------------------------------------------------------------------------------

void PersonalInfoLayer::onRankUp() { updatePersonanDetailLay(); }

void PersonalInfoLayer::onLeadership(EventDispatcher&, const EventDispatcher::Args& args) {
    // Only a first argument above 0 means success; an event without arguments counts as a failure.
    // A failure shows its notice and leaves the page undrawn.
    if (args.empty() || args[0].asInt() <= 0) return notice(TT(txt::personalinfo::LeadershipUpgradeFailed));
    UtilTools::playSoundByName("levelUp");
    notice(TT(txt::personalinfo::LeadershipUpgraded));
    updatePersonanDetailLay();
}

// A new name changes the width of its label, so the full redraw also moves the icon and the
// position label that follow it.
void PersonalInfoLayer::onRedraw() { updatePersonanDetailLay(); }
void PersonalInfoLayer::onPhoto() { drawPortrait(); }
void PersonalInfoLayer::onEnergy() { drawEnergy(); }
void PersonalInfoLayer::onRankExp() { drawRankExp(); }
void PersonalInfoLayer::onProsperity() { drawProsperity(); }

}  // namespace korvane
