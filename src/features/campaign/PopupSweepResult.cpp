/*
 * Runs a sweep as a loop of timed requests and server results, and draws its log. startSweep
 * checks the entry limits, opens a Round and schedules send; the answer reaches onBattleFinished,
 * which stores loot and repair cost, logs them and calls startSweep again while running_ holds.
 * Tank count changes go to the newest Round, so those that arrive before the result are the ones
 * its log shows. stopSweep is the common way out of the loop. The Leftovers are shared by the
 * windows and outlive them; they drive Global.inSweepStatus, so a result that arrives after
 * closing still counts as a sweep's.
 */
#include "src/features/campaign/PopupSweepResult.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyRules.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/ProcessReset.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/core/event/Subscriptions.h"
#include "src/ui/layout_nodes/PopupSweepResult.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {
namespace {

constexpr float kLineWidth = 400;
constexpr float kLineMargin = 10;
constexpr const char* kSendKey = "sweepRound";

// Sweep windows open now, and results of requests a closed window sent that have not come yet. Until such a
// result has come, the campaign screens must not take it for a challenge's, so the sweep flag stays set.
struct Leftovers {
    int open = 0;
    int owed = 0;
    Subscription lateResult, enterGame;  // held while results are owed
};
// A function-local static is built on the first call, so it is ready even when another static
// initialiser gets here first.
Leftovers& leftovers() {
    static Leftovers l;
    return l;
}
// Initialising this constant is what registers the reset. The reset replaces both counts and both
// subscriptions in one assignment.
const bool leftoversReset = registerReset(ResetLayer::Features, 20, "PopupSweepResult", [] { leftovers() = {}; });

// Has to run after a change to open or owed that can alter the result. oweResult leaves the call
// to onExit, which makes it once both counts are settled.
void updateSweepFlag() { Global.inSweepStatus = leftovers().open > 0 || leftovers().owed > 0; }

void forgetOwed(EventDispatcher& d);

// Registered last on the result's list, so every other listener has seen the result under the flag.
void swallowLateResult(EventDispatcher& d, const EventDispatcher::Args&) {
    // Two windows closed while waiting leave owed at 2: the first late result lowers it to 1 and
    // the subscriptions stay, the second brings it to 0 and forgetOwed drops them. While owed is
    // still above 0 the flag cannot change, so it is not updated here.
    if (--leftovers().owed <= 0) forgetOwed(d);
}
// A new enter-game record: the connection was made again and what was owed will not come.
void dropOwedOnEnterGame(EventDispatcher& d, const EventDispatcher::Args&) { forgetOwed(d); }

void forgetOwed(EventDispatcher& d) {
    auto& l = leftovers();
    l.owed = 0;
    l.lateResult.reset();
    l.enterGame.reset();
    updateSweepFlag();
}

// Called from onExit for a request whose result has not come. It takes over the wait from the
// closing window, whose own listeners are already gone.
void oweResult() {
    auto& d = globalDispatcher();
    auto& l = leftovers();
    ++l.owed;
    using Id = EventDispatcher::ListenerId;
    // One listener serves however many results are owed. A second subscription would lower owed
    // twice for a single result and clear the flag too early.
    if (!l.lateResult.active())
        l.lateResult = subscribe(d, svr::S2C_INSTANCE_BATTLE_FINISHED, Id::of(&swallowLateResult), &swallowLateResult);
    if (!l.enterGame.active())
        l.enterGame = subscribe(d, svr::S2C_ENTERGAMERET, Id::of(&dropOwedOnEnterGame), &dropOwedOnEnterGame);
}

using viewnodes::c4;

// The bottom left anchor is the one layoutLog places cells by. Callers that put the text inside a
// group set another anchor afterwards.
std::shared_ptr<engine::ui::Text> textCell(const std::string& words, Rgb colour = CLR::WHITE, float size = 22) {
    auto t = engine::ui::Text::create(words, "", size);
    t->setTextColor(c4(colour));
    t->setAnchorPoint({0, 0});
    return t;
}

std::shared_ptr<engine::ui::ImageView> picture(const std::string& name,
                                               engine::ui::ImageSource source = engine::ui::ImageSource::Frame) {
    auto image = engine::ui::ImageView::create(name, source);
    image->setAnchorPoint({0.5f, 0.5f});
    return image;
}

// A group of a fixed width holding its parts; its height follows the tallest part.
engine::NodePtr cellOf(float width, float height) {
    auto cell = engine::ui::Widget::create();
    cell->setAnchorPoint({0, 0});
    // The size given here is the one addCell and layoutLog measure. Parts added later do not
    // change it, so a part that reaches past it can overlap its neighbours in the log.
    cell->setSize({width, height});
    return cell;
}

engine::NodePtr titleCell(const std::string& words) {
    // As wide as a whole line, so a further cell added after the title wraps to the next line.
    auto cell = cellOf(kLineWidth, 44);
    cell->setName("cellTitle");
    auto bg = picture("gsubTitleBg.png", engine::ui::ImageSource::File);  // wider than a sheet's frames
    bg->setScale9Enabled(true);
    bg->setSize({kLineWidth, 40});
    bg->setPosition({kLineWidth / 2, 22});
    cell->addChild(bg);
    auto t = textCell(words, CLR::GOLDEN, 24);
    t->setAnchorPoint({0.5f, 0.5f});
    t->setPosition({kLineWidth / 2, 22});
    t->setName("labTitle");
    cell->addChild(t);
    return cell;
}

// Frame and icon with a caption under them.
engine::NodePtr rewardCell(const std::string& frame, const std::string& icon, const std::string& caption, Rgb colour,
                           float wrap = 0) {
    // At 130 wide, three of these fit on a line of 400 (390); a fourth would make 520 and wraps.
    auto cell = cellOf(130, 130);
    cell->setName("cellReward");
    auto bg = picture(frame);
    bg->setName("imgFrame");
    bg->setPosition({65, 88});
    bg->setScale(0.8f);
    cell->addChild(bg);
    auto ic = picture(icon);
    ic->setName("imgIcon");
    ic->setPosition({65, 88});
    ic->setScale(0.7f);
    cell->addChild(ic);
    // A wrap of 0 leaves the caption on one line.
    auto t = textCell(wrap > 0 ? stringAutoWrap(caption, wrap) : caption, colour, 18);
    t->setName("labCaption");
    // Anchored at its top edge, so a caption that wraps grows downwards, away from the frame.
    t->setAnchorPoint({0.5f, 1});
    t->setPosition({65, 40});
    cell->addChild(t);
    return cell;
}

engine::NodePtr lossCell(const std::string& icon, const std::string& name, int count) {
    // Two of these fill a line exactly, 200 + 200 = 400, because addCell wraps only when the sum
    // is greater than the line width.
    auto cell = cellOf(200, 80);
    cell->setName("cellLoss");
    auto ic = picture(icon);
    ic->setName("imgIcon");
    ic->setScale(0.6f);
    ic->setPosition({40, 40});
    cell->addChild(ic);
    auto n = textCell(stringAutoWrap(name, 90), CLR::RED, 18);
    n->setName("labName");
    n->setAnchorPoint({0, 0.5f});
    n->setPosition({80, 48});
    cell->addChild(n);
    auto c = textCell(std::to_string(count), CLR::RED, 18);
    c->setName("labCount");
    c->setAnchorPoint({0, 0.5f});
    c->setPosition({80, 18});
    cell->addChild(c);
    return cell;
}

}  // namespace

PopupSweepResult::PopupSweepResult(const engine::Value& args) : ViewClass("PopupSweepResult") {
    instanceId_ = args[0].asInt();
    for (const auto& u : args[1].asList())
        troop_.push_back({static_cast<int>(u["slotid"].asInt()), static_cast<int>(u["tankid"].asInt()),
                          static_cast<int>(u["tankcount"].asInt())});
    general_.staticid = static_cast<int>(args[2]["staticid"].asInt(-1));
    general_.level = static_cast<int>(args[2]["level"].asInt(-1));
    // The round count also picks the entry rule in startSweep: kMainLineRounds checks energy,
    // another number checks the chapter's remaining entries.
    sweepTimes_ = static_cast<int>(args[3].asInt(kMainLineRounds));
    if (instanceId_ <= 0) engine::log().warn("PopupSweepResult: no mission id in the open arguments");

    onTap(nodes::PopupSweepResult::btnClose, [this] {
        // Stopping first cancels the timed request. awaitingResult_ is left as it is, so onExit
        // can still record a result that is on its way.
        stopSweep();
        auto self = shared_from_this();  // the handler runs on this node
        removeFromParent();
    });
    onTap(nodes::PopupSweepResult::btnStop, &PopupSweepResult::toggleSweep);
    if (auto up = child(nodes::PopupSweepResult::upSide))
        if (auto t = viewnodes::childOf<engine::ui::Text>(up, nodes::PopupSweepResult::title))
            t->setString(TT(txt::sweep::Sweep2).text());
    if (auto t = child<engine::ui::Text>(nodes::PopupSweepResult::tx1)) t->setString(TT(txt::sweep::Diamonds).text());
    // The crystal icon and count follow the label, whatever its length in this language.
    if (auto t = child(nodes::PopupSweepResult::tx1)) {
        // With the label at x 100 and 80 wide, the icon goes to 100 + 80 + 22 = 202; if the icon
        // is 40 wide, the count goes to 202 + 20 + 6 = 228. Without an icon the count takes the
        // icon's place.
        float x = t->getPosition().x + t->getContentSize().width + 22;
        if (auto jewel = child(nodes::PopupSweepResult::imgJewel)) {
            jewel->setPosition({x, jewel->getPosition().y});
            x += jewel->getContentSize().width / 2 + 6;
        }
        if (auto num = child(nodes::PopupSweepResult::diamondNum)) num->setPosition({x, num->getPosition().y});
    }
    setStopButton(true);
    scroll_ = child<engine::ui::ScrollView>(nodes::PopupSweepResult::scroll);
    // addCell and layoutLog use scroll_ without a check, so a layout that lacks it has to fail
    // here.
    if (!scroll_) throw std::runtime_error("PopupSweepResult.csb has no scroll view \"scroll\"");
}

int PopupSweepResult::lostForGood(std::int64_t change) {
    if (change >= 0) return 0;
    const std::int64_t d = -change;
    // Adding 4 before dividing by 5 rounds up. A change of -7 gives d = 7 and (28 + 4) / 5 = 6
    // repairable, so 1 is lost; a change of -4 gives 20 / 5 = 4, so none is lost.
    const std::int64_t repairable = (4 * d + 4) / 5;  // ceil(0.8 d) in whole numbers
    return static_cast<int>(d - repairable);
}

std::int64_t PopupSweepResult::repairCost(const Player& p) {
    std::int64_t total = 0;
    for (const auto& row : army::repairRows(p)) total += row.crystal;
    return total;
}

void PopupSweepResult::onEnter() {
    ViewClass::onEnter();
    // Counted before startSweep, so the sweep flag is already set when the first request goes out.
    ++leftovers().open;
    updateSweepFlag();
    events_.on(svr::S2C_INSTANCE_BATTLE_FINISHED, &PopupSweepResult::onBattleFinished, this);
    events_.on(svr::S2C_BASE_TANK_COUNT_CHANGED, &PopupSweepResult::onBaseTankCount, this);
    events_.on(svr::S2C_RESOURCE_CHANGED, &PopupSweepResult::onResources, this);
    showDiamonds();
    // The first round starts here and not in the constructor: a refused start calls notice, and
    // shared_from_this works only once a shared_ptr owns the window.
    startSweep();
}

void PopupSweepResult::onExit() {
    // The listeners go first, so nothing that arrives from here on reaches a window that is
    // leaving.
    events_.clear();
    unschedule(kSendKey);
    pendingSend_ = false;
    // The request cannot be taken back, so its result is handed over to the shared count. A round
    // still in its countdown has sent nothing and owes nothing.
    if (awaitingResult_) {
        awaitingResult_ = false;
        oweResult();
    }
    // The reset can set open to 0 while a window is still shown. Without the clamp its exit would
    // leave -1, and the next window would bring the count only to 0, with the flag off.
    leftovers().open = std::max(0, leftovers().open - 1);
    updateSweepFlag();
    ViewClass::onExit();
}

void PopupSweepResult::notice(int textId) { LayerManager::createNotice({TT(textId), "word", shared_from_this()}); }

void PopupSweepResult::showDiamonds() {
    const auto& c = Player::instance().charInfo;
    if (auto t = child<engine::ui::Text>(nodes::PopupSweepResult::diamondNum))
        t->setString(UtilTools::resFormat(static_cast<double>(c ? c->diamondres() : 0)));
}

void PopupSweepResult::onResources(EventDispatcher&, const EventDispatcher::Args&) { showDiamonds(); }

void PopupSweepResult::setStopButton(bool running) {
    // The flag and the caption change together here; onBattleFinished and toggleSweep read
    // running_ to decide whether to go on.
    running_ = running;
    if (auto b = child<engine::ui::Button>(nodes::PopupSweepResult::btnStop))
        b->setTitleText(TT(running ? txt::sweep::Stop : txt::sweep::SweepAgain).text());
}

// Begins one round or ends the run. The checks come before the counter is raised and the Round is
// added, so a refused start leaves no empty entry in the log.
void PopupSweepResult::startSweep() {
    // With 10 rounds per run, the call after the tenth result finds 10 >= 10 and stops.
    if (sweepCounter_ >= sweepTimes_) return stopSweep();
    const auto& c = Player::instance().charInfo;
    if (sweepTimes_ == kMainLineRounds) {
        if (!c || c->energy() <= 0) {
            notice(txt::sweep::NoEnergyLeftSweep);
            return stopSweep();
        }
    } else {
        const auto* mission = tableRows<InstanceConfigRow>().byKey(instanceId_);
        if (!mission) engine::log().warn("PopupSweepResult: mission {} has no InstanceConfig row", instanceId_);
        const std::int64_t chapterId = mission ? mission->chapterId : 0;
        // Stays at 5 when the player's data has no entry for the chapter, so such a chapter is let
        // through; a matching entry replaces it with its own remaining count.
        std::int64_t left = 5;
        if (c)
            for (const auto& ch : c->chapters().chapters())
                if (ch.id() == chapterId) left = ch.remainedtimes();
        if (left <= 0) {
            notice(txt::sweep::NoEntriesLeftToday);
            return stopSweep();
        }
    }
    ++sweepCounter_;
    // Tank losses and the result are written to rounds_.back(), so the round has to exist before
    // its request is sent.
    rounds_.emplace_back();

    newLine();
    addCell(titleCell(TF(txt::sweep::Battle, {sweepCounter_}).text()));
    // Marked as waiting so that removeWaitingLine can take it out again; it works only while this
    // is the last line.
    newLine(true);
    auto wait = textCell(TT(txt::sweep::Fighting).text() + "...", CLR::RED);
    wait->setName("labWaiting");
    addCell(wait);
    layoutLog();

    const auto visible = engine::Director::instance().getVisibleSize();
    auto count = engine::Label::createWithBMFont("VipFont.fnt", "3");
    count->setName("countdown");
    count->setPosition(convertToNodeSpace({visible.width / 2, visible.height / 2}));
    addChild(count, 10);
    engine::Label* label = count.get();  // the label's own actions: they go with it
    auto show = [label](const char* n) { return engine::CallFunc::create([label, n] { label->setString(n); }); };
    // The label starts at 3, shows 2, 1 and 0 after one, two and three seconds, and removes itself
    // after the fourth. That adds up to kRoundSeconds, so a change to either needs the other
    // changed too.
    count->runAction(engine::Sequence::create(engine::DelayTime::create(1), show("2"), engine::DelayTime::create(1),
                                              show("1"), engine::DelayTime::create(1), show("0"),
                                              engine::DelayTime::create(1), engine::RemoveSelf::create()));

    pendingSend_ = true;
    scheduleOnce([this](float) { send(); }, kSendKey, kRoundSeconds);
}

void PopupSweepResult::send() {
    pendingSend_ = false;
    removeWaitingLine();
    layoutLog();
    // Set before the request goes out, since onBattleFinished ignores a result while this is
    // false.
    awaitingResult_ = true;
    ProtoBuilder::sendC2SEnterInstance(static_cast<int>(instanceId_), true, troop_, general_);
}

// Safe to call twice or with nothing scheduled: the waiting line is removed only if it is there. A
// request already sent is not cancelled; its result is still logged when it comes, but starts no
// further round.
void PopupSweepResult::stopSweep() {
    unschedule(kSendKey);
    pendingSend_ = false;
    removeWaitingLine();
    layoutLog();
    setStopButton(false);
}

void PopupSweepResult::onBattleFinished(EventDispatcher&, const EventDispatcher::Args& args) {
    // An earlier window's late result, or one this window never asked for.
    if (leftovers().owed > 0) return;
    if (!awaitingResult_) {
        engine::log().warn("PopupSweepResult: a battle result without a sweep request; ignored");
        return;
    }
    awaitingResult_ = false;
    auto report = args.empty() ? nullptr : args[0].messageAs<proto::InstanceBattleReportProto>();
    // Checked before rounds_.back() below, which is undefined on an empty vector.
    if (!report || rounds_.empty()) {
        engine::log().warn("PopupSweepResult: a battle result without its report; the sweep stops");
        return stopSweep();
    }
    // Zero is a victory; other values end the run and leave the round's reward at its default.
    if (report->result() != 0) {
        notice(txt::sweep::BattleLostSweepStops);
        return stopSweep();
    }
    Round& round = rounds_.back();
    round.reward = report->has_reward() ? report->reward() : proto::RewardProto{};
    const auto& p = Player::instance();
    const std::int64_t cost = repairCost(p);
    // The null check has to come first, as the comparison reads charInfo. repaireCost is filled in
    // only after this passes, so it has a value just for rounds whose repair could be paid.
    if (!p.charInfo || cost > p.charInfo->diamondres()) {
        notice(txt::sweep::NotEnoughDiamondsRepair);
        return stopSweep();
    }
    round.repaireCost = cost;
    if (cost > 0) ProtoBuilder::sendC2SRepairTank(0, false);
    // Has to come before startSweep, which adds a new Round and would make that one the newest.
    showNewestResult();
    if (running_) startSweep();
}

void PopupSweepResult::onBaseTankCount(EventDispatcher&, const EventDispatcher::Args& args) {
    // A short argument list counts as no change, and then the return below is taken before args[0]
    // is read. Gains also end there, because lostForGood gives 0 for them.
    const std::int64_t change = args.size() > 2 ? args[2].asInt() : 0;
    const int lost = lostForGood(change);
    if (lost <= 0 || rounds_.empty()) return;
    // Entries are not merged: two changes for one tank id give two cells in the log.
    rounds_.back().lost.emplace_back(static_cast<int>(args[0].asInt()), lost);
}

void PopupSweepResult::showNewestResult() {
    if (rounds_.empty()) return;
    const Round& round = rounds_.back();
    const auto& r = round.reward;
    newLine();
    addCell(textCell(TT(txt::sweep::Loot).text()));
    newLine();
    if (r.experience() > 0)
        addCell(rewardCell("gWhite.png", "zhandoujingyan.png",
                           TT(txt::things::Experience).text() + ":" + std::to_string(r.experience()), CLR::WHITE));
    if (r.gold() > 0)
        addCell(rewardCell("gWhite.png", "jinbi1.png", TT(txt::things::Gold).text() + ":" + std::to_string(r.gold()),
                           CLR::WHITE));
    if (r.energy() > 0)
        addCell(rewardCell("gWhite.png", "nengliang1.png",
                           TT(txt::things::Energy).text() + ":" + std::to_string(r.energy()), CLR::WHITE, 124));
    for (const auto& item : r.items()) {
        const std::int64_t id = item.id();
        std::string_view table;
        std::optional<ThingLook> row;
        switch (item.type()) {
            case 1:
            case 4:
                table = ItemConfigRow::kTable;
                row = thingLook(&ItemConfigRow::iconbg, tableRows<ItemConfigRow>().byKey(id));
                break;
            case 2:
                table = EquipsDataConfigRow::kTable;
                row = thingLook(&EquipsDataConfigRow::ColorLvl, tableRows<EquipsDataConfigRow>().byKey(id));
                break;
            case 3:
                table = PartsConfigRow::kTable;
                row = thingLook(&PartsConfigRow::quality, tableRows<PartsConfigRow>().byKey(id));
                break;
            // This continues the loop over the items, not the switch: a type without a table here
            // is skipped without a log entry.
            default: continue;
        }
        if (!row) {
            engine::log().warn("PopupSweepResult: reward {} of type {} has no {} row", item.id(), item.type(), table);
            continue;
        }
        const std::int64_t q = row->quality;
        // An unknown quality falls back to the white frame and white text, so the reward is still
        // shown.
        addCell(rewardCell(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")), row->icon,
                           row->name + ":" + std::to_string(item.num()), UtilTools::TankQuality(q).value_or(CLR::WHITE),
                           124));
    }

    newLine();
    addCell(textCell(TT(txt::sweep::RepairCost).text()));
    auto jewel = picture("jewel.png");
    jewel->setAnchorPoint({0, 0});
    addCell(jewel);
    addCell(textCell(UtilTools::resFormat(static_cast<double>(round.repaireCost.value_or(0))), CLR::GREEN));

    if (!round.lost.empty()) {
        newLine();
        addCell(textCell(TT(txt::sweep::TanksLost).text() + ":"));
        newLine();
        for (const auto& [tank, count] : round.lost) {
            const auto* row = tableRows<TankPropertyConfigRow>().of(GConfig::getTankProperty(tank));
            // A tank without a row still gets a cell, so its count appears even without a name.
            if (!row) engine::log().warn("PopupSweepResult: lost tank {} has no TankPropertyConfig row", tank);
            addCell(lossCell(row ? row->icon : std::string(), row ? row->name : std::string(), count));
        }
    }
    layoutLog();
}

void PopupSweepResult::toggleSweep() {
    if (running_) {
        stopSweep();
        notice(txt::sweep::SweepStopped);
    } else {
        // A new run counts from 1 again. lines_ is not cleared, so its rounds are logged below the
        // earlier ones.
        sweepCounter_ = 0;
        rounds_.clear();
        // Has to precede startSweep, which may refuse and set the button back through stopSweep.
        // The other way round, a refused run would be left marked as running.
        setStopButton(true);
        startSweep();
    }
}

// ---- the log ------------------------------------------------------------------------------------------

void PopupSweepResult::newLine(bool waiting) { lines_.push_back({{}, waiting}); }

// Appends to the last line, or opens a new one when the cell does not fit. The cell is kept both
// in lines_ and as a child of the scroll view, so removal has to undo both.
void PopupSweepResult::addCell(engine::NodePtr cell) {
    if (lines_.empty()) newLine();
    float width = 0;
    for (const auto& c : lines_.back().cells) width += c->getContentSize().width;
    // An empty line takes a cell of whatever width; otherwise a cell wider than kLineWidth would
    // leave a blank line above it.
    if (!lines_.back().cells.empty() && width + cell->getContentSize().width > kLineWidth) newLine();
    lines_.back().cells.push_back(cell);
    scroll_->addChild(cell);
}

void PopupSweepResult::removeWaitingLine() {
    if (lines_.empty() || !lines_.back().waiting) return;
    for (auto& c : lines_.back().cells) c->removeFromParent();
    lines_.pop_back();
}

// Places all lines anew from the top down, so it has to run after lines were added or removed. For
// a title (44) and a loss line (80), total is 200 + 54 + 90 = 344. In a shorter container the
// height becomes 344, top starts at 334, and the lines sit at 280 and 190.
void PopupSweepResult::layoutLog() {
    std::vector<float> heights;
    float total = 200;
    for (const auto& line : lines_) {
        float h = 0;
        for (const auto& c : line.cells) h = std::max(h, c->getContentSize().height * c->getScaleY());
        heights.push_back(h + kLineMargin);
        total += heights.back();
    }
    const auto inner = scroll_->getInnerContainerSize();
    // The container grows but does not shrink, also when the waiting line goes.
    const float height = std::max(total, inner.height);
    scroll_->setInnerContainerSize({inner.width, height});
    float top = height - kLineMargin;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        top -= heights[i];
        // Centres a line of full width: an inner width of 440 gives a left edge of 20. Shorter
        // lines start at the same edge.
        float x = (inner.width - kLineWidth) / 2;
        for (const auto& c : lines_[i].cells) {
            c->setAnchorPoint({0, 0});
            c->setPosition({x, top});
            x += c->getContentSize().width;
        }
    }
    scroll_->scrollToBottom(0.3f, true);
}

}  // namespace korvane
