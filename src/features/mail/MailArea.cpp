// The mail area's front door: the mailbox, readers, composer and reports.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/mail/CommonReportLayer.h"
#include "src/features/mail/MailAttachmentLayer.h"
#include "src/features/mail/MailCheckLayer.h"
#include "src/features/mail/MailComposeLayer.h"
#include "src/features/mail/MailLayer.h"
#include "src/features/mail/MailPVPBattleReportLayer.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/features/mail/MailSpyReportLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerMailArea() {
    using L = LayerManager;
    L::add<MailLayer>("MailLayer", "MailLayer.csb");
    L::add<MailCheckLayer>("MailCheckLayer", "MailCheckLayer.csb");
    L::add<MailReportLayer>("MailReportLayer", "MailReportLayer.csb");
    L::add<MailAttachmentLayer>("MailAttachmentLayer", "MailAttachmentLayer.csb");
    L::add<MailSpyReportLayer>("MailSpyReportLayer", "MailSpyReportLayer.csb");
    L::add<MailComposeLayer>("MailComposeLayer", "MailCompose.csb");
    L::add<MailPVPBattleReportLayer>("MailPVPBattleReportLayer", "MailPVPReportLayer.csb");
    L::add<CommonReportLayer>("CommonReportLayer", "CommonReportLayer.csb");
}

}  // namespace korvane
