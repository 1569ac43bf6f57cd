/*
 * Builds a list of the legion's members with their head picture and two contributions, and passes
 * the chosen one on to the count popup. The constructor takes the item and stock from its
 * arguments, prepares the row window and calls showMemebers(), which fills and sorts members_ and
 * tells the window how many rows there are. The window then calls fillRow() with an index into
 * members_, and the row's button hands the same index to choose(). The order of members_ must
 * therefore stay in step with the rows shown.
 */
#include "src/features/legion_welfare/PopupDistributionMember.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/PopupDistributionMember.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using ui::TouchEventType;

constexpr engine::Color4B kPopupDistributionMemberGreen{40, 229, 40, 255},
    kPopupDistributionMemberGold{255, 215, 0, 255};
// Replaces the layout's font size in the rows' labels and buttons when the language is English.
constexpr float kEnglishFontSize = 18;

using viewnodes::under;

// Player id -> war contribution in the super castle's current occupation; empty without that record.
std::map<int, std::int64_t> warContributions() {
    // A player listed twice keeps the last figure, since each entry overwrites the one before.
    std::map<int, std::int64_t> out;
    const auto& me = Player::instance().charInfo;
    // Each level of the record is tested before it is entered, so a player without a castle record
    // gets an empty map and the members sort by legion contribution alone.
    if (!me || !me->has_empiremainbldginfo() || !me->empiremainbldginfo().has_curoccupyguildinfo()) return out;
    for (const auto& a : me->empiremainbldginfo().curoccupyguildinfo().attenderinfos())
        out[a.playerid()] = a.singlewarcontrib();
    return out;
}

}  // namespace

// Defined here, where RowWindow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
PopupDistributionMember::~PopupDistributionMember() = default;

PopupDistributionMember::PopupDistributionMember(const engine::Value& args) : ViewBase("PopupDistributionMember.csb") {
    // A missing or non-integer argument leaves the -1 of the field in place.
    if (args["id"].isInteger()) itemId_ = static_cast<int>(args["id"].asInt());
    if (args["num"].isInteger()) stock_ = static_cast<int>(args["num"].asInt());
    if (auto t = child<ui::Text>(nodes::PopupDistributionMember::labTitle))
        t->setString(TT(txt::legionwelfare::ChooseMember).text());
    list_ = child<ui::ListView>(nodes::PopupDistributionMember::list);
    // Without a row model there is no row window; showMemebers() still fills members_, but draws
    // nothing.
    if (viewnodes::takeRowModel(list_.get(), "PopupDistributionMember.csb", "list"))
        rows_ = std::make_unique<RowWindow>(
            list_, [this](ui::Widget& row, std::size_t i) { fillRow(row, i); }, nullptr);
    onTap(nodes::PopupDistributionMember::btnClose, [this] { removeFromParent(true); });
    // Comes last, because it draws through rows_, which must exist by then.
    showMemebers();
}

void PopupDistributionMember::showMemebers() {
    members_.clear();
    const auto war = warContributions();
    const auto& me = Player::instance().charInfo;
    // 0 stands for no own record. The test of me further down is still needed: a member with id 0
    // would match it and read the photo through a null record.
    const int ownId = me ? me->cid() : 0;
    if (const auto* all = Player::instance().guildInfo.getAllMembers())
        for (const auto& m : *all) {
            Member row{m.playerid(), m.playername(), m.contribution(), 0, {}};
            if (const auto it = war.find(m.playerid()); it != war.end()) row.warContribution = it->second;
            int photo = 0;
            if (m.playerid() == ownId && me) photo = me->photo();
            else if (m.has_photo() && m.photo() > -1) photo = m.photo();
            else photo = static_cast<int>(engine::Random::uniform(0, 9));
            row.head = "small_" + std::to_string(UtilTools::getRealPhotoId(photo)) + ".png";
            members_.push_back(std::move(row));
        }
    // Equal in both, the list keeps the record's order.
    std::stable_sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
        // War contribution outweighs the other: a member with 50 and 10 stands above one with 0
        // and 900.
        return a.warContribution != b.warContribution ? a.warContribution > b.warContribution
                                                      : a.contribution > b.contribution;
    });
    // However many members the legion has, rows exist for those in sight.
    if (rows_) rows_->show(members_.size());
}

void PopupDistributionMember::fillRow(ui::Widget& row, std::size_t i) {
    if (i >= members_.size()) return;
    const bool english = UtilTools::language() == "en";
    const Member& m = members_[i];
    if (auto head = under<ui::ImageView>(row, nodes::PopupDistributionMember::imgHead))
        head->loadTexture(m.head, ui::ImageSource::Frame);
    const std::pair<NodeName, std::string> texts[] = {
        {nodes::PopupDistributionMember::labName, m.name},
        {nodes::PopupDistributionMember::labContrib,
         TT(txt::legionwelfare::Contribution).text() + ":" + std::to_string(m.contribution)},
        {nodes::PopupDistributionMember::labWarContrib,
         TT(txt::legionwelfare::WarMerit).text() + ":" + std::to_string(m.warContribution)},
    };
    for (const auto& [name, text] : texts)
        if (auto label = under<ui::Text>(row, name)) {
            label->setString(text);
            if (english) label->setFontSize(kEnglishFontSize);
        }
    if (auto label = under<ui::Text>(row, nodes::PopupDistributionMember::labContrib))
        label->setTextColor(kPopupDistributionMemberGreen);
    if (auto label = under<ui::Text>(row, nodes::PopupDistributionMember::labWarContrib))
        label->setTextColor(kPopupDistributionMemberGold);
    if (auto b = under<ui::Button>(row, nodes::PopupDistributionMember::btnChoose)) {
        b->setTitleText(TT(txt::legionwelfare::HandOut).text());
        if (english) b->setTitleFontSize(kEnglishFontSize);
        // The tap keeps the index and not the member, so choose() looks it up in members_ at the
        // moment of the tap and checks its range again.
        korvane::onTap(*b, [this, i] { choose(i); });
    }
}

void PopupDistributionMember::choose(std::size_t row) {
    if (row >= members_.size()) return;
    // The nested shape is what PopupInputDistributeDetail reads: playerId on top, id and num under
    // item.
    const engine::Value args = engine::Value::record(
        {{"playerId", members_[row].playerId}, {"item", engine::Value::record({{"id", itemId_}, {"num", stock_}})}});
    LayerManager::createModal("PopupInputDistributeDetail", args);
    // Closing comes after the arguments are built from this popup's own fields and the next popup
    // is open, as the object may not outlive its removal.
    removeFromParent(true);
}

}  // namespace korvane
