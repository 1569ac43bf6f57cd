/*
 * Runs a three-tab screen: entries to two wars, a list of war reports, and a contribution ranking
 * with a sliding side panel. The constructor wires the widgets, and onEnter() requests data,
 * subscribes to the answers and opens the first tab. A mail list answer goes through onMailList()
 * to rebuildReports(), which queues the reports; update() then moves them from queue_ to shown_ a
 * few per frame, and the row window draws from shown_. The ranking is recomputed from the player's
 * model when the third tab opens or castle data arrives.
 */
#include "src/features/legion_war/LegionInstanceLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Action.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionHeader.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/LegionInstanceLayer.h"

namespace korvane {

namespace {

namespace ui = engine::ui;

constexpr TextId kLegionInstanceTitleText = txt::legionwar::LegionWar, kDeleteAllText = txt::mail::Delete,
                 kReminderHead = txt::legionwar::WarReportReminder, kReminderOn = txt::settings::TurnOn,
                 kReminderOff = txt::settings::TurnOff;
constexpr TextId kModelText = txt::legioneconomy::WarContribution;
constexpr TextId kLegionInstanceTabTexts[3] = {txt::campaign::Campaign2, txt::mail::Reports,
                                               txt::legionwar::WarRanking};
// Tab k, its text and page node "lay" plus k + 1 belong together by index, so these arrays must
// keep the same order.
constexpr NodeName kTabNames[3] = {nodes::LegionInstanceLayer::btnLabFight, nodes::LegionInstanceLayer::btnLabReport,
                                   nodes::LegionInstanceLayer::btnLabRank};
constexpr TextId kRankHeads[4] = {txt::battle::Rank, txt::battle::Name, txt::legion::Level2,
                                  txt::legioneconomy::WarContribution2};
constexpr float kModelFit = 120, kHeadFit = 150, kPanelShift = 130, kSlideTime = 0.2f;
constexpr float kDragDrift = 30, kDragTravel = 70, kOutTapX = 200;
constexpr float kReportMaskTime = 2, kEntryMaxScale = 3;
const char* const kRankImages[3] = {"wh_rankfirst.png", "wh_ranksecond.png", "wh_rankthird.png"};

engine::Color3B c3LegionInstance(Rgb c) { return {c.r, c.g, c.b}; }

using viewnodes::under;

using viewnodes::setText;

// The list with its first row taken as its row model; null when the layout gave it none.
std::shared_ptr<ui::ListView> withRowModel(const std::shared_ptr<ui::ListView>& list, NodeName name) {
    // Without a row model no rows could be added, so such a list counts as absent and the callers'
    // null checks cover both cases.
    return viewnodes::takeRowModel(list.get(), "LegoinInstanceLayer.csb", name.name) ? list : nullptr;
}

void slide(const engine::NodePtr& node, float dx) {
    // The caller passes nodes straight from lookups, so one the layout lacks is skipped while the
    // others still slide.
    if (!node) return;
    node->stopAllActions();
    const auto at = node->getPosition();
    node->runAction(engine::MoveTo::create(kSlideTime, {at.x + dx, at.y}));
}

}  // namespace

LegionInstanceLayer::LegionInstanceLayer(const engine::Value&) : FullScreenPageBase("LegoinInstanceLayer.csb") {
    for (int k = 0; k < 3; ++k) {
        if (auto b = child<ui::Button>(kTabNames[k])) {
            b->setTitleText(TT(kLegionInstanceTabTexts[k]));
            // tabs_ holds plain pointers and owns nothing; the buttons must stay in the node tree
            // as long as the tabs are switched.
            tabs_.push_back(b.get());
        }
        pages_[static_cast<std::size_t>(k)] = child("lay" + std::to_string(k + 1));
    }
    if (pages_[0])
        entries_ = withRowModel(std::dynamic_pointer_cast<ui::ListView>(pages_[0]->getChildByName("list")),
                                nodes::LegionInstanceLayer::list);
    reports_ = withRowModel(child<ui::ListView>(nodes::LegionInstanceLayer::reportList),
                            nodes::LegionInstanceLayer::reportList);
    // The row window gets two callbacks: one fills a row for an index, the other tells which
    // report stands at that index by its address, or null past the end of shown_.
    if (reports_ && reports_->getItemModel())
        reportRows_ = std::make_unique<RowWindow>(
            reports_, [this](ui::Widget& row, std::size_t i) { fillReportRow(row, i); },
            [this](std::size_t i) -> const void* { return i < shown_.size() ? shown_[i].get() : nullptr; });
    ranks_ = withRowModel(child<ui::ListView>(nodes::LegionInstanceLayer::rankList),
                          nodes::LegionInstanceLayer::rankList);
    if (auto b = child<ui::Button>(nodes::LegionInstanceLayer::btnDeleteAll)) b->setTitleText(TT(kDeleteAllText));
    setText(child<ui::Text>(nodes::LegionInstanceLayer::txMailTips), TT(kReminderHead).text() + ":");
    for (int k = 0; k < 4; ++k) setText(child<ui::Text>("labRankHead" + std::to_string(k + 1)), TT(kRankHeads[k]));
    UtilTools::scaleInWidth(child(nodes::LegionInstanceLayer::labRankHead4), kHeadFit);
    if (auto b = child<ui::Button>(nodes::LegionInstanceLayer::btnModel)) {
        b->setTitleText(TT(kModelText));
        UtilTools::btnTitleInWidth(b, kModelFit);
    }
    // The side panel waits out of view, left of its place.
    if (auto panel = child(nodes::LegionInstanceLayer::dirList))
        panel->setPosition(panel->getPosition().x - kPanelShift, panel->getPosition().y);
    if (auto arrow = child<ui::ImageView>(nodes::LegionInstanceLayer::imgArrow))
        arrow->loadTexture("downarrow.png", ui::ImageSource::Frame);
    // The third page takes touches itself, so that a drag or tap on it can move the side panel
    // through onPanelTouch().
    if (auto lay3 = std::dynamic_pointer_cast<ui::Widget>(pages_[2])) {
        lay3->setTouchEnabled(true);
        lay3->addTouchEventListener(
            [this](ui::Widget* w, ui::TouchEventType t) { onPanelTouch(w, static_cast<int>(t)); });
    }
    onTap(nodes::LegionInstanceLayer::btnClose, [this] { close(); });
    // Pages are numbered from 1 and the loop from 0, hence k + 1.
    for (int k = 0; k < 3; ++k) onTap(kTabNames[k], [this, k] { switchToPage(k + 1); });
    onTap(nodes::LegionInstanceLayer::btnDeleteAll, [this] { deleteAll(); });
    onTap(nodes::LegionInstanceLayer::btnMailTips, [this] { toggleReminder(); });
    onTap(nodes::LegionInstanceLayer::btnSwitch, [this] { slidePanel(!panelIn_); });
    legion::bindTitle(
        *this, kLegionInstanceTitleText, [this] { close(); }, legion::TitleSound::Click);
    buildEntries();
    showReminder();
    showHelpButton();
}

void LegionInstanceLayer::onEnter() {
    FullScreenPageBase::onEnter();
    ProtoBuilder::sendC2SGetNodeDetailedInfo(UtilTools::SuperCastlePos.x, UtilTools::SuperCastlePos.y);
    Player::instance().mailMgr.requestMailList();
    // These handlers are dropped again in onExit(), so an answer that arrives after the screen has
    // left does not reach it.
    events_.on(svr::S2C_MAIL_LIST, &LegionInstanceLayer::onMailList, this);
    events_.on(svr::S2C_MAIL_INFO, &LegionInstanceLayer::onMailInfo, this);
    events_.on(svr::S2C_MAIL_REMOVE, &LegionInstanceLayer::onMailRemove, this);
    events_.on(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, &LegionInstanceLayer::onCastle, this);
    switchToPage(1);
    // Opening page 1 does not touch the ranking, so it is worked out here from the data at hand;
    // onCastle() repeats it when newer castle data comes.
    refreshRank();
    // The report fill runs in update(), so without this no report would ever be taken from the
    // queue.
    scheduleUpdate();
}

void LegionInstanceLayer::onExit() {
    events_.clear();
    unscheduleUpdate();
    FullScreenPageBase::onExit();
}

void LegionInstanceLayer::close() { LayerManager::removeLayer("LegoinInstanceLayer"); }

void LegionInstanceLayer::buildEntries() {
    if (!entries_) return;
    const char* images[2] = {"SectionBar_07_V2.png", "crossWarImg.png"};
    for (int k = 0; k < 2; ++k) {
        entries_->pushBackDefaultItem();
        // The item just added is the last one, so it is fetched by size minus one.
        ui::Widget* row = entries_->getItem(entries_->getItems().size() - 1);
        if (!row) continue;
        setText(under<ui::Text>(*row, nodes::LegionInstanceLayer::labTitle), "");
        if (auto bg = under<ui::ImageView>(*row, nodes::LegionInstanceLayer::imgBg)) {
            // The language's picture is a file of its own (larger than a sheet frame).
            bg->loadTexture(ViewLang::getTex(images[k]), ui::ImageSource::File);
            // The picture keeps its proportions inside the row, at most three times its size.
            const auto have = bg->getContentSize(), room = row->getContentSize();
            // The smallest factor wins, so the picture fits both ways. A 300 by 100 picture in a
            // 608 by 168 row gives 600 / 300 = 2 and 160 / 100 = 1.6, so it is scaled by 1.6. A
            // picture without size is left alone, as the division needs both sides above zero.
            if (have.width > 0 && have.height > 0)
                bg->setScale(
                    std::min({kEntryMaxScale, (room.width - 8) / have.width, (room.height - 8) / have.height}));
        }
        // The first entry replaces this screen with the war's own layer; the second opens on top
        // and leaves this screen in place.
        korvane::onTap(*row, [this, k] {
            if (k == 0) {
                LayerManager::createLayer("GuildWarLayer");
                close();
            } else {
                LayerManager::createLayer("CrossWarSelectRoom");
            }
        });
    }
    entries_->refreshView();
}

void LegionInstanceLayer::switchToPage(int n) {
    // A number outside 1 to 3 changes nothing, which also keeps the array indices below in range.
    if (n < 1 || n > 3) return;
    page_ = n;
    if (static_cast<std::size_t>(n) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(
            *tabs_[static_cast<std::size_t>(n - 1)], tabs_, ViewsHelper::TabTextures{},
            {std::string(kTabNames[0].name), std::string(kTabNames[1].name), std::string(kTabNames[2].name)});
    for (int k = 0; k < 3; ++k)
        if (pages_[static_cast<std::size_t>(k)]) pages_[static_cast<std::size_t>(k)]->setVisible(k + 1 == n);
    if (n == 2) {
        // The mask covers the wait for the list as well as the fill that follows: the answer
        // starts rebuildReports(), and update() removes the mask once the queue is used up.
        LayerManager::showLoading();
        Player::instance().mailMgr.requestMailList(mdl::MailBoxId::Guild);
    } else if (n == 3) {
        refreshRank();
    }
}

// ---- war reports ------------------------------------------------------------------------------------------

void LegionInstanceLayer::onMailList(EventDispatcher&, const EventDispatcher::Args&) {
    // The unread badge sits on the tab button, so it is brought up to date whichever page is open.
    if (auto tab = child(nodes::LegionInstanceLayer::btnLabReport))
        UtilTools::AddRedTipsWithNormalizedPos(tab, Player::instance().mailMgr.getUnreadGuildMailNum(), {1, 1});
    rebuildReports();
}

void LegionInstanceLayer::rebuildReports() {
    const auto& briefs = Player::instance().mailMgr.getGuildReport();
    // The queue is a copy of the list as it stands now, so later changes to the mail store do not
    // disturb a fill under way. Resetting next_ and shown_ makes a second list start from the top.
    queue_.assign(briefs.begin(), briefs.end());
    next_ = 0;
    // Set even for an empty list: the next update() then adds nothing, ends the fill and removes
    // the loading mask.
    fillActive_ = true;
    shown_.clear();
    // The window is emptied together with shown_, so no row goes on standing for a report that is
    // no longer there.
    if (reportRows_) reportRows_->show(0);
}

LegionInstanceLayer::~LegionInstanceLayer() = default;

engine::ui::Widget* LegionInstanceLayer::reportRow(std::size_t index) const {
    return reportRows_ ? reportRows_->rowOf(index) : nullptr;
}

std::size_t LegionInstanceLayer::reportFills() const { return reportRows_ ? reportRows_->fills() : 0; }

void LegionInstanceLayer::update(float dt) {
    FullScreenPageBase::update(dt);
    if (!fillActive_) return;
    int added = 0;
    // Seven reports take three frames, as 3, 3 and 1, and the short last one ends the fill. Six
    // take 3, 3 and then an empty frame that ends it.
    while (next_ < queue_.size() && added < kRowsPerFrame) {
        shown_.push_back(queue_[next_++]);
        ++added;
    }
    // The window is told the new total after shown_ has grown, because its callbacks read shown_
    // by index.
    if (added > 0 && reportRows_) reportRows_->show(shown_.size());
    // A third row pauses the fill until the next frame, the last one too.
    if (added == kRowsPerFrame) return;
    fillActive_ = false;
    queue_.clear();
    LayerManager::removeLoading();
}

void LegionInstanceLayer::fillReportRow(ui::Widget& row, std::size_t index) {
    // An index past the end, or an empty entry, leaves the row untouched.
    const MailBriefPtr brief = index < shown_.size() ? shown_[index] : nullptr;
    if (!brief) return;
    auto title = under<ui::Text>(row, nodes::LegionInstanceLayer::labTitle);
    setText(title, legion_war::reportTitle(*brief));
    if (title) title->setTextColor(c3LegionInstance(CLR::GOLDEN));
    setText(under<ui::Text>(row, nodes::LegionInstanceLayer::labTime),
            legion_war::tabsAsSpaces(legion_war::reportTime(*brief)));
    // opened_ outranks the brief's own status: a report opened here is drawn with status 1 even
    // while its brief still carries 0.
    if (auto icon = under<ui::ImageView>(row, nodes::LegionInstanceLayer::imgIcon))
        icon->loadTexture(legion_war::envelopeOf(opened_.count(brief->mailid()) ? 1 : brief->status()),
                          ui::ImageSource::Frame);
    // The row answers for the report it shows now (a row is carried along as the list scrolls).
    auto tapped = [this, index] { openReport(index); };
    korvane::onTap(row, tapped);
    // The button gets the same action as the row, so a tap on either opens the report.
    if (auto info = under<ui::Button>(row, nodes::LegionInstanceLayer::btnInfo)) korvane::onTap(*info, tapped);
}

void LegionInstanceLayer::openReport(std::size_t row) {
    if (row >= shown_.size() || !shown_[row]) return;
    const std::int64_t id = shown_[row]->mailid();
    // If the detail is already stored, the report is marked read and opened at once, with nothing
    // to wait for.
    if (auto detail = Player::instance().mailMgr.getMailDetail(id)) {
        showOpened(id);
        LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(detail)));
        return;
    }
    LayerManager::showLoading(kReportMaskTime);
    // One id is remembered at a time, so the latest tap counts. After taps on reports 41 and 42, a
    // detail for 41 no longer opens anything.
    awaited_ = id;
}

void LegionInstanceLayer::onMailInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    const auto mail = a.empty() ? nullptr : a[0].messageAs<proto::MailProto>();
    // Details also arrive for mails this screen did not ask about; without this test they would
    // pop up a report unbidden.
    if (!mail || !awaited_ || mail->mailid() != *awaited_) return;
    auto& store = Player::instance().mailMgr;
    // The message just serves to identify the mail. What is shown is the detail held by the mail
    // store, and just if its type is a war report.
    const MailBox* box = store.boxOfMail(mail->mailid());
    const MailDetailPtr detail = box ? box->detail(mail->mailid()) : nullptr;
    if (!detail || !legion_war::isReportType(detail->type())) return;
    // Cleared before the report opens, so a repeated message for the same mail does not open it
    // twice.
    awaited_.reset();
    showOpened(mail->mailid());  // a report whose detail had to be asked for is read as well
    LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(detail)));
}

void LegionInstanceLayer::showOpened(std::int64_t mailId) {
    // Kept, so that the row shows the report read when it is filled again after a scroll.
    opened_.insert(mailId);
    // A report scrolled out of sight has no row to repaint, and reportRow() gives null for it.
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (shown_[row] && shown_[row]->mailid() == mailId)
            if (auto* r = reportRow(row))
                if (auto icon = under<ui::ImageView>(*r, nodes::LegionInstanceLayer::imgIcon))
                    icon->loadTexture(legion_war::envelopeOf(1), ui::ImageSource::Frame);
}

// Delete all takes every war report of the legion in one request, unread ones too: a stray tap must not, so
// the box names what goes. With no report listed there is nothing to lose and no question.
void LegionInstanceLayer::deleteAll() {
    // The request is wrapped up and handed to the message box, so neither mask nor request happens
    // before the box calls it.
    const auto send = [] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SBatchDeleteMails(legion_war::reportTypes());
    };
    const auto& types = legion_war::reportTypes();
    std::int64_t mails = 0, unread = 0;
    for (const auto& b : Player::instance().mailMgr.getGuildReport()) {
        // Counts just the types the request names, so the question matches what will go. With
        // types 14 to 18, mails of types 14, 15 and 20 count as two.
        if (!b || std::find(types.begin(), types.end(), b->type()) == types.end()) continue;
        ++mails;
        if (b->status() == 0) ++unread;
    }
    MessageBox::askBeforeDeleting(*this, mails, unread, send);
}

void LegionInstanceLayer::onMailRemove(EventDispatcher&, const EventDispatcher::Args&) {
    // Rows are not taken out one by one: the whole list is asked for again, and its answer
    // rebuilds the reports. The mask goes when that fill ends.
    LayerManager::showLoading();
    Player::instance().mailMgr.requestMailList();
}

void LegionInstanceLayer::toggleReminder() {
    // The flag changes first, because both the stored value and the button drawn by showReminder()
    // are read from it. The flush writes the choice out right away.
    Global.guildMailRemind = !Global.guildMailRemind;
    auto& store = engine::UserDefault::instance();
    store.setBoolForKey(_KK(std::string(UtilTools::DefaultKey::GUILDMAILREMIND)), Global.guildMailRemind);
    store.flush();
    showReminder();
}

void LegionInstanceLayer::showReminder() {
    auto b = child<ui::Button>(nodes::LegionInstanceLayer::btnMailTips);
    if (!b) return;
    const bool on = Global.guildMailRemind;
    b->loadTextureNormal(on ? "button3.png" : "button4.png", ui::ImageSource::Frame);
    b->setTitleText(TT(on ? kReminderOn : kReminderOff));
}

// ---- war contribution ranking -----------------------------------------------------------------------------

void LegionInstanceLayer::onCastle(EventDispatcher&, const EventDispatcher::Args&) { refreshRank(); }

void LegionInstanceLayer::refreshRank() {
    const auto& full = Player::instance().guildInfo.fullInfo();
    // Without guild data or members the ranking last shown is kept instead of being emptied.
    if (!full || full->detail().members().empty()) return;
    const auto& me = Player::instance().charInfo;
    // The castle data is optional: a null pointer goes in when the character or that part of it is
    // absent.
    rankRows_ = legion_war::warRanking(*full, me && me->has_empiremainbldginfo() ? &me->empiremainbldginfo() : nullptr);
    if (!ranks_ || !ranks_->getItemModel()) return;
    while (ranks_->getItems().size() > rankRows_.size()) ranks_->removeLastItem();
    // Rows are reused. Going from five members to three drops two rows from the end; going up adds
    // new ones.
    for (std::size_t k = 0; k < rankRows_.size(); ++k) {
        if (ranks_->getItems().size() <= k) ranks_->pushBackDefaultItem();
        ui::Widget* row = ranks_->getItem(k);
        if (!row) continue;
        const auto& r = rankRows_[k];
        // Places 1 to 3 are k 0 to 2 and show a medal with an empty number; k 3 shows "4". The
        // medal images and colours have three entries each, so they must not be indexed without
        // this test.
        const bool top = k < 3;
        if (auto medal = under<ui::ImageView>(*row, nodes::LegionInstanceLayer::imgRank)) {
            medal->setVisible(top);
            if (top) medal->loadTexture(kRankImages[k], ui::ImageSource::Frame);
        }
        auto rank = under<ui::Text>(*row, nodes::LegionInstanceLayer::labRank);
        setText(rank, top ? "" : std::to_string(k + 1));
        auto name = under<ui::Text>(*row, nodes::LegionInstanceLayer::labName);
        setText(name, r.name);
        const Rgb colours[3] = {CLR::RED, CLR::GREEN, CLR::GOLDEN};
        // The colour is set for the lower places too, since a reused row may have held a coloured
        // name before.
        if (name) name->setTextColor(c3LegionInstance(top ? colours[k] : CLR::WHITE));
        setText(under<ui::Text>(*row, nodes::LegionInstanceLayer::labLevel), std::to_string(r.level));
        setText(under<ui::Text>(*row, nodes::LegionInstanceLayer::labContrib), std::to_string(r.singleWarContrib));
    }
    ranks_->refreshView();
}

void LegionInstanceLayer::slidePanel(bool in) {
    // The nodes move by a relative distance, so asking twice for the same state would push them a
    // further 130 out of place.
    if (in == panelIn_) return;
    panelIn_ = in;
    auto panel = child(nodes::LegionInstanceLayer::dirList);
    // Positive is to the right: +130 brings the panel in and -130 takes it back out. The switch,
    // ranking and its head move by the same amount and so keep their distance from it.
    const float shift = in ? kPanelShift : -kPanelShift;
    slide(panel, shift);
    slide(child(nodes::LegionInstanceLayer::btnSwitch), shift);
    slide(ranks_, shift);
    slide(child(nodes::LegionInstanceLayer::imgRankHead), shift);
    if (auto arrow = child<ui::ImageView>(nodes::LegionInstanceLayer::imgArrow))
        arrow->loadTexture(in ? "uparrow.png" : "downarrow.png", ui::ImageSource::Frame);
}

void LegionInstanceLayer::onPanelTouch(ui::Widget* w, int type) {
    const auto t = static_cast<ui::TouchEventType>(type);
    if (!w) return;
    const auto began = w->getTouchBeganPosition();
    if (t == ui::TouchEventType::Began) {
        // Each new touch starts with a clean flag, so the last drag does not block this one.
        panelMoved_ = false;
        return;
    }
    // While the finger moves its current point counts; for the remaining kinds of event it is the
    // end point.
    const auto at = t == ui::TouchEventType::Moved ? w->getTouchMovePosition() : w->getTouchEndPosition();
    const float dx = at.x - began.x, dy = at.y - began.y;
    // A sideways drag needs more than 70 across and less than 30 up or down. From (100, 200) to
    // (180, 210) slides the panel in; to (180, 240) it does not. The flag limits it to one slide
    // per touch.
    if (!panelMoved_ && std::fabs(dy) < kDragDrift) {
        if (dx > kDragTravel) {
            panelMoved_ = true;
            slidePanel(true);
        } else if (dx < -kDragTravel) {
            panelMoved_ = true;
            slidePanel(false);
        }
    }
    // A tap to the right of x 200 puts the panel away: down at 300 and up at 310 does it, down at
    // 150 does not. A touch that has already slid the panel is left out, or its release could undo
    // the slide.
    if (t == ui::TouchEventType::Ended && !panelMoved_ && began.x > kOutTapX && at.x > kOutTapX &&
        std::fabs(dx) < kDragTravel)
        slidePanel(false);
}

}  // namespace korvane
