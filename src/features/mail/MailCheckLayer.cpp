#include "src/features/mail/MailCheckLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"

namespace korvane {
namespace {

namespace MT = mdl::MailType;

struct NoticeLook {
    int type;
    int content;
    bool replies;  // reply and contact buttons shown
};
constexpr NoticeLook kNotices[] = {{MT::AttackerReturnOnAlreadyOccupied, 1803, false},
                                   {MT::AttackerReturnOnFreeSpace, 1832, false},
                                   {MT::AttackReturnOnProtected, 2103, true},
                                   {MT::ReturnCollectTroopWithNotEnergy, 10031, true},
                                   {MT::ReturnTroopForCastleSlotBusy, 10030, true}};

}  // namespace

MailCheckLayer::MailCheckLayer(const engine::Value& args) : ViewClass("MailCheckLayer") {
    if (auto m = args.messageAs<proto::MailProto>()) mail_.CopyFrom(*m);
    else engine::log().warn("MailCheckLayer: opened without a mail");
    bindButtons();
    auto set = [this](const char* name, const std::string& text) {
        if (auto t = child<engine::ui::Text>(name)) t->setString(text);
    };
    set("labTitle", TT(9275).text());
    set("textSender", TT(9358).text());
    set("textSubject", TT(9359).text());
    const std::pair<const char*, int> captions[] = {
        {"btnReply", 9361}, {"btnDelete", 9356}, {"btnBeatBack", 9360}};
    for (const auto& [name, id] : captions)
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(id).text());

    const NoticeLook* notice = nullptr;
    for (const auto& n : kNotices)
        if (n.type == mail_.type()) notice = &n;
    std::string from, subject, content;
    bool replies = true;
    if (notice) {
        from = TT(1801).text();
        subject = TT(1802).text();
        content = TT(notice->content).text();
        replies = notice->replies;
    } else {
        const auto& report = mail_.content().report();
        from = report.has_usersenderinfo() ? report.usersenderinfo().sendername() : TT(1800).text();
        subject = mail_.content().title();
        content = mail_.content().description();
    }
    set("labFrom", from);
    set("labSubject", subject);
    set("labContent", stringAutoWrap(content, 480));
    for (const char* name : {"btnReply", "btnContact"})
        if (auto b = child(name)) b->setVisible(replies);
    if (auto b = child("btnBeatBack")) b->setVisible(false);
}

void MailCheckLayer::close() { LayerManager::removeLayer("MailCheckLayer"); }

void MailCheckLayer::onButton(const std::string& name) {
    if (name == "btnClose") {
        close();
    } else if (name == "btnTitle") {
        auto title = child<engine::ui::Button>("btnTitle");
        if (title && titleTapCloses(*title)) close();
    } else if (name == "btnReply") {
        const auto& report = mail_.content().report();
        if (!report.has_usersenderinfo()) {
            LayerManager::createNotice({TT(1849), "word", shared_from_this()});
            return;
        }
        const auto& sender = report.usersenderinfo();
        engine::Value receiver = engine::Value::record({{"senderName", engine::Value(sender.sendername())}});
        if (sender.has_senderid()) receiver["senderid"] = engine::Value(sender.senderid());
        LayerManager::createLayer("MailComposeLayer", nullptr, engine::Value::list({receiver}));
    } else if (name == "btnDelete") {
        ProtoBuilder::sendC2SRemoveMail(mail_.mailid());
        close();
    }
}

}  // namespace korvane
