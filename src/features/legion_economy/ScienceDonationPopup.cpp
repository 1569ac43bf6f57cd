/*
 * Shows one technology with its progress and a table of donations, and sends the chosen donation
 * to the server. The constructor draws the fixed parts and the header from its arguments, then
 * getDataByRecords() computes rows_ from the player's records and draws them. donate() judges a
 * tap by those same rows_, so what is refused matches what is on screen. The server's answer comes
 * back through onContribInfo(), which redraws both rows and header.
 */
#include "src/features/legion_economy/ScienceDonationPopup.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionEconomyViews.h"
#include "src/core/model/Player.h"
#include "src/net/requests/LegionRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/core/app/JoinWords.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/layout_nodes/Popup04.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::setText;
using legion::under;

constexpr float kScienceDonationPopupDescWidth = 400;

}  // namespace

ScienceDonationPopup::ScienceDonationPopup(const engine::Value& args) : ViewBase("Popup04.csb") {
    const engine::Value& info = args["Info"];
    techId_ = static_cast<int>(info["type"].asInt());
    name_ = info["name"].asText();
    setText(child<ui::Text>(nodes::Popup04::labTitle), TT(txt::legioneconomy::TechnologyDonation).text());
    if (auto icon = child<ui::ImageView>(nodes::Popup04::imgIcon))
        icon->loadTexture(info["icon"].asText(), ui::ImageSource::Frame);
    setText(child<ui::Text>(nodes::Popup04::labDesc),
            stringAutoWrap(info["desc"].asText(), kScienceDonationPopupDescWidth));
    // The order is that of the columns: the first text goes to labHead1, the fifth to labHead5.
    const int heads[] = {txt::buildings::Kind, txt::buildings::Needed, txt::buildings::Owned,
                         txt::legioneconomy::Contribution2, txt::legioninfo::Action};
    std::vector<std::shared_ptr<ui::Text>> row;
    for (int i = 0; i < 5; ++i) {
        auto head = child<ui::Text>("labHead" + std::to_string(i + 1));
        setText(head, TT(heads[i]).text());
        row.push_back(head);
    }
    // The first head's parent gives the width the heads are fitted into. If that head or its
    // parent is missing, the fitting is skipped.
    if (!row.empty() && row.front() && row.front()->getParent())
        fitColumnHeads(row, row.front()->getParent()->getContentSize().width);
    // Icons and buttons do not depend on the player's records, so they are set once here;
    // getDataByRecords() fills in the figures.
    for (std::size_t i = 0; i < legion::kDonationRows; ++i)
        if (auto row = child("row" + std::to_string(i + 1))) {
            if (auto icon = under<ui::ImageView>(*row, nodes::Popup04::imgIcon))
                icon->loadTexture(legion::donationKinds()[i].icon, ui::ImageSource::Frame);
            if (auto b = under<ui::Button>(*row, nodes::Popup04::btnDonate)) {
                b->setTitleText(TT(legion::kDonateText).text());
                // The rows share one layout, so their buttons are told apart by a number: the
                // first is btnDonate1, though its tap calls donate(0).
                b->setName("btnDonate" + std::to_string(i + 1));
                korvane::onTap(*b, [this, i] { donate(i); });
            }
        }
    if (techId_ <= 0) engine::log().warn("Popup04: opened without a technology");
    const engine::Value& record = info["info"];
    // The record passed in serves for the first drawing. Later updates read level and experience
    // from the guild info instead.
    showHeader(name_, record["level"].asInt(), record["exp"].asInt());
    onTap(nodes::Popup04::btnClose, [this] { removeFromParent(); });
    getDataByRecords();
}

void ScienceDonationPopup::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GUILD_CONTRIB_INFO, &ScienceDonationPopup::onContribInfo, this);
}

void ScienceDonationPopup::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void ScienceDonationPopup::showHeader(const std::string& name, std::int64_t level, std::int64_t exp) {
    setText(child<ui::Text>(nodes::Popup04::labName), joinWords(name, UtilTools::levelText(level)));
    // The experience needed depends on the level, so it is looked up anew at each drawing.
    // techBar() yields a fraction and the bar takes percent: 0.25 becomes 25.
    const std::int64_t need = legion::techNeedExp(techId_, level);
    setText(child<ui::Text>(nodes::Popup04::labProgress), std::to_string(exp) + "/" + std::to_string(need));
    if (auto bar = child<ui::LoadingBar>(nodes::Popup04::barExp)) bar->setPercent(100.0f * legion::techBar(exp, need));
}

void ScienceDonationPopup::getDataByRecords() {
    const auto& me = Player::instance().charInfo;
    // Without character data the previous rows_ stay, as does what is drawn.
    if (!me) return;
    rows_ = legion::donationRows(*me, techId_, Player::instance().getServerDay());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto row = child("row" + std::to_string(i + 1));
        if (!row) continue;
        // Entry i of rows_ belongs to layout node "row" plus i + 1. A node the layout lacks is
        // skipped, but its entry in rows_ is still computed.
        const auto& r = rows_[i];
        setText(under<ui::Text>(*row, nodes::Popup04::labPrice),
                r.priced ? UtilTools::resFormat(static_cast<double>(r.price)) : "--");
        auto owned = under<ui::Text>(*row, nodes::Popup04::labOwned);
        setText(owned, UtilTools::resFormat(static_cast<double>(r.owned)));
        setText(under<ui::Text>(*row, nodes::Popup04::labContribute), "+" + std::to_string(r.contribute));
        // One answer drives the colour of the owned amount and both marks, so they cannot
        // disagree. Both marks are set each time because the row may have shown the other one
        // before.
        const bool can = r.affordable();
        legion::setColour(owned, can ? legion::kBrightGreen : legion::kBrightRed);
        if (auto n = under(*row, nodes::Popup04::imgTick)) n->setVisible(can);
        if (auto n = under(*row, nodes::Popup04::imgCross)) n->setVisible(!can);
    }
}

void ScienceDonationPopup::donate(std::size_t row) {
    // row is unsigned, so a negative index passed by a caller turns into a huge one and is turned
    // away here too.
    if (row >= rows_.size()) return;
    const auto& me = Player::instance().charInfo;
    if (!me) return;
    // A refusal ends in a notice, with no request sent and no loading mask put up.
    if (auto refusal = legion::scienceDonateRefusal(row, rows_[row], me->vip().level())) {
        LayerManager::createNotice({TextEntry(*refusal), "word", shared_from_this()});
        return;
    }
    // The mask stays up until onContribInfo() removes it.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SMakeGuildContrib(techId_, legion::donationKinds()[row].material);
}

void ScienceDonationPopup::onContribInfo(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // The rows come before the guild checks below, so they are refreshed even when the header
    // cannot be.
    getDataByRecords();
    const auto& info = Player::instance().guildInfo.fullInfo();
    if (!info || techId_ <= 0) return;
    // The legion's technologies are listed by id from 1.
    const auto& techs = info->detail().techs();
    // Technology 3 is entry 2, so the list must hold at least three. The test for techId_ <= 0
    // above keeps the index from becoming -1.
    if (techId_ > techs.size()) return;
    const auto& t = techs.Get(techId_ - 1);
    showHeader(name_, t.level(), t.exp());
}

}  // namespace korvane
