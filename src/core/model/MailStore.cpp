/*
 * Files incoming mail briefs into boxes by mail type and answers queries from that cache, sending
 * a request when a detail is missing. A list reply passes through updateMailBriefs, which also
 * records in mailId2BoxId_ which box took each mail. That map is what later lets a detail reply be
 * cached, a brief be removed and a detail be looked up, so the list has to arrive before the
 * details. Each box sorts its briefs only when they are read. Entering with another account
 * empties the boxes and the map together.
 */
#include "src/core/model/MailStore.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {

namespace {

// The constructor builds a box for each of these ids and none is added later. The header's box()
// and unreadOf() use at(), which throws for an id not listed here.
constexpr int kBoxIds[] = {mdl::MailBoxId::Normal,    mdl::MailBoxId::Report, mdl::MailBoxId::System,
                           mdl::MailBoxId::PvpReport, mdl::MailBoxId::Guild,  mdl::MailBoxId::CrossWar};
constexpr int kLastMailType = mdl::MailType::Report;

// Inverts MailType::boxOf by trying every type from 1 to kLastMailType. A type above that limit
// lands in no set, so briefs of that type are filed nowhere.
std::set<int> typesOfBox(int boxId) {
    std::set<int> types;
    for (int type = 1; type <= kLastMailType; ++type) {
        if (mdl::MailType::boxOf(type) == boxId) types.insert(type);
    }
    return types;
}

template <class Sender, class... Args>
void send(const Sender& sender, const char* what, Args... args) {
    // Calling an empty std::function throws, so an unwired sender ends in a log line instead.
    if (sender) {
        sender(args...);
    } else {
        engine::log().warn("mail store: no sender for {}, nothing sent", what);
    }
}

}  // namespace

// ---- MailBox ----

MailBox::MailBox(int boxId, std::set<int> mailTypes, MailManager* manager)
    : boxId_(boxId), mailTypes_(std::move(mailTypes)), manager_(manager) {}

// Rebuilds the sorted list only when the dirty flag is set: times 5, 9 and 7 come out as 9, 7, 5.
// Briefs with equal times have no fixed order. The returned reference stays valid, but a later
// call may refill the list behind it.
const MailBriefList& MailBox::getBriefList() {
    if (briefMapDirty_) {
        brieflist_.clear();
        brieflist_.reserve(briefMap_.size());
        for (const auto& [id, brief] : briefMap_) brieflist_.push_back(brief);
        std::sort(brieflist_.begin(), brieflist_.end(),
                  [](const MailBriefPtr& a, const MailBriefPtr& b) { return a->time() > b->time(); });
        briefMapDirty_ = false;
    }
    return brieflist_;
}

MailBriefPtr MailBox::brief(std::int64_t mailId) const {
    auto it = briefMap_.find(mailId);
    return it == briefMap_.end() ? nullptr : it->second;
}

MailDetailPtr MailBox::detail(std::int64_t mailId) const {
    auto it = mailDetails_.find(mailId);
    return it == mailDetails_.end() ? nullptr : it->second;
}

// Cached details survive, so a mail that comes back in the next list needs no new detail request.
void MailBox::dropBriefs() {
    briefMap_.clear();
    briefMapDirty_ = true;
}

void MailBox::takeBrief(MailBriefPtr brief) {
    const auto id = brief->mailid();
    // The brief is the newer word on the status, so a detail already cached is brought in line
    // with it.
    if (auto cached = detail(id)) cached->set_status(brief->status());
    briefMap_[id] = std::move(brief);
    briefMapDirty_ = true;
}

void MailBox::removeBrief(std::int64_t mailId) {
    briefMap_.erase(mailId);
    briefMapDirty_ = true;
}

void MailBox::cacheDetail(MailDetailPtr detail) {
    // The id is read before the move, which leaves the pointer null.
    const auto id = detail->mailid();
    mailDetails_[id] = std::move(detail);
}

void MailBox::clearAll() {
    dropBriefs();
    mailDetails_.clear();
    unreadNum_.reset();
}

// ---- MailManager ----

MailManager::MailManager() {
    // The first id is the map key, the second the box's own id. Map nodes never move, so the box
    // pointers kept in mailId2BoxId_ stay valid as long as the manager lives.
    for (int id : kBoxIds) boxes_.try_emplace(id, id, typesOfBox(id), this);
}

MailBox* MailManager::findBox(int boxId) {
    auto it = boxes_.find(boxId);
    return it == boxes_.end() ? nullptr : &it->second;
}

MailBox* MailManager::boxOfMail(std::int64_t mailId) const {
    auto it = mailId2BoxId_.find(mailId);
    return it == mailId2BoxId_.end() ? nullptr : it->second;
}

void MailManager::updateMailBriefs(const std::shared_ptr<proto::MailListProto>& list) {
    if (!list) return;
    MailBox* named = findBox(list->mailboxid());
    if (!named) {
        engine::log().warn("mail list for unknown mail box {} ignored", list->mailboxid());
        return;
    }
    // Only the named box is emptied; briefs that belong to other boxes are merged into what those
    // already hold. The id-to-box entries of the dropped briefs stay, so their cached details can
    // still be found.
    named->dropBriefs();
    const auto& briefs = list->mailbriefs();
    for (auto& [boxId, box] : boxes_) {
        // From the last entry to the first, so that of two briefs with one id the earlier one stays.
        for (int i = briefs.size() - 1; i >= 0; --i) {
            const auto& brief = briefs.Get(i);
            if (!box.ownsType(brief.type())) continue;
            mailId2BoxId_[brief.mailid()] = &box;
            // Shares the received list: the brief is the very record that arrived.
            box.takeBrief(MailBriefPtr(list, list->mutable_mailbriefs(i)));
        }
    }
}

void MailManager::mailNumChange(const proto::MailNumProto& num) {
    MailBox* box = findBox(num.mailboxid());
    if (!box) {
        engine::log().warn("mail count for unknown mail box {} ignored", num.mailboxid());
        return;
    }
    box->unreadNum_ = num.unreadnum();
}

void MailManager::removeMail(std::int64_t mailId) {
    // The id keeps its entry in mailId2BoxId_, so getMailDetail still reaches the cached detail.
    // The unread count is left alone.
    if (MailBox* box = boxOfMail(mailId)) box->removeBrief(mailId);
}

void MailManager::updateMailContent(const MailDetailPtr& mail) {
    if (!mail) return;
    MailBox* box = boxOfMail(mail->mailid());
    if (box && box->ownsType(mail->type())) box->cacheDetail(mail);
}

void MailManager::onMailRewardGotten(std::int64_t) {}

MailDetailPtr MailManager::getMailDetail(std::int64_t mailId, bool pvpglobal) {
    MailBox* box = boxOfMail(mailId);
    if (box) {
        if (auto cached = box->detail(mailId)) return cached;
    }
    // The arena request needs no known box, so it is tested first. Each call without a cached
    // detail sends again, and the caller gets nullptr until a reply has been cached.
    if (pvpglobal) {
        send(senders_.sendC2SGetGlobalPVPMailDetailInfo, "the arena report detail", mailId);
    } else if (box) {
        send(senders_.sendC2SGetMailDetailInfo, "the mail detail", mailId);
    }
    return nullptr;
}

void MailManager::requestMailList(std::optional<int> boxId) {
    send(senders_.sendC2SGetMailList, "the mail list", boxId);
}

void MailManager::requestGlobalPVPInfoList() { send(senders_.sendC2SGetGlobalPVPHistoryList, "the arena report list"); }

bool MailManager::onEnterGame(const std::string& accountKey) {
    const bool other = account_.enter(accountKey);
    if (other) forgetAll();
    return other;
}

void MailManager::forgetAll() {
    for (auto& [id, box] : boxes_) box.clearAll();
    // Cleared along with the boxes, or an old id would still count as taken and let its detail be
    // cached again.
    mailId2BoxId_.clear();
}

void MailManager::reset() {
    forgetAll();
    // With the key forgotten, the next enter-game counts as the first one and reports no change of
    // account.
    account_.reset();
}

}  // namespace korvane
