#pragma once
// The member card of the own legion's member tabs: one member's record, mail and private chat, and the
// rank operations the player's rank allows. It holds the tab row's own data, so a rank change written into
// the row is what its taps see; its buttons' enabled states are fixed when it opens.
#include <memory>
#include <string>

#include "src/features/legion/LegionInfoRules.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class LegionMemberCheck : public ViewClass<> {
public:
    explicit LegionMemberCheck(legion::MemberRowPtr row);
    const legion::CardButtons& buttons() const { return buttons_; }
    const legion::MemberRowPtr& row() const { return row_; }
    // Shows the wait mask, sends the removal and, 0.2 s later, asks for the full record and closes.
    void removeMember();

private:
    void close();
    void writeMail();
    void chat();
    void promote();
    void demote();
    void kick();
    void transfer();
    void quit();
    void takeOver();
    void notice(int textId);

    legion::MemberRowPtr row_;
    legion::CardButtons buttons_;
};

}  // namespace korvane
