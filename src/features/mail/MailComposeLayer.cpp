/*
 * Lets the player write a mail and pick its receivers from legion members, recent contacts or
 * bookmarks. The picker hands its ticked names to the composer, which writes them into the
 * receiver field separated by semicolons; that field's text is what counts when sending. send()
 * checks the fields and splits the names, then resolveNext and onSearch take turns asking the
 * server for one player id at a time. When no name is left to ask about, deliver() sends the mail,
 * or names a receiver who was not found. The flag resolving_ marks the time in which search
 * answers belong to this exchange.
 */
#include "src/features/mail/MailComposeLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/MailChooseContacts.h"
#include "src/ui/layout_nodes/MailCompose.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;

using viewnodes::under;

// Used for contacts whose own picture is not at hand here: legion members and the receivers saved
// to the history. Bookmarks build their icon name from the player's photo id.
constexpr const char* kContactIcon = "small_1.png";

}  // namespace

// ---- the contact picker -----------------------------------------------------------------------------------

MailChooseContacts::MailChooseContacts(Chosen chosen) : ViewBase("MailChooseContacts.csb"), chosen_(std::move(chosen)) {
    setName("MailChooseContacts");
    list_ = child<engine::ui::ListView>(nodes::MailChooseContacts::list);
    // Takes the list's row as the model that showRows repeats for each contact, so it has to come
    // before the first showTab below.
    viewnodes::takeRowModel(list_.get(), "MailChooseContacts.csb", "list");
    onTap(nodes::MailChooseContacts::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::MailChooseContacts::btnSure, [this] { sure(); });
    onTap(nodes::MailChooseContacts::btnCorps, [this] { showTab(kCorps); });
    onTap(nodes::MailChooseContacts::btnRecent, [this] { showTab(kRecent); });
    onTap(nodes::MailChooseContacts::btnCollection, [this] { showTab(kCollection); });
    if (auto t = child<engine::ui::Text>(nodes::MailChooseContacts::labTitle))
        t->setString(TT(txt::mail::Contacts).text());
    const std::pair<const char*, int> captions[] = {{"btnCorps", txt::mail::Legion},
                                                    {"btnRecent", txt::mail::Recent},
                                                    {"btnCollection", txt::mail::Bookmarks},
                                                    {"btnSure", txt::mail::OK}};
    for (const auto& [name, id] : captions)
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(id).text());
    // The order matters: showTab lights the button at tab - 1, so this list must follow the
    // numbering of the tab constants.
    for (const char* name : {"btnCorps", "btnRecent", "btnCollection", "btnFriend"})
        if (auto b = child<engine::ui::Button>(name)) tabs_.push_back(b.get());
    showTab(kCorps);
}

void MailChooseContacts::onEnter() {
    ViewBase::onEnter();
    events_.on<svr::S2C_GUILD_FULL_INFO>(&MailChooseContacts::onGuildInfo, this);
    events_.on<svr::S2C_FAVORITE_LIST>(&MailChooseContacts::onFavorites, this);
}

void MailChooseContacts::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Recent contacts are at hand and are shown at once. The legion and bookmark tabs send a request
// and stay empty until onGuildInfo or onFavorites fills them; tab_ is set first because both
// compare against it.
void MailChooseContacts::showTab(int tab) {
    tab_ = tab;
    // Emptying the list at once keeps the previous tab's people from being ticked under the new
    // tab while an answer is on its way.
    showRows({});
    // Four tabs share the picker's width: they keep the layout's size.
    static const std::vector<std::string> fixed{"btnCorps", "btnRecent", "btnCollection", "btnFriend"};
    // The range check guards the index below it, as a button absent from the layout makes tabs_
    // shorter. With four buttons, tab 4 uses index 3.
    if (tab >= kCorps && static_cast<std::size_t>(tab) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(tab - 1)], tabs_, {}, fixed);
    if (tab == kCorps) {
        const auto& c = Player::instance().charInfo;
        // A player without a legion gets an empty list, with no request and no loading sign that
        // would wait for an answer.
        if (c && c->guildid() > 0) {
            LayerManager::showLoading();
            ProtoBuilder::sendC2SGetSelfGuildFullInfo();
        }
    } else if (tab == kRecent) {
        showRows(InfoHelper::getHistoryContacts());
    } else if (tab == kCollection) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetFavoriteList();
    }
}

// Row i of the list shows rows_[i], and sure() relies on that pairing to turn ticks into names.
// Replace both together, as here, or the wrong people would be chosen.
void MailChooseContacts::showRows(std::vector<InfoHelper::Contact> rows) {
    rows_ = std::move(rows);
    if (!list_) return;
    list_->removeAllItems();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        list_->pushBackDefaultItem();
        engine::ui::Widget* row = list_->getItem(i);
        if (!row) continue;
        if (auto name = under<engine::ui::Text>(*row, nodes::MailChooseContacts::name)) name->setString(rows_[i].name);
        if (auto icon = under<engine::ui::ImageView>(*row, nodes::MailChooseContacts::icon))
            icon->loadTexture(rows_[i].icon, engine::ui::ImageSource::Frame);
        if (auto box = under<engine::ui::CheckBox>(*row, nodes::MailChooseContacts::checkBox)) {
            box->setSelected(false);
            // The listener just plays the sound. The tick itself lives in the check box and is
            // read by sure().
            box->addEventListener(
                [](engine::ui::CheckBox*, engine::ui::CheckBox::EventType) { playSoundByName("click"); });
        }
    }
}

void MailChooseContacts::tick(std::size_t index, bool on) {
    // An index beyond the list is ignored, as is a picker whose layout has no list.
    if (!list_ || index >= list_->getItems().size()) return;
    if (auto box = under<engine::ui::CheckBox>(*list_->getItems()[index], nodes::MailChooseContacts::checkBox))
        box->setSelected(on);
}

// Gathers the ticked names in list order. With nothing ticked the callback still runs with an
// empty list, and the composer's receiver field is cleared.
void MailChooseContacts::sure() {
    std::vector<std::string> names;
    for (std::size_t i = 0; list_ && i < list_->getItems().size() && i < rows_.size(); ++i) {
        auto box = under<engine::ui::CheckBox>(*list_->getItems()[i], nodes::MailChooseContacts::checkBox);
        if (box && box->isSelected()) names.push_back(rows_[i].name);
    }
    // Over the limit the picker stays open with its ticks, so the player can take some off and try
    // again.
    if (names.size() > kMailMaxReceivers) {
        LayerManager::createNotice({TT(txt::mail::MailGoes6Receivers), "word", shared_from_this()});
        return;
    }
    auto keep = shared_from_this();  // the callback may replace the composer's fields
    if (chosen_) chosen_(names);
    removeFromParent(true);
}

void MailChooseContacts::onGuildInfo(const proto::GuildFullInfoProto& info) {
    // An answer that comes after the player has moved to another tab is dropped, so it cannot
    // replace that tab's rows.
    if (tab_ != kCorps) return;
    LayerManager::removeLoading();
    const auto& c = Player::instance().charInfo;
    // Without character data this is 0, and the loop then compares the members against 0.
    const int self = c ? c->cid() : 0;
    std::vector<InfoHelper::Contact> rows;
    // The player is left out of the list because send() refuses the player's own name.
    for (const auto& m : info.detail().members())
        if (m.playerid() != self) rows.push_back({m.playername(), kContactIcon});
    showRows(std::move(rows));
}

void MailChooseContacts::onFavorites(const proto::MapFavoritesProto& list) {
    if (tab_ != kCollection) return;
    LayerManager::removeLoading();
    std::vector<InfoHelper::Contact> rows;
    // Bookmarks are places on the map, and those that are not a player's base have nobody to write
    // to. A photo id of 7 gives the icon small_7.png.
    for (const auto& f : list.favorites())
        if (f.nodetype() == mdl::MapNodeType::PlayerBase)
            rows.push_back({f.name(), "small_" + std::to_string(UtilTools::getRealPhotoId(f.playericon())) + ".png"});
    showRows(std::move(rows));
}

// ---- the composer -----------------------------------------------------------------------------------------

std::vector<std::string> MailComposeLayer::parseReceivers(const std::string& field) {
    // Splits at semicolons and keeps the first of equal names, so "Ann;Bob;Ann" gives Ann and Bob
    // and a player is not asked for twice. Text without a semicolon is one name. The search
    // compares names exactly, so case and spaces count.
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = field.find(';', start);
        std::string piece = field.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (std::find(names.begin(), names.end(), piece) == names.end()) names.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

MailComposeLayer::MailComposeLayer(const engine::Value& args) : ViewBase("MailCompose.csb") {
    for (const auto& r : args.asList()) {
        // Entries that are not records are skipped. A receiver whose id is not a number is kept
        // with the id unset.
        if (!r.isRecord()) continue;
        Receiver one{r["senderName"].asText(), std::nullopt};
        if (r["senderid"].isNumber()) one.senderid = static_cast<int>(r["senderid"].asInt());
        receivers_.push_back(std::move(one));
    }
    for (auto node : {nodes::MailCompose::btnTitle, nodes::MailCompose::btnClose, nodes::MailCompose::btnCancel})
        onTap(node, [this] { close(); });
    onTap(nodes::MailCompose::btnAdder, [this] { openPicker(); });
    onTap(nodes::MailCompose::btnSend, [this] { send(); });
    if (auto title = child(nodes::MailCompose::btnTitle))
        if (auto t = under<engine::ui::Text>(*title, nodes::MailCompose::labTitle))
            t->setString(TT(txt::mail::WriteMail2).text());
    if (auto to = child<engine::ui::Text>(nodes::MailCompose::labTo)) {
        to->setString(TT(txt::mail::To).text());
        UtilTools::scaleInWidth(to, 100);
    }
    if (auto s = child<engine::ui::Text>(nodes::MailCompose::labSubject)) s->setString(TT(txt::mail::Title2).text());
    if (auto b = child<engine::ui::Button>(nodes::MailCompose::btnCancel))
        b->setTitleText(TT(txt::common::Cancel).text());
    if (auto b = child<engine::ui::Button>(nodes::MailCompose::btnSend)) b->setTitleText(TT(txt::mail::Send).text());
    // The field's listener writes to these flags later, so they have to be members of the layer
    // and not locals. send() reads the receiver's flag to refuse a banned name.
    bindField(nodes::MailCompose::inputTo, txt::mail::ReceiversSplit, &bannedTo_);
    bindField(nodes::MailCompose::inputSubject, txt::mail::Title, &bannedSubject_);
    bindField(nodes::MailCompose::inputContent, txt::mail::WriteMail, &bannedContent_);
    if (auto f = child<engine::ui::TextField>(nodes::MailCompose::inputTo))
        f->setPlaceHolder(TT(txt::mail::ReceiversSplit2).text());
    if (auto f = child<engine::ui::TextField>(nodes::MailCompose::inputSubject))
        f->setPlaceHolder(TT(txt::mail::Title3).text());
    if (auto f = child<engine::ui::TextField>(nodes::MailCompose::inputContent))
        f->setPlaceHolder(TT(txt::mail::WriteMail3).text());
    if (!receivers_.empty())
        if (auto f = child<engine::ui::TextField>(nodes::MailCompose::inputTo))
            f->setString(receivers_.front().senderName);
    // Comes after the placeholders are set, because refreshBody copies the body field's
    // placeholder when there is no text.
    showBodyAtTop();
}

// A text field is one line on its box's middle; the body is many lines read from the top. The field keeps the
// keys and taps with its own text see-through, and a label over it shows that text wrapped from the top.
namespace {
// The body field's look in the layout.
constexpr float kBodyFontSize = 24;
constexpr engine::Color4B kBodyColour{255, 255, 255, 255}, kBodyPlaceholderColour{150, 160, 170, 255};
}  // namespace

void MailComposeLayer::showBodyAtTop() {
    auto field = child<engine::ui::TextField>(nodes::MailCompose::inputContent);
    if (!field || !field->getParent()) return;
    bodyShown_ = engine::ui::Text::create("", "", kBodyFontSize);
    bodyShown_->setName("labContentShown");
    bodyShown_->setAnchorPoint({0, 1});
    const engine::Size box = field->getContentSize();
    const engine::Vec2 at = field->getPosition();
    const engine::Vec2 anchor = field->getAnchorPoint();
    // The label hangs from its upper left corner, so the box's corner is worked out from the
    // field's position and anchor. A field of 500 by 300 centred on 300, 200 puts the label at 50,
    // 350.
    bodyShown_->setPosition(at.x - anchor.x * box.width, at.y + (1 - anchor.y) * box.height);
    bodyShown_->setWrapWidth(box.width);
    bodyShown_->setTextHorizontalAlignment(engine::TextHAlign::Left);
    // The label is a sibling of the field and not its child, one step above it, and so shares the
    // coordinates worked out above.
    field->getParent()->addChild(bodyShown_, field->getLocalZOrder() + 1);
    field->setOpacity(0);
    refreshBody();
}

// Copies the field's text to the visible label, or its placeholder in a duller colour when the
// field is empty. It must run after every change of the body field, since the field itself is
// invisible.
void MailComposeLayer::refreshBody() {
    auto field = child<engine::ui::TextField>(nodes::MailCompose::inputContent);
    // The label is null until showBodyAtTop has made it, so an earlier call does nothing.
    if (!field || !bodyShown_) return;
    const bool empty = field->getString().empty();
    bodyShown_->setString(empty ? field->getPlaceHolder() : field->getString());
    bodyShown_->setTextColor(empty ? kBodyPlaceholderColour : kBodyColour);
}

// Gives a field its editing behaviour. idleText is the placeholder that returns when the keyboard
// leaves, and flag records whether the last check of inserted text replaced a banned word.
void MailComposeLayer::bindField(NodeName name, int idleText, bool* flag) {
    auto field = child<engine::ui::TextField>(name);
    if (!field) return;
    field->addEventListener([this, flag, idleText](engine::ui::TextField* f, engine::ui::TextField::EventType type) {
        using E = engine::ui::TextField::EventType;
        switch (type) {
            // While the field is being edited and holds no text, the placeholder acts as a cursor.
            // For the body, the refresh at the end carries it to the visible label.
            case E::AttachWithIME: f->setPlaceHolder("|"); break;
            case E::DetachWithIME: f->setPlaceHolder(TT(idleText).text()); break;
            case E::InsertText:
                if (!f->getString().empty()) {
                    auto [text, replaced] = banban(f->getString());
                    // The text is written back just when something was replaced, so ordinary
                    // typing leaves the field's content alone.
                    if (replaced) f->setString(text);
                    *flag = replaced;
                }
                break;
            case E::DeleteBackward:
                // Deleting lifts the flag once no star is left in the text. With "ab**" the flag
                // stays through the first deletion and goes with the second.
                if (f->getString().find('*') == std::string::npos) *flag = false;
                break;
        }
        // Runs after the switch so that the label gets the final text, with replaced words and the
        // new placeholder already in place.
        if (f->getName() == nodes::MailCompose::inputContent.name) refreshBody();
    });
}

void MailComposeLayer::onEnter() {
    ViewBase::onEnter();
    events_.on<svr::S2C_SEARCH_PLAYER_BY_NAME>(&MailComposeLayer::onSearch, this);
}

void MailComposeLayer::onExit() {
    events_.clear();
    // Ends text entry as the layer leaves, so the keyboard does not stay up for a field that is
    // gone.
    shutIME();
    ViewBase::onExit();
}

void MailComposeLayer::close() { LayerManager::removeLayer("MailComposeLayer"); }

void MailComposeLayer::notice(int text) { LayerManager::createNotice({TT(text), "word", shared_from_this()}); }

std::shared_ptr<MailChooseContacts> MailComposeLayer::picker() const {
    auto p = picker_.lock();
    // The picker closes by removing itself, and something may still hold it for a moment. Checking
    // the parent as well as the pointer counts such a picker as closed.
    return p && p->getParent() == this ? p : nullptr;
}

void MailComposeLayer::openPicker() {
    if (picker()) return;
    // The picker's callback holds the composer weakly: it neither keeps the layer alive nor calls
    // it once it is gone.
    std::weak_ptr<ViewBase> self = std::static_pointer_cast<ViewBase>(shared_from_this());
    auto p = std::make_shared<MailChooseContacts>([self](const std::vector<std::string>& names) {
        if (auto me = std::dynamic_pointer_cast<MailComposeLayer>(self.lock())) me->setChosenNames(names);
    });
    addChild(p, 10);
    picker_ = p;
}

void MailComposeLayer::setChosenNames(const std::vector<std::string>& names) {
    std::string field;
    // The separator goes in front of each name but the first, so Ann and Bob become "Ann;Bob", the
    // form parseReceivers splits again.
    for (const auto& n : names) field += (field.empty() ? "" : ";") + n;
    if (auto f = child<engine::ui::TextField>(nodes::MailCompose::inputTo)) f->setString(field);
    receivers_.clear();
}

// Checks the receivers and the body separately, so one tap can report a problem with each. Nothing
// is searched or sent unless both pass.
void MailComposeLayer::send() {
    auto to = child<engine::ui::TextField>(nodes::MailCompose::inputTo);
    auto subject = child<engine::ui::TextField>(nodes::MailCompose::inputSubject);
    auto content = child<engine::ui::TextField>(nodes::MailCompose::inputContent);
    const std::string toText = to ? to->getString() : std::string();
    bool failed = true;
    const auto& c = Player::instance().charInfo;
    if (toText.empty()) {
        notice(txt::mail::EnterReceiver);
    } else if (bannedTo_) {
        notice(txt::mail::ReceiverNameHoldsBanned);
    } else if (c && toText == c->name()) {
        notice(txt::mail::CannotWriteYourself);
    } else {
        // The list is rebuilt from the field, as the player may have edited it since the layer
        // opened. Ids given at opening are dropped, and each name is looked up again.
        receivers_.clear();
        for (auto& name : parseReceivers(toText)) receivers_.push_back({std::move(name), std::nullopt});
        // More receivers than one mail takes are refused before any search, so no mail goes to only some.
        if (receivers_.size() > kMailMaxReceivers) notice(txt::mail::MailGoes6Receivers);
        else failed = false;
    }
    title_ = subject ? subject->getString() : std::string();
    const std::string bodyText = content ? content->getString() : std::string();
    if (bodyText.empty()) {
        notice(txt::mail::WriteSomethingFirst);
        failed = true;
    } else {
        body_ = bodyText;
    }
    if (failed) return;
    // Has to be set before the first search, because onSearch ignores answers while it is false.
    resolving_ = true;
    resolveNext();
}

// An id goes through three states: unset means not asked yet, -1 means asked without a match so
// far, and a positive number is the player found. For Ann and Bob the first call asks for Ann, the
// call after her answer asks for Bob, and the third finds nobody unset and delivers.
void MailComposeLayer::resolveNext() {
    for (auto& r : receivers_) {
        if (r.senderid) continue;
        // Marked before the request goes out, so the next call moves on to another name even if
        // this one is not found. Left unset, the same name would be asked for again and again.
        r.senderid = -1;
        ProtoBuilder::sendC2SSearchPlayerByName(r.senderName, true);
        return;
    }
    // Cleared before delivering, so a late search answer cannot start a second delivery.
    resolving_ = false;
    deliver();
}

void MailComposeLayer::onSearch(const proto::SearchPlayerResultsProto& reply) {
    // Search results can also arrive when no mail is being sent, and those must not set anything
    // off here.
    if (!resolving_) return;
    if (reply.players_size() > 0) {
        const auto& found = reply.players(0);
        // The first player found is matched by exact name. If no receiver has that name, the id
        // stays at -1 and deliver() reports the receiver as not found.
        for (auto& r : receivers_)
            if (r.senderName == found.name()) r.senderid = found.playerid();
    }
    resolveNext();
}

// The ids are complete before anything is sent: the first receiver without a valid id stops the
// whole mail with a notice naming that receiver. The composer then stays open with its text, so
// the name can be corrected.
void MailComposeLayer::deliver() {
    if (receivers_.empty()) return notice(txt::mail::NoReceiver);
    std::vector<int> ids;
    for (auto& r : receivers_) {
        if (!r.senderid || *r.senderid <= 0) {
            const std::string text = TT(txt::mail::NoPlayerCalled).text() + r.senderName + TT(txt::mail::Dot).text();
            LayerManager::createNotice({TextEntry(text), "word", shared_from_this()});
            return;
        }
        ids.push_back(*r.senderid);
    }
    ProtoBuilder::sendC2SSendMail(ids, title_, body_);
    // The notice is given the parent and not this layer, because the layer closes a few lines
    // below. Without a parent it is given null.
    engine::NodePtr parent = getParent() ? getParent()->shared_from_this() : nullptr;
    LayerManager::createNotice({TT(txt::mail::MailSent), "word", parent});
    std::vector<InfoHelper::Contact> contacts;
    for (const auto& r : receivers_) contacts.push_back({r.senderName, kContactIcon});
    // These names are what the picker's recent tab lists the next time it is shown.
    InfoHelper::addNewHistoryContacts(contacts);
    close();
}

}  // namespace korvane
