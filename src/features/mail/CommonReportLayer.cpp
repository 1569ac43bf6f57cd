/*
 * Shows a mail as a report: a text panel built in code, followed by the layout's resource block
 * when the mail is a troop-return settlement. The constructor does nearly all the work: it copies
 * the mail, lets wordsOf choose the text and say whether resources belong to it, then fills the
 * block or takes it out. The tap handlers keep using the copied mail, which is why mail_ is never
 * left null.
 */
#include "src/features/mail/CommonReportLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/core/model/Enums.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/CommonReportLayer.h"
#include "src/net/requests/MailRequests.h"

namespace korvane {
namespace {

namespace MT = mdl::MailType;
namespace RV = ReportViews;

std::string castleName(std::int64_t castleId) {
    // Tested before the cast, since a negative id would turn into a huge unsigned position. An
    // unknown castle is logged and gives an empty name, so the report still opens.
    if (castleId <= 0) return {};
    const auto* row = tableRows<CastleConfigRow>().byPosition(static_cast<std::size_t>(castleId));
    if (!row || row->castleName.empty()) {
        engine::log().warn("CommonReportLayer: castleConfig has no castle {}", castleId);
        return {};
    }
    return row->castleName;
}

// At most nine digits, so std::stoll can neither throw nor overflow on a text that passes. "1001"
// passes; "", "-5" and "12a" do not.
bool wholeNumber(const std::string& text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

CommonReportLayer::Words CommonReportLayer::wordsOf(const proto::MailProto& mail) {
    const auto& settlement = mail.content().report().resourcesettlementreport();
    if (mail.type() == MT::CastleCollectingTroopReturned || mail.type() == MT::ReturnedByGuildLeader) {
        const int id = mail.type() == MT::CastleCollectingTroopReturned ? txt::reports::TroopCollectingTaxesCome
                                                                        : txt::reports::LegionLeaderSentTroop;
        return {TF(id, {castleName(settlement.castleid())}).text(), true};
    }
    const std::string& description = mail.content().description();
    if (mail.subtype() != mdl::MailSubtype::CrossWarResult) return {description, false};
    // "item id,count"; anything else is shown as it came.
    const auto comma = description.find(',');
    // "1001,50" splits into item 1001 and count 50, and the item's name replaces its id. Without a
    // comma both parts are empty, so the check below falls back to the raw description. The count
    // is not checked for being a number.
    const std::string item = comma == std::string::npos ? std::string() : description.substr(0, comma);
    const std::string count = comma == std::string::npos ? std::string() : description.substr(comma + 1);
    const auto name = wholeNumber(item) ? RV::rowText("ItemConfig", std::stoll(item), "name") : std::nullopt;
    if (!name || count.empty()) {
        engine::log().warn("CommonReportLayer: the reward description \"{}\" names no item and count", description);
        return {description, false};
    }
    return {TF(txt::reports::CrossServerWarReward, {*name, count}).text(), false};
}

CommonReportLayer::CommonReportLayer(const engine::Value& args) : ViewClass("CommonReportLayer") {
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("CommonReportLayer: opened without a mail");
    // An empty mail stands in, so that the code below and the delete tap can read mail_ without a
    // null check.
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();
    if (auto title = child(nodes::CommonReportLayer::btnTitle))
        RV::setLabel(viewnodes::under(title, nodes::CommonReportLayer::labTitle), TT(txt::mail::Reports).text());
    const auto block = child(nodes::CommonReportLayer::layResource);
    if (block) {
        RV::setLabel(viewnodes::under(block, nodes::CommonReportLayer::labTitle), TT(txt::reports::Resources).text());
        RV::setLabel(viewnodes::under(block, nodes::CommonReportLayer::txResource), TT(txt::reports::Total).text());
    }
    const Words words = wordsOf(*mail_);
    text_ = words.text;

    auto panel = engine::ui::Layout::create();
    panel->setName("layText");
    panel->setContentSize({580, 150});
    auto label = engine::ui::Text::create(text_, "", 30);
    // Leaves 20 free on either side. With the anchor at the top left and the position at (20,
    // 130), longer text grows downwards from the panel's top.
    label->setWrapWidth(580 - 40);
    label->setAnchorPoint({0, 1});
    label->setPosition(20, 150 - 20);
    panel->addChild(label);
    auto list = child<engine::ui::ListView>(nodes::CommonReportLayer::list);
    if (list) list->insertCustomItem(panel, 0);
    else engine::log().error("CommonReportLayer.csb: no list \"list\"");

    if (block && !words.resources) {
        if (list) {
            const auto& items = list->getItems();
            // The block is found by identity because its index is not fixed: the text panel
            // inserted at 0 has moved the items down by one. The loop must stop after the removal,
            // which changes the list being walked.
            for (std::size_t k = 0; k < items.size(); ++k)
                if (items[k].get() == block.get()) {
                    list->removeItem(k);
                    break;
                }
        } else {
            block->setVisible(false);
        }
    } else if (block) {
        if (auto t = viewnodes::under(block, nodes::CommonReportLayer::txResource)) t->setVisible(false);
        const auto& s = mail_->content().report().resourcesettlementreport();
        // The has flag separates an absent amount from a zero: a sent 0 is written to its label,
        // while an absent one leaves the label as the layout has it.
        const std::tuple<NodeName, bool, std::int64_t> amounts[] = {
            {nodes::CommonReportLayer::labIron, s.has_iron(), s.iron()},
            {nodes::CommonReportLayer::labCopper, s.has_copper(), s.copper()},
            {nodes::CommonReportLayer::labOil, s.has_oil(), s.oil()},
            {nodes::CommonReportLayer::labSi, s.has_si(), s.si()},
            {nodes::CommonReportLayer::labDiamond, s.has_diamond(), s.diamond()}};
        for (const auto& [name, has, n] : amounts)
            if (has) RV::setLabel(viewnodes::under(block, name), UtilTools::resFormat(static_cast<double>(n)));
    }
    onTap(nodes::CommonReportLayer::btnClose, [this] { close(); });
    onTap(nodes::CommonReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::CommonReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::CommonReportLayer::btnDelete, [this] {
        // The id is read before close() removes the screen, and the screen closes without waiting
        // for the server's answer.
        ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
        close();
    });
}

void CommonReportLayer::close() { LayerManager::removeLayer("CommonReportLayer"); }

}  // namespace korvane
