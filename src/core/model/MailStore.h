#pragma once
// The client's copy of the player's mail: per mail box the briefs of the last list reply, the details
// fetched on demand and the server's unread count. The player model owns one MailManager (Player.mailMgr)
// and forwards the mail messages to it; the manager asks for lists and details through settable senders.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "proto/ProtocolForward.h"
#include "src/core/model/Enums.h"

namespace korvane {

// The account of the last enter-game, for the stores that hold one account's data (mail, legion, activities)
// and for the player model's own per-account lists. enter() tells whether the new key is another account or
// server than the last one; the first enter-game of the process is not.
class AccountScope {
public:
    bool enter(const std::string& accountKey) {
        const bool other = last_ && *last_ != accountKey;
        last_ = accountKey;
        return other;
    }
    void reset() { last_.reset(); }

private:
    std::optional<std::string> last_;
};

using MailBriefPtr = std::shared_ptr<proto::MailBriefProto>;
using MailDetailPtr = std::shared_ptr<proto::MailProto>;
using MailBriefList = std::vector<MailBriefPtr>;

class MailManager;

class MailBox {
public:
    MailBox(int boxId, std::set<int> mailTypes, MailManager* manager);

    int boxId() const { return boxId_; }
    bool ownsType(int mailType) const { return mailTypes_.contains(mailType); }
    const std::set<int>& mailTypes() const { return mailTypes_; }
    MailManager& manager() const { return *manager_; }

    // Newest first; sorted again only after a change. The list stays the box's own: read it only.
    const MailBriefList& getBriefList();
    MailBriefPtr brief(std::int64_t mailId) const;
    MailDetailPtr detail(std::int64_t mailId) const;
    // The server's count; absent until the first count message for this box.
    std::optional<int> unreadNum() const { return unreadNum_; }

private:
    friend class MailManager;
    void dropBriefs();
    void takeBrief(MailBriefPtr brief);
    void removeBrief(std::int64_t mailId);
    void cacheDetail(MailDetailPtr detail);
    void clearAll();  // briefs, details and count

    int boxId_;
    std::set<int> mailTypes_;
    std::unordered_map<std::int64_t, MailBriefPtr> briefMap_;
    MailBriefList brieflist_;
    bool briefMapDirty_ = false;
    std::unordered_map<std::int64_t, MailDetailPtr> mailDetails_;
    std::optional<int> unreadNum_;
    MailManager* manager_;
};

class MailManager {
public:
    // The request senders (ProtoBuilder's); each defaults to a log line that nothing was sent.
    struct Senders {
        std::function<void(std::optional<int> boxId)> sendC2SGetMailList;
        std::function<void(std::int64_t mailId)> sendC2SGetMailDetailInfo;
        std::function<void(std::int64_t mailId)> sendC2SGetGlobalPVPMailDetailInfo;
        std::function<void()> sendC2SGetGlobalPVPHistoryList;
    };

    MailManager();
    MailManager(const MailManager&) = delete;
    MailManager& operator=(const MailManager&) = delete;

    Senders& senders() { return senders_; }

    // ---- updates, from the mail messages ----
    // S2C_MAIL_LIST: empties the named box, then files every brief in the box of its type.
    void updateMailBriefs(const std::shared_ptr<proto::MailListProto>& list);
    // S2C_MAIL_NUM_CHANGE
    void mailNumChange(const proto::MailNumProto& num);
    // S2C_MAIL_REMOVE: the brief goes; its detail stays cached.
    void removeMail(std::int64_t mailId);
    // S2C_MAIL_INFO, S2C_GLOBAL_PVP_GET_INFO, S2C_SHARED_MAIL_REPORT_INFO: cached only for a mail a box took.
    void updateMailContent(const MailDetailPtr& mail);
    // S2C_MAIL_GOTTEN: the store keeps the server's status until the next list.
    void onMailRewardGotten(std::int64_t mailId);

    // ---- queries ----
    const MailBriefList& getNormal() { return box(mdl::MailBoxId::Normal).getBriefList(); }
    const MailBriefList& getReport() { return box(mdl::MailBoxId::Report).getBriefList(); }
    const MailBriefList& getSystem() { return box(mdl::MailBoxId::System).getBriefList(); }
    const MailBriefList& getPVPReport() { return box(mdl::MailBoxId::PvpReport).getBriefList(); }
    const MailBriefList& getGuildReport() { return box(mdl::MailBoxId::Guild).getBriefList(); }
    const MailBriefList& getCrossWarMail() { return box(mdl::MailBoxId::CrossWar).getBriefList(); }

    // The cached detail. Without one it gives nothing and asks: with pvpglobal for the arena's server-wide
    // report, else for the mail's detail when a box took the mail; for any other mail it sends nothing.
    MailDetailPtr getMailDetail(std::int64_t mailId, bool pvpglobal = false);
    MailDetailPtr getSharedMail(std::int64_t mailId) { return getMailDetail(mailId); }
    MailDetailPtr getMailContent(std::int64_t mailId) { return getMailDetail(mailId); }

    int getUnreadNorMailNum() const { return unreadOf(mdl::MailBoxId::Normal); }
    int getUnreadReportMailNum() const { return unreadOf(mdl::MailBoxId::Report); }
    int getUnreadSysMailNum() const { return unreadOf(mdl::MailBoxId::System); }
    int getUnreadGuildMailNum() const { return unreadOf(mdl::MailBoxId::Guild); }

    // nullptr for an id that is no mail box.
    MailBox* findBox(int boxId);
    // The box that last took a brief of the mail, or nullptr.
    MailBox* boxOfMail(std::int64_t mailId) const;

    // ---- requests ----
    void requestMailList(std::optional<int> boxId = std::nullopt);
    void requestGlobalPVPInfoList();

    // ---- lifecycle ----
    // The player model calls this on every enter-game with the account's key (cid and server). Mail of
    // another account or server is dropped; a reconnect of the same account keeps everything. Returns
    // whether the store was emptied.
    bool onEnterGame(const std::string& accountKey);
    // Back to the state of a new store; the senders stay wired.
    void reset();

private:
    void forgetAll();
    MailBox& box(int boxId) { return boxes_.at(boxId); }
    int unreadOf(int boxId) const { return boxes_.at(boxId).unreadNum().value_or(0); }

    std::map<int, MailBox> boxes_;
    std::unordered_map<std::int64_t, MailBox*> mailId2BoxId_;
    AccountScope account_;
    Senders senders_;
};

}  // namespace korvane
