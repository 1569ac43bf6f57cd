// The player model's branches of generals' cards.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Binds the messages about generals' cards to handlers on b. Adding, removing, changing, batch
// removal and drawing update player().generals first and then raise an event under the message's
// own id, so a listener finds the store already changed. The composed and strengthened messages
// leave the store alone and only raise.
void generalBranches(MessageBranches& b) {
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_ADD, [](const auto& m) {
        // The usage goes in as a pointer into m, or as null when the field was not sent, so the
        // store can tell a missing usage from a default one.
        const auto* card = player().generals.onAdded(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
                                                     m->has_generalusage() ? &m->generalusage() : nullptr);
        raise(svr::S2C_GENERAL_CARD_ADD, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(), copyOf(card));
    });
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_REMOVE, [](const auto& m) {
        player().generals.onRemoved(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid());
        raise(svr::S2C_GENERAL_CARD_REMOVE, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid());
    });
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_STATE_CHANGED, [](const auto& m) {
        // A secretarybrief sent as 0 stays 0 and an absent one becomes nullopt; reading the field
        // alone would not tell the two apart.
        const auto brief = m->has_secretarybrief() ? std::optional<int>(m->secretarybrief()) : std::nullopt;
        const auto* card = player().generals.onChanged(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
                                                       brief, m->has_generalusage() ? &m->generalusage() : nullptr);
        raise(svr::S2C_GENERAL_CARD_STATE_CHANGED, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
              copyOf(card));
    });
    for (int id : {svr::S2C_GENERAL_CARD_COMPOSED, svr::S2C_GENERAL_CARD_STRENGTHENED}) {
        b.on<GeneralCardProto>(
            id, [id](const auto& m) { raise(id, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid()); },
            NeedsPlayer::No);
    }
    b.on<IntValuesProto>(svr::S2C_GENERAL_CARD_BATCH_REMOVE, [](const auto& m) {
        const std::vector<int> ids(m->values().begin(), m->values().end());
        player().generals.onBatchRemoved(ids);
        // The store takes plain ints and the event one ValueList argument: values 7 and 9 go out
        // as a single list (7, 9), not as two arguments.
        ValueList list(ids.begin(), ids.end());
        raise(svr::S2C_GENERAL_CARD_BATCH_REMOVE, std::move(list));
    });
    b.on<GeneralCardsProto>(svr::S2C_GENERAL_CARD_DRAWED, [](const auto& m) {
        player().generals.onDrawed(*m);
        raise(svr::S2C_GENERAL_CARD_DRAWED, engine::MessagePtr(m));
    });
}

}  // namespace korvane::branchkit
