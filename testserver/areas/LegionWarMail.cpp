// The legion war reports of the legion mail box (box 5: castle attacks and defences, hand-outs, troops sent
// home). The mailbox keeps them with the other mails (areas/Mail.cpp); the box's count goes out with the
// others (for a legion member, or whoever holds such reports), so the war building's badge shows the unread ones.
#include <algorithm>

#include "testserver/GameState.h"

namespace testserver {

namespace {
constexpr int kLegionBox = 5;
bool isLegionWarReport(std::int64_t type) { return type >= 14 && type <= 18; }
}  // namespace

void sendLegionWarMailCount(Turn& t) {
    // A player outside a legion without such reports has no legion box to count.
    const bool any = std::any_of(t.state.mail.mails.begin(), t.state.mail.mails.end(),
                                 [](const nlohmann::json& m) { return isLegionWarReport(num(m, "type")); });
    if (!any && !t.state.legion.full.is_object()) return;
    int total = 0, unread = 0;
    for (const nlohmann::json& m : t.state.mail.mails)
        if (isLegionWarReport(num(m, "type"))) {
            ++total;
            if (num(m, "status") == 0) ++unread;
        }
    tellMailCount(t, kLegionBox, total, unread);
}

}  // namespace testserver
