/*
 * Runs the screen on which a player without a legion browses others or founds one, and the card
 * that asks to join one. Entering the page subscribes to server events and then asks for ranking
 * entries; each non-empty reply is appended to one growing vector, and rows are filled from it by
 * index. The form keeps its name and two type choices in members, which the founding request reads
 * after a rules check. Tapping a row opens the card as a child of the page, from the model's
 * ranking or from a copied record. Both views hold their subscriptions only between onEnter and
 * onExit, and both act on the joined event.
 */
#include "src/features/legion/LegionListLayer.h"

#include <cstdint>
#include <utility>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionListRules.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/TextWrap.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/layout_nodes/ArmyGroupLayer.h"
#include "src/ui/layout_nodes/OtherGuildScan.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;

// Indexed by the zero-based rank, so only ranks 0 to 2 may be used here; fillRow checks that range
// first.
constexpr const char* kMedals[3] = {"wh_rankfirst.png", "wh_ranksecond.png", "wh_rankthird.png"};
// Price colours: green when the player holds enough, red when short.
constexpr engine::Color4B kLegionListGreen{40, 229, 40, 255}, kRed{254, 0, 0, 255};
constexpr engine::Size kMoreSize{590, 50};

using viewnodes::setText;
using viewnodes::under;

}  // namespace

// The constructor builds nodes and handlers only. Subscribing, the first request and the choice of
// page wait for onEnter, which relies on the tabs and the list made here.
LegionListLayer::LegionListLayer(const engine::Value&) : FullScreenPageBase("ArmyGroupLayer.csb") {
    setCaptions();
    makeList();
    makeForm();
    onTap(nodes::ArmyGroupLayer::btnClose, &LegionListLayer::close);
    // The title is a button too, but a tap on it closes the page only when titleTapCloses agrees.
    onTap(nodes::ArmyGroupLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::ArmyGroupLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::ArmyGroupLayer::btnTab1, [this] { switchToPage(1); });
    onTap(nodes::ArmyGroupLayer::btnTab2, [this] { switchToPage(2); });
    onTap(nodes::ArmyGroupLayer::btnCreateGuild, &LegionListLayer::create);
    // The search bar's buttons ask nothing and leave the list as it is.
    onTap(nodes::ArmyGroupLayer::btnSearch, {});
    onTap(nodes::ArmyGroupLayer::btnClear, {});
    showHelpButton();
}

// Texts come from the text table here rather than from the layout. This also fills tabs_, which
// switchToPage needs.
void LegionListLayer::setCaptions() {
    namespace N = nodes::ArmyGroupLayer;
    if (auto title = child(N::btnTitle))
        setText(under<engine::ui::Text>(*title, "Text_1"), TT(txt::mail::Legion).text());
    const std::pair<NodeName, TextId> texts[] = {
        {N::labHeadRank, txt::social::Ranking},         {N::labHeadName, txt::legion::Name},
        {N::labHeadLevel, txt::legion::Level2},         {N::labHeadMembers, txt::dialogs::Members},
        {N::labHeadPower, txt::fightpower::FightPower}, {N::labListTips, txt::legion::TapLegionSeeCard},
        {N::labNameTitle, txt::legion::LegionName2},    {N::labJoinTitle, txt::legion::JoinCondition},
        {N::labEasy, txt::legion::FreeJoin2},           {N::labHard, txt::legion::ApprovalNeeded2},
        {N::labCreateTitle, txt::legion::Pay},          {N::labCreateTips, txt::legion::FoundingCosts50Gold}};
    for (const auto& [name, id] : texts) setText(child<engine::ui::Text>(name), TT(id).text());
    // The heads are listed left to right and fitted together to the width of the bar that holds
    // them, so a long translation of one is handled along with its neighbours.
    if (auto rank = child<engine::ui::Text>(N::labHeadRank); rank && rank->getParent()) {
        std::vector<std::shared_ptr<engine::ui::Text>> heads;
        for (NodeName name : {N::labHeadRank, N::labHeadName, N::labHeadLevel, N::labHeadMembers, N::labHeadPower})
            heads.push_back(child<engine::ui::Text>(name));
        fitColumnHeads(heads, rank->getParent()->getContentSize().width);
    }
    // The order matters: switchToPage takes page n from tabs_[n - 1]. The raw pointers are
    // borrowed from the layout's nodes, which have to stay in the page as long as tabs_ is used.
    for (const auto& [name, id] :
         {std::pair{N::btnTab1, txt::legion::Legions}, std::pair{N::btnTab2, txt::legion::Found}})
        if (auto tab = child<engine::ui::Button>(name)) {
            tab->setTitleText(TT(id).text());
            // The title is set first, since the fitting to a width of 100 works on the text the
            // button then has.
            UtilTools::btnTitleInWidth(tab, 100.0f);
            tabs_.push_back(tab.get());
        }
    if (auto b = child<engine::ui::Button>(N::btnCreateGuild)) b->setTitleText(TT(txt::legion::FoundLegion).text());
    setText(child<engine::ui::Text>(N::labGoldPrice), std::to_string(legion::kCreateGold));
    // The five resources share one price, so one constant serves all five labels.
    for (NodeName name : {N::labDiamondPrice, N::labIronPrice, N::labOilPrice, N::labCopperPrice, N::labSiPrice})
        setText(child<engine::ui::Text>(name), UtilTools::resFormat(static_cast<double>(legion::kCreateResource)));
}

// Turns the layout's sample row into the template for the real ones. If the list or its sample is
// not there, rows_ stays null; rebuildRows, rowOf and rowFills each test for that.
void LegionListLayer::makeList() {
    list_ = child<engine::ui::ListView>(nodes::ArmyGroupLayer::list);
    if (!list_ || list_->getItems().empty()) {
        engine::log().error("ArmyGroupLayer.csb: the list \"list\" has no row template");
        return;
    }
    // The clone must be taken before removeAllItems, which empties the list of the sample it is
    // copied from.
    rowModel_ = std::dynamic_pointer_cast<engine::ui::Widget>(list_->getItems().front()->cloneWidget());
    list_->removeAllItems();
    if (!rowModel_) return;
    list_->setItemModel(rowModel_->cloneWidget());
    // Entries are only appended and never change: an entry's place names what its row shows.
    rows_ = std::make_unique<RowWindow>(
        list_, [this](engine::ui::Widget& row, std::size_t i) { fillRow(row, i); },
        [](std::size_t i) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i + 1)); });
    // Tells the window how many items follow the rows: 0 until the show-more button exists, then
    // 1. It is read through the lambda because the button is made later than the window.
    rows_->setTail([this]() -> std::size_t { return more_ ? 1 : 0; });
}

// The founding form's name field and type boxes.
void LegionListLayer::makeForm() {
    namespace N = nodes::ArmyGroupLayer;
    nameField_ = child<engine::ui::TextField>(N::inputName);
    if (nameField_) {
        nameField_->setPlaceHolder(TT(txt::legion::LegionName).text());
        // The header only forward-declares TextField, so its nested event type is handed on as an
        // int and cast back in onNameEvent.
        nameField_->addEventListener([this](engine::ui::TextField* f, engine::ui::TextField::EventType t) {
            onNameEvent(f, static_cast<int>(t));
        });
    }
    // Each pair is a group of at most one; the types start at 0, so the first box of each shows chosen.
    const std::pair<NodeName, std::pair<bool, int>> boxes[] = {
        {N::CBEasy, {true, 0}}, {N::CBHard, {true, 1}}, {N::CBGod, {false, 0}}, {N::CBRes, {false, 1}}};
    for (const auto& [name, what] : boxes) {
        auto box = child<engine::ui::CheckBox>(name);
        if (!box) continue;
        // Type 0 starts chosen in both groups, matching the initial 0 of joinType_ and
        // createType_. Change one and the other must follow, or the boxes would show something
        // different from what is sent.
        box->setSelected(what.second == 0);
        // Plain copies for the listener to capture by value: `what` refers into the local array,
        // which is gone when a box is tapped.
        const bool join = what.first;
        const int type = what.second;
        box->addEventListener([this, join, type](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
            UtilTools::playSoundByName("click");
            const bool on = e == engine::ui::CheckBox::EventType::Selected;
            join ? chooseJoinType(type, on) : chooseCreateType(type, on);
        });
    }
}

// Subscriptions come before requestMore, so a handler is in place for the reply. Prices are
// coloured here once, then again on each money or resource event.
void LegionListLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on(svr::S2C_GUILD_RANKING_LIST, &LegionListLayer::onRanking, this);
    events_.on(svr::S2C_CREATE_GUILD_SUCCEEDED, &LegionListLayer::onCreated, this);
    events_.on(svr::S2C_CREATE_GUILD_FAILED, &LegionListLayer::onCreateFailed, this);
    events_.on(svr::S2C_GOLD1_CHANGE, &LegionListLayer::onMoney, this);
    events_.on(svr::S2C_GOLD2_CHANGE, &LegionListLayer::onMoney, this);
    events_.on(svr::S2C_RESOURCE_CHANGED, &LegionListLayer::onMoney, this);
    events_.on(svr::S2C_JOINED_GUILD, &LegionListLayer::onJoined, this);
    switchToPage(1);
    requestMore();
    colourPrices();
}

// The handlers are bound to this page, so they are dropped before it leaves the scene. The
// keyboard is shut as well, in case the name field still has it.
void LegionListLayer::onExit() {
    events_.clear();
    shutIME();
    FullScreenPageBase::onExit();
}

// Any page other than 1 or 2 is ignored. Both panels stay in the tree and only their visibility
// changes, so the form keeps its contents when the player looks at the list and returns.
void LegionListLayer::switchToPage(int page) {
    if (page != 1 && page != 2) return;
    page_ = page;
    if (auto p = child(nodes::ArmyGroupLayer::pnlList)) p->setVisible(page == 1);
    if (auto p = child(nodes::ArmyGroupLayer::pnlCreate)) p->setVisible(page == 2);
    // tabs_ holds just the tabs the layout had, so the size is tested before indexing. Page 2
    // needs two tabs and uses index 1.
    if (static_cast<std::size_t>(page) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(page - 1)], tabs_, ViewsHelper::TabTextures{},
                                    {"btnTab1", "btnTab2"});
}

// Hides the tab but not the form itself: switchToPage(2) still works when called from code.
// Returns the page for chaining.
LegionListLayer& LegionListLayer::onlyShowOneLab() {
    if (auto tab = child(nodes::ArmyGroupLayer::btnTab2)) tab->setVisible(false);
    ViewHooks::instance().guideToIdle();
    return *this;
}

// Keeps at most one box of the pair on, and allows none. Tapping CBHard on clears CBEasy and
// stores 1; tapping CBHard off again stores no choice rather than falling back to 0.
void LegionListLayer::chooseJoinType(int type, bool selected) {
    auto self = child<engine::ui::CheckBox>(type == 0 ? "CBEasy" : "CBHard");
    auto partner = child<engine::ui::CheckBox>(type == 0 ? "CBHard" : "CBEasy");
    if (selected) {
        if (partner) partner->setSelected(false);
        joinType_ = type;
    } else {
        joinType_.reset();
    }
    // After a tap the box is already in this state; setting it makes a direct call from code show
    // the same result.
    if (self) self->setSelected(selected);
}

// Same rule as chooseJoinType for the other pair: CBGod is 0, CBRes is 1, and switching the chosen
// one off leaves createType_ empty.
void LegionListLayer::chooseCreateType(int type, bool selected) {
    auto self = child<engine::ui::CheckBox>(type == 0 ? "CBGod" : "CBRes");
    auto partner = child<engine::ui::CheckBox>(type == 0 ? "CBRes" : "CBGod");
    if (selected) {
        if (partner) partner->setSelected(false);
        createType_ = type;
    } else {
        createType_.reset();
    }
    if (self) self->setSelected(selected);
}

void LegionListLayer::onNameEvent(engine::ui::TextField* f, int type) {
    using E = engine::ui::TextField::EventType;
    switch (static_cast<E>(type)) {
        case E::AttachWithIME: f->setPlaceHolder("|"); break;
        case E::DetachWithIME: f->setPlaceHolder(TT(txt::legion::TapEnterName).text()); break;
        case E::InsertText: {
            // The mark follows the last insertion's check.
            if (f->getString().empty()) break;
            // name_ takes the filtered text, so the raw input never reaches the request. The field
            // is rewritten only when something was found, which leaves ordinary typing
            // undisturbed.
            auto [filtered, found] = banban(f->getString());
            name_ = filtered;
            marked_ = found;
            if (found) f->setString(filtered);
            break;
        }
        // Deleting does not run the filter again. The mark stays while a '*' is left: a marked
        // "ab**" is still marked as "ab*" and cleared at "ab".
        case E::DeleteBackward:
            name_ = f->getString();
            if (name_.find('*') == std::string::npos) marked_ = false;
            break;
    }
}

// Gathers the form and the player's state, lets createRefusal decide, and sends only when it gives
// no reason against. Without character data nothing happens, not even a notice.
void LegionListLayer::create() {
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    legion::CreateForm form;
    form.playerLevel = p.charInfo->lv();
    form.name = name_;
    form.nameMarked = marked_;
    form.joinType = joinType_;
    form.createType = createType_;
    // Going by the field names, the two times differ in unit: the server time is in seconds and
    // the last quit in milliseconds, so 5,000 in one equals 5,000,000 in the other. Convert before
    // comparing them.
    form.nowSeconds = p.getServerTime();
    form.lastQuitMs = p.charInfo->lastquitguildtime();
    if (const auto refusal = legion::createRefusal(form)) {
        LayerManager::createNotice({TextEntry(legion::refusalText(*refusal))});
        return;
    }
    // The loading cover is taken off by onCreated or onCreateFailed, whichever answer comes.
    LayerManager::showLoading();
    // Both choices are dereferenced here, so an unset one has to be turned down by createRefusal
    // above.
    ProtoBuilder::sendC2SCreateGuild(name_, *joinType_, *createType_);
}

// The number of entries held is the offset of the next page: with none held it starts at 0, with
// 20 held at 20. This works because entries_ only grows and is never reordered.
void LegionListLayer::requestMore() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetGuildRankingListByPower(static_cast<int>(entries_.size()), legion::kRankingPage);
}

void LegionListLayer::colourPrices() {
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    const auto& c = *p.charInfo;
    // Both gold balances count towards the price. Widening the first before adding keeps the sum
    // of two large 32-bit values from overflowing.
    const std::int64_t gold = static_cast<std::int64_t>(c.gold1()) + c.gold2();
    if (auto l = child<engine::ui::Text>(nodes::ArmyGroupLayer::labGoldPrice))
        l->setTextColor(gold >= legion::kCreateGold ? kLegionListGreen : kRed);
    // Each resource is judged alone, so a single shortage turns only its own label red. Holding
    // exactly the price counts as enough.
    const std::pair<const char*, std::int64_t> res[] = {{"labDiamondPrice", c.diamondres()},
                                                        {"labIronPrice", c.ironres()},
                                                        {"labOilPrice", c.oilres()},
                                                        {"labCopperPrice", c.copperres()},
                                                        {"labSiPrice", c.sires()}};
    for (const auto& [name, held] : res)
        if (auto l = child<engine::ui::Text>(name))
            l->setTextColor(held >= legion::kCreateResource ? kLegionListGreen : kRed);
}

// Defined here because the header only forward-declares RowWindow, and destroying the unique_ptr
// needs the full type.
LegionListLayer::~LegionListLayer() = default;

engine::ui::Widget* LegionListLayer::rowOf(std::size_t entry) const { return rows_ ? rows_->rowOf(entry) : nullptr; }

std::size_t LegionListLayer::rowFills() const { return rows_ ? rows_->fills() : 0; }

// Makes the show-more button on the first call and keeps it afterwards. more_ must be set before
// rows_->show, as the window's tail count reads it.
void LegionListLayer::rebuildRows() {
    if (!list_ || !rows_) return;
    if (!more_) {
        auto more = engine::ui::Button::create("r_btnBg.png", "", "", engine::ui::ImageSource::Frame);
        more->setName("btnMore");
        more->setScale9Enabled(true);
        more->setContentSize(kMoreSize);
        more->setTitleText(TT(txt::legion::Show).text());
        more->setTitleFontSize(24);
        more->setTitleColor({255, 255, 255});
        // The button is greyed while pressed. Both endings restore its colour, but only Ended asks
        // for more; a cancelled touch does nothing else.
        more->addTouchEventListener([this](engine::ui::Widget* w, TouchEventType type) {
            if (type == TouchEventType::Began) w->setColor({128, 128, 128});
            else if (type == TouchEventType::Ended || type == TouchEventType::Cancelled) w->setColor({255, 255, 255});
            if (type == TouchEventType::Ended) {
                UtilTools::playSoundByName("click");
                requestMore();
            }
        });
        list_->pushBackCustomItem(more);
        more_ = more;
    }
    rows_->show(entries_.size());
}

void LegionListLayer::fillRow(engine::ui::Widget& row, std::size_t i) {
    if (i >= entries_.size()) return;
    const auto& e = entries_[i];
    const auto medal = under<engine::ui::ImageView>(row, nodes::ArmyGroupLayer::imgMedal);
    const auto rank = under<engine::ui::Text>(row, nodes::ArmyGroupLayer::labRank);
    // Ranks count from 0: rank 0 gets the first medal and no number, rank 3 shows "4". Both
    // branches set the visibility of medal and number, so the result does not depend on what the
    // row showed before.
    if (e.rank() >= 0 && e.rank() <= 2) {
        if (medal) {
            medal->setVisible(true);
            medal->loadTexture(kMedals[e.rank()], engine::ui::ImageSource::Frame);
        }
        if (rank) rank->setVisible(false);
    } else {
        if (medal) medal->setVisible(false);
        if (rank) {
            rank->setVisible(true);
            rank->setString(std::to_string(e.rank() + 1));
        }
    }
    const auto& g = e.guildinfo();
    setText(under<engine::ui::Text>(row, nodes::ArmyGroupLayer::labName), g.name());
    setText(under<engine::ui::Text>(row, nodes::ArmyGroupLayer::labLevel), std::to_string(g.level()));
    setText(under<engine::ui::Text>(row, nodes::ArmyGroupLayer::labMembers), std::to_string(g.membercount()));
    setText(under<engine::ui::Text>(row, nodes::ArmyGroupLayer::labPower),
            UtilTools::resFormat(static_cast<double>(g.allmemberpower())));
    row.setTag(static_cast<int>(i));
    row.setTouchEnabled(true);
    // The namespace is spelled out because the view's own onTap member would hide the free
    // function. The index is captured by value and stays right since entries are only appended.
    korvane::onTap(row, [this, i] { openRow(i); });
}

void LegionListLayer::openRow(std::size_t row) {
    if (row >= entries_.size()) return;
    const int id = entries_[row].guildinfo().guildid();
    // The card looks the legion up in the ranking the client holds; the row's own entry serves when the
    // legion has dropped out of it.
    engine::Value args(id);
    // The id is passed when the model still knows the legion, so the card reads its name and rank
    // from there. The record gets its own copy of the brief, because entries_ may move its storage
    // when a later page is appended.
    if (!Player::instance().guildInfo.getGuildBrifByGuildId(id))
        args = engine::Value::record(
            {{"rank", engine::Value(entries_[row].rank())},
             {"guildInfo", engine::Value(engine::MessagePtr(
                               std::make_shared<proto::GuildBriefInfoProto>(entries_[row].guildinfo())))}});
    auto card = LayerManager::makeScreen("OtherGuildScan", args);
    if (!card) return;
    card->setName("OtherGuildScan");
    // The card is a child of this page, drawn above it at order 20, and goes away with it.
    addChild(card, 20);
}

void LegionListLayer::onRanking(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::GuildRankListProto>();
    // The loading cover is already gone by now, even for an empty reply. Such a reply leaves the
    // rows as they are, and if it is the first one no show-more button is made.
    if (!reply || reply->list().empty()) return;
    for (const auto& e : reply->list()) entries_.push_back(e);
    rebuildRows();
}

void LegionListLayer::onCreated(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::createNotice({TT(txt::legion::LegionFounded)});
    LayerManager::removeLoading();
    // Closing comes last because it removes this page.
    close();
}

void LegionListLayer::onCreateFailed(EventDispatcher&, const EventDispatcher::Args& a) {
    // A reply without an argument counts as reason 0. Reasons other than 2, 3 and 4 give no
    // notice, but the loading cover is removed for all of them.
    const auto reason = a.empty() ? 0 : a[0].asInt();
    if (reason == 2) LayerManager::createNotice({TT(txt::legion::LegionNameTaken)});
    else if (reason == 3) LayerManager::createNotice({TT(txt::legion::NotEnoughPayFounding)});
    else if (reason == 4) LayerManager::createNotice({TT(txt::legion::AlreadyInLegion)});
    LayerManager::removeLoading();
}

void LegionListLayer::onMoney(EventDispatcher&, const EventDispatcher::Args&) { colourPrices(); }

void LegionListLayer::onJoined(EventDispatcher&, const EventDispatcher::Args&) {
    // Only static calls follow close(), so nothing here touches the page's members after its
    // removal.
    close();
    LayerManager::changeScene(SceneType::kLegion);
    LayerManager::removeLoading();
}

// Removes the page by its layer name, so it has to match the name the page was opened under.
void LegionListLayer::close() { LayerManager::removeLayer("ArmyGroupLayer"); }

// ---- another legion's card ----

OtherLegionScan::OtherLegionScan(const engine::Value& args) : ViewBase("OtherGuildScan.csb") {
    std::optional<int> rank;
    // A number is an id to look up; a record carries the brief itself. Either way the brief is
    // copied into legion_, so the card does not change or dangle when the model's ranking does.
    if (args.isNumber()) {
        if (const auto* entry = Player::instance().guildInfo.getGuildBrifByGuildId(static_cast<int>(args.asInt()))) {
            legion_ = entry->guildinfo();
            rank = entry->rank();
            has_ = true;
        }
    } else if (args.isRecord()) {
        if (auto brief = args["guildInfo"].messageAs<proto::GuildBriefInfoProto>()) {
            legion_ = *brief;
            has_ = true;
        }
        if (args["rank"].isNumber()) rank = static_cast<int>(args["rank"].asInt());
    }
    // The card still opens without a record: it shows its captions, with the request button off.
    if (!has_) engine::log().warn("OtherGuildScan: no legion record for {}", args.toText());
    fill(rank);
    onTap(nodes::OtherGuildScan::btnClose, [this] { removeFromParent(); });
    onTap(nodes::OtherGuildScan::btnApply, &OtherLegionScan::apply);
}

void OtherLegionScan::fill(std::optional<int> rank) {
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labTitle), TT(txt::mail::Legion).text());
    const std::pair<NodeName, int> captions[] = {{nodes::OtherGuildScan::labNameT, txt::legion::Name2},
                                                 {nodes::OtherGuildScan::labLeaderT, txt::legion::Leader},
                                                 {nodes::OtherGuildScan::labRankT, txt::legion::Rank},
                                                 {nodes::OtherGuildScan::labLevelT, txt::legion::Level3},
                                                 {nodes::OtherGuildScan::labMembersT, txt::legion::Members},
                                                 {nodes::OtherGuildScan::labJoinT, txt::legion::JoinWay},
                                                 {nodes::OtherGuildScan::labConditionT, txt::legion::JoinCondition},
                                                 {nodes::OtherGuildScan::labAnnounceT, txt::legion::Notice}};
    for (const auto& [name, id] : captions) setText(child<engine::ui::Text>(name), TT(id).text());
    if (auto b = child<engine::ui::Button>(nodes::OtherGuildScan::btnApply)) {
        b->setTitleText(TT(txt::social::Request).text());
        const auto& p = Player::instance();
        const bool inLegion = p.charInfo && p.charInfo->guildid() != 0;
        // A request needs a legion to ask and a player who is in none. Enabled and bright are set
        // together so that the button's look matches whether it takes taps.
        b->setEnabled(!inLegion && has_);
        b->setBright(!inLegion && has_);
    }
    if (!has_) return;
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labName), legion_.name());
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labLeader), legion_.ownername());
    // The rank is stored from 0 and shown from 1, so 0 becomes "1". A record without a rank leaves
    // the label blank.
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labRank), rank ? std::to_string(*rank + 1) : std::string());
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labLevel), std::to_string(legion_.level()));
    // A level without a hall row has no cap: the count shows alone.
    std::string members = std::to_string(legion_.membercount());
    // The cap comes from the hall table, keyed by the legion's level as text. With 12 members and
    // a personNum of 30 the label reads "12/30".
    if (const auto* row = GConfig::getConfig("LegionHallLvRef").byKey(std::to_string(legion_.level())))
        members += "/" + std::to_string(row->value("personNum", 0));
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labMembers), members);
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labJoin),
            TT(legion_.jointype() == 1 ? txt::legion::ApprovalNeeded : txt::legion::FreeJoin).text());
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labCondition),
            stringAutoWrap(legion::joinConditionsText(legion_), 300));
    setText(child<engine::ui::Text>(nodes::OtherGuildScan::labAnnounce), legion_.announce());
}

void OtherLegionScan::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_JOINED_GUILD, &OtherLegionScan::onJoined, this);
}

void OtherLegionScan::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Gives an empty string both for a label that is not in the layout and for one that is blank.
std::string OtherLegionScan::shownText(const std::string& label) const {
    auto l = child<engine::ui::Text>(label);
    return l ? l->getString() : std::string();
}

bool OtherLegionScan::applyEnabled() const {
    auto b = child<engine::ui::Button>(nodes::OtherGuildScan::btnApply);
    return b && b->isEnabled();
}

// The button's state is part of the guard: once a request is sent it is off, so another call on
// this card returns at once. A refusal leaves it on, and the player can try again.
void OtherLegionScan::apply() {
    if (!has_ || !applyEnabled()) return;
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    legion::JoinCheck check;
    check.playerLevel = p.charInfo->lv();
    check.playerPower = p.charInfo->maxpower();
    check.nowSeconds = p.getServerTime();
    check.lastQuitMs = p.charInfo->lastquitguildtime();
    if (const auto refusal = legion::joinRefusal(check, legion_)) {
        LayerManager::createNotice({TextEntry(legion::refusalText(*refusal)), "word", shared_from_this()});
        return;
    }
    // No loading cover is shown, since the answer may depend on the legion's approval. If the
    // player is let in, the joined event closes the card.
    ProtoBuilder::sendC2SJoinGuild(legion_.guildid());
    if (auto b = child<engine::ui::Button>(nodes::OtherGuildScan::btnApply)) {
        b->setEnabled(false);
        b->setBright(false);
    }
    LayerManager::createNotice({TT(txt::social::RequestSent), "word", shared_from_this()});
}

void OtherLegionScan::onJoined(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // Last, because the card may be destroyed once its parent lets go of it.
    removeFromParent();
}

}  // namespace korvane
