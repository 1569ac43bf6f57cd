// The commander page's skills and buildings tabs.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/CustomAction.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/BuildInfoLayer.h"
#include "src/features/commander/CommanderRules.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/features/commander/PersonalInfoReaders.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/UtilToolsViews.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PersonalInfoLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
namespace PI = commander;
using engine::Value;

constexpr Rgb kSkillTitle{244, 221, 10};
constexpr TextId kUpgradeTitle = txt::command::Upgrade, kCancelTitle = txt::personalinfo::Cancel;
// The name under which refreshRow schedules the speed button's half-second label update and stops
// it again; both calls must use the same one.
constexpr const char* kSpeedKey = "freeLabel";
// The time shown for a building that has no upgrade row.
constexpr const char* kNoUpgradeTime = "pay time？？？";

// id -> icon, name, description, effect words (0: the skill's own name)
constexpr std::array<PI::SkillEntry, 17> kSkills{{
    {"mingzhongjiacheng.png", txt::personalinfo::Hit, txt::personalinfo::RaisesHitRateEvery, 0, txt::personalinfo::Up},
    {"dingweiyi.png", txt::personalinfo::Dodge, txt::personalinfo::RaisesDodgeRateEvery, 0, txt::personalinfo::Up},
    {"baoji.png", txt::personalinfo::Critical, txt::personalinfo::RaisesCriticalRateEvery, 0, txt::personalinfo::Up},
    {"kangbao.png", txt::personalinfo::Resilience, 255, 0, txt::personalinfo::Up},
    {"dz_hp.png", txt::personalinfo::AntiTankLife, txt::personalinfo::RaisesLifeAntiTank, txt::things::Artillery,
     txt::personalinfo::Life},
    {"dz_atk.png", txt::personalinfo::AntiTankAttack, txt::personalinfo::RaisesAttackAntiTank, txt::things::Artillery,
     txt::mail::Attacked},
    {"zs_hp.png", txt::personalinfo::TankLife, txt::personalinfo::RaisesLifeTanks, txt::things::Tank,
     txt::personalinfo::Life},
    {"zs_atk.png", txt::personalinfo::TankAttack, txt::personalinfo::RaisesAttackTanks, txt::things::Tank,
     txt::mail::Attacked},
    {"zd_hp.png", txt::personalinfo::ArtilleryLife, txt::personalinfo::RaisesLifeArtillery, txt::things::RocketLauncher,
     txt::personalinfo::Life},
    {"zd_atk.png", txt::personalinfo::ArtilleryAttack, txt::personalinfo::RaisesAttackArtillery,
     txt::things::RocketLauncher, txt::mail::Attacked},
    {"hz_hp.png", txt::personalinfo::RocketLife, txt::personalinfo::RaisesLifeRocketLaunchers, txt::things::HeavyTank,
     txt::personalinfo::Life},
    {"hz_atk.png", txt::personalinfo::RocketAttack, txt::personalinfo::RaisesAttackRocketLaunchers,
     txt::things::HeavyTank, txt::mail::Attacked},
    // Copper and oil take the words the building card uses for them (1704 copper, 1705 oil).
    {"tiekuangkaicai.png", txt::personalinfo::IronMining, txt::personalinfo::RaisesBaseIronYield, txt::things::IronMine,
     txt::personalinfo::Output2},
    {"tongkuangkaicai.png", txt::personalinfo::CopperMining, txt::personalinfo::RaisesBaseCopperYield,
     txt::things::CopperMine, txt::personalinfo::Output2},
    {"shiyoukaicai.png", txt::personalinfo::OilDrilling, txt::personalinfo::RaisesBaseOilYield, txt::things::OilWell,
     txt::personalinfo::Output2},
    {"guikuangkaicai.png", txt::personalinfo::SiliconMining, txt::personalinfo::RaisesBaseSiliconYield,
     txt::things::SiliconMine, txt::personalinfo::Output2},
    {"shuijingkaicai.png", txt::personalinfo::DiamondMining, txt::personalinfo::RaisesBaseDiamondYield,
     txt::things::DiamondMine, txt::personalinfo::Output2},
}};

namespace personalTabNodes = nodes::PersonalInfoLayer;
using commander::record;
using commander::seg;

// Looks up by the building's current level, so the row holds the cost and time of the step up from
// that level. It can be null, and canUpGrade, refreshRow and buildingButton each handle that.
const BuildingUpgradeConfigRow* upgradeRow(const proto::BuildingProto& b) {
    return tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(b.id(), b.level()));
}
using viewnodes::setColour;
using viewnodes::setText;
using viewnodes::under;

// Fetches the building from the player model at each call; null when no building has this instance
// id, so callers test it before use.
const proto::BuildingProto* building(int instId) { return Player::instance().findBuildingWithInstId(instId); }

// The client's own test for an upgrade: it colours the row, dims the button, feeds the sort key
// and stops buildingButton before a request goes out. Free workers are not part of it;
// buildingButton asks for those separately.
bool canUpGrade(const proto::BuildingProto& b) {
    const auto& c = record();
    const auto* u = upgradeRow(b);
    // No upgrade row or a negative required command center level means the building can't be
    // upgraded, whatever the player holds.
    if (!c || !u || u->reqCommandCenterLevel < 0) return false;
    // All four resources must be covered, and an exact match is enough: 500 iron held for 500
    // needed passes, 499 fails.
    const bool enough = c->ironres() >= u->reqIron && c->oilres() >= u->reqOil && c->copperres() >= u->reqCopper &&
                        c->sires() >= u->reqSi;
    if (!enough) return false;
    // The command center is limited by its own configured top level, not by a required command
    // center level. Without a config row the limit is 0, so the answer is no.
    if (b.id() == mdl::BuildingType::CommandCenter) {
        const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{b.id()});
        return b.level() < (cfg ? cfg->maxLevel : 0);
    }
    return PlayerRules::getCommandCenterLevel(Player::instance()) >= u->reqCommandCenterLevel;
}

// Decides whether a building belongs in the list. The answer depends on the building's level and
// the command center's, so it is asked again when an upgrade starts or finishes.
bool visible(const proto::BuildingProto& b) {
    return PI::buildingCanShow(b.id(), b.instid(), b.level(), PlayerRules::getCommandCenterLevel(Player::instance()));
}

// Picks the icon scale by building type: 1 to 5 get 0.44, 6 gets 0.36, and all others 0.5.
float iconScale(int type) { return type >= 1 && type <= 5 ? 0.44f : type == 6 ? 0.36f : 0.5f; }

}  // namespace

namespace commander {

const SkillEntry* skillEntry(int skillId) {
    // Skill ids start at 1 and the array at 0: id 1 reads entry 0 and id 17 reads entry 16. Ids
    // outside that range give null. The upper bound must follow the size of kSkills, as the cast
    // index is not checked again.
    return skillId >= 1 && skillId <= 17 ? &kSkills[static_cast<std::size_t>(skillId - 1)] : nullptr;
}

std::string skillEffect(int skillId, int level) {
    const auto* e = skillEntry(skillId);
    if (!e) return {};
    // The level is itself the percentage. Skill 1 at level 5 gives "+5%" followed by the skill's
    // own name, since its word1 is 0, and then the Up text; skill 5 puts the Artillery text in
    // place of the name.
    return "+" + std::to_string(level) + "%" + TT(e->word1 ? e->word1 : e->name).text() + TT(e->word2).text();
}

RichList getSkillDesc(int skillId, int level) {
    const auto* e = skillEntry(skillId);
    if (!e) return {};
    const std::int64_t cap = GConfig::getPlayerLvLmt();
    // Below the level cap the text also lists what the next level needs; at the cap only the name,
    // level and description remain.
    if (level < cap) {
        const auto& c = record();
        const int books = PlayerRules::getSkillBookNum(Player::instance());
        // The two requirement lines are segments rather than plain strings, so that each can take
        // one of the two colours given to formatColor below.
        RichList list{std::string("%sLV.%d"),
                      std::string("\n"),
                      TT(e->desc).text(),
                      std::string("\n"),
                      TT(txt::personalinfo::Upgrade).text(),
                      std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsPlayerLevel2).text()),
                      std::string("\n"),
                      seg(TT(txt::personalinfo::NeedsSkillBooks).text())};
        // The arguments fill the placeholders in order. At level 4 the heading shows 4, and both
        // requirements show 5: player level 5 and 5 skill books. Each is green when met and red
        // when not; with no player record the level counts as 0 and shows red.
        return _STR(list)
            .format({TT(e->name).text(), level, level + 1, level + 1})
            .formatColor(
                {level + 1 <= (c ? c->lv() : 0) ? CLR::GREEN : CLR::RED, level + 1 <= books ? CLR::GREEN : CLR::RED});
    }
    return _STR(RichList{std::string("%sLV.%d"), std::string("\n"), TT(e->desc).text(), std::string("\n")})
        .format({TT(e->name).text(), level});
}

}  // namespace commander

// ---- skills tab -----------------------------------------------------------------------------------------

void PersonalInfoLayer::updateSkillLay(bool answered) {
    // Comes before the early return, so the loading cover goes away even when the tab has nothing
    // to draw into.
    LayerManager::removeLoading();
    const auto& c = record();
    if (!lay2_ || !skillModel_ || !c) return;
    const auto& skills = c->playerskills().skills();
    while (lay2_->getItems().size() > static_cast<std::size_t>(skills.size())) lay2_->removeLastItem();
    // Rows are added or dropped at the end until there is one per skill, and the others are
    // reused. Row k therefore always stands for the skill at index k of the player record.
    while (lay2_->getItems().size() < static_cast<std::size_t>(skills.size())) {
        auto row = skillModel_->cloneWidget();
        const std::size_t index = lay2_->getItems().size();
        lay2_->pushBackCustomItem(row);
        // The tap keeps the row's index, not a skill id, and reads the record when it fires. A
        // reused row then acts on the skill now at that index, and the bounds check covers a list
        // that has since become shorter.
        const auto tap = [this, index] {
            const auto& rec = record();
            if (rec && index < static_cast<std::size_t>(rec->playerskills().skills_size()))
                upgradeSkill(rec->playerskills().skills(static_cast<int>(index)).id());
        };
        // The row passes its touches on, so the list can still be dragged by it.
        row->setSwallowTouches(false);
        // The whole row runs the same action as its button. A tap on the row can reach
        // upgradeSkill while the button is disabled, and skillStep then decides on the answer.
        korvane::onTap(*row, tap);
        if (auto b = under<ui::Button>(row, personalTabNodes::btnUpgrade)) {
            b->setTitleText(TT(kUpgradeTitle).text());
            korvane::onTap(*b, tap);
        }
        if (auto info = under<ui::Widget>(row, personalTabNodes::btnInfo))
            korvane::onTap(*info, [this, index] {
                // The description is built at the tap from the current record, so level, books and
                // colours are those of that moment and not of the last redraw.
                const auto& rec = record();
                if (!rec || index >= static_cast<std::size_t>(rec->playerskills().skills_size())) return;
                const auto& s = rec->playerskills().skills(static_cast<int>(index));
                MessageBox::Params p;
                p.entry = TextEntry(PI::getSkillDesc(s.id(), s.level()));
                addChild(MessageBox::create(std::move(p)), 10);
            });
    }
    for (int k = 0; k < skills.size(); ++k) {
        const auto& s = skills.Get(k);
        auto row = lay2_->getItems()[static_cast<std::size_t>(k)];
        const auto* e = PI::skillEntry(s.id());
        // An unknown skill keeps its row, only undrawn: removing it would shift the later rows
        // away from their skill indexes.
        if (!e) {
            engine::log().warn("PersonalInfoLayer: no skill {} in the catalogue", s.id());
            continue;
        }
        setText(under(row, personalTabNodes::labName).get(), TT(e->name).text());
        setColour(under(row, personalTabNodes::labName), kSkillTitle);
        setText(under(row, personalTabNodes::labLevel).get(), " Lv." + std::to_string(s.level()));
        setColour(under(row, personalTabNodes::labLevel), kSkillTitle);
        // Runs after both texts are set, because the place of the level label depends on the width
        // of the name.
        UtilTools::resetLabelPos(under(row, personalTabNodes::labName), under(row, personalTabNodes::labLevel));
        if (auto icon = under<ui::ImageView>(row, personalTabNodes::imgIcon))
            icon->loadTexture(e->icon, ui::ImageSource::Frame);
        setText(under(row, personalTabNodes::labEffect).get(), PI::skillEffect(s.id(), s.level()));
        if (auto b = under<ui::Button>(row, personalTabNodes::btnUpgrade)) {
            // A skill must stay at or below the commander's level. With a commander at level 10, a
            // skill at 9 is open, while one at 10 is greyed and its label asks for level 11.
            const bool open = s.level() < c->lv();
            b->setEnabled(open);
            b->setBright(open);
            // A greyed button says why: a skill rises only up to the commander's level.
            auto need = std::dynamic_pointer_cast<ui::Text>(b->getParent() ? b->getParent()->getChildByName("labNeedLv")
                                                                           : nullptr);
            // The label is created once per row and found by name on later redraws, so repeated
            // updates don't stack labels. It sits 10 units below the button's lower edge, which
            // counts on the button's position being its centre: y 40 and height 50 give 5.
            if (!need && b->getParent()) {
                need = ui::Text::create("", "", 16);
                need->setName("labNeedLv");
                need->setTextColor({255, 90, 90, 255});
                need->setPosition({b->getPosition().x, b->getPosition().y - b->getContentSize().height / 2 - 10});
                b->getParent()->addChild(need);
            }
            if (need) {
                need->setString(TF(txt::personalinfo::NeedsLv, {engine::Value(s.level() + 1)}).text());
                need->setVisible(!open);
            }
        }
    }
    // The success notice appears only when onSkill calls with an answer from the server; a plain
    // redraw leaves the flag false.
    if (answered) LayerManager::createNotice({TT(txt::personalinfo::SkillUpgraded), "word", shared_from_this()});
}

void PersonalInfoLayer::updateSkillBookNum() {
    setText(child(personalTabNodes::labBooks).get(),
            TT(txt::personalinfo::SkillBooks).text() +
                std::to_string(PlayerRules::getSkillBookNum(Player::instance())) + TT(txt::personalinfo::Held).text());
}

// Works out the next step from the current record through skillStep, then refuses, asks for gold
// or sends the request. Nothing changes locally here; the rows redraw when onSkill runs.
void PersonalInfoLayer::upgradeSkill(int skillId) {
    const auto& c = record();
    if (!c) return;
    // -1 marks a skill the player record doesn't list, and the request is dropped without a
    // message.
    int level = -1;
    for (const auto& s : c->playerskills().skills())
        if (s.id() == skillId) level = s.level();
    if (level < 0) return;
    const auto step = PI::skillStep(level, c->lv(), GConfig::getPlayerLvLmt(),
                                    PlayerRules::getSkillBookNum(Player::instance()));
    using K = PI::SkillStep::Kind;
    // Only the player level refusal has a number to fill in, so it goes through TF with the needed
    // level; the other refusals are plain texts.
    if (step.kind == K::Refuse)
        return notice(step.refusal == txt::personalinfo::NeedsPlayerLevel3
                          ? TF(txt::personalinfo::NeedsPlayerLevel3, {step.needLevel})
                          : TT(step.refusal));
    // Here the request waits for the player's consent to the gold price. The second argument is 1
    // on this path and 0 when no gold was asked for, which is how the server can tell the two
    // apart.
    if (step.kind == K::AskGold)
        return confirm(TF(txt::personalinfo::PayGoldMissingSkill, {step.gold}), [skillId] {
            LayerManager::showLoading();
            ProtoBuilder::sendC2SUpgradePlayerSkill(skillId, 1);
        });
    LayerManager::showLoading();
    ProtoBuilder::sendC2SUpgradePlayerSkill(skillId, 0);
}

void PersonalInfoLayer::onSkill() { updateSkillLay(true); }

// The book count is redrawn only when the changed item is the skill book; other item events leave
// this tab alone.
void PersonalInfoLayer::onItem(int item) {
    if (item == PI::kSkillBook) updateSkillBookNum();
}

// ---- buildings tab --------------------------------------------------------------------------------------

std::int64_t PersonalInfoLayer::buildingSortKey(int instId) const {
    const auto* b = building(instId);
    // A building no longer in the model still gets a key, with both flags false and level 999, so
    // a sort never fails on a stale record.
    if (!b) return PI::buildingSortKey(false, false, 999, instId);
    // The key is built from whether an upgrade is running, whether one can start, the level and
    // the instance id. Starting or finishing an upgrade, or a change in resources, can thus move a
    // building.
    return PI::buildingSortKey(b->upgradeendtime() > 0, canUpGrade(*b), b->level(), b->instid());
}

void PersonalInfoLayer::initializeBuildingsList() {
    const auto& c = record();
    // Fills the records only while the list has no rows; once rows are drawn, further calls do
    // nothing and order changes go through reSortBuildings or replaceBuildingItem.
    if (!lay3_ || !c || !lay3_->getItems().empty()) return;
    records_.clear();
    for (const auto& b : c->buildings().buildings())
        if (visible(b)) records_.push_back({b.instid(), buildingSortKey(b.instid())});
    // Smaller keys come first, and a stable sort keeps buildings with equal keys in their earlier
    // order.
    std::stable_sort(records_.begin(), records_.end(),
                     [](const auto& a, const auto& b) { return a.sortKey < b.sortKey; });
    // No row is made here. With the cursor at 0, update creates and fills them over the next
    // frames.
    cursor_ = 0;
    redraw_.clear();
}

// Keys are recomputed for all records before sorting, since a shared value such as iron can change
// many at once. The rows stay in place; setting the cursor to 0 makes update fill them again in
// the new order.
void PersonalInfoLayer::reSortBuildings() {
    for (auto& r : records_) r.sortKey = buildingSortKey(r.instId);
    std::stable_sort(records_.begin(), records_.end(),
                     [](const auto& a, const auto& b) { return a.sortKey < b.sortKey; });
    cursor_ = 0;
}

void PersonalInfoLayer::update(float) {
    if (!lay3_) return;
    // The flag gathers requests: several events before one frame cost a single sort. It runs
    // before the drawing below, so the rows are filled from the new order.
    if (resort_) {
        resort_ = false;
        reSortBuildings();
    }
    // Redraws single rows that replaceBuildingItem flagged. Only rows before the cursor are looked
    // at, as the fill below reaches the later ones anyway. The cursor never passes the end of
    // records_, which keeps records_[k] valid.
    for (std::size_t k = 0; k < cursor_ && k < redraw_.size() && k < lay3_->getItems().size(); ++k)
        if (redraw_[k]) {
            redraw_[k] = false;
            refreshRow(*lay3_->getItems()[k], records_[k].instId);
        }
    // Spreads the drawing over frames: 8 buildings take three updates, with 3, 3 and 2 rows. After
    // a sort the existing rows are reused, and a new one is made only when the cursor is past the
    // last.
    for (int n = 0; n < kRowsPerFrame && cursor_ < records_.size() && buildingModel_; ++n, ++cursor_) {
        if (cursor_ >= lay3_->getItems().size()) lay3_->pushBackCustomItem(makeBuildingRow());
        // Keeps one redraw flag per row; the moves and removals below rely on flags and rows
        // sharing the same index.
        if (redraw_.size() < lay3_->getItems().size()) redraw_.resize(lay3_->getItems().size(), false);
        redraw_[cursor_] = false;
        refreshRow(*lay3_->getItems()[cursor_], records_[cursor_].instId);
    }
}

void PersonalInfoLayer::refreshRow(ui::Widget& rowWidget, int instId) {
    const auto* b = building(instId);
    const engine::NodePtr row = rowWidget.shared_from_this();
    row->setTag(instId);
    // With the building gone from the model, only the tag is updated and the row keeps its last
    // look.
    if (!b) return;
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{b->id()});
    if (auto icon = under<ui::ImageView>(row, personalTabNodes::imgIcon)) {
        icon->loadTexture(cfg ? cfg->icon : std::string(), ui::ImageSource::Frame);
        icon->setScale(iconScale(b->id()));
    }
    auto title = under(row, personalTabNodes::labTitle);
    auto time = under<ui::Text>(row, personalTabNodes::labTime);
    setText(title.get(), (cfg ? cfg->name : std::string()) + " Lv." + std::to_string(b->level()));
    auto bar = under(row, personalTabNodes::bar);
    auto frame = under(row, personalTabNodes::barFrame);
    auto speed = under<ui::Button>(row, personalTabNodes::btnSpeed);
    // Every redraw stops the row's count-downs; upgrade mode starts them again.
    if (time) time->stopAllActions();
    if (bar) bar->stopAllActions();
    if (speed) speed->unschedule(kSpeedKey);
    // Either time being set counts as running. This one flag switches the two panels, the clock,
    // and the bar with its frame, so the row shows exactly one mode.
    const bool running = b->upgradestarttime() != 0 || b->upgradeendtime() != 0;
    if (auto p = under(row, personalTabNodes::pnlUpgrade)) p->setVisible(!running);
    if (auto p = under(row, personalTabNodes::pnlRunning)) p->setVisible(running);
    if (auto clock = under(row, personalTabNodes::imgClock)) clock->setVisible(!running);
    if (bar) bar->setVisible(running);
    if (frame) frame->setVisible(running);
    if (!running) {
        const auto* u = upgradeRow(*b);
        setText(time.get(), u ? UtilTools::formatTime(UtilTools::getRealNeedTime(static_cast<double>(u->reqTime)))
                              : std::string(kNoUpgradeTime));
        const bool can = canUpGrade(*b);
        const Rgb colour = can ? CLR::GOLDEN : CLR::RED;
        setColour(title, colour);
        setColour(time, colour);
        if (auto up = under<ui::Button>(row, personalTabNodes::btnUpgrade)) {
            up->setTitleText(TT(kUpgradeTitle).text());
            // The button stays enabled even when it is dimmed, so that a tap can still explain the
            // refusal. This also undoes the disabling done in buildingButton after a request was
            // sent.
            up->setEnabled(true);
            up->setBright(can);
        }
        if (auto info = under(row, personalTabNodes::btnInfo)) info->setVisible(true);
        return;
    }
    setColour(title, CLR::GOLDEN);
    setColour(time, CLR::GOLDEN);
    // The model's upgrade times are in milliseconds, while the count-downs and the server time
    // work in seconds: 90000 becomes 90.
    const double end = static_cast<double>(b->upgradeendtime()) / 1000.0;
    if (time) CustomAction::TimeChange(time, end);
    if (bar) CustomAction::BarProgress(bar, static_cast<double>(b->upgradestarttime()) / 1000.0, end);
    if (auto cancel = under<ui::Button>(row, personalTabNodes::btnCancel))
        cancel->setTitleText(TT(kCancelTitle).text());
    if (speed) {
        // Turns the button on again after buildingButton disabled it for a free speed-up.
        speed->setEnabled(true);
        speed->setBright(true);
        const auto label = [speed = speed.get(), end](float) {
            const auto& p = Player::instance();
            // Free once the time left is below the player's free allowance: with 300 seconds
            // allowed, 299 left shows the Free text and hides the gold icon, 300 still shows the
            // gold.
            const bool free = end - static_cast<double>(p.getServerTime()) < PlayerRules::getFreeSpeedupTime(p);
            speed->setTitleText(free ? TT(txt::dialogs::Free).text() : std::string());
            if (auto gold = speed->getChildByName("imgGold")) gold->setVisible(!free);
        };
        // Called once by hand so the label is right at once, not only after the first half second.
        label(0);
        speed->schedule(label, kSpeedKey, 0.5f);
    }
}

// Runs the action of a row button, addressed by building and not by row, so a building without a
// drawn row works too. Unknown button names do nothing.
void PersonalInfoLayer::buildingButton(int instId, const std::string& button) {
    const auto& p = Player::instance();
    const auto* b = building(instId);
    if (!b) return;
    // Finds the row through the record's index, which matches the list index. It gives null when
    // the building isn't listed or its row isn't made yet.
    const auto row = [this, instId]() -> engine::NodePtr {
        const long at = recordIndex(instId);
        if (!lay3_ || at < 0 || static_cast<std::size_t>(at) >= lay3_->getItems().size()) return nullptr;
        return lay3_->getItems()[static_cast<std::size_t>(at)];
    }();
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{b->id()});
    if (button == "btnInfo") {
        auto card = BuildInfoLayer::create(*b);
        if (card) addChild(card, 10);
        return;
    }
    if (button == "btnUpgrade") {
        // Dimmed buttons land here too. The refusal is chosen from the building's level, its top
        // level and the required command center level, which is left empty when there is no
        // upgrade row.
        if (!canUpGrade(*b)) {
            const auto* u = upgradeRow(*b);
            const std::optional<std::int64_t> req = u ? std::optional(u->reqCommandCenterLevel) : std::nullopt;
            return notice(TT(PI::greyedUpgradeRefusal(b->id() == mdl::BuildingType::CommandCenter, b->level(),
                                                      cfg ? cfg->maxLevel : 0, req)));
        }
        // Checked after the costs, so a player short of both resources and workers hears about the
        // upgrade's own conditions first.
        if (PlayerRules::getFreeBuildingWorkerCount(p) <= 0) return UtilTools::buildCountTips(shared_from_this());
        LayerManager::showLoading();
        ProtoBuilder::sendC2SStartUpgradeBuilding(instId, false);
        // Blocks a second request from the same button while the first is under way; the next
        // refreshRow enables it again.
        if (auto up = under<ui::Widget>(row, personalTabNodes::btnUpgrade)) up->setEnabled(false);
        return;
    }
    if (button == "btnSpeed") {
        if (UtilTools::checkIsMaxLevel(GCfg("BuildingConfig").rows(), b->id(), b->level()) == false)
            return notice(TT(txt::common::BuildingHighestLevel));
        // Worked out anew at the tap, because the button's label can be up to half a second old.
        const std::int64_t remaining = b->upgradeendtime() / 1000 - p.getServerTime();
        if (PI::freeSpeedup(remaining, PlayerRules::getFreeSpeedupTime(p))) {
            LayerManager::showLoading();
            ProtoBuilder::sendC2SSpeedUpUpgradeBuilding(instId);
            if (auto s = under<ui::Widget>(row, personalTabNodes::btnSpeed)) s->setEnabled(false);
            return;
        }
        // When the speed-up isn't free, no request is sent from here; the popup gets the kind of
        // speed-up and the building's instance id.
        LayerManager::createModal("Popup02", Value::list({Value(mdl::SpeedupType::Building), Value(instId)}));
        return;
    }
    if (button == "btnCancel") {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SCancelUpgradeBuilding(instId);
    }
}

long PersonalInfoLayer::recordIndex(int instId) const {
    for (std::size_t k = 0; k < records_.size(); ++k)
        if (records_[k].instId == instId) return static_cast<long>(k);
    return -1;
}

// Takes a building out of the records, the rows and the redraw flags together, so that one index
// keeps meaning the same building in all three. A building that isn't listed is ignored.
void PersonalInfoLayer::removeToShowBuilding(int instId) {
    const long at = recordIndex(instId);
    if (at < 0) return;
    const auto index = static_cast<std::size_t>(at);
    records_.erase(records_.begin() + at);
    // The row may not exist yet while the list is still being filled; then only the record goes.
    if (lay3_ && index < lay3_->getItems().size()) {
        lay3_->removeItem(index);
        if (index < redraw_.size()) redraw_.erase(redraw_.begin() + at);
    }
    // Removing a drawn record moves the later ones up by one. With the cursor at 6 and record 2
    // removed, the next undrawn record is now at 5; without this step it would be skipped.
    if (index < cursor_) --cursor_;
}

// Moves one building to its new place without sorting or redrawing the rest. It relies on the
// other records still being in key order.
void PersonalInfoLayer::replaceBuildingItem(int instId) {
    const long from = recordIndex(instId);
    if (from < 0 || !lay3_) return;
    BuildingRecord rec = records_[static_cast<std::size_t>(from)];
    rec.sortKey = buildingSortKey(instId);
    records_.erase(records_.begin() + from);
    // The search runs after the erase, so the result is already the final index. With keys 10, 20,
    // 30, 40 and the first changed to 35, the rest are 20, 30, 40 and the record goes in at 2.
    // Equal keys stay ahead of it.
    const auto pos = std::find_if(records_.begin(), records_.end(),
                                  [&](const auto& r) { return r.sortKey > rec.sortKey; });
    const auto to = static_cast<std::size_t>(pos - records_.begin());
    records_.insert(pos, rec);
    const auto old = static_cast<std::size_t>(from);
    auto& items = lay3_->getItems();
    // Drawn means before the fill cursor, not merely having a row: after a sort, rows past the
    // cursor exist but still wait to be filled. If neither place is drawn, moving the record is
    // enough, as update fills those rows later.
    const bool oldDrawn = old < cursor_, newDrawn = to < cursor_;
    if (oldDrawn && newDrawn) {
        // Holds the row by its own pointer, so it outlives the removal and can be inserted again
        // with its tap handlers. The true flag makes the next update redraw it.
        auto row = items[old];
        lay3_->removeItem(old);
        lay3_->insertCustomItem(row, to);
        redraw_.erase(redraw_.begin() + from);
        redraw_.insert(redraw_.begin() + static_cast<long>(to), true);
    } else if (oldDrawn && !newDrawn) {
        // The building moves into the part still to be filled, so its row is dropped and the
        // cursor steps back by one; update draws it again when the cursor gets there.
        if (old < items.size()) lay3_->removeItem(old);
        if (old < redraw_.size()) redraw_.erase(redraw_.begin() + from);
        --cursor_;
    } else if (!oldDrawn && newDrawn) {
        // The building moves into the drawn part: its waiting row is reused if there is one,
        // otherwise a new one is made. The cursor grows by one because there is now one more drawn
        // row.
        ui::WidgetPtr row;
        if (old < items.size()) {
            row = items[old];
            lay3_->removeItem(old);
            if (old < redraw_.size()) redraw_.erase(redraw_.begin() + from);
        } else {
            row = makeBuildingRow();
        }
        lay3_->insertCustomItem(row, to);
        redraw_.insert(redraw_.begin() + static_cast<long>(to), true);
        ++cursor_;
    }
}

ui::WidgetPtr PersonalInfoLayer::makeBuildingRow() {
    auto row = buildingModel_->cloneWidget();
    row->setSwallowTouches(false);
    // The row's buttons act on whatever building the row shows at the time of the tap.
    const auto act = [this, w = row.get()](const std::string& button) {
        // The position is looked up at the tap and not stored, since rows shift as buildings move
        // or leave. A row no longer in the list gives a negative index and the tap is ignored.
        const long at = lay3_ ? lay3_->getIndex(w) : -1;
        if (at >= 0 && static_cast<std::size_t>(at) < records_.size())
            buildingButton(records_[static_cast<std::size_t>(at)].instId, button);
    };
    korvane::onTap(*row, [act] { act("btnInfo"); });
    for (const char* name : {"btnUpgrade", "btnSpeed", "btnCancel", "btnInfo"})
        if (auto b = under<ui::Widget>(row, name)) korvane::onTap(*b, [act, name] { act(name); });
    return row;
}

void PersonalInfoLayer::onUpgradeStarted(std::int64_t started) {
    const int instId = static_cast<int>(started);
    const auto* b = building(instId);
    if (b && !visible(*b)) return removeToShowBuilding(instId);
    // Only sets the flag; the next update computes the new keys, and the refill puts the row into
    // running mode.
    resort_ = true;
    LayerManager::removeLoading();
}

void PersonalInfoLayer::onUpgradeFinished(std::int64_t finished) {
    const int instId = static_cast<int>(finished);
    const auto* b = building(instId);
    LayerManager::removeLoading();
    if (!b) return;
    if (!visible(*b)) return removeToShowBuilding(instId);
    // The command center's level enters canUpGrade for the other buildings, so any key may have
    // changed and moving one record would not be enough.
    if (b->id() == mdl::BuildingType::CommandCenter) {
        resort_ = true;
        return;
    }
    replaceBuildingItem(instId);
}

void PersonalInfoLayer::onResort() {
    resort_ = true;
    LayerManager::removeLoading();
}

// Resource amounts decide canUpGrade, and with it the order, the colours and the dimmed buttons,
// so the whole list is sorted and filled again.
void PersonalInfoLayer::onResources() { resort_ = true; }

void PersonalInfoLayer::onSpeedup(int kind) {
    // Speed-ups of other kinds don't touch a building's times, so the list is left as it is.
    if (kind == mdl::SpeedupType::Building) resort_ = true;
}

}  // namespace korvane
