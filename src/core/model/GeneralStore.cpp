/*
 * Keeps the general cards and secretaries of the player record in step with the messages handed
 * in. Cards are found by instance id, and the static id is ignored when one is changed or removed;
 * secretaries are found by their own id and kept sorted by it. Both secretary handlers go through
 * secretaryUpsert, which leaves the check for a player record to them. Card pointers handed out
 * point into that record.
 */
#include "src/core/model/GeneralStore.h"

#include <algorithm>
#include <set>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

proto::GeneralCardProto* GeneralStore::onAdded(int staticId, int level, int instId, std::int64_t movingTroopUniqId,
                                               const proto::GeneralUsageProto* generalUsage) {
    if (!player_.charInfo) return nullptr;
    auto* card = player_.charInfo->mutable_generalcards()->add_generalcards();
    card->set_staticid(staticId);
    card->set_level(level);
    card->set_instid(instId);
    card->set_movingtroopuniqid(movingTroopUniqId);
    if (generalUsage) card->mutable_generalusage()->CopyFrom(*generalUsage);
    return card;
}

void GeneralStore::onRemoved(int, int, int instId, std::int64_t) {
    if (!player_.charInfo || !player_.charInfo->has_generalcards()) return;
    removeFirst(player_.charInfo->mutable_generalcards()->mutable_generalcards(),
                [&](const auto& c) { return c.instid() == instId; });
}

void GeneralStore::onBatchRemoved(std::span<const int> instIds) {
    if (!player_.charInfo || !player_.charInfo->has_generalcards()) return;
    const std::set<int> ids(instIds.begin(), instIds.end());
    auto* cards = player_.charInfo->mutable_generalcards()->mutable_generalcards();
    // Goes from the back because a deletion shifts the later cards down. With cards 7, 8, 9 and
    // ids {7, 9}, index 2 goes, then index 0, leaving 8; a forward walk would skip the card after
    // each deletion.
    for (int i = cards->size() - 1; i >= 0; --i)
        if (ids.count(cards->Get(i).instid())) cards->DeleteSubrange(i, 1);
}

proto::GeneralCardProto* GeneralStore::onChanged(int, int level, int instId, std::int64_t movingTroopUniqId,
                                                 std::optional<int> secretaryBrief,
                                                 const proto::GeneralUsageProto* generalUsage) {
    if (!player_.charInfo || !player_.charInfo->has_generalcards()) return nullptr;
    auto* card = findFirst(player_.charInfo->mutable_generalcards()->mutable_generalcards(),
                           [&](const auto& c) { return c.instid() == instId; });
    if (!card) return nullptr;
    card->set_level(level);
    card->set_movingtroopuniqid(movingTroopUniqId);
    if (secretaryBrief) card->set_secretarybrief(*secretaryBrief);
    else card->clear_secretarybrief();
    if (generalUsage) card->mutable_generalusage()->CopyFrom(*generalUsage);
    else card->clear_generalusage();
    return card;
}

void GeneralStore::onDrawed(const proto::GeneralCardsProto& cards) {
    if (!player_.charInfo) return;
    auto* mine = player_.charInfo->mutable_generalcards();
    // Takes only the two counters; cards listed in the message are not added to the player's.
    mine->set_nextgeneralcardinstid(cards.nextgeneralcardinstid());
    mine->set_todaydrawcardtimes(cards.todaydrawcardtimes());
}

void GeneralStore::secretaryUpsert(const proto::SecretaryProto& secretary, bool* wasNew) {
    auto* list = player_.charInfo->mutable_secretaries()->mutable_secretary();
    auto* found = findFirst(list, [&](const auto& s) { return s.id() == secretary.id(); });
    if (found) found->CopyFrom(secretary);
    else list->Add()->CopyFrom(secretary);
    // Sorting swaps the pointers, not the records, so a new secretary 5 among 1, 3, 7 lands
    // between 3 and 7 without copying. After this, found is only tested for null.
    std::sort(list->pointer_begin(), list->pointer_end(),
              [](const auto* a, const auto* b) { return a->id() < b->id(); });
    if (wasNew) *wasNew = !found;
}

bool GeneralStore::onSecretaryUpgraded(const proto::SecretaryProto& secretary) {
    if (!player_.charInfo) return false;
    bool wasNew = false;
    secretaryUpsert(secretary, &wasNew);
    return wasNew;
}

// An unknown secretary is added here too, but the caller isn't told.
void GeneralStore::onSecretaryGeneralChanged(const proto::SecretaryProto& secretary) {
    if (player_.charInfo) secretaryUpsert(secretary, nullptr);
}

}  // namespace korvane
