/*
 * Shows a room's war news and its battle mails on two tabs. The constructor takes the row
 * templates out of the layout and sets up a RowWindow for each list; onEnter subscribes and then
 * asks for both. onNews and onMailList replace the records and afterwards call show, because the
 * fill callbacks look their record up by index. A tapped mail opens its report at once if the
 * detail is at hand, and otherwise waits in awaited_ until onMailInfo. A tapped fort in the news
 * moves the map there and closes the window.
 */
#include "src/features/cross_war/CrossWarMilitaryLayer.h"

#include <ctime>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/CrossWarMilitaryLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

constexpr const char* kCrossWarMilitaryName = "CrossWarMilitaryLayer";
// The record types newsMarkup has a sentence for.
constexpr int kBaseChanged = 1, kTroopMoved = 2;
constexpr float kTimeWidth = 130;
constexpr engine::Size kCrossWarMilitaryTabSize{250, 72};
// The system font draws no tab; two spaces stand for it.
constexpr const char* kTab = "  ";

using viewnodes::under;

using viewnodes::c4;

std::string fortName(int fortId) { return CrossWarDataHelper::fortLabel(fortId, kCrossWarMilitaryName); }

// "%m-%d\n%H:%M:%S" in the device's local time.
std::string newsTime(std::int64_t ms) {
    // The server's milliseconds are cut down to whole seconds. The result has 14 characters, as in
    // "12-31", a line break and "23:59:59", so the 32-byte buffer leaves ample room.
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char out[32];
    std::strftime(out, sizeof out, "%m-%d\n%H:%M:%S", &local);
    return out;
}

// Used both when a row is filled and when a mail is opened, so the envelope changes at once
// without filling the row again.
void setIcon(engine::Node& row, bool opened) {
    if (auto icon = under<ui::ImageView>(row, nodes::CrossWarMilitaryLayer::imgEnvelope))
        icon->loadTexture(opened ? "envelope_unfold.png" : "envelope_fold.png", ui::ImageSource::Frame);
}

}  // namespace

// Splits the mail's number into room and fort, the last three digits being the fort: "12034" is
// room 12, fort 34. A fort id taken from a mail therefore lies between 0 and 999.
std::optional<CrossWarMilitaryLayer::MailPlace> CrossWarMilitaryLayer::placeOf(const proto::MailBriefProto& brief) {
    std::int64_t code = 0;
    try {
        std::size_t used = 0;
        code = std::stoll(brief.extraparam1(), &used);
        // stoll stops at the first character that is no digit and would accept "12034x" as 12034.
        // Throwing here sends such text to the same handler as empty or oversized numbers.
        if (used != brief.extraparam1().size()) throw std::invalid_argument("trailing text");
    } catch (const std::exception&) {
        engine::log().warn("{}: mail {} names no room and fort (\"{}\")", kCrossWarMilitaryName, brief.mailid(),
                           brief.extraparam1());
        return std::nullopt;
    }
    // A negative number would give a negative room or fort, so it counts as no place.
    if (code < 0) return std::nullopt;
    return MailPlace{code / 1000, static_cast<int>(code % 1000)};
}

// Keeps the mail manager's order and copies each brief, so the rows do not depend on the manager's
// own objects. Mails whose place cannot be read are left out along with those of other rooms.
std::vector<proto::MailBriefProto> CrossWarMilitaryLayer::roomMails(int roomId) {
    std::vector<proto::MailBriefProto> out;
    for (const auto& brief : Player::instance().mailMgr.getCrossWarMail()) {
        if (!brief) continue;
        const auto place = placeOf(*brief);
        if (place && place->room == roomId) out.push_back(*brief);
    }
    return out;
}

// The arguments fill the text's slots by position, and the two sentences order them differently:
// the first begins with the fort, the second with the player. The fort's id goes in beside its
// name. An unknown type gives an empty string, which fillNewsRow takes as a row with the time
// alone.
std::string CrossWarMilitaryLayer::newsMarkup(const proto::GuildNewsInfoProto& record) {
    const int fort = record.mapnodeid();
    const std::string server = std::to_string(record.attackerserverid());
    const std::string id = std::to_string(fort);
    switch (record.type()) {
        case kBaseChanged:
            return RichMarkup()
                .fill(TT(txt::crosswarscreens::ColorGreenFortIdTaken).text(),
                      {fortName(fort), id, record.attackername(), record.attackerguildname(), server})
                .str();
        case kTroopMoved:
            return RichMarkup()
                .fill(TT(txt::crosswarscreens::SSentTroopColor).text(),
                      {record.attackername(), record.attackerguildname(), server, fortName(fort), id})
                .str();
        default: return {};
    }
}

// Splits the text at each bar and keeps empty parts, so later entries hold their position:
// "a|b||c" gives "a", "b", "" and "c".
std::vector<std::string> CrossWarMilitaryLayer::newsPresets() {
    std::vector<std::string> presets;
    const std::string table = TT(txt::crosswarscreens::N0Size201).text();
    std::size_t from = 0;
    // The limit includes the end itself: after a closing bar, from equals the size, and substr
    // still gives the last, empty entry.
    while (from <= table.size()) {
        const auto bar = table.find('|', from);
        presets.push_back(table.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return presets;
}

// Defined here, where RowWindow is a complete type, as a unique_ptr needs when it destroys its
// object.
CrossWarMilitaryLayer::~CrossWarMilitaryLayer() = default;

CrossWarMilitaryLayer::CrossWarMilitaryLayer(const engine::Value& args) : ViewClass(kCrossWarMilitaryName) {
    roomId_ = static_cast<int>(args["roomid"].asInt());
    if (auto title = child(nodes::CrossWarMilitaryLayer::gTitle))
        if (auto label = under<ui::Text>(*title, nodes::CrossWarMilitaryLayer::labTitle))
            label->setString(TT(txt::crosswarmap::News).text());
    const TextId tabTexts[2] = {txt::legion::News, txt::crosswarscreens::BattleMails};
    for (int k = 1; k <= 2; ++k)
        if (auto b = child<ui::Button>("btnTab" + std::to_string(k))) {
            b->setTitleText(TT(tabTexts[k - 1]).text());
            tabs_.push_back(b.get());
        }
    // Takes a row template out of a list. The item is cloned before the list is emptied, and a
    // missing list gives a null template.
    auto takeModel = [](const std::shared_ptr<ui::ListView>& list, const std::string& name) {
        std::shared_ptr<ui::Widget> model;
        if (!list) return model;
        for (const auto& item : list->getItems())
            if (item->getName() == name) model = item->cloneWidget();
        list->removeAllItems();
        return model;
    };
    newsList_ = child<ui::ListView>(nodes::CrossWarMilitaryLayer::newsList);
    mailList_ = child<ui::ListView>(nodes::CrossWarMilitaryLayer::mailList);
    newsModel_ = takeModel(newsList_, "newsRow");
    mailModel_ = takeModel(mailList_, "mailRow");
    if (!newsModel_ || !mailModel_)
        engine::log().error("{}.csb: its lists lack their row templates", kCrossWarMilitaryName);
    if (mailList_ && mailModel_) {
        // However many mails the room has, rows exist for those in sight.
        mailList_->setItemModel(mailModel_);
        mailRows_ = std::make_unique<RowWindow>(
            mailList_,
            [this](ui::Widget& row, std::size_t i) {
                // The row and its details button open the same mail. The index is captured at each
                // fill, so it belongs to the record being shown.
                auto open = [this, i] { openMail(i); };
                korvane::onTap(row, open);
                if (auto details = under<ui::Button>(row, nodes::CrossWarMilitaryLayer::btnDetails))
                    korvane::onTap(*details, open);
                fillMailRow(row, i);
            },
            nullptr);
    }
    if (newsList_ && newsModel_) {
        // The news keeps every record the server sends; rows exist for those in sight.
        newsList_->setItemModel(newsModel_);
        // The last callback gives the address of the record behind a row as its identity. onNews
        // keeps that address for an unchanged record, which lets the window tell it from a new
        // one.
        newsRows_ = std::make_unique<RowWindow>(
            newsList_, [this](ui::Widget& row, std::size_t i) { fillNewsRow(row, i); },
            [this](std::size_t i) -> const void* { return i < news_.size() ? news_[i].get() : nullptr; });
    }
    for (auto node : {nodes::CrossWarMilitaryLayer::btnReturn, nodes::CrossWarMilitaryLayer::gTitle})
        onTap(node, [this] { close(); });
    onTap(nodes::CrossWarMilitaryLayer::btnTab1, [this] { switchTab(1); });
    onTap(nodes::CrossWarMilitaryLayer::btnTab2, [this] { switchTab(2); });
    // Comes last because it uses tabs_ and mailList_, which are set above.
    switchTab(1);
}

// Both handlers and both requests are set up whichever tab is showing, so switching tabs needs no
// further request. The handlers come first, so that they are in place for the answers.
void CrossWarMilitaryLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_MAIL_LIST, &CrossWarMilitaryLayer::onMailList, this);
    events_.on(svr::S2C_MAIL_NUM_CHANGE, &CrossWarMilitaryLayer::onMailNum, this);
    events_.on(svr::S2C_MAIL_INFO, &CrossWarMilitaryLayer::onMailInfo, this);
    events_.on(svr::S2C_CROSS_ROOM_MILITARY_INFO, &CrossWarMilitaryLayer::onNews, this);
    ProtoBuilder::sendC2SGetMailList(mdl::MailBoxId::CrossWar);
    ProtoBuilder::sendC2SCrossRoomGetMilitaryInfo(roomId_);
}

void CrossWarMilitaryLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Switches visibility only; the hidden list keeps its records. Numbers other than 1 and 2 are
// ignored.
void CrossWarMilitaryLayer::switchTab(int n) {
    if (n != 1 && n != 2) return;
    tab_ = n;
    ViewsHelper::chooseTab(n, tabs_, kCrossWarMilitaryTabSize);
    if (auto news = child(nodes::CrossWarMilitaryLayer::pnlNews)) news->setVisible(n == 1);
    if (mailList_) mailList_->setVisible(n == 2);
}

// Each reply is taken as the full list, not as an addition. One for another room, or one without
// records, leaves the present news standing.
void CrossWarMilitaryLayer::onNews(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomMilitaryInfosProto>();
    if (!reply || reply->roomid() != roomId_ || reply->infos_size() == 0 || !newsRows_) return;
    // The old records stay alive until the rows have moved on, so no new record takes an old one's address.
    std::vector<std::shared_ptr<const proto::GuildNewsInfoProto>> records;
    records.reserve(static_cast<std::size_t>(reply->infos_size()));
    for (int i = 0; i < reply->infos_size(); ++i) {
        const auto& record = reply->infos(i);
        const auto k = static_cast<std::size_t>(i);
        // Protobuf messages have no equality operator, so their serialized bytes are compared,
        // position by position. With three records shown, a fourth added at the end keeps the
        // first three objects; one put in front shifts them all, and those that differ from their
        // new position's old record are made anew.
        if (k < news_.size() && news_[k]->SerializeAsString() == record.SerializeAsString())
            records.push_back(news_[k]);
        else records.push_back(std::make_shared<const proto::GuildNewsInfoProto>(record));
    }
    news_.swap(records);
    newsRows_->show(news_.size());
}

void CrossWarMilitaryLayer::fillNewsRow(engine::ui::Widget& row, std::size_t index) {
    ++newsFilled_;
    const auto& record = *news_[index];
    if (auto time = under<ui::Text>(row, nodes::CrossWarMilitaryLayer::labTime))
        time->setString(newsTime(record.time()));
    // A row widget can be filled more than once, so its former line goes first. This stands before
    // the check for empty markup, or a record of unknown type would keep the previous record's
    // text.
    row.removeChildByName("richLine");
    const std::string markup = newsMarkup(record);
    if (markup.empty()) return;
    // The text table is split at the first row that needs it and kept for the later ones.
    if (newsPresets_.empty()) newsPresets_ = newsPresets();
    auto text = StyledRichText::create({{kLineWidth, kLineHeight}, false, 20});
    text->setName("richLine");
    text->setLimitWidth(kLineWidth);
    text->showStringSimpleStyle(markup, newsPresets_);
    text->setLimitHeight(kLineHeight);
    text->onTouched([this](RichElement& run) {
        // Only a run with a readable fortId attribute yields a fort. Other runs, and ids that fail
        // to parse, leave it empty, and tapNewsRun then does nothing.
        std::optional<int> fort;
        if (auto it = run.attrs.find("fortId"); it != run.attrs.end())
            if (const auto* v = std::get_if<std::string>(&it->second)) {
                try {
                    fort = std::stoi(*v);
                } catch (const std::exception&) {
                    engine::log().warn("{}: fort id \"{}\" is no number", kCrossWarMilitaryName, *v);
                }
            }
        tapNewsRun(fort);
    });
    // With the anchor at the middle of its left edge, the line starts at x 140, just right of the
    // time, and sits centred in the row's height.
    text->setAnchorPoint({0, 0.5f});
    text->setPosition(kTimeWidth + 10, row.getContentSize().height / 2);
    row.addChild(text);
}

// A tap beside the fort links keeps the window open. With a fort, the map moves first and the
// window then closes to show it.
void CrossWarMilitaryLayer::tapNewsRun(const std::optional<int>& fortId) {
    if (!fortId) return;
    // The tap comes from a run inside this window, and close() may drop the last other reference
    // while the call is still under way.
    auto self = shared_from_this();
    if (auto* map = crossWarMap(kCrossWarMilitaryName)) map->moveToCrossWarMilitaryBaseById(*fortId);
    close();
}

// The message itself is not read: the list is taken anew from the mail manager and filtered to
// this room.
void CrossWarMilitaryLayer::onMailList(EventDispatcher&, const EventDispatcher::Args&) {
    mails_ = roomMails(roomId_);
    if (!mailRows_) return;
    mailRows_->show(mails_.size());
    // If the list shrinks to 4 while row 5 is awaited, that row is forgotten, so onMailInfo
    // changes no icon. The awaited id stays, and the report still opens.
    if (awaitedRow_ && *awaitedRow_ >= mails_.size()) awaitedRow_.reset();
}

// Any type other than the attack report is worded as a defence. A non-zero status shows the opened
// envelope.
void CrossWarMilitaryLayer::fillMailRow(engine::ui::Widget& row, std::size_t index) {
    const auto& brief = mails_[index];
    setIcon(row, brief.status() != 0);
    const auto place = placeOf(brief);
    const std::string fort = place ? fortName(place->fort) : std::string();
    const bool attack = brief.type() == mdl::MailType::AttackCrossRoomNodeReport;
    if (auto title = under<ui::Text>(row, nodes::CrossWarMilitaryLayer::labTitle)) {
        title->setString(TF(attack ? txt::crosswarscreens::AttackOn : txt::crosswarscreens::Defence, {fort}).text());
        title->setTextColor(c4(CLR::GOLDEN));
    }
    if (auto result = under<ui::Text>(row, nodes::CrossWarMilitaryLayer::labResult)) {
        // A result of 0 is a win for the player's side in both kinds of mail: it reads as a won
        // attack or a held defence, in green.
        const bool won = brief.result() == 0;
        const int text = attack ? (won ? txt::mail::AttackWon : txt::mail::AttackFailed)
                                : (won ? txt::mail::DefenceHeld : txt::mail::DefenceFailed);
        result->setString("(" + TT(text).text() + ")");
        result->setTextColor(c4(won ? CLR::GREEN : CLR::RED));
    }
    if (auto time = under<ui::Text>(row, nodes::CrossWarMilitaryLayer::labTime))
        time->setString(TT(txt::homelayer::System).text() + kTab + UtilTools::formatDate(brief.time() / 1000));
}

// With the detail at hand, the report opens straight away. Otherwise the loading sign goes up and
// the mail's id and row are noted for onMailInfo. A later tap replaces both, so only the mail
// asked for last is awaited.
void CrossWarMilitaryLayer::openMail(std::size_t row) {
    if (row >= mails_.size()) return;
    const auto id = mails_[row].mailid();
    if (auto mail = Player::instance().mailMgr.getMailDetail(id)) {
        if (auto* shown = mailRows_ ? mailRows_->rowOf(row) : nullptr) setIcon(*shown, true);
        LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(mail)));
        return;
    }
    LayerManager::showLoading(2);
    awaited_ = id;
    awaitedRow_ = row;
}

void CrossWarMilitaryLayer::onMailInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    // Taken down before any check, so an answer about another mail cannot leave the loading sign
    // standing.
    LayerManager::removeLoading();
    auto info = a.empty() ? nullptr : a[0].messageAs<proto::MailProto>();
    if (!info || !awaited_ || info->mailid() != *awaited_) return;
    auto mail = Player::instance().mailMgr.getMailDetail(*awaited_);
    // The manager's copy is preferred, and the reply itself serves when the manager has none.
    if (!mail) mail = info;
    const int type = mail->type();
    // Returning before the reset leaves the wait in place when the mail is not a fort battle
    // report.
    if (type != mdl::MailType::AttackCrossRoomNodeReport && type != mdl::MailType::DefendCrossRoomNodeReport) return;
    awaited_.reset();
    // The window may have no widget for this row at the moment; then there is no icon to change,
    // and the report opens all the same.
    if (auto* shown = awaitedRow_ && mailRows_ ? mailRows_->rowOf(*awaitedRow_) : nullptr) setIcon(*shown, true);
    awaitedRow_.reset();
    LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(mail)));
}

// The message only signals a change, so the list is requested again and onMailList renews the rows
// when it arrives.
void CrossWarMilitaryLayer::onMailNum(EventDispatcher&, const EventDispatcher::Args&) {
    Player::instance().mailMgr.requestMailList(mdl::MailBoxId::CrossWar);
}

void CrossWarMilitaryLayer::close() { LayerManager::removeLayer(kCrossWarMilitaryName); }

}  // namespace korvane
