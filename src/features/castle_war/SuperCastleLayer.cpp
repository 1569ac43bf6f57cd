/*
 * Runs the panel of one castle on the world map: who holds it, its output, its countdowns, the
 * troops in garrison and the levy slots. The constructor reads the node detail, finds the castle's
 * config row and fills everything once; after that server events bring new data, which the
 * handlers check against this castle before filling the same parts again. detail_ is the shared
 * state that the garrison, the levy and the slot hooks read, so it is replaced before any of them
 * is refreshed. The list changes length as the levy comes and goes, which is why the place of the
 * garrison rows is looked up rather than stored. Attacking or using a slot opens the army screen
 * and closes the panel.
 */
#include "src/features/castle_war/SuperCastleLayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <google/protobuf/util/json_util.h>

#include "engine/core/Log.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/features/army/ArmyRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/SuperCastleLayer.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {

namespace {
namespace ui = engine::ui;

constexpr TextId kHolder = txt::castlepanel::Holder, kGarrison = txt::castlepanel::Garrison,
                 kTribute = txt::castlepanel::Tributes, kNextOutput = txt::castlepanel::NextOutput;

constexpr TextId kLevel = txt::castlepanel::LegionLevel;
constexpr TextId kStageLabel = txt::castlepanel::NPCAttackStage, kHolding = txt::castlepanel::HoldingTime,
                 kNpcAttack = txt::castlepanel::NPCAttack, kHandIn = txt::castlepanel::HandIn,
                 kOutput = txt::castlepanel::Output;
constexpr TextId kLevy = txt::castlepanel::Levy2, kGarrisonList = txt::castlepanel::GarrisonTroops,
                 kStage = txt::castlepanel::Stage, kSettling = txt::castlepanel::SecuringCastle,
                 kNobody = txt::homeboards::NoneText;
constexpr TextId kReinforce = txt::castlepanel::Reinforce, kProtectedNow = txt::castlepanel::CastleUnderProtection,
                 kSendButton = txt::army::Attack, kPlayerTroop = txt::castlepanel::Tanks,
                 kNpcTroop = txt::castlepanel::Defenders;
constexpr TextId kDataLost = txt::castlepanel::DataLost;
// Captions wider than these limits are handed to scaleInWidth. The spacing is the distance between
// the centres of neighbouring output items.
constexpr float kCaptionWidth = 220, kTroopCaptionWidth = 230, kItemSpacing = 145, kNameWidth = 130;
constexpr float kNameHeight = 60, kNameWideWidth = 140;
constexpr const char* kNoTime = "--:--";

double nowSecSuperCastle() { return static_cast<double>(Player::instance().getServerTime()); }

using viewnodes::setColour;
namespace SCN = nodes::SuperCastleLayer;

// A clock label counting `seconds` down, and its bar filling from `startScale` over the same time; without a
// run "--:--" and an empty bar.
void runTimer(engine::Node* label, engine::Node* barNode, const std::optional<castle_war::Run>& run) {
    // Old actions are stopped first, since this runs again at each refresh and a countdown still
    // running would write over the new one.
    auto* bar = dynamic_cast<ui::LoadingBar*>(barNode);
    if (label) label->stopAllActions();
    if (bar) bar->stopAllActions();
    // A run that has already reached zero is shown like no run at all.
    if (!run || run->seconds <= 0) {
        viewnodes::setText(label, kNoTime);
        if (bar) bar->setPercent(0);
        return;
    }
    if (label) {
        viewnodes::setText(label, UtilTools::formatTime(run->seconds));
        label->runAction(
            ui::CountTo::create(static_cast<float>(run->seconds), run->seconds, 0, ui::CountTo::Format::Clock));
    }
    if (bar) {
        bar->setPercent(run->startScale * 100);
        // The bar fills while the clock falls: a startScale of 0.25 begins at 25 percent and
        // reaches 100 when the clock reaches 0.
        bar->runAction(BarFill::create(static_cast<float>(run->seconds), run->startScale * 100, 100));
    }
}
}  // namespace

// The order of the steps matters: the id comes from the detail, the config row from the id, and
// the output, the base lines and the slots need that row. A castle without a row still opens, with
// an empty title.
SuperCastleLayer::SuperCastleLayer(const engine::Value& args) : ViewClass("SuperCastleLayer") {
    readDetail(args);
    castleId_ = castle_war::castleIdOf(detail_);
    x_ = detail_.x();
    y_ = detail_.y();
    row_ = GCfg("castleConfig").byKey(static_cast<std::int64_t>(castleId_));
    if (!row_) engine::log().warn("SuperCastleLayer: castle {} has no castleConfig row", castleId_);
    makeList();
    onTap(nodes::SuperCastleLayer::btnClose, [this] { close(); });
    onTap(nodes::SuperCastleLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::SuperCastleLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::SuperCastleLayer::btnAtk, [this] { attack(); });
    const auto* castle = tableRows<CastleConfigRow>().of(row_);
    viewnodes::setText(
        viewnodes::findIn(child(nodes::SuperCastleLayer::btnTitle).get(), nodes::SuperCastleLayer::Text_1),
        castle ? castle->castleName : std::string());
    setCaptions();
    buildOutput();
    // The main building comes first and the buff building serves when there is none. With neither,
    // the base lines keep the start values from setCaptions.
    const auto& special = detail_.specialnodeinfo();
    const proto::EmpireMainBldgNodeProto* base = special.has_mainbldginfo()   ? &special.mainbldginfo()
                                                 : special.has_buffbldginfo() ? &special.buffbldginfo()
                                                                              : nullptr;
    if (base) {
        // Remembered so that onNodeDetail can tell a castle that becomes protected while the panel
        // is open from one that already was.
        status_ = base->status();
        fillBase(*base);
    }
    // A super castle shows no tribute and no next output, and its hand-in block leaves the list;
    // fillBase skips the matching lines.
    if (castle_war::isSuper(castleId_)) {
        for (NodeName name : {nodes::SuperCastleLayer::labTributeTitle, nodes::SuperCastleLayer::labTribute,
                              nodes::SuperCastleLayer::labNextOutputTitle, nodes::SuperCastleLayer::labNextOutput})
            if (auto n = child(name)) n->setVisible(false);
        if (list_)
            if (auto hand = child(nodes::SuperCastleLayer::pnlHandIn))
                list_->removeItem(static_cast<std::size_t>(list_->getIndex(dynamic_cast<ui::Widget*>(hand.get()))));
    }
    // The slots must exist before refreshLevy, which uses them without a null check.
    makeLevySlots();
    // Counted after the hand-in block may have gone and before any garrison row is added, so it
    // covers the panel's own items alone.
    if (list_) ownItems_ = list_->getItems().size();
    fillGarrison();
    refreshLevy();
}

// The node detail the opener passed, as a message or in its JSON form.
void SuperCastleLayer::readDetail(const engine::Value& args) {
    if (auto d = args.messageAs<proto::MapNodeDetailProto>()) {
        detail_ = *d;
    } else if (args.isRecord()) {
        // A detail in its JSON form (a guide's or a test's).
        google::protobuf::util::JsonParseOptions options;
        // A record with fields the message does not know is still accepted.
        options.ignore_unknown_fields = true;
        if (!google::protobuf::util::JsonStringToMessage(args.toJson().dump(), &detail_, options).ok())
            engine::log().error("SuperCastleLayer: the node detail record does not parse; the panel stays empty");
    } else {
        engine::log().error("SuperCastleLayer: opened without a node detail; the panel stays empty");
    }
}

// The panel's list: its own items, and the garrison rows after them.
void SuperCastleLayer::makeList() {
    // Without the list the panel goes on with no garrison rows and no levy; later code checks
    // list_ or garrisonRows_ before using them.
    list_ = child<ui::ListView>(nodes::SuperCastleLayer::lvMain);
    if (!list_) return;
    // The three items are found by name and kept in members, because they are still needed after
    // being taken out of the list.
    for (const auto& item : list_->getItems()) {
        if (item->getName() == "garrisonRow") rowModel_ = item;
        if (item->getName() == "pnlLevyCaption") levyCaption_ = item;
        if (item->getName() == "LevyItem") levyItem_ = item;
    }
    // The template row must not show up as a troop, so it leaves the list and a clone of it
    // becomes the model for new rows.
    if (rowModel_) list_->removeItem(static_cast<std::size_t>(list_->getIndex(rowModel_.get())));
    list_->setItemModel(rowModel_ ? rowModel_->cloneWidget() : ui::Layout::create());
    garrisonRows_ = std::make_unique<RowWindow>(
        list_, [this](ui::Widget& row, std::size_t i) { fillRow(row, garrison_[i]); },
        [this](std::size_t i) -> const void* {
            // The key is a number dressed as a pointer. It serves as the identity of a row's
            // content and points to nothing, so it must not be dereferenced.
            return i < garrisonKeys_.size() ? reinterpret_cast<const void*>(garrisonKeys_[i]) : nullptr;
        });
    // The rows stand after the garrison caption, below the output, the levy and the hand-in.
    garrisonRows_->setLead([this]() -> std::size_t {
        // Asked anew each time, since removing the levy moves the caption. With the caption at
        // index 4 the rows begin at 5; without a caption they follow the panel's own items.
        auto caption = child(nodes::SuperCastleLayer::pnlGarrisonCaption);
        const long at = caption ? list_->getIndex(dynamic_cast<ui::Widget*>(caption.get())) : -1;
        return at >= 0 ? static_cast<std::size_t>(at) + 1 : std::min(ownItems_, list_->getItems().size());
    });
}

// The levy slots, each bound to the panel through its hooks.
void SuperCastleLayer::makeLevySlots() {
    CastleLevySlot::Panel hooks;
    // Hands out a reference to the member, so a slot that asks after a refresh sees the new
    // detail.
    hooks.detail = [this]() -> const proto::MapNodeDetailProto& { return detail_; };
    hooks.ownLegionHolds = [this] { return ownLegionHolds(); };
    // The player leads when the legion's owner id is the player's own character id. Until both
    // records are loaded the answer is no.
    hooks.playerLeadsLegion = [] {
        const auto& p = Player::instance();
        const auto& full = p.guildInfo.fullInfo();
        return full && p.charInfo && full->ownerhumanid() == p.charInfo->cid();
    };
    for (int i = 0; i < castle_war::kLevySlots; ++i) {
        // Node names count from 1 and slots from 0, so slot 0 uses "lay1Item1". If the node is
        // missing an empty layout takes its place, and the slot object still exists.
        auto node = levyItem_ ? viewnodes::findIn(levyItem_.get(), "lay1Item" + std::to_string(i + 1)) : nullptr;
        auto widget = node ? std::dynamic_pointer_cast<ui::Widget>(node->shared_from_this()) : ui::Layout::create();
        // Set anew on each turn because it carries the index of its slot, which openArmy passes on
        // to the army screen.
        hooks.openArmy = [this, i] { openArmy(i); };
        // The report screen gets its own copy of the troop, so replacing detail_ later does not
        // affect it.
        hooks.openReport = [](const proto::MovingTroopProto& t) {
            LayerManager::createLayer("SuperCastleReportLayer", nullptr,
                                      engine::Value(engine::MessagePtr(std::make_shared<proto::MovingTroopProto>(t))));
        };
        hooks.refuse = [](int text) {
            LayerManager::createModal("Popup11", engine::Value::record({{"str", TT(text).text()}}));
        };
        hooks.confirm = [](int text, std::function<void()> yes) {
            auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createModal(
                "Popup11", engine::Value::record({{"str", TT(text).text()}, {"btnVisible", true}})));
            // If the popup is not a MessageBox nothing is attached, and the action is then not
            // carried out.
            if (box) box->setSureCall(std::move(yes));
        };
        slots_[static_cast<std::size_t>(i)] = std::make_unique<CastleLevySlot>(i, widget, hooks);
        slots_[static_cast<std::size_t>(i)]->prepare(row_);
    }
}

SuperCastleLayer::~SuperCastleLayer() = default;

engine::ui::Widget* SuperCastleLayer::garrisonRow(std::size_t index) const {
    return garrisonRows_ ? garrisonRows_->rowOf(index) : nullptr;
}

std::size_t SuperCastleLayer::garrisonFills() const { return garrisonRows_ ? garrisonRows_->fills() : 0; }

// Subscriptions last from here to onExit, which clears them, so a panel off the stage does not
// react to the server.
void SuperCastleLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &SuperCastleLayer::onBriefEvent, this);
    events_.on(svr::S2C_MAP_GET_NODE_FULL_INFO, &SuperCastleLayer::onNodeEvent, this);
    events_.on(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, &SuperCastleLayer::onMainBldgEvent, this);
    events_.on<svr::S2C_TROOP_STATUS_CHANGED>(&SuperCastleLayer::onStatusEvent, this);
    events_.on(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, &SuperCastleLayer::onChangedEvent, this);
    events_.on(svr::S2C_RETURN_GUILD_TROOP_SUCCEED, &SuperCastleLayer::onReturnedEvent, this);
    scheduleUpdate();
}

void SuperCastleLayer::onExit() {
    events_.clear();
    unscheduleUpdate();
    ViewClass::onExit();
}

// The time is read once per frame, so all slots count against the same moment.
void SuperCastleLayer::update(float) {
    const double now = nowSecSuperCastle();
    for (auto& s : slots_)
        if (s) s->tick(now);
}

// Time has passed in the background, so the whole detail is asked for again and the clocks restart
// from the answer.
void SuperCastleLayer::onEnterForeground(double) { refresh(); }

// Sends the request and returns at once; the panel changes when a node detail arrives and reaches
// onNodeDetail.
void SuperCastleLayer::refresh() { ProtoBuilder::sendC2SGetNodeDetailedInfo(x_, y_); }

// ---- opening ----

void SuperCastleLayer::setCaptions() {
    // Adds the colon and, on request, fits the label to the caption width. The stage title below
    // is set by hand because it takes no colon.
    const auto caption = [this](NodeName name, TextId id, bool fit) {
        auto n = child(name);
        viewnodes::setText(n.get(), TT(id).text() + ":");
        if (fit) UtilTools::scaleInWidth(n, kCaptionWidth);
    };
    caption(SCN::labHolderTitle, kHolder, true);
    caption(SCN::labLevelTitle, kLevel, true);
    caption(SCN::labGarrisonTitle, kGarrison, true);
    caption(SCN::labTributeTitle, kTribute, true);
    caption(SCN::labNextOutputTitle, kNextOutput, true);
    viewnodes::setText(child(nodes::SuperCastleLayer::labStageTitle).get(), TT(kStageLabel).text());
    UtilTools::scaleInWidth(child(nodes::SuperCastleLayer::labStageTitle), kCaptionWidth);
    caption(SCN::labHoldTitle, kHolding, true);
    caption(SCN::labNpcTitle, kNpcAttack, true);
    caption(SCN::labHandInTitle, kHandIn, true);
    caption(SCN::labOutputTitle, kOutput, false);
    caption(SCN::labLevy, kLevy, false);
    caption(SCN::labGarrisonList, kGarrisonList, false);
    // Start values, which remain if the detail has no building information to replace them.
    viewnodes::setText(child(nodes::SuperCastleLayer::labGarrison).get(), "0");
    viewnodes::setText(child(nodes::SuperCastleLayer::labHoldTime).get(), kNoTime);
    if (auto bar = child<ui::LoadingBar>(nodes::SuperCastleLayer::barHold)) bar->setPercent(1);
    for (NodeName name : {SCN::labHolder, SCN::labLevel, SCN::labGarrison, SCN::labHoldTime})
        setColour(viewnodes::findIn(this, name), CLR::GREEN);
}

void SuperCastleLayer::buildOutput() {
    const auto entries = castle_war::tributeEntries(row_);
    const float n = static_cast<float>(entries.size());
    auto box = child(nodes::SuperCastleLayer::pnlOutput);
    const float mid = box ? box->getContentSize().width / 2 : 310;
    // Goes over the places in the layout and not over the entries, so that places without an item
    // are hidden.
    for (int k = 0; k < castle_war::kMaxTributeItems; ++k) {
        auto* place = box ? viewnodes::findIn(box.get(), "item" + std::to_string(k + 1)) : nullptr;
        if (!place) continue;
        const nlohmann::json* raw = k < static_cast<int>(entries.size())
                                        ? GCfg("ItemConfig").byKey(entries[static_cast<std::size_t>(k)].itemId)
                                        : nullptr;
        const ItemConfigRow* item = tableRows<ItemConfigRow>().of(raw);
        place->setVisible(item != nullptr);
        if (k < static_cast<int>(entries.size()) && !item)
            engine::log().warn("SuperCastleLayer: tribute item {} has no ItemConfig row",
                               entries[static_cast<std::size_t>(k)].itemId);
        if (!item) continue;
        const auto& entry = entries[static_cast<std::size_t>(k)];
        // Centres the row on the box: three items stand at -145, 0 and +145 from the middle, two
        // at -72.5 and +72.5. An entry without an item row is still counted in n and leaves a gap.
        place->setPositionX(mid + kItemSpacing * (static_cast<float>(k) - (n - 1) / 2));
        const std::int64_t quality = item->iconbg;
        const std::string frame(UtilTools::ItemBg(quality).value_or("gWhite.png"));
        const std::string& icon = item->icon;
        const std::string& name = item->name;
        if (auto* f = dynamic_cast<ui::ImageView*>(viewnodes::findIn(place, SCN::imgFrame)))
            f->loadTexture(frame, ui::ImageSource::Frame);
        if (auto* i = dynamic_cast<ui::ImageView*>(viewnodes::findIn(place, SCN::imgIcon)))
            i->loadTexture(icon, ui::ImageSource::Frame);
        auto* num = viewnodes::findIn(place, SCN::labNum);
        viewnodes::setText(num, UtilTools::resFormat(static_cast<double>(entry.count)));
        if (const auto c = UtilTools::Q2CLR(quality)) setColour(num, *c);
        if (auto* label = dynamic_cast<ui::Text*>(viewnodes::findIn(place, SCN::labName))) {
            // The wrap width has to be set before the text is measured, because the height depends
            // on where the lines break.
            label->setWrapWidth(kNameWidth);
            label->setString(name);
            const float h = label->getContentSize().height;
            if (h > kNameHeight) {
                // A name 90 high is scaled by 60 / 90, about 0.67, and wrapped at 140 / 0.67,
                // about 210. After scaling that is 140 wide on screen, and the wider wrapping also
                // takes fewer or equal lines.
                const float s = kNameHeight / h;
                label->setWrapWidth(kNameWideWidth / s);
                label->setScale(s);
            }
        }
        if (auto* tap = dynamic_cast<ui::Widget*>(viewnodes::findIn(place, SCN::imgIcon))) {
            // Works on a copy, since the row belongs to the shared config table. The added fields
            // give the notice its frame, colour, name and formatted count.
            nlohmann::json info = *raw;
            info["iconBg"] = frame;
            info["color"] = quality;
            info["itemName"] = name;
            info["count"] = UtilTools::resFormat(static_cast<double>(entry.count));
            const engine::Value card = engine::Value::record({{"Info", engine::Value::fromJson(info)}});
            korvane::onTap(*tap, [card] { LayerManager::createModal("NoticeLayer", card); });
        }
    }
}

// ---- base information ----

bool SuperCastleLayer::ownLegionHolds() const {
    // The test for a guild id above 0 matters: a player without a legion would otherwise match a
    // castle without a holder, both being 0.
    const auto& c = Player::instance().charInfo;
    const int holder = castle_war::holderOf(detail_);
    return c && c->guildid() > 0 && holder == c->guildid();
}

// Fills holder, stage and clocks from the building information. It runs at opening and again with
// each update, so each countdown it starts must first stop the one before.
void SuperCastleLayer::fillBase(const proto::EmpireMainBldgNodeProto& info) {
    if (const auto caption = castle_war::statusCaption(info.status()))
        viewnodes::setText(child(nodes::SuperCastleLayer::labHoldTitle).get(), TT(*caption).text());
    const double now = nowSecSuperCastle();
    const bool super = castle_war::isSuper(castleId_);
    if (!super) {
        // The holder is read from detail_, not from info; onNodeDetail therefore stores the new
        // detail before calling here.
        const bool held = castle_war::holderOf(detail_) > 0;
        viewnodes::setText(child(nodes::SuperCastleLayer::labTribute).get(), std::to_string(info.tributenumber()));
        if (auto lab = child(nodes::SuperCastleLayer::labNextOutput)) {
            lab->stopAllActions();
            // The time can already lie in the past. It is then shown as zero and no countdown
            // starts.
            const double next = castle_war::nextOutputSeconds(info, row_, now);
            viewnodes::setText(lab.get(), UtilTools::formatTime(std::max(next, 0.0)));
            if (next > 0)
                lab->runAction(ui::CountTo::create(static_cast<float>(next), next, 0, ui::CountTo::Format::Clock));
        }
        const auto& special = detail_.specialnodeinfo();
        auto stageLine = child(nodes::SuperCastleLayer::labStage);
        // Presence is tested because stage 0 and no stage at all would look the same by value.
        if (special.has_attackstage()) {
            std::string line = TF(kStage, {special.attackstage()}).text();
            if (const auto tail = castle_war::stageTail(special.attackstage(), held)) line += TT(*tail).text();
            viewnodes::setText(stageLine.get(), line);
            if (stageLine) stageLine->setVisible(true);
        } else if (stageLine) {
            stageLine->setVisible(false);
        }
        runTimer(child(nodes::SuperCastleLayer::labNpcTime).get(), child(nodes::SuperCastleLayer::barNpc).get(),
                 castle_war::npcAttackRun(detail_, row_, held, now));
    } else {
        for (NodeName name : {SCN::labStage, SCN::labStageTitle})
            if (auto n = child(name)) n->setVisible(false);
    }
    fillHolder(info);
    // Without a holder the holding clock is left as it stands.
    if (info.has_curoccupyguildinfo() && info.curoccupyguildinfo().guildid() > 0) {
        // Ten minutes held settle an ordinary castle: its holding time goes for as long as the panel is open.
        if (!super && info.curoccupyguildinfo().continueoccupytimetonow() >= castle_war::kSettledHoldMs)
            holdSettled_ = true;
        // Overrides the status caption written at the top, so it must come after it. Until the
        // castle is settled the title says that it is being secured.
        if (!super && !holdSettled_)
            viewnodes::setText(child(nodes::SuperCastleLayer::labHoldTitle).get(), TT(kSettling).text());
        runTimer(child(nodes::SuperCastleLayer::labHoldTime).get(), child(nodes::SuperCastleLayer::barHold).get(),
                 castle_war::holdingRun(info, now));
        for (NodeName name : {SCN::labHoldTitle, SCN::labHoldTime, SCN::barHoldBg})
            if (auto n = child(name)) n->setVisible(!holdSettled_);
    }
    // An ordinary castle that nobody holds passes no run, so its hand-in clock shows "--:--" and
    // an empty bar.
    if (!super)
        runTimer(child(nodes::SuperCastleLayer::labHandInTime).get(), child(nodes::SuperCastleLayer::barHandIn).get(),
                 castle_war::holderOf(detail_) > 0 ? castle_war::handInRun(info, row_) : std::nullopt);
}

// Three cases: the own legion is filled from data already at hand, another legion has to be asked
// for, and an unheld castle gets placeholder texts.
void SuperCastleLayer::fillHolder(const proto::EmpireMainBldgNodeProto& info) {
    if (!info.has_curoccupyguildinfo()) return;
    const int guild = info.curoccupyguildinfo().guildid();
    const auto& p = Player::instance();
    auto atk = child<ui::Button>(nodes::SuperCastleLayer::btnAtk);
    auto icon = child(nodes::SuperCastleLayer::imgAtk);
    if (guild > 0 && p.charInfo && guild == p.charInfo->guildid()) {
        const auto& full = p.guildInfo.fullInfo();
        if (full) {
            viewnodes::setText(child(nodes::SuperCastleLayer::labHolder).get(), full->name());
            viewnodes::setText(child(SCN::labLevel).get(), UtilTools::levelText(full->level()));
        } else {
            engine::log().warn("SuperCastleLayer: the own legion holds castle {} but its full info is missing",
                               castleId_);
            viewnodes::setText(child(nodes::SuperCastleLayer::labHolder).get(), TT(kDataLost).text());
        }
        if (atk) atk->setTitleText(TT(kReinforce).text());
        if (icon) icon->setVisible(false);
    } else if (guild > 0) {
        // The id is noted so that onGuildBrief can tell the answer to this request from brief
        // information about some other legion. The holder's name appears when that answer comes.
        askedGuild_ = guild;
        ProtoBuilder::sendC2SGetGuildBriefInfo(guild);
        if (atk) atk->setTitleText("");
        if (icon) icon->setVisible(true);
    } else {
        viewnodes::setText(child(nodes::SuperCastleLayer::labHolder).get(), TT(kNobody).text());
        viewnodes::setText(child(SCN::labLevel).get(), "--");
    }
}

// ---- garrison ----

void SuperCastleLayer::fillGarrison() {
    // A buff building brings no garrison; the rows and the count then stay as they were.
    if (!detail_.specialnodeinfo().has_mainbldginfo()) return;
    garrison_ = castle_war::garrison(detail_);
    // Equal troops keep their keys (the first of equal ones only); any other takes a new key.
    std::unordered_map<std::string, std::uintptr_t> kept;
    garrisonKeys_.clear();
    garrisonKeys_.reserve(garrison_.size());
    // With A and B known, a new list B, C, B gives the first B its old key, C a new one and the
    // second B another new one. Two rows thus do not share a key, even when their troops are
    // equal.
    for (const auto& t : garrison_) {
        // The serialised bytes are the troop's identity, so a change in any stored field gives it
        // a new key.
        std::string bytes = t.SerializeAsString();
        const auto old = garrisonKeyOf_.find(bytes);
        const std::uintptr_t key = old != garrisonKeyOf_.end() && !kept.count(bytes) ? old->second : nextGarrisonKey_++;
        garrisonKeys_.push_back(key);
        kept.emplace(std::move(bytes), key);
    }
    // Replacing the map forgets troops that have left, so it does not grow with each refresh.
    garrisonKeyOf_ = std::move(kept);
    viewnodes::setText(child(nodes::SuperCastleLayer::labGarrison).get(), std::to_string(garrison_.size()));
    // Called after garrison_ and garrisonKeys_ are both complete, because the row window reads
    // them through its callbacks.
    if (garrisonRows_) garrisonRows_->show(garrison_.size());
}

// Fills one row for a player's troop or an NPC one. A row may have shown another troop before, so
// the parts that vary are set in both cases, such as the visibility of the sub photo.
void SuperCastleLayer::fillRow(ui::Widget& row, const proto::MovingTroopProto& troop) {
    const bool player = troop.ownerid() > 0;
    std::string name;
    int photo = troop.senderphoto();
    if (player) {
        name = troop.sendername();
    } else {
        // An NPC troop is named after its city, else after this castle, else not at all.
        const auto* city = troop.npccityid() ? GCfg("NpcCity").byKey(static_cast<std::int64_t>(troop.npccityid()))
                                             : nullptr;
        name = city   ? city->value("name", std::string())
               : row_ ? row_->value("castleName", std::string())
                      : std::string();
        // Without a photo in the data one of ten is drawn at random, so the same defender may show
        // another face when its row is filled again.
        if (!troop.has_senderphoto()) photo = std::rand() % 10;
    }
    viewnodes::setText(viewnodes::findIn(&row, SCN::labName), name);
    if (auto* head = dynamic_cast<ui::ImageView*>(viewnodes::findIn(&row, SCN::imgHead)))
        head->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(photo)) + ".png", ui::ImageSource::Frame);
    if (auto* sub = dynamic_cast<ui::ImageView*>(viewnodes::findIn(&row, SCN::imgSubPhoto))) {
        const auto tex = player && troop.sendersubphoto() != 0 ? UtilTools::getSubPhoto(troop.sendersubphoto())
                                                               : std::nullopt;
        sub->setVisible(tex.has_value());
        if (tex) sub->loadTexture(*tex, ui::ImageSource::Frame);
    }
    auto* caption = viewnodes::findIn(&row, SCN::labCaption);
    viewnodes::setText(caption, TT(player ? kPlayerTroop : kNpcTroop).text());
    setColour(caption, CLR::GOLDEN);
    if (caption) UtilTools::scaleInWidth(caption->shared_from_this(), kTroopCaptionWidth);
    auto* count = viewnodes::findIn(&row, SCN::labCount);
    viewnodes::setText(count, UtilTools::resFormat(static_cast<double>(castle_war::tankCount(troop))));
    // The caption may have been shrunk, so its scaled width counts: x 100, width 300 and scale 0.5
    // put the number at 260.
    if (caption && count)
        count->setPositionX(caption->getPosition().x + caption->getContentSize().width * caption->getScaleX() + 10);
    // An NPC defender is shown under this row's name on the detail screen.
    const std::string showName = player ? std::string() : name;
    // The troop is captured by value, because garrison_ is replaced on refresh while the tap
    // handler lives on.
    const auto open = [troop, showName] {
        engine::Value troopValue(engine::MessagePtr(std::make_shared<proto::MovingTroopProto>(troop)));
        LayerManager::createLayer("SuperCastleReportLayer", nullptr,
                                  engine::Value::record({{"troop", troopValue}, {"showName", showName}}));
    };
    korvane::onTap(row, open);
    if (auto* info = dynamic_cast<ui::Widget*>(viewnodes::findIn(&row, SCN::btnInfo))) korvane::onTap(*info, open);
}

// ---- levy ----

void SuperCastleLayer::refreshLevy() {
    // Takes the levy caption and the slots out of the list at a safe stage and puts them back when
    // the stage rises. levyTakenOut_ makes sure that each move happens once per change and not at
    // each refresh.
    if (!list_ || !levyCaption_ || !levyItem_) return;
    const int stage = detail_.specialnodeinfo().attackstage();
    if (stage <= castle_war::kSafeStage) {
        if (!levyTakenOut_) {
            // The caption's index is kept for putting it back. The slots stand below the caption,
            // so removing them first leaves this index valid for the second removal.
            levyIndex_ = static_cast<std::size_t>(std::max(0L, list_->getIndex(levyCaption_.get())));
            list_->removeItem(static_cast<std::size_t>(list_->getIndex(levyItem_.get())));
            list_->removeItem(levyIndex_);
            levyTakenOut_ = true;
            list_->refreshView();
            if (garrisonRows_) garrisonRows_->show(garrison_.size());  // the rows' place moved up
        }
        return;
    }
    if (levyTakenOut_) {
        // The caption goes in first, so that the slots can follow it at the next index.
        list_->insertCustomItem(levyCaption_, levyIndex_);
        list_->insertCustomItem(levyItem_, levyIndex_ + 1);
        levyTakenOut_ = false;
        list_->refreshView();
        // The rows' place has moved down again, so they are laid out anew.
        if (garrisonRows_) garrisonRows_->show(garrison_.size());
    }
    // Entry i belongs to slot i. A positive entry is a troop's id and anything else empties the
    // slot; a slot beyond the end of the list keeps its state and just updates its stage lines.
    const auto& benefit = detail_.specialnodeinfo().mainbldginfo().benefittroops();
    for (int i = 0; i < castle_war::kLevySlots; ++i) {
        auto& s = *slots_[static_cast<std::size_t>(i)];
        if (i < benefit.size() && benefit[i] > 0) s.setTroop(benefit[i]);
        else if (i < benefit.size()) s.setEmpty();
        s.updateStageLines();
    }
}

// ---- refresh ----

void SuperCastleLayer::onNodeDetail(const proto::MapNodeDetailProto& d) {
    // Details of other castles arrive through the same event and must not overwrite this one.
    if (castle_war::castleIdOf(d) != castleId_) return;
    // Stored before anything is refreshed, since the garrison, the levy and parts of fillBase read
    // detail_ and not the argument.
    detail_ = d;
    LayerManager::removeLoading();
    if (!d.specialnodeinfo().has_mainbldginfo()) return;
    const auto& info = d.specialnodeinfo().mainbldginfo();
    // A panel opened on a castle that is already protected skips this check and stays open.
    if (status_ != mdl::EmpireBldgStatus::Protected) {
        if (castle_war::closesForProtection(status_, info.status())) {
            // The notice is given the parent, because this panel is about to be removed.
            engine::NodePtr parent = getParent() ? getParent()->shared_from_this() : nullptr;
            LayerManager::createNotice({TT(kProtectedNow), "word", parent});
            return close();
        }
        status_ = info.status();
    }
    fillBase(info);
    fillGarrison();
    refreshLevy();
}

// Carries the building alone: the base lines are filled again, while garrison and levy wait for a
// full detail.
void SuperCastleLayer::onMainBldgInfo(const proto::EmpireMainBldgNodeProto& info) {
    if (info.castleid() != castleId_) return;
    fillBase(info);
}

void SuperCastleLayer::onGuildBrief(const proto::GuildBriefInfoProto& brief) {
    LayerManager::removeLoading();
    if (askedGuild_ > 0 && brief.guildid() == askedGuild_)
        viewnodes::setText(child(nodes::SuperCastleLayer::labHolder).get(), brief.name());
}

void SuperCastleLayer::onChangedCastles(const std::vector<int>& ids) {
    for (int id : ids)
        if (id == castleId_) refresh();
}

void SuperCastleLayer::onTroopStatus(std::int64_t uniqid) {
    // A status change matters if the troop is in the current detail. The return after the first
    // match keeps it to one request.
    for (const auto& t : detail_.movingtroops())
        if (t.uniqid() == uniqid) return refresh();
}

void SuperCastleLayer::onTroopReturned(std::int64_t uniqid) {
    // The id is passed to each slot, since the panel does not keep track of which slot a troop
    // belongs to.
    for (auto& s : slots_)
        if (s) s->onReturned(uniqid);
    LayerManager::removeLoading();
}

void SuperCastleLayer::onNodeEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.empty()) return;
    // An event whose first argument is not the expected message is ignored, here and in the
    // handlers below.
    if (auto m = a[0].messageAs<proto::MapNodeDetailProto>()) onNodeDetail(*m);
}

void SuperCastleLayer::onMainBldgEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.empty()) return;
    if (auto m = a[0].messageAs<proto::EmpireMainBldgNodeProto>()) onMainBldgInfo(*m);
}

void SuperCastleLayer::onBriefEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.empty()) return;
    if (auto m = a[0].messageAs<proto::GuildBriefInfoProto>()) onGuildBrief(*m);
}

void SuperCastleLayer::onChangedEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    // The ids may come as lists, as single numbers or mixed: [3, 5] and 7 give 3, 5 and 7. Other
    // values are passed over.
    std::vector<int> ids;
    for (const auto& v : a) {
        if (v.isList())
            for (const auto& x : v.asList()) ids.push_back(static_cast<int>(x.asInt()));
        else if (v.isNumber()) ids.push_back(static_cast<int>(v.asInt()));
    }
    onChangedCastles(ids);
}

void SuperCastleLayer::onStatusEvent(const engine::ValueList& numbers) {
    if (!numbers.empty()) onTroopStatus(numbers[0].asInt());
}

void SuperCastleLayer::onReturnedEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (!a.empty() && a[0].isNumber()) onTroopReturned(a[0].asInt());
}

// ---- buttons ----

void SuperCastleLayer::close() {
    // Holds the panel alive through its own removal: the layer manager may drop the last other
    // reference, and getParent is still called on the panel afterwards.
    auto self = shared_from_this();
    LayerManager::removeLayer("SuperCastleLayer");
    // Covers a panel that is still attached to a parent after the layer manager's call.
    if (getParent()) removeFromParent();
}

void SuperCastleLayer::attack() {
    const auto& c = Player::instance().charInfo;
    // Without character data the level and the legion both count as 0, and attackRefusal decides
    // on those values.
    const int level = c ? c->lv() : 0;
    if (const auto refusal = castle_war::attackRefusal(level, row_, c ? c->guildid() : 0)) {
        // A missing legion is told in a popup; other refusals are short notices that name the
        // opening level and the castle.
        if (*refusal == txt::castlepanel::JoinLegionAttack) {
            LayerManager::createModal("Popup11", engine::Value::record({{"str", TT(*refusal).text()}}));
        } else {
            const int open = row_ ? row_->value("openLevel", 0) : 0;
            LayerManager::createNotice(
                {TF(*refusal, {open, row_ ? row_->value("castleName", std::string()) : std::string()}), "word",
                 shared_from_this()});
        }
        return;
    }
    openArmy(std::nullopt);
}

// Opens the army screen aimed at this castle's map position. An ordinary attack or reinforcement
// has no slot and leaves atkType out, while a levy slot sends its index there.
void SuperCastleLayer::openArmy(std::optional<int> slot) {
    engine::Value a = engine::Value::record();
    a["targetType"] = std::string(army::ArmTgtTyp::WorldPos);
    engine::Value pos = engine::Value::record();
    pos["x"] = x_;
    pos["y"] = y_;
    a["pos"] = pos;
    a["target"] = row_ ? row_->value("castleName", std::string()) : std::string();
    // The text's id is passed here, not the finished text.
    a["btnName"] = kSendButton.id();
    if (slot) a["atkType"] = *slot;
    // The tap that leads here may belong to a part of this panel, so the panel is kept alive until
    // the function ends.
    auto self = shared_from_this();
    LayerManager::createLayer("ArmyLayer", nullptr, a);
    close();
}

}  // namespace korvane
