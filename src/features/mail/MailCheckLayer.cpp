/*
 * Shows one mail as sender, subject and text, and offers reply and delete. The constructor does
 * the main work: it copies the mail, looks its type up in a small table of troop notices, and
 * takes the wording either from that table or from the mail itself. Reply passes the sender on to
 * the composer as a one-entry list, and delete sends its request and closes without waiting for an
 * answer.
 */
#include "src/features/mail/MailCheckLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/MailCheckLayer.h"

namespace korvane {
namespace {

namespace MT = mdl::MailType;

// One troop-return notice: the mail type it answers to and the text id shown as its content.
// Sender and subject are the same for each of them and are set in the constructor.
struct NoticeLook {
    int type;
    int content;
    bool replies;  // reply and contact buttons shown
};
constexpr NoticeLook kNotices[] = {{MT::AttackerReturnOnAlreadyOccupied, txt::mail::TroopReachedTileBut, false},
                                   {MT::AttackerReturnOnFreeSpace, txt::mail::TroopReturnedTileEmpty, false},
                                   {MT::AttackReturnOnProtected, txt::mail::TroopReachedTileButUnder, true},
                                   {MT::ReturnCollectTroopWithNotEnergy, txt::mail::TroopReturnedNoEnergy, true},
                                   {MT::ReturnTroopForCastleSlotBusy, txt::mail::TroopReturnedEverySlot, true}};

}  // namespace

MailCheckLayer::MailCheckLayer(const engine::Value& args) : ViewClass("MailCheckLayer") {
    // Without a mail the member keeps its default values, and the rest of the constructor then
    // fills the screen from those.
    if (auto m = args.messageAs<proto::MailProto>()) mail_.CopyFrom(*m);
    else engine::log().warn("MailCheckLayer: opened without a mail");
    onTap(nodes::MailCheckLayer::btnClose, [this] { close(); });
    onTap(nodes::MailCheckLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailCheckLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::MailCheckLayer::btnReply, &MailCheckLayer::reply);
    onTap(nodes::MailCheckLayer::btnDelete, [this] {
        ProtoBuilder::sendC2SRemoveMail(mail_.mailid());
        close();
    });
    auto set = [this](const char* name, const std::string& text) {
        if (auto t = child<engine::ui::Text>(name)) t->setString(text);
    };
    set("labTitle", TT(txt::mail::Mail).text());
    set("textSender", TT(txt::mail::From).text());
    set("textSubject", TT(txt::mail::Subject).text());
    const std::pair<const char*, int> captions[] = {
        {"btnReply", txt::mail::Reply}, {"btnDelete", txt::mail::Delete}, {"btnBeatBack", txt::mail::StrikeBack}};
    for (const auto& [name, id] : captions)
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(id).text());

    // Stays null for a type that is not in the table, which makes the mail an ordinary one with
    // its own words.
    const NoticeLook* notice = nullptr;
    for (const auto& n : kNotices)
        if (n.type == mail_.type()) notice = &n;
    std::string from, subject, content;
    bool replies = true;
    if (notice) {
        from = TT(txt::mail::Command).text();
        subject = TT(txt::mail::TroopReturned).text();
        content = TT(notice->content).text();
        replies = notice->replies;
    } else {
        const auto& report = mail_.content().report();
        // A mail without sender details is shown as coming from the system. Its reply button stays
        // visible, and reply() turns the tap down with a notice.
        from = report.has_usersenderinfo() ? report.usersenderinfo().sendername() : TT(txt::mail::System).text();
        subject = mail_.content().title();
        content = mail_.content().description();
    }
    set("labFrom", from);
    set("labSubject", subject);
    set("labContent", stringAutoWrap(content, 480));
    for (const char* name : {"btnReply", "btnContact"})
        if (auto b = child(name)) b->setVisible(replies);
    // The button is hidden for every mail this reader opens, whatever its type.
    if (auto b = child(nodes::MailCheckLayer::btnBeatBack)) b->setVisible(false);
}

void MailCheckLayer::close() { LayerManager::removeLayer("MailCheckLayer"); }

void MailCheckLayer::reply() {
    const auto& report = mail_.content().report();
    if (!report.has_usersenderinfo()) {
        LayerManager::createNotice({TT(txt::mail::MailCannotAnswered), "word", shared_from_this()});
        return;
    }
    const auto& sender = report.usersenderinfo();
    // The keys must match those the MailComposeLayer constructor reads, senderName and senderid.
    // The id is added just when the mail has one, and the composer leaves it unset otherwise.
    engine::Value receiver = engine::Value::record({{"senderName", engine::Value(sender.sendername())}});
    if (sender.has_senderid()) receiver["senderid"] = engine::Value(sender.senderid());
    LayerManager::createLayer("MailComposeLayer", nullptr, engine::Value::list({receiver}));
}

}  // namespace korvane
