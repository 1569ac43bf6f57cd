/*
 * Builds and drives three arena pop-ups: the battle report box, the daily rank reward table and
 * the points shop. Each constructor sets the fixed texts, binds the taps and takes a list's first
 * row as the model for its rows; onEnter subscribes to server messages before it sends the first
 * request, and onExit drops those subscriptions. The reward and shop rows come from local tables
 * and are built once, in the constructor, while report rows are filled on demand through a
 * RowWindow. What depends on the player, such as reports, claim button and affordable goods, is
 * updated when an answer arrives.
 */
#include "src/features/arena/ArenaScreens.h"

#include <ctime>
#include <deque>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/arena/ArenaNodes.h"
#include "src/ui/LayerManager.h"
#include "src/features/mail/MailPVPBattleReportLayer.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/ArenaReportBox.h"
#include "src/ui/layout_nodes/PVPClaimRewardLayer.h"
#include "src/ui/layout_nodes/PVPExchangeLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::TouchEventType;
using Id = EventDispatcher::ListenerId;

using arena::findIn;
using arena::setText;

using viewnodes::setColour;

// A quality that TankQuality has no colour for yields a default Rgb, so callers need no check of
// their own.
Rgb qualityColour(std::int64_t q) { return UtilTools::TankQuality(q).value_or(Rgb{}); }

// A good of the points shop as its table reads it; a row from elsewhere is read the same way.
ShopConfigRow shopGood(const nlohmann::json& good) {
    if (const auto* row = tableRows<ShopConfigRow>().of(&good)) return *row;
    return rowFromJson<ShopConfigRow>(good);
}

// The division drops the milliseconds, so 1999 becomes second 1, and the result is in the device's
// time zone.
std::string localTime(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    // The format is copied into a std::string because strftime needs a terminated string. A longer
    // mdl::TimeFormat needs a larger buf: the contents are unspecified when the text and its
    // terminator do not fit.
    std::strftime(buf, sizeof buf, std::string(mdl::TimeFormat).c_str(), &tm);
    return buf;
}

// Clones the first item before emptying the list, since the layout's sample row is gone
// afterwards. Returns null for a missing or empty list, so callers test the model before they
// clone it.
std::shared_ptr<engine::ui::Widget> takeModel(engine::ui::ListView* list) {
    if (!list || list->getItems().empty()) return nullptr;
    auto model = std::dynamic_pointer_cast<engine::ui::Widget>(list->getItems().front()->cloneWidget());
    list->removeAllItems();
    return model;
}

// Adapts a handler that wants only the arguments to the dispatcher's two-argument signature. The
// subscription is held by events, so the owner's events_.clear() in onExit ends it.
void addListener(Subscriptions& events, int id, const char* key, void* owner,
                 std::function<void(const EventDispatcher::Args&)> fn) {
    events.on(
        id, Id::token(key), [fn](EventDispatcher&, const EventDispatcher::Args& a) { fn(a); }, owner);
}

// The info card of an item row: a copy of the row with its frame, colour, name and count.
engine::Value itemCard(const nlohmann::json& row, const ItemConfigRow& item, std::optional<std::string> count) {
    // A copy, because the fields added below must not end up in the shared config row.
    nlohmann::json info = row;
    const std::int64_t q = item.iconbg;
    info["iconBg"] = std::string(UtilTools::ItemBg(q).value_or("gWhite.png"));
    info["color"] = q;
    info["itemName"] = item.name;
    // Without a count, as for shop goods, the card keeps whatever the row itself has under that
    // key.
    if (count) info["count"] = *count;
    return engine::Value::record({{"Info", engine::Value::fromJson(info)}});
}

}  // namespace

// ---- the report box -----------------------------------------------------------------------------------

ArenaReportBox::ArenaReportBox(const engine::Value&) : ViewClass("ArenaReportBox") {
    onTap(nodes::ArenaReportBox::btnClose, [] { LayerManager::removeLayer("ArenaReportBox"); });
    onTap(nodes::ArenaReportBox::btnTitle, [this] {
        auto title = child<Button>(nodes::ArenaReportBox::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("ArenaReportBox");
    });
    onTap(nodes::ArenaReportBox::btnLabPersonal, [this] { showTab(1); });
    onTap(nodes::ArenaReportBox::btnLabAll, [this] { showTab(2); });
    onTap(nodes::ArenaReportBox::btnDelete, [this] { askToDelete(); });
    setText(findIn(this, nodes::ArenaReportBox::Text_1), TT(txt::battle::ArenaReports).text());
    setText(findIn(this, nodes::ArenaReportBox::btnLabPersonal), TT(txt::battle::Mine).text());
    setText(findIn(this, nodes::ArenaReportBox::btnLabAll), TT(txt::battle::All).text());
    for (NodeName n : {nodes::ArenaReportBox::Text_7, nodes::ArenaReportBox::Text_7_3})
        setText(findIn(this, n), TT(txt::battle::Reports2).text());
    for (NodeName n : {nodes::ArenaReportBox::Text_9, nodes::ArenaReportBox::Text_9_7})
        setText(findIn(this, n), TT(txt::battle::Unread).text());
    setText(findIn(this, nodes::ArenaReportBox::btnDelete), TT(txt::battle::Delete).text());
    // Both bars contain labels with the same names, so each label is looked up inside its own bar.
    // They stay blank until fillRows has numbers for them.
    for (NodeName bar : {nodes::ArenaReportBox::layBottom1, nodes::ArenaReportBox::layBottom2}) {
        setText(findIn(findIn(this, bar), nodes::ArenaReportBox::labTotal), "");
        setText(findIn(findIn(this, bar), nodes::ArenaReportBox::labNoread), "");
    }
    list_ = std::dynamic_pointer_cast<engine::ui::ListView>(child(nodes::ArenaReportBox::list));
    rowModel_ = takeModel(list_.get());
    // Without a list or a model rows_ stays null, which is why showTab and fillRows test it before
    // use.
    if (list_ && rowModel_) {
        list_->setItemModel(rowModel_);
        rows_ = std::make_unique<RowWindow>(
            list_, [this](engine::ui::Widget& row, std::size_t i) { fillRow(row, i); }, nullptr);
    }
}

// Defined here, where RowWindow.h is included, because destroying the pointer in rows_ needs the
// complete type.
ArenaReportBox::~ArenaReportBox() = default;

// The listeners must be in place before showTab(1) at the end sends the first list request. Both
// info messages lead to openScreen, and both a new own list and a removal make reloadOwn read the
// mail manager again.
void ArenaReportBox::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_MAIL_INFO>(
        "reports.info", [this](const proto::MailProto& m) { openScreen(m); }, this);
    events_.on<svr::S2C_GLOBAL_PVP_GET_INFO>(
        "reports.ginfo", [this](const proto::MailProto& m) { openScreen(m); }, this);
    events_.on<svr::S2C_MAIL_LIST>(
        "reports.list", [this] { reloadOwn(); }, this);
    events_.on<svr::S2C_MAIL_REMOVE>(
        "reports.remove", [this] { reloadOwn(); }, this);
    events_.on<svr::S2C_GLOBAL_PVP_GET_LIST>(
        "reports.glist",
        [this](const engine::ValueList& briefs) {
            // The server-wide list travels in the message itself, unlike the own reports, and
            // replaces the old one whole. Values that hold no MailBriefProto are skipped.
            global_.clear();
            for (const auto& v : briefs)
                if (auto b = v.template messageAs<proto::MailBriefProto>()) global_.push_back(*b);
            // fillRows draws the tab chosen now, so a server-wide list that arrives after a switch
            // to the own tab only updates global_ and redraws personal_.
            fillRows();
            LayerManager::removeLoading();
        },
        this);
    showTab(1);
}

void ArenaReportBox::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Any n other than 1 selects the server-wide list, but the bottom bars are shown only for exactly
// 1 or 2. The loading sign put up here is taken down by the handler of the list that was asked
// for.
void ArenaReportBox::showTab(int n) {
    auto t1 = child<Button>(nodes::ArenaReportBox::btnLabPersonal),
         t2 = child<Button>(nodes::ArenaReportBox::btnLabAll);
    if (t1 && t2) ViewsHelper::labelBtnSwitch(n == 1 ? *t1 : *t2, {t1.get(), t2.get()});
    // Set before the request, since fillRows, fillRow, openReport and openScreen all choose
    // between the own and the server-wide reports by this value.
    listType_ = n == 1 ? "personal" : "all";
    // Clears the rows of the previous tab, so that its reports do not stand under the new tab
    // while the answer is on its way.
    if (rows_) rows_->show(0);
    if (n == 1) Player::instance().mailMgr.requestMailList(mdl::MailBoxId::PvpReport);
    else Player::instance().mailMgr.requestGlobalPVPInfoList();
    LayerManager::showLoading();
    if (auto b = child(nodes::ArenaReportBox::layBottom1)) b->setVisible(n == 1);
    if (auto b = child(nodes::ArenaReportBox::layBottom2)) b->setVisible(n == 2);
}

// Rebuilds personal_ from the mail manager's reports, skipping null entries. The briefs are
// copied, so rows and counts do not depend on the manager's pointers afterwards.
void ArenaReportBox::reloadOwn() {
    personal_.clear();
    for (const auto& b : Player::instance().mailMgr.getPVPReport())
        if (b) personal_.push_back(*b);
    fillRows();
    LayerManager::removeLoading();
}

void ArenaReportBox::fillRows() {
    const bool all = listType_ == "all";
    const auto& briefs = all ? global_ : personal_;
    // However many reports come, rows exist for those in sight; each is filled as it comes into sight.
    if (rows_) rows_->show(briefs.size());
    int unread = 0;
    // Status 0 counts as unread: briefs with status 0, 1 and 0 show a total of 3 and 2 unread.
    for (const auto& b : briefs) unread += b.status() == 0;
    engine::Node* bar = findIn(this, all ? "layBottom2" : "layBottom1");
    setText(findIn(bar, nodes::ArenaReportBox::labTotal), std::to_string(briefs.size()));
    setText(findIn(bar, nodes::ArenaReportBox::labNoread), std::to_string(unread));
}

// Called by rows_ with the index of a report that comes into sight; the index refers to whichever
// vector listType_ selects at that moment.
void ArenaReportBox::fillRow(engine::ui::Widget& rowNode, std::size_t i) {
    const bool all = listType_ == "all";
    const auto& briefs = all ? global_ : personal_;
    // An index past the end of the current list leaves the row as it is instead of reading outside
    // the vector.
    if (i >= briefs.size()) return;
    const auto& brief = briefs[i];
    auto* row = &rowNode;
    setText(findIn(row, nodes::ArenaReportBox::textChallenge), TT(txt::battle::Challenge).text());
    setText(findIn(row, nodes::ArenaReportBox::textSubTitle), TT(txt::battle::LadderBattle).text());
    // Server-wide reports always show the open envelope; an own report shows it only with status
    // 1.
    if (auto* icon = dynamic_cast<engine::ui::ImageView*>(findIn(row, nodes::ArenaReportBox::imgIcon)))
        icon->loadTexture(all || brief.status() == 1 ? "envelope_unfold.png" : "envelope_fold.png",
                          engine::ui::ImageSource::Frame);
    // The attacker's label takes extraparam1 when the brief carries it and falls back to
    // extraparam3.
    setText(findIn(row, nodes::ArenaReportBox::labAtk),
            brief.has_extraparam1() ? brief.extraparam1() : brief.extraparam3());
    setText(findIn(row, nodes::ArenaReportBox::labDefender), brief.extraparam2());
    setText(findIn(row, nodes::ArenaReportBox::labTime), localTime(brief.time()));
    // The challenge word right after the attacker, the defender right after it.
    auto* atk = findIn(row, nodes::ArenaReportBox::labAtk);
    auto* word = findIn(row, nodes::ArenaReportBox::textChallenge);
    auto* def = findIn(row, nodes::ArenaReportBox::labDefender);
    if (atk && word && def) {
        // The widths are those of the texts set above, so this has to follow them. With the
        // attacker at x 100 and 80 wide, the word goes to 186; if the word is 50 wide, the
        // defender goes to 242.
        word->setPosition({atk->getPosition().x + atk->getContentSize().width + 6, word->getPosition().y});
        def->setPosition({word->getPosition().x + word->getContentSize().width + 6, def->getPosition().y});
    }
    // The tap comes later, when a new list may have replaced the vector, so the listener holds its
    // own copy rather than a reference into it.
    const proto::MailBriefProto copy = brief;
    auto open = [this, copy, row] {  // the row keeps this listener
        // The envelope opens at once, without waiting for the detail to arrive.
        if (auto* icon = dynamic_cast<engine::ui::ImageView*>(findIn(row, nodes::ArenaReportBox::imgIcon)))
            icon->loadTexture("envelope_unfold.png", engine::ui::ImageSource::Frame);
        openReport(copy);
    };
    // The row and its info button run the same action, so a tap on either opens the report.
    korvane::onTap(*row, open);
    if (auto* info = dynamic_cast<engine::ui::Widget*>(findIn(row, nodes::ArenaReportBox::btnInfo)))
        korvane::onTap(*info, open);
}

// A detail the mail manager already has opens straight away. Otherwise the loading sign stays up
// until one of the info listeners from onEnter calls openScreen.
void ArenaReportBox::openReport(const proto::MailBriefProto& brief) {
    if (auto detail = Player::instance().mailMgr.getMailDetail(brief.mailid(), listType_ == "all")) {
        openScreen(*detail);
        return;
    }
    waiting_ = true;
    LayerManager::showLoading();
}

// The common end of both ways to a report: the detail at hand in openReport and the info messages.
// It therefore clears the waiting state itself, which does no harm when nothing was awaited.
void ArenaReportBox::openScreen(const proto::MailProto& mail) {
    LayerManager::removeLoading();
    waiting_ = false;
    // mail is only a reference to the caller's message, so the new layer is given a shared copy
    // that lives as long as it is needed.
    auto copy = std::make_shared<proto::MailProto>(mail);
    auto view = LayerManager::createLayer("MailPVPBattleReportLayer", shared_from_this(),
                                          engine::Value(engine::MessagePtr(copy)));
    // The server-wide reports open without their delete and share buttons.
    if (auto* report = dynamic_cast<MailPVPBattleReportLayer*>(view.get()); report && listType_ == "all")
        report->setOperateEnable(false);
}

// Delete removes every own ladder report in one request, read or not: a stray tap must not cost unread reports,
// so the box names what goes. With nothing listed there is nothing to lose and no question.
void ArenaReportBox::askToDelete() {
    // Captures nothing, so the confirmation box can run it at any later time. Attacker and
    // defender reports are separate mail types, and both are named to clear the whole own list.
    auto send = [] {
        ProtoBuilder::sendC2SBatchDeleteMails(
            {mdl::MailType::LadderPVPAttackerReport, mdl::MailType::LadderPVPDefenderReport});
    };
    // Both figures in the question come from personal_, whichever tab is open, because only own
    // reports are deleted.
    std::int64_t unread = 0;
    for (const auto& b : personal_) unread += b.status() == 0;
    MessageBox::askBeforeDeleting(*this, static_cast<std::int64_t>(personal_.size()), unread, send);
}

// ---- the daily rank reward ----------------------------------------------------------------------------

const std::vector<PVPClaimRewardLayer::Band>& PVPClaimRewardLayer::bands() {
    // The ranges are inclusive and adjoin: rank 10 belongs to 4-10 and rank 11 to the next band,
    // while ranks above 500 have none. A reward is a comma-separated list of kind:id:amount, with
    // the id left empty for score. A row has four cells, so a fifth entry would not be shown.
    static const std::vector<Band> table{
        {1, 1, "1", "score::300,item:1714:5,item:9111:1000"}, {2, 2, "2", "score::200,item:1714:3,item:9111:800"},
        {3, 3, "3", "score::100,item:1714:2,item:9111:600"},  {4, 10, "4-10", "score::50,item:1714:1,item:9111:400"},
        {11, 50, "11-50", "score::30,item:9111:300"},         {51, 100, "51-100", "score::20,item:9111:200"},
        {101, 500, "101-500", "score::10,item:9111:100"}};
    return table;
}

// Splits a reward text into its entries. In "score::300,item:1714:5" the first entry has its
// colons at 5 and 6, so the id stays 0 and the amount is "300"; the second has them at 4 and 9,
// which gives id 1714 and amount "5".
std::vector<PVPClaimRewardLayer::RewardEntry> PVPClaimRewardLayer::parseReward(const std::string& text) {
    std::vector<RewardEntry> out;
    std::size_t start = 0;
    // The test includes start == size, so an empty text or a trailing comma costs one pass with an
    // empty entry, which has no colons and is dropped. The last entry sets start to size + 1 and
    // ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, end - start);
        // b is npos when either colon is missing, so one test below rejects every entry with fewer
        // than two.
        const std::size_t a = entry.find(':'), b = a == std::string::npos ? a : entry.find(':', a + 1);
        if (b != std::string::npos) {
            RewardEntry e{entry.substr(0, a), 0, entry.substr(b + 1)};
            // An id that is not a number, or is too large, leaves 0; the entry itself is still
            // kept.
            try {
                if (b > a + 1) e.id = std::stoll(entry.substr(a + 1, b - a - 1));
            } catch (const std::exception&) {}
            out.push_back(std::move(e));
        }
        start = end + 1;
    }
    return out;
}

PVPClaimRewardLayer::PVPClaimRewardLayer(const engine::Value&) : ViewClass("PVPClaimRewardLayer") {
    namespace N = nodes::PVPClaimRewardLayer;
    onTap(N::btnClose, [] { LayerManager::removeLayer("PVPClaimRewardLayer"); });
    onTap(N::btnTitle, [this] {
        auto title = child<Button>(N::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("PVPClaimRewardLayer");
    });
    // The tap only sends the claim; whether the button is active is decided in onSelfInfo.
    onTap(N::btnGetReward, [] { ProtoBuilder::sendC2SClaimDailyPvPLadderPoint(); });
    setText(findIn(this, N::labTitle), TT(txt::battle::RankRewards).text());
    setText(findIn(this, N::labTips), stringAutoWrap(TT(txt::battle::EveryDayLadderRewards).text(), 600));
    setText(findIn(this, N::txMyscore), TT(txt::battle::YesterdayRank2).text());
    if (auto b = child<Button>(N::btnGetReward)) {
        b->setTitleText(TT(txt::dialogs::Claim).text());
        // The button stays off until the server has said that there is something to claim.
        // Enabling governs the touch and brightness the look, so the two are set together here and
        // in onSelfInfo.
        b->setEnabled(false);
        b->setBright(false);
    }
    auto list = child<engine::ui::ListView>(N::list);
    auto model = takeModel(list.get());
    if (!list || !model) return;
    int index = 0;
    for (const Band& band : bands()) {
        auto row = std::dynamic_pointer_cast<engine::ui::Widget>(model->cloneWidget());
        // The rows are named band1, band2 and so on in table order, which gives each clone a name
        // of its own.
        row->setName("band" + std::to_string(++index));
        setText(findIn(row.get(), N::labRewardTo),
                TT(txt::battle::Rank2).text() + band.ranking + TT(txt::battle::RankSuffix).text());
        const auto entries = parseReward(band.reward);
        const NodeName cells[] = {N::cell1, N::cell2, N::cell3, N::cell4};
        // Cells without an entry are hidden: rank 1 has three rewards and hides cell4, while 11-50
        // has two and hides cell3 and cell4.
        for (std::size_t i = 0; i < std::size(cells); ++i) {
            engine::Node* cell = findIn(row.get(), cells[i]);
            if (!cell) continue;
            if (i >= entries.size()) cell->setVisible(false);
            else fillCell(*cell, entries[i]);
        }
        list->pushBackCustomItem(row);
    }
}

// A reward's cell: its name, amount, picture and the card a tap on its icon opens; hidden for an item the
// table lacks.
void PVPClaimRewardLayer::fillCell(engine::Node& cell, const RewardEntry& e) {
    namespace N = nodes::PVPClaimRewardLayer;
    // Each branch fills the card in its own way, and the icon's tap listener at the end takes a
    // copy of it.
    engine::Value card;
    auto* num = findIn(&cell, N::labNum);
    // Points are no item and have no ItemConfig row, so their card is written out by hand with the
    // same kind of fields itemCard provides.
    if (e.kind == "score") {
        setText(findIn(&cell, N::labName), TT(txt::battle::ArenaPoints2).text());
        setText(num, e.amount);
        nlohmann::json info{{"icon", "JJC1.png"},
                            {"iconBg", "gWhite.png"},
                            {"color", 1},
                            {"name", TT(txt::battle::ArenaPoints2).text()},
                            {"itemName", TT(txt::battle::ArenaPoints2).text()},
                            {"count", e.amount},
                            {"desc", TT(txt::battle::PointsSpendInArena).text()}};
        card = engine::Value::record({{"Info", engine::Value::fromJson(info)}});
    } else {
        // Both forms of the row are needed: the typed one for the fields shown in the cell, the
        // raw one for the card, which carries over all its keys.
        const nlohmann::json* raw = GConfig::getConfig("ItemConfig").byKey(e.id);
        const ItemConfigRow* item = tableRows<ItemConfigRow>().of(raw);
        if (!item) {
            engine::log().warn("PVPClaimRewardLayer: no ItemConfig row for {}", e.id);
            cell.setVisible(false);
            return;
        }
        const std::int64_t q = item->iconbg;
        setText(findIn(&cell, N::labName), item->name);
        setColour(findIn(&cell, N::labName), qualityColour(q));
        if (auto* icon = dynamic_cast<engine::ui::ImageView*>(findIn(&cell, N::icon)))
            icon->loadTexture(item->icon, engine::ui::ImageSource::Frame);
        if (auto* bg = dynamic_cast<engine::ui::ImageView*>(findIn(&cell, N::iconBg)))
            bg->loadTexture(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")), engine::ui::ImageSource::Frame);
        // An amount that cannot be read shows as 0 in the cell, while the card still gets the
        // original text.
        double amount = 0;
        try {
            amount = std::stod(e.amount);
        } catch (const std::exception&) {}
        setText(num, UtilTools::resFormat(amount));
        setColour(num, qualityColour(q));
        card = itemCard(*raw, *item, e.amount);
    }
    // A long name is shrunk to its cell, so that neighbours do not overlap.
    if (auto* name = findIn(&cell, N::labName)) {
        // A name 150 wide in a cell 120 wide is scaled to 0.8; one that fits keeps scale 1. The
        // text must already be set, since the width depends on it.
        const float w = name->getContentSize().width, room = cell.getContentSize().width;
        name->setScale(w > room ? room / w : 1.f);
    }
    // The plate behind the number is kept 15 wider than the number, so it too has to follow the
    // text.
    if (auto* back = dynamic_cast<engine::ui::Widget*>(findIn(&cell, N::imgNumBg)); back && num)
        back->setSize({num->getContentSize().width + 15, back->getContentSize().height});
    if (auto* icon = dynamic_cast<engine::ui::Widget*>(findIn(&cell, N::icon))) {
        korvane::onTap(*icon, [card] { LayerManager::createModal("NoticeLayer", card); });
    }
}

// The listener goes in before the request so that the answer finds it. Until then the rank is not
// filled in and the claim button is off.
void PVPClaimRewardLayer::onEnter() {
    ViewClass::onEnter();
    addListener(events_, svr::S2C_PVP_LADDER_SELFINFO, "rankreward.self", this,
                [this](const auto& a) { onSelfInfo(a); });
    ProtoBuilder::sendC2SGetPvPLadderSelfInfo();
}

void PVPClaimRewardLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void PVPClaimRewardLayer::onSelfInfo(const EventDispatcher::Args& a) {
    // A message with fewer than three values is ignored, which leaves the rank and the button as
    // they were.
    if (a.size() < 3) return;
    // The server counts ranks from 0, so a value of 0 is shown as rank 1.
    yesterdayRanking_ = a[1].asInt() + 1;
    canClaim_ = a[2].asInt();
    // From 99999999 upwards, the same number as ArenaLayer::kNotRanked, the text for an unranked
    // player replaces the figure.
    setText(findIn(this, nodes::PVPClaimRewardLayer::labLastRank),
            yesterdayRanking_ >= 99999999 ? TT(txt::battle::NotRanked).text() : std::to_string(yesterdayRanking_));
    // Places the rank 2 to the right of its caption, whose width varies with the language.
    if (auto* caption = findIn(this, nodes::PVPClaimRewardLayer::txMyscore); caption)
        if (auto* rank = findIn(this, nodes::PVPClaimRewardLayer::labLastRank))
            rank->setPosition({caption->getPosition().x + caption->getContentSize().width + 2, rank->getPosition().y});
    if (auto b = child<Button>(nodes::PVPClaimRewardLayer::btnGetReward)) {
        b->setEnabled(canClaim_ > 0);
        b->setBright(canClaim_ > 0);
    }
}

// ---- the points shop ----------------------------------------------------------------------------------

PVPExchangeLayer::PVPExchangeLayer(const engine::Value&) : ViewClass("PVPExchangeLayer") {
    onTap(nodes::PVPExchangeLayer::btnClose, [] { LayerManager::removeLayer("PVPExchangeLayer"); });
    onTap(nodes::PVPExchangeLayer::btnTitle, [this] {
        auto title = child<Button>(nodes::PVPExchangeLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("PVPExchangeLayer");
    });
    onTap(nodes::PVPExchangeLayer::btnLab1, [this] { showTab(1); });
    onTap(nodes::PVPExchangeLayer::btnLab2, [this] { showTab(2); });
    onTap(nodes::PVPExchangeLayer::btnLab3, [this] { showTab(3); });
    setText(findIn(this, nodes::PVPExchangeLayer::labTitle), TT(txt::battle::PointsShop).text());
    setText(findIn(this, nodes::PVPExchangeLayer::txMyScore), TT(txt::battle::MyPoints).text());
    const TextId tabTexts[] = {txt::battle::Items, txt::shop::Resources, txt::shop::Growth};
    // Tabs and lists are numbered from 1 in their node names, while the arrays start at 0; hence i
    // - 1 here and in the page loop below.
    for (int i = 1; i <= 3; ++i) setText(findIn(this, "btnLab" + std::to_string(i)), TT(tabTexts[i - 1]).text());
    const auto& goods = GConfig::getPVPExchangeGoodsFinder();
    const ConfigRows* pages[] = {&goods.goodsInPage1, &goods.goodsInPage2, &goods.goodsInPage3};
    for (int i = 1; i <= 3; ++i) {
        auto* lv = list(i);
        auto model = takeModel(lv);
        if (!lv || !model) continue;
        for (const nlohmann::json* raw : *pages[i - 1]) {
            const ShopConfigRow* good = tableRows<ShopConfigRow>().of(raw);
            const nlohmann::json* itemRaw = good ? GConfig::getConfig("ItemConfig").byKey(good->itemId) : nullptr;
            const ItemConfigRow* item = tableRows<ItemConfigRow>().of(itemRaw);
            // A good missing from the typed table leaves itemRaw null, and so item as well. This
            // one test thus covers both, and good and itemRaw are used below without another.
            if (!item) {
                engine::log().warn("PVPExchangeLayer: no ItemConfig row for good {}", good ? good->itemId : 0);
                continue;
            }
            auto row = std::dynamic_pointer_cast<engine::ui::Widget>(model->cloneWidget());
            const std::int64_t q = item->iconbg;
            if (auto* bg = dynamic_cast<engine::ui::ImageView*>(findIn(row.get(), nodes::PVPExchangeLayer::iconBg)))
                bg->loadTexture(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")),
                                engine::ui::ImageSource::Frame);
            if (auto* icon = dynamic_cast<engine::ui::ImageView*>(findIn(row.get(), nodes::PVPExchangeLayer::icon)))
                icon->loadTexture(item->icon, engine::ui::ImageSource::Frame);
            setText(findIn(row.get(), nodes::PVPExchangeLayer::labName), item->name);
            setColour(findIn(row.get(), nodes::PVPExchangeLayer::labName), qualityColour(q));
            // The description is made for each row because its wrapped height decides how tall the
            // row becomes.
            auto desc = engine::ui::Text::create(stringAutoWrap(item->desc, 296), "", 20);
            desc->setName("labDesc");
            desc->setAnchorPoint({0, 1});
            const float descHeight = desc->getContentSize().height;
            // A row is at least 150 high and leaves 80 beyond the description. A description 100
            // high gives 180, so lift is 30: the name and price rise by 30, the icon and button by
            // 15 to stay centred. Up to 70 high, nothing moves.
            const float height = std::max(150.f, descHeight + 80);
            row->setSize({row->getContentSize().width, height});
            // The name, description, frame and icon keep their places from the row's top and middle.
            const float lift = height - 150;
            for (NodeName n : {nodes::PVPExchangeLayer::labName, nodes::PVPExchangeLayer::imgScore,
                               nodes::PVPExchangeLayer::labArenaScore})
                if (auto* node = findIn(row.get(), n)) node->setPosition(node->getPosition() + engine::Vec2(0, lift));
            for (NodeName n :
                 {nodes::PVPExchangeLayer::iconBg, nodes::PVPExchangeLayer::icon, nodes::PVPExchangeLayer::btnExchange})
                if (auto* node = findIn(row.get(), n))
                    node->setPosition(node->getPosition() + engine::Vec2(0, lift / 2));
            // The anchor is the top left corner, so the text hangs down from here: in a row 180
            // high it starts at 132, below the name.
            desc->setPosition({135, height - 48});
            row->addChild(desc);
            setText(findIn(row.get(), nodes::PVPExchangeLayer::labArenaScore), std::to_string(good->price));
            auto* exchange = dynamic_cast<Button*>(findIn(row.get(), nodes::PVPExchangeLayer::btnExchange));
            if (exchange) {
                exchange->setTitleText(TT(txt::battle::Exchange).text());
                // The listener keeps the pointer to the config row, not a copy, so the shop table
                // must stay loaded for as long as this row exists.
                korvane::onTap(*exchange, [this, raw] { buy(*raw); });
            }
            const engine::Value card = itemCard(*itemRaw, *item, std::nullopt);
            // The row lets touches through, so its own tap for the card does not keep them from
            // what lies beneath it.
            row->setSwallowTouches(false);
            korvane::onTap(*row, [card] { LayerManager::createModal("NoticeLayer", card); }, {.clickSound = false});
            lv->pushBackCustomItem(row);
            // Rows of all three pages are gathered here, so onSelfInfo can update prices and
            // buttons on the hidden pages too.
            rows_.push_back({row, good});
        }
    }
}

// findIn wants a non-const node, hence the const_cast; nothing is changed here. The result is null
// when the layout has no such list, and callers test for it.
engine::ui::ListView* PVPExchangeLayer::list(int n) const {
    return dynamic_cast<engine::ui::ListView*>(findIn(const_cast<PVPExchangeLayer*>(this), "list" + std::to_string(n)));
}

void PVPExchangeLayer::onEnter() {
    ViewClass::onEnter();
    addListener(events_, svr::S2C_PVP_LADDER_SELFINFO, "exchange.self", this, [this](const auto& a) { onSelfInfo(a); });
    showTab(1);
    ProtoBuilder::sendC2SGetPvPLadderSelfInfo();
}

void PVPExchangeLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// n must be 1 to 3, as it indexes tabs. All three lists are already built, so a switch only
// changes which one is visible and sends no request.
void PVPExchangeLayer::showTab(int n) {
    std::vector<Button*> tabs;
    for (int i = 1; i <= 3; ++i) tabs.push_back(dynamic_cast<Button*>(findIn(this, "btnLab" + std::to_string(i))));
    if (tabs[0] && tabs[1] && tabs[2]) ViewsHelper::labelBtnSwitch(*tabs[static_cast<std::size_t>(n - 1)], tabs);
    for (int i = 1; i <= 3; ++i)
        if (auto* lv = list(i)) lv->setVisible(i == n);
}

// Needs only the first value, the points. It also ends the loading sign that buy puts up, so after
// a purchase the new balance, price colours and buttons appear together.
void PVPExchangeLayer::onSelfInfo(const EventDispatcher::Args& a) {
    if (a.empty()) return;
    pvpPoints_ = a[0].asInt();
    LayerManager::removeLoading();
    setText(findIn(this, nodes::PVPExchangeLayer::labMyScore), std::to_string(pvpPoints_));
    for (const Row& r : rows_) {
        // A price equal to the balance is still affordable: with 50 points a good at 50 keeps its
        // button, and one at 51 turns red and is disabled.
        const bool dear = r.good->price > pvpPoints_;
        if (auto* price = dynamic_cast<engine::ui::Text*>(findIn(r.node.get(), nodes::PVPExchangeLayer::labArenaScore)))
            price->setTextColor(dear ? engine::Color4B{254, 0, 0, 255} : engine::Color4B{255, 255, 255, 255});
        if (auto* b = dynamic_cast<Button*>(findIn(r.node.get(), nodes::PVPExchangeLayer::btnExchange))) {
            b->setEnabled(!dear);
            b->setBright(!dear);
        }
    }
}

// Sends the shop entry's refId, not the itemId used for the picture and name. The balance is not
// reduced here; it changes only when onSelfInfo receives new points.
void PVPExchangeLayer::buy(const nlohmann::json& good) {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SBuyItem(static_cast<int>(shopGood(good).refId), BUY_DEFALT_COUNT);
}

}  // namespace korvane
