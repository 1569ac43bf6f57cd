/*
 * Edits the tank-part list inside the player record in place and keeps it sorted. A change to a
 * field of the sort key takes the part out, alters it and inserts it again, while the equipped
 * position is written where the part stands. Insertion relies on the rest of the list being in
 * order already, which sortParts sets up. Places returned by a lookup hold only until the next
 * insertion or removal.
 */
#include "src/core/model/PartsStore.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/data/Rows.h"
#include "src/core/model/Player.h"

namespace korvane {

namespace {

// Tank-part order as a tuple that sorts ascending: tank type, slot kind, then quality, star, level, higher first.
using PartKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

// Negation turns "higher first" into an ascending order: quality 5 becomes -5 and sorts before
// quality 3 at -3. A part without a config row gets 0 for type, slot and quality, so only star and
// level order such parts among themselves.
PartKey partKey(const proto::SparePartProto& p) {
    const PartsConfigRow* row = tableRows<PartsConfigRow>().byKey(std::int64_t{p.staticid()});
    if (!row) engine::log().warn("Player: no PartsConfig row for tank part {} (instance {})", p.staticid(), p.instid());
    const std::int64_t tankType = row ? row->tankType : 0;
    const std::int64_t slot = row ? row->part : 0;
    const std::int64_t quality = row ? row->quality : 0;
    return {tankType, slot, -quality, -std::int64_t{p.star()}, -std::int64_t{p.level()}};
}

}  // namespace

std::optional<std::pair<proto::SparePartProto*, int>> PartsStore::findSparePartWithInstId(int instId) const {
    // The has_parts test comes first because mutable_parts would otherwise create an empty
    // sub-message during a mere lookup.
    if (!player_.charInfo || !player_.charInfo->has_parts()) return std::nullopt;
    auto* parts = player_.charInfo->mutable_parts()->mutable_parts();
    for (int i = 0; i < parts->size(); ++i)
        if (parts->Get(i).instid() == instId) return std::make_pair(parts->Mutable(i), i);
    return std::nullopt;
}

void PartsStore::sortParts() {
    if (!player_.charInfo) return;
    auto* parts = player_.charInfo->mutable_parts()->mutable_parts();
    // Each key is computed once up front, since partKey needs a table lookup that comparisons
    // would repeat.
    std::vector<std::pair<PartKey, proto::SparePartProto*>> keyed;
    keyed.reserve(parts->size());
    for (auto p = parts->pointer_begin(); p != parts->pointer_end(); ++p) keyed.emplace_back(partKey(**p), *p);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto out = parts->pointer_begin();
    for (auto& [key, part] : keyed) *out++ = part;
}

void PartsStore::insertPart(std::unique_ptr<proto::SparePartProto> part) {
    if (!player_.charInfo || !part) return;
    auto* parts = player_.charInfo->mutable_parts()->mutable_parts();
    const PartKey key = partKey(*part);
    int at = parts->size();
    // A part equal to the last one is appended without a scan. Otherwise the first strictly
    // greater part marks the place: inserting B into A, B, B, D gives index 3.
    if (!parts->empty() && partKey(parts->Get(parts->size() - 1)) != key) {
        for (int i = 0; i < parts->size(); ++i) {
            if (key < partKey(parts->Get(i))) {
                at = i;
                break;
            }
        }
    }
    parts->AddAllocated(part.release());
    for (int i = parts->size() - 1; i > at; --i) parts->SwapElements(i, i - 1);
}

// Needs a record and a valid index, as findSparePartWithInstId gives them. The swaps carry the
// part to the end, and the caller then owns it.
std::unique_ptr<proto::SparePartProto> PartsStore::takePart(int index) {
    auto* parts = player_.charInfo->mutable_parts()->mutable_parts();
    for (int i = index; i + 1 < parts->size(); ++i) parts->SwapElements(i, i + 1);
    return std::unique_ptr<proto::SparePartProto>(parts->ReleaseLast());
}

void PartsStore::onAdded(const proto::SparePartProto& part) {
    if (!player_.charInfo) return;
    insertPart(std::make_unique<proto::SparePartProto>(part));
}

void PartsStore::onRemoved(const proto::SparePartProto& part) {
    if (auto found = findSparePartWithInstId(part.instid())) takePart(found->second);
}

void PartsStore::onDressed(const proto::SparePartProto& part) {
    if (auto found = findSparePartWithInstId(part.instid()))
        found->first->set_equippedpositionid(part.equippedpositionid());
}

void PartsStore::onUnDressed(const proto::SparePartProto& part) {
    if (auto found = findSparePartWithInstId(part.instid())) found->first->set_equippedpositionid(0);
}

void PartsStore::onStrengthened(int succeeded, int instId, int newLevel) {
    if (succeeded != 1) return;
    auto found = findSparePartWithInstId(instId);
    if (!found) return;
    // The part leaves the list before its level changes, so insertPart compares only against parts
    // still in order.
    auto part = takePart(found->second);
    part->set_level(newLevel);
    insertPart(std::move(part));
}

void PartsStore::onIncreaseStarResult(int instId, int newLevel, int newStar) {
    auto found = findSparePartWithInstId(instId);
    if (!found) return;
    auto part = takePart(found->second);
    part->set_level(newLevel);
    part->set_star(newStar);
    insertPart(std::move(part));
}

}  // namespace korvane
