/*
 * Shows the mailbox in three tabs, opens the screen that fits a tapped mail and deletes a tab's
 * mails in bulk. The briefs live in the player's mail store; updateView copies the current box's
 * pointers into rows_, and the row window calls fillRow for the rows it builds. On entering, the
 * view subscribes first and then asks the server for the three boxes; the first reply may switch
 * to a tab with unread mail, later ones just redraw. openRow shows a detail that is at hand, or
 * sets waitingForMailDetail_ so that onMailInfo opens the screen once the detail arrives.
 */
#include "src/features/mail/MailLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/MailLayer.h"

namespace korvane {
namespace {

namespace MT = mdl::MailType;
using engine::ui::TouchEventType;

using viewnodes::under;

std::string titleOrDefault(const proto::MailBriefProto& b) {
    return b.has_title() && !b.title().empty() ? b.title() : TT(txt::mail::NoTitle).text();
}

// A short decimal number (a map node type); absent for anything else.
std::optional<int> nodeTypeOf(const std::string& text) {
    // The three-digit limit keeps std::stoi from overflowing, so it cannot throw here. "12" gives
    // 12, while "-1", "1234" and a player's name give nothing.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

bool isDecimal(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string level(const proto::MailBriefProto& b) { return "Lv." + b.extraparam1(); }

// Skips empty parts so that a missing name leaves no double space: "Attack", "" and "Lv.3" become
// "Attack Lv.3".
std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// Returns the store's own list, not a copy, so its content follows the store. A tab other than
// reports or system falls back to the normal box.
const MailBriefList& boxOf(int tab) {
    auto& store = Player::instance().mailMgr;
    return tab == MailLayer::REP_LIST   ? store.getReport()
           : tab == MailLayer::SYS_LIST ? store.getSystem()
                                        : store.getNormal();
}

// Status 0 is unread; null entries are not counted.
std::int64_t unreadIn(const MailBriefList& briefs) {
    return std::count_if(briefs.begin(), briefs.end(), [](const auto& b) { return b && b->status() == 0; });
}

}  // namespace

// The mail types that a bulk delete on this tab asks the server to remove. deleteCount uses the
// same lists, so the question and the request cover the same kinds. An unknown tab gets an empty
// list.
const std::vector<int>& MailLayer::deleteTypes(int tab) {
    static const std::vector<int> normal{1, 12}, report{3, 4, 5, 6, 7, 8, 9, 22, 23}, system{2, 19}, none;
    return tab == NOR_LIST ? normal : tab == REP_LIST ? report : tab == SYS_LIST ? system : none;
}

// Builds a row's title and subline from the brief alone, so the list needs no mail details. The
// meaning of extraparam2 depends on the type: a node type for an attacked mine, a name for an
// attacked base or the sender line of a player's mail.
MailLayer::RowText MailLayer::rowText(const proto::MailBriefProto& b) {
    RowText r;
    const int type = b.type();
    switch (type) {
        case MT::AttackerMineReport: {
            // An extraparam2 that is no known node type drops the mine name: "3" names the oil
            // well, while "9" leaves just the attack text and the level.
            const auto node = nodeTypeOf(b.extraparam2());
            const auto mine = node ? InfoHelper::mineName(*node) : std::nullopt;
            r = {joined({TT(txt::mail::AttackOn).text(), mine.value_or(""), level(b)}),
                 TT(txt::mail::BattleReport).text()};
            break;
        }
        case MT::AttackerPlayerBaseReport:
            r = {joined({TT(txt::mail::AttackOn).text(), b.extraparam2(), level(b)}),
                 TT(txt::mail::BattleReport).text()};
            break;
        case MT::SpyReport: {
            // For a spy report this is either a name, shown as it is, or a node type. "2" becomes
            // the copper mine; "0" and "9" lie outside 1 to 5 and add nothing to the title.
            const std::string& p = b.extraparam2();
            std::string what;
            if (!isDecimal(p)) {
                what = p;
            } else if (const auto n = nodeTypeOf(p); n && *n >= 1 && *n <= 5) {
                what = InfoHelper::mineName(*n).value_or("");
            }
            r = {joined({TT(txt::mail::Scouting).text(), what, level(b)}), TT(txt::mail::SpyReport).text()};
            break;
        }
        case MT::DefendMineReport:
        case MT::DefendPlayerBaseReport:
            r = {joined({TT(txt::mail::Alert).text(), b.extraparam2(), level(b), TT(txt::mail::Attacked).text()}),
                 TT(txt::mail::BattleReport).text()};
            break;
        case MT::AttackerReturnOnFreeSpace:
            r = {TT(txt::mail::TroopReturnedTileEmpty).text(), TT(txt::mail::BattleReport).text()};
            break;
        case MT::AttackerReturnOnAlreadyOccupied:
            r = {TT(txt::mail::TroopReturnedTileTaken).text(), TT(txt::mail::BattleReport).text()};
            break;
        case MT::AttackReturnOnProtected:
            r = {TT(txt::mail::TroopReturnedTargetUnder).text(), TT(txt::mail::BattleReport).text()};
            break;
        case MT::Normal:
        case MT::System:
        case MT::Report: r = {titleOrDefault(b), TT(txt::mail::Notice).text()}; break;
        case MT::UserSentMail:
            r = {titleOrDefault(b), b.has_extraparam2() ? b.extraparam2() : TT(txt::mail::Player).text()};
            break;
        case MT::PlayerPowerRankingActivityReward:
            r = {TT(txt::mail::PowerRankingReward).text(), TT(txt::mail::Ranking).text()};
            break;
        case MT::ReturnCollectTroopWithNotEnergy:
            r = {TT(txt::mail::GatheringTroopReturned).text(), TT(txt::mail::Notice).text()};
            break;
        case MT::CastleCollectingTroopReturned:
            r = {TT(txt::mail::CastleGatherersReturned).text(), TT(txt::mail::Notice).text()};
            break;
        case MT::ReturnedByGuildLeader:
            r = {TT(txt::mail::SentHomeLegionLeader).text(), TT(txt::mail::Notice).text()};
            break;
        case MT::ReturnTroopForCastleSlotBusy:
            r = {TT(txt::mail::CastleSlotsFullTroop).text(), TT(txt::mail::Notice).text()};
            break;
        default:
            // A type without a title of its own (a guild-friend return among them) still gets its row.
            r = {titleOrDefault(b), TT(txt::mail::Notice).text()};
            break;
    }
    // Runs after the switch because the subtype overrules the title of whatever type was matched;
    // the subline stays.
    if (b.subtype() == mdl::MailSubtype::LevelupReward) r.title = TT(txt::mail::LevelUpReward).text();
    else if (b.subtype() == mdl::MailSubtype::CrossWarResult) r.title = TT(txt::mail::CrossServerWarResult).text();
    return r;
}

// Picks the envelope picture from the status and the attachment. No value means that fillRow hides
// the picture, as for a mail of status 2 without a reward.
std::optional<std::string> MailLayer::envelope(const proto::MailBriefProto& b) {
    const bool attachment = b.hasreward();
    switch (b.status()) {
        case 0: return attachment ? "envelopeAttachment_fold.png" : "envelope_fold.png";
        case 1: return attachment ? "envelopeAttachment_unfold.png" : "envelope_unfold.png";
        case 2: return attachment ? std::optional<std::string>("envelope_unfold.png") : std::nullopt;
        default: return std::nullopt;
    }
}

// Maps a mail type to the name of the layer that shows it. An empty name means there is no such
// layer, and showSubLayer then logs the mail instead of opening it.
std::string MailLayer::screenOf(int type) {
    switch (type) {
        case MT::Normal:
        case MT::UserSentMail:
        case MT::AttackerReturnOnFreeSpace:
        case MT::AttackerReturnOnAlreadyOccupied:
        case MT::AttackReturnOnProtected:
        case MT::ReturnCollectTroopWithNotEnergy:
        case MT::ReturnTroopForCastleSlotBusy: return "MailCheckLayer";
        case MT::AttackerMineReport:
        case MT::AttackerPlayerBaseReport:
        case MT::DefendMineReport:
        case MT::DefendPlayerBaseReport: return "MailReportLayer";
        case MT::SpyReport: return "MailSpyReportLayer";
        case MT::LadderPVPAttackerReport:
        case MT::LadderPVPDefenderReport: return "MailPVPBattleReportLayer";
        case MT::System:
        case MT::PlayerPowerRankingActivityReward: return "MailAttachmentLayer";
        case MT::CastleCollectingTroopReturned:
        case MT::ReturnedByGuildLeader:
        case MT::Report: return "CommonReportLayer";
        default: return {};
    }
}

// Opens the screen for a detail and hands the message over inside a Value. The loading display is
// removed on each path, including a null detail or a type without a screen; otherwise it would
// stay up after openRow had shown it.
void MailLayer::showSubLayer(const std::shared_ptr<proto::MailProto>& detail) {
    const std::string screen = detail ? screenOf(detail->type()) : std::string();
    if (!screen.empty()) LayerManager::createLayer(screen, nullptr, engine::Value(engine::MessagePtr(detail)));
    else if (detail)
        engine::log().info("MailLayer: mail {} of type {} has no screen", detail->mailid(), detail->type());
    LayerManager::removeLoading();
}

MailLayer::MailLayer(const engine::Value&) : ViewBase("MailLayer.csb") {
    list_ = child<engine::ui::ListView>(nodes::MailLayer::list);
    viewnodes::takeRowModel(list_.get(), "MailLayer.csb", "list");
    // Without the list widget there is no window, so later uses of window_ check for null. The
    // second callback gives a brief's address as the row's identity, or null past the end.
    if (list_)
        window_ = std::make_unique<RowWindow>(
            list_, [this](engine::ui::Widget& row, std::size_t i) { fillRow(row, i); },
            [this](std::size_t i) -> const void* { return i < rows_.size() ? rows_[i].get() : nullptr; });
    onTap(nodes::MailLayer::btnClose, [this] { close(); });
    onTap(nodes::MailLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::MailLayer::btnLab1, [this] { switchToPage(1); });
    onTap(nodes::MailLayer::btnLab2, [this] { switchToPage(2); });
    onTap(nodes::MailLayer::btnLab3, [this] { switchToPage(3); });
    onTap(nodes::MailLayer::btnDelete, [this] { askToDelete(); });
    // The empty list means no receivers are filled in beforehand.
    onTap(nodes::MailLayer::btnCompose,
          [] { LayerManager::createLayer("MailComposeLayer", nullptr, engine::Value::list()); });
    onTap(nodes::MailLayer::btnFriend, [this] {
        close();
        LayerManager::createLayer("SocialityLayer", nullptr, engine::Value::record());
    });
    if (auto title = child(nodes::MailLayer::btnTitle))
        viewnodes::setText(under<engine::ui::Text>(*title, nodes::MailLayer::Text_1), TT(txt::mail::Mailbox).text());
    const std::pair<NodeName, int> captions[] = {
        {nodes::MailLayer::btnDelete, txt::mail::Delete},  {nodes::MailLayer::btnCompose, txt::mail::Write},
        {nodes::MailLayer::btnFriend, txt::mail::Friends}, {nodes::MailLayer::btnLab1, txt::mail::Mail},
        {nodes::MailLayer::btnLab2, txt::mail::Reports},   {nodes::MailLayer::btnLab3, txt::homelayer::System}};
    for (const auto& [name, id] : captions)
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(id).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::MailLayer::textTotal), TT(txt::mail::Total).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::MailLayer::textUnread), TT(txt::mail::Unread).text());
    // Pushed in tab order, because switchToPage takes tabs_[tab - 1] and updateView pairs tabs_[t]
    // with box t + 1.
    for (NodeName name : {nodes::MailLayer::btnLab1, nodes::MailLayer::btnLab2, nodes::MailLayer::btnLab3})
        if (auto b = child<engine::ui::Button>(name)) tabs_.push_back(b.get());
    // Draws what the store already holds before any reply. It has to follow the filling of tabs_
    // and the creation of window_, which it uses.
    switchToPage(NOR_LIST);
    justEnteredLayer_ = false;
}

MailLayer::~MailLayer() = default;

void MailLayer::onEnter() {
    ViewBase::onEnter();
    // The handlers are registered before the requests go out below, so that no reply can arrive
    // without a listener.
    events_.on<svr::S2C_MAIL_LIST>(&MailLayer::onGetMailList, this);
    events_.on<svr::S2C_MAIL_INFO>(&MailLayer::onMailInfo, this);
    events_.on<svr::S2C_MAIL_REMOVE>(&MailLayer::deleteMailSucceed, this);
    events_.on<svr::S2C_MAIL_GOTTEN>(&MailLayer::onGotten, this);
    // Makes the next list reply choose the tab; see onGetMailList.
    justEnteredLayer_ = true;
    LayerManager::showLoading();
    for (int box : {mdl::MailBoxId::Normal, mdl::MailBoxId::Report, mdl::MailBoxId::System})
        ProtoBuilder::sendC2SGetMailList(box);
}

void MailLayer::onExit() {
    // After this, replies no longer reach the view while it is off the stage; onEnter subscribes
    // again.
    events_.clear();
    justEnteredLayer_ = false;
    ViewBase::onExit();
}

void MailLayer::close() { LayerManager::removeLayer("MailLayer"); }

void MailLayer::switchToPage(int tab) {
    // A tab outside the range is ignored and the current page stays.
    if (tab < NOR_LIST || tab > SYS_LIST) return;
    if (static_cast<std::size_t>(tab) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(tab - 1)], tabs_);
    listType_ = tab;
    updateView();
}

void MailLayer::updateView() {
    // The store keeps the box newest first; the copy takes pointers only, so a reply of n briefs costs
    // O(n) here, and the rows built stay those in sight however long the box is (a row shows the same
    // brief until a reply replaces it).
    const auto& box = boxOf(listType_);
    rows_.clear();
    rows_.reserve(box.size());
    // Null entries are dropped here, which lets fillRow and openRow dereference a row's brief
    // without a check.
    for (const auto& b : box)
        if (b) rows_.push_back(b);
    // The comparison is strict, so briefs of equal time count as sorted, and the stable sort keeps
    // them in the store's order. Times 30, 20, 20 need no sort; 20, 30 do.
    const auto newer = [](const auto& a, const auto& b) { return a->time() > b->time(); };
    if (!std::is_sorted(rows_.begin(), rows_.end(), newer)) std::stable_sort(rows_.begin(), rows_.end(), newer);
    // Must come after rows_ is complete, since the window's callbacks read it by index.
    if (window_) window_->show(rows_.size());
    LayerManager::removeLoading();
    const auto& current = boxOf(listType_);
    viewnodes::setText(child<engine::ui::Text>(nodes::MailLayer::labTotal), std::to_string(current.size()));
    viewnodes::setText(child<engine::ui::Text>(nodes::MailLayer::labUnread), std::to_string(unreadIn(current)));
    UtilTools::resetLabelPos(child(nodes::MailLayer::textTotal), child(nodes::MailLayer::labTotal));
    UtilTools::resetLabelPos(child(nodes::MailLayer::textUnread), child(nodes::MailLayer::labUnread));
    // Badges are set for all tabs, not just the open one, because a reply can change the unread
    // count of a box that is not on show.
    for (std::size_t t = 0; t < tabs_.size(); ++t)
        UtilTools::AddRedTipsWithNormalizedPos(tabs_[t]->shared_from_this(), unreadIn(boxOf(static_cast<int>(t) + 1)),
                                               {0.9f, 0.9f});
}

void MailLayer::fillRow(engine::ui::Widget& row, std::size_t i) {
    // The index must lie within rows_; the window is given exactly that size in updateView.
    const auto& brief = *rows_[i];
    if (auto img = under<engine::ui::ImageView>(row, nodes::MailLayer::imgMail)) {
        const auto look = envelope(brief);
        img->setVisible(look.has_value());
        if (look) img->loadTexture(*look, engine::ui::ImageSource::Frame);
    }
    const RowText text = rowText(brief);
    // Kept in a variable and given its text first, because the English layout below places the
    // time by the subline's width.
    auto sub = under<engine::ui::Text>(row, nodes::MailLayer::labSub);
    viewnodes::setText(sub, text.subline);
    viewnodes::setText(under<engine::ui::Text>(row, nodes::MailLayer::labTitle), stringAutoWrap(text.title, 400));
    if (auto time = under<engine::ui::Text>(row, nodes::MailLayer::labTime)) {
        time->setString(InfoHelper::mailTime(brief.time()));
        if (UtilTools::language() == "en" && sub) {
            time->setFontSize(20);
            // Puts the time 10 units after the subline: with the subline at x 100 and 80 wide, the
            // time goes to x 190.
            time->setPosition(sub->getPosition().x + sub->getContentSize().width + 10, time->getPosition().y);
        }
    }
    row.setSwallowTouches(false);
    // The default click sound is off because openRow plays it itself; otherwise one tap would
    // sound twice. The handler keeps the index, not the brief, so openRow checks the range again.
    korvane::onTap(row, [this, i] { openRow(i, false); }, {.clickSound = false});
    if (auto info = under<engine::ui::Button>(row, nodes::MailLayer::btnInfo))
        korvane::onTap(*info, [this, i] { openRow(i, true); }, {.clickSound = false});
}

void MailLayer::openRow(std::size_t index, bool fromInfoButton) {
    if (index >= rows_.size()) return;
    // Copies the pointer, so the brief remains usable here even if a refresh rebuilds rows_.
    const auto brief = rows_[index];
    playSoundByName("click");
    // Shows the mail as opened at once, without waiting for a reply. Mails with a reward and taps
    // on the info button keep their picture. rowOf can give null, in which case there is no
    // picture to change.
    if (!fromInfoButton && !brief->hasreward()) {
        if (auto* row = window_ ? window_->rowOf(index) : nullptr)
            if (auto img = under<engine::ui::ImageView>(*row, nodes::MailLayer::imgMail)) {
                img->setVisible(true);
                img->loadTexture("envelope_unfold.png", engine::ui::ImageSource::Frame);
            }
    }
    if (auto detail = Player::instance().mailMgr.getMailDetail(brief->mailid())) {
        showSubLayer(detail);
        return;
    }
    LayerManager::showLoading();
    // The loading display stays up from here until onMailInfo receives the detail and showSubLayer
    // removes it.
    waitingForMailDetail_ = true;
}

// Counts what a bulk delete on the tab would take, and how much of it is unread. On the normal
// tab, an unread mail of type 1, a read one of type 12 and one of type 19 give 2 mails and 1
// unread, since 19 is not in that tab's list.
MailLayer::DeleteCount MailLayer::deleteCount(int tab) {
    const auto& types = deleteTypes(tab);
    DeleteCount n;
    for (const auto& b : boxOf(tab)) {
        if (!b || std::find(types.begin(), types.end(), b->type()) == types.end()) continue;
        ++n.mails;
        if (b->status() == 0) ++n.unread;
    }
    return n;
}

// Delete empties the whole tab in one request, so a stray tap must not cost unread reports: the box
// names what goes. With nothing of the deleted kinds listed there is nothing to lose and no question.
void MailLayer::askToDelete() {
    // Fixed before the question is asked and captured by value: the confirmed delete then applies
    // to the tab that was counted, even if listType_ changes meanwhile.
    const int tab = listType_;
    const DeleteCount n = deleteCount(tab);
    MessageBox::askBeforeDeleting(*this, n.mails, n.unread,
                                  [tab] { ProtoBuilder::sendC2SBatchDeleteMails(deleteTypes(tab)); });
}

void MailLayer::onGetMailList() {
    // Only the first list reply after entering may change the tab. Later ones redraw in place, so
    // the player is not moved away from the page being read.
    if (!justEnteredLayer_) return updateView();
    justEnteredLayer_ = false;
    auto& store = Player::instance().mailMgr;
    // Normal mail comes before reports, and reports before system mail: with 0, 4 and 2 unread,
    // the reports open. With nothing unread the current tab is redrawn.
    if (store.getUnreadNorMailNum() > 0) switchToPage(NOR_LIST);
    else if (store.getUnreadReportMailNum() > 0) switchToPage(REP_LIST);
    else if (store.getUnreadSysMailNum() > 0) switchToPage(SYS_LIST);
    else updateView();
}

void MailLayer::onMailInfo(std::shared_ptr<proto::MailProto> detail) {
    // Details can arrive that no tap here asked for; without this check they would open a screen
    // unprompted. The flag is cleared before opening, so one tap opens one screen.
    if (!waitingForMailDetail_) return;
    waitingForMailDetail_ = false;
    showSubLayer(detail);
}

void MailLayer::deleteMailSucceed() {
    // Redraws the rows, the totals and the tab badges from the store before the notice appears.
    updateView();
    LayerManager::createNotice({TT(txt::mail::MailDeleted), "word", shared_from_this()});
}

// Asks for the three boxes again instead of changing briefs locally; the replies pass through
// onGetMailList, which redraws the rows.
void MailLayer::onGotten() {
    for (int box : {mdl::MailBoxId::Normal, mdl::MailBoxId::Report, mdl::MailBoxId::System})
        ProtoBuilder::sendC2SGetMailList(box);
}

}  // namespace korvane
