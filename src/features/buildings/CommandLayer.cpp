/*
 * Shows the command centre in two tabs: the inherited upgrade page with a description of yield and
 * storage, and a list of secretaries with slots for generals. refreshSecItem is the centre of the
 * second tab: it reads one secretary from Player, draws the row and stores what it found in
 * records_, slots_ and bonus_. The tap handlers decide by that stored state and send requests
 * without changing the screen. The server's events then call refreshSecItem again, so the row
 * follows Player and not the tap.
 */
#include "src/features/buildings/CommandLayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/layout_nodes/CommandLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::ImageView;
using engine::ui::Text;

// The resource word of secretaries 1 to 5: iron, oil, copper, silicon, diamond.
constexpr std::array<int, CommandLayer::kSecretaries> kResourceWord{txt::things::IronMine, txt::things::OilWell,
                                                                    txt::things::CopperMine, txt::things::SiliconMine,
                                                                    txt::things::DiamondMine};
// Ordered by quality, 1 to 5 at index 0 to 4. The first frame also serves open slots without a
// general.
constexpr const char* kQualityFrames[] = {"jinglingbai.png", "jianglinglv.png", "jianglinglan.png", "jianglingzi.png",
                                          "jianglingcheng.png"};

const SecretaryConfigRow* secretaryConfig(int id) { return tableRows<SecretaryConfigRow>().byKey(std::int64_t{id}); }
// The secretary level that opens a general slot (0 to 4); 0 without a row.
int openLevel(int id, int slot) {
    const auto* row = secretaryConfig(id);
    if (!row || slot < 0 || slot > 4) return 0;
    // Slots count from 0 and the columns from 1, so slot 2 reads assistant3OpenLevel.
    const std::int64_t levels[] = {row->assistant1OpenLevel, row->assistant2OpenLevel, row->assistant3OpenLevel,
                                   row->assistant4OpenLevel, row->assistant5OpenLevel};
    return static_cast<int>(levels[slot]);
}
// Shrinks a node that is too wide and resets others to full size, so a short text after a long one
// is not left small. At a limit of 130, a width of 200 gives 0.65 and a width of 100 gives 1. It
// has to follow the text change, because the width comes from the text.
void fitWidthCommand(engine::Node& n, float width) {
    const float w = n.getContentSize().width;
    n.setScale(w > width ? width / w : 1.0f);
}

using viewnodes::under;

}  // namespace

// Builds the page's settings on the first call and returns the same object from then on, so the
// reference handed to the base class stays valid. The braced values go by position and must keep
// the member order of UpgradePageRules. The function has to be static, as the constructor calls it
// before the base class exists.
const UpgradePageRules& CommandLayer::rules() {
    static const UpgradePageRules r = [] {
        UpgradePageRules rules{"CommandLayer",
                               txt::command::NotEnoughResourcesUpgrade,
                               0,
                               true,
                               1,
                               UpgradeBar::InRangeOnly,
                               {{"labTime", "labNeedTime"},
                                {"btnLevelup", "btnLevelUp"},
                                {"btnGiveup", "btnGiveUp"},
                                {"btnSpeedup", "btnSpeedUp"},
                                {"labBarTime", "labLoading"},
                                {"labKind", "labSort"},
                                {"labIName", "labIron"},
                                {"labNeedI", "labNeedIron"},
                                {"labTotalIron", "labHaveIron"},
                                {"imgITrue", "imgItrue"},
                                {"labOName", "labOil"},
                                {"labNeedO", "labNeedOil"},
                                {"labTotalOil", "labHaveOil"},
                                {"imgOTrue", "imgOtrue"},
                                {"labCuName", "labCu"},
                                {"labNeedC", "labNeedCu"},
                                {"labTotalCu", "labHaveCu"},
                                {"imgCTrue", "imgCutrue"}},
                               false,
                               txt::command::BuildingHighestLevel,
                               txt::command::Upgrade};
        rules.maxLevelNoticeOnScene = true;
        return rules;
    }();
    return r;
}

CommandLayer::CommandLayer(const engine::Value& args) : UpgradePage(rules(), "CommandLayer.csb", args) {
    // Opened without a building id, the page falls back to the command centre; this has to happen
    // before start().
    if (id_ == 0) id_ = mdl::BuildingType::CommandCenter;
    if (auto b = child<Button>(nodes::CommandLayer::btnBuildInfo)) b->setTitleText(TT(txt::command::Building).text());
    if (auto b = child<Button>(nodes::CommandLayer::btnSec)) b->setTitleText(TT(txt::command::Secretaries).text());
    onTap(nodes::CommandLayer::btnBuildInfo, [this] { switchToPage(1); });
    onTap(nodes::CommandLayer::btnSec, [this] { switchToPage(2); });
    // Called from this constructor's body, because a virtual hook called from a base class
    // constructor would not reach the override in CommandLayer.
    start();
    // The secretary rows stay unfilled at this point; switching to page 2 fills them.
    switchToPage(1);
    showHelpButton();
}

void CommandLayer::onEnter() {
    UpgradePage::onEnter();
    events_.on(svr::S2C_SECRETARY_UPGRADED, &CommandLayer::upfraded, this);
    events_.on(svr::S2C_SECRETARY_GENERAL_CHANGED, &CommandLayer::changeraded, this);
}

void CommandLayer::onExit() {
    // Ends the subscriptions made in onEnter, so no event calls a layer that has left the scene.
    events_.clear();
    UpgradePage::onExit();
}

void CommandLayer::onShowFinished() { LayerManager::removeLoadingEx("loadingProtection"); }

// A new language changes the sentence itself, so the text is rebuilt instead of having its numbers
// replaced.
void CommandLayer::onLanguageChanged() { refreshDescription(true); }

void CommandLayer::afterRefresh() { refreshDescription(false); }

// The command centre's yield and capacity; the numbers change in place after the first fill.
void CommandLayer::refreshDescription(bool rebuild) {
    auto& p = Player::instance();
    // Level 0 has its figures taken from level 1.
    const auto* res = GConfig::getBuildingResourceConfig(id_, std::max(1, currentLevel_));
    const auto* resRow = tableRows<BuildingResourceConfigRow>().of(res);
    const std::int64_t yield = resRow ? resRow->yield : 0;
    const auto capacity = static_cast<std::int64_t>(std::floor(PlayerRules::getResourceCapacity(p, instId_)));
    // The keys "1" and "2" stand for yield and capacity, the first two arguments of the text built
    // below. The third argument is constant and needs no update. Changing the order of the
    // arguments means changing these keys.
    if (descriptionText_ && !rebuild) {
        descriptionText_->updateString("1", yield);
        descriptionText_->updateString("2", capacity);
        return;
    }
    auto box = child(nodes::CommandLayer::descriptionBox);
    if (!box) return;
    // The old text has to leave the box first, or a rebuild would draw two texts over each other.
    if (descriptionText_) descriptionText_->removeFromParent(true);
    descriptionText_ = StyledRichText::createNewInstanceWithFixBoard(*box);
    descriptionText_->showStringSimpleStyle(
        TF(txt::command::OutputResourceHourStorage, {yield, capacity, std::int64_t{10}}).text(), descriptionStyles());
}

void CommandLayer::switchToPage(int n) {
    // Any number other than 2 opens the first page.
    page_ = n == 2 ? 2 : 1;
    if (auto lay = child(nodes::CommandLayer::lay1)) lay->setVisible(page_ == 1);
    if (auto lay = child(nodes::CommandLayer::lay2)) lay->setVisible(page_ == 2);
    auto info = child<Button>(nodes::CommandLayer::btnBuildInfo), sec = child<Button>(nodes::CommandLayer::btnSec);
    // The tab highlight is switched for the pair, so it is skipped unless both buttons are there;
    // the pages themselves have already changed.
    if (info && sec) {
        const std::vector<Button*> group{info.get(), sec.get()};
        ViewsHelper::labelBtnSwitch(page_ == 1 ? *info : *sec, group, ViewsHelper::TabTextures{},
                                    {"btnBuildInfo", "btnSec"});
    }
    // Read again on each switch to this page, so changes in Player since the last visit show up.
    if (page_ == 2) updateLay2();
}

engine::NodePtr CommandLayer::row(int i) const { return child(fmt::format("secItem{}", i)); }

void CommandLayer::updateLay2() {
    for (int i = 1; i <= kSecretaries; ++i) {
        auto r = row(i);
        // A missing row is logged and skipped, and the remaining secretaries are still filled.
        if (!r) {
            engine::log().warn("CommandLayer: the layout has no row for secretary {}", i);
            continue;
        }
        if (auto up = under<Button>(r, nodes::CommandLayer::btnUp)) {
            up->setTitleText(TT(txt::command::LevelUp).text());
            if (auto label = up->getTitleRenderer()) fitWidthCommand(*label, 130);
        }
        refreshSecItem(i);
    }
    bindRows();
}

void CommandLayer::bindRows() {
    // updateLay2 comes here on each switch to page 2, and the flag keeps the handlers from being
    // attached again.
    if (rowsBound_) return;
    rowsBound_ = true;
    for (int i = 1; i <= kSecretaries; ++i) {
        auto r = std::dynamic_pointer_cast<engine::ui::Widget>(row(i));
        if (!r) continue;
        r->setTouchEnabled(true);
        r->addTouchEventListener([this, i](engine::ui::Widget*, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended) tapRow(i);
        });
        if (auto up = under<Button>(r, nodes::CommandLayer::btnUp))
            korvane::onTap(*up, [this, i] {
                // The record is looked up at the time of the tap, because refreshSecItem may have
                // replaced it since binding. The popup gets a copy of its own, so a later refresh
                // of the row does not change the message it holds.
                if (const auto& rec = records_[i - 1])
                    LayerManager::createModal(
                        "UpSceretaryLayer",
                        engine::Value(engine::MessagePtr(std::make_shared<proto::SecretaryProto>(*rec))));
            });
        // Slots count from 0, the layout's holders from 1: slot 0 is img_hero1.
        for (int j = 0; j < kSlots; ++j) {
            auto holder = r->getChildByName(fmt::format("img_hero{}", j + 1));
            auto btn = holder ? under<engine::ui::Widget>(holder, nodes::CommandLayer::btn) : nullptr;
            if (!btn) continue;
            btn->setTouchEnabled(true);
            btn->addTouchEventListener([this, i, j](engine::ui::Widget*, engine::ui::TouchEventType t) {
                if (t == engine::ui::TouchEventType::Ended) tapSlot(i, j);
            });
        }
    }
}

void CommandLayer::tapRow(int i) {
    // Rows of secretaries the player already has do not react here; for the others a notice names
    // the command centre level needed, 0 if the table has no row.
    if (records_[i - 1]) return;
    const auto* config = secretaryConfig(i);
    const std::string need = fmt::format("{}", config ? config->reqCommandLevel : 0);
    LayerManager::createNotice(
        {TT(txt::command::AvailableCommandCentreLevel).text() + need + TT(txt::command::Dot).text(), "word",
         shared_from_this()});
}

// Acts on the state left by the last refreshSecItem: a locked slot explains its opening level, an
// empty one opens the choice of a general, and a filled one asks the server to take its general
// out.
void CommandLayer::tapSlot(int i, int index) {
    const SlotState s = slots_[i - 1][index];
    if (s.kind == SlotState::Locked) {
        LayerManager::createNotice({TF(txt::command::SlotOpensSecretaryLevel, {std::int64_t{openLevel(i, index)}}),
                                    "word", shared_from_this()});
    } else if (s.kind == SlotState::Empty) {
        const auto* config = secretaryConfig(i);
        const std::int64_t type = config ? config->secretaryType : 0;
        LayerManager::showChooseGeneralLayer(
            getParent() ? getParent()->shared_from_this() : nullptr,
            [this, i, index](const engine::Value& card) {
                // Looked up again when the choice is made, since the row may have been refreshed
                // while the chooser was open. A card value that is no number is passed on as no
                // card.
                const auto& rec = records_[i - 1];
                chooseGeneral(rec ? std::optional<int>(rec->id()) : std::nullopt, index,
                              card.isNumber() ? std::optional<int>(card.asInt()) : std::nullopt);
            },
            engine::Value::record({{"resourceType", engine::Value(type)}}));
    } else if (const auto& rec = records_[i - 1]) {
        // s.card is the instance id of the card in the slot, not the static id of its general.
        ProtoBuilder::sendC2SSecretaryRemoveGeneral(rec->id(), index, s.card);
    }
}

// Sends the request and leaves the slot as it is; the row is redrawn when
// S2C_SECRETARY_GENERAL_CHANGED arrives.
void CommandLayer::chooseGeneral(std::optional<int> secretaryId, int slot, std::optional<int> cardInstId) {
    ProtoBuilder::sendC2SSecretaryAddGeneral(secretaryId, slot, cardInstId);
}

namespace {
// A slot's general: the face fitted into the frame, the "+level" badge, the frame of the general's quality.
void showGeneralInSlot(ImageView& btn, const GeneralConfigRow& general) {
    const auto size = btn.getContentSize();
    auto face = ImageView::create(general.smallIcon, engine::ui::ImageSource::Frame);
    face->setAnchorPoint({0, 0});
    const auto faceSize = face->getContentSize();
    // The smallest ratio keeps the whole face inside the frame without enlarging it: a 200 by 125
    // face in a 100 by 100 frame gets min(1, 0.5, 0.8) = 0.5. A picture without a size keeps its
    // scale, which avoids a division by zero.
    if (faceSize.width > 0 && faceSize.height > 0)
        face->setScale(std::min({1.0f, size.width / faceSize.width, size.height / faceSize.height}));
    btn.addChild(face);
    auto badge = ImageView::create("gNumBg.png", engine::ui::ImageSource::Frame);
    badge->setPosition({size.width * 0.75f, size.height * 0.17f});
    btn.addChild(badge);
    // The badge counts levels gained, so level 1 shows +0 and level 4 shows +3.
    auto plus = Text::create(fmt::format("+{}", general.level - 1), "", 20);
    plus->enableShadow(engine::Color4B(0, 0, 0, 255));
    plus->setAnchorPoint({1, 0});
    plus->setPosition({size.width, 0});
    btn.addChild(plus);
    const auto quality = static_cast<int>(general.quality);
    // The clamp keeps the index inside the five frames: quality 0 takes the first and quality 7
    // the last.
    btn.loadTexture(kQualityFrames[std::clamp(quality, 1, 5) - 1], engine::ui::ImageSource::Frame);
}

}  // namespace

// Translates a card's instance id into the static id that keys the general table; empty without
// character data or when the player no longer has the card.
std::optional<std::int64_t> CommandLayer::getGeneralid(int cardInstId) {
    const auto& c = Player::instance().charInfo;
    if (!c) return std::nullopt;
    for (const auto& card : c->generalcards().generalcards())
        if (card.instid() == cardInstId) return card.staticid();
    return std::nullopt;
}

void CommandLayer::refreshSecItem(int i) {
    // The id may come straight from a server message, and it indexes records_, slots_ and bonus_
    // below.
    if (i < 1 || i > kSecretaries) return;
    auto r = row(i);
    if (!r) return;
    auto& record = records_[i - 1];
    // Emptied before the search, so a secretary missing from Player is drawn as not available
    // instead of keeping old data.
    record.reset();
    if (const auto& c = Player::instance().charInfo)
        for (const auto& s : c->secretaries().secretary())
            if (s.id() == i) record = s;
    const auto* config = secretaryConfig(i);
    if (!config) engine::log().warn("CommandLayer: no secretaryConfig row for secretary {}", i);
    if (auto t = under<Text>(r, nodes::CommandLayer::name)) t->setString(config ? config->name : std::string());
    auto lv = under<Text>(r, nodes::CommandLayer::lv);
    auto info = under<Text>(r, nodes::CommandLayer::lab_secInfo);
    auto lock = under<ImageView>(r, nodes::CommandLayer::lock_state);
    auto up = under(r, nodes::CommandLayer::btnUp);
    if (record) {
        if (lv) lv->setString(TT(txt::command::Lv).text() + std::to_string(record->level()));
        const auto* upgrade = tableRows<SecretaryUpgradeRow>().of(PlayerRules::secretaryUpgradeRow(i, record->level()));
        if (info) info->setString(upgrade ? upgrade->propertyDec : std::string());
        if (lock) lock->loadTexture(ViewLang::getTex("unlocked.png"), engine::ui::ImageSource::Frame);
        if (up) up->setVisible(true);
    } else {
        // The picture names are easily confused: unlock.png marks a secretary the player does not
        // have, unlocked.png one the player has.
        if (lock) lock->loadTexture(ViewLang::getTex("unlock.png"), engine::ui::ImageSource::Frame);
        if (lv) lv->setString(TT(txt::command::Lv).text() + "0");
        if (info) info->setString(TT(txt::command::NotAvailableYet).text());
        if (up) up->setVisible(false);
    }
    if (lv) viewnodes::setColour(lv.get(), CLR::GOLDEN);
    if (info) fitWidthCommand(*info, 400);

    double bonus = 0;
    for (int j = 0; j < kSlots; ++j) {
        SlotState& s = slots_[i - 1][j];
        // Reset before the checks below, so that a skipped slot does not keep the card of an
        // earlier refresh.
        s = SlotState{};
        auto holder = r->getChildByName(fmt::format("img_hero{}", j + 1));
        auto btn = holder ? under<ImageView>(holder, nodes::CommandLayer::btn) : nullptr;
        auto icon = holder ? under<ImageView>(holder, nodes::CommandLayer::icon) : nullptr;
        // A slot is open from its level on: with an opening level of 3, a secretary at level 2 is
        // skipped and one at level 3 goes on. Skipped slots keep their present look.
        if (!record || openLevel(i, j) > record->level() || !btn) continue;
        std::optional<int> card;
        // The id of an entry is the slot's number from 0, and its value is the card's instance id.
        for (const auto& g : record->generals())
            if (g.id() == j) card = g.value();
        // Removes the face, badge and level of an earlier refresh, which would otherwise pile up
        // under the new ones.
        btn->removeAllChildren();
        btn->setColor(engine::Color3B{255, 255, 255});
        // Two steps lead to the general: the card's instance id gives the static id, and that
        // gives the table row. Either can fail, and the slot is then drawn as empty.
        const auto staticId = card ? getGeneralid(*card) : std::nullopt;
        const auto* general = staticId ? tableRows<GeneralConfigRow>().byKey(*staticId) : nullptr;
        if (card && !general) engine::log().warn("CommandLayer: card {} has no general row", *card);
        if (general) {
            showGeneralInSlot(*btn, *general);
            if (icon) icon->setVisible(false);
            bonus += general->resourceAddition;
        } else {
            // An open slot without a general, or with a card or row that is gone: an empty frame.
            btn->loadTexture(kQualityFrames[0], engine::ui::ImageSource::Frame);
            if (icon) {
                icon->loadTexture("plusSymbol.png", engine::ui::ImageSource::Frame);
                icon->setVisible(true);
            }
        }
        // The state follows the card, not the picture: a card without a general row looks empty
        // but counts as filled, so a tap asks for its removal.
        s.kind = card ? SlotState::Filled : SlotState::Empty;
        s.card = card.value_or(0);
    }
    bonus_[i - 1] = bonus;
    if (auto t = under<Text>(r, nodes::CommandLayer::lab_heroInfo)) {
        // The bonus is a sum of fractions, shown as a percentage: generals with 0.05 and 0.10 add
        // up to 0.15, passed to the text as 15.
        t->setString(bonus > 0 ? TF(txt::command::GeneralsYield, {TT(kResourceWord[i - 1]).text(), bonus * 100}).text()
                               : TT(txt::command::NoGeneralAssigned).text());
        fitWidthCommand(*t, 400);
    }
}

void CommandLayer::upfraded(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.size() < 2 || !a[1].isMessage()) return;
    // The message supplies just the id; the row is read from Player, which must already hold the
    // new level when this event arrives.
    if (auto s = a[1].messageAs<proto::SecretaryProto>()) refreshSecItem(s->id());
}

void CommandLayer::changeraded(EventDispatcher&, const EventDispatcher::Args& a) {
    // Done before the arguments are checked, so this layer closes even when the event carries no
    // usable message.
    LayerManager::removeLayer("MilitarySchoolLayer");
    // Here the secretary is the first argument, while in upfraded it is the second.
    if (a.empty() || !a[0].isMessage()) return;
    if (auto s = a[0].messageAs<proto::SecretaryProto>()) refreshSecItem(s->id());
}

}  // namespace korvane
