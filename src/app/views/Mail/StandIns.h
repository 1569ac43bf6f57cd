#pragma once
// Mail and reports: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using MailLayer = StandIn<"MailLayer">;
using MailCheckLayer = StandIn<"MailCheckLayer">;
using MailReportLayer = StandIn<"MailReportLayer">;
using MailAttachmentLayer = StandIn<"MailAttachmentLayer">;
using MailSpyReportLayer = StandIn<"MailSpyReportLayer">;
using MailComposeLayer = StandIn<"MailComposeLayer">;
using MailPVPBattleReportLayer = StandIn<"MailPVPBattleReportLayer">;
using CommonReportLayer = StandIn<"CommonReportLayer">;

}  // namespace korvane
