#pragma once
// Mail and reports: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using MailReportLayer = StandIn<"MailReportLayer">;
using MailSpyReportLayer = StandIn<"MailSpyReportLayer">;
using MailPVPBattleReportLayer = StandIn<"MailPVPBattleReportLayer">;
using CommonReportLayer = StandIn<"CommonReportLayer">;

}  // namespace korvane
