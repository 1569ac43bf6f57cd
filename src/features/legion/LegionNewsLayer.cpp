/*
 * Shows the legion's two logs as a scrolling list that grows a few records at a time. Entering the
 * page requests both logs; a reply for the open tab, or a tab change, makes fill() copy that log
 * from Player into queue_. take() then moves records into shown_, lines_ and heights_, which share
 * one index, and update() calls it until the queue is empty. The row window calls fillRow() back
 * for the rows it needs, and fillRow() stores the height it measured for the window to read.
 */
#include "src/features/legion/LegionNewsLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionHeader.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/LegionNewsLayer.h"
#include "src/core/model/LegionNews.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using ui::TouchEventType;

constexpr float kTabTitleWidth = 135;
constexpr float kRowMinHeight = 64;
// Split evenly above and below a line that fills its row; under a shorter line the rest of the
// minimum height stays free.
constexpr float kRowPadding = 12;
constexpr float kLineX = 150;

using viewnodes::under;

using viewnodes::setText;

}  // namespace

LegionNewsLayer::LegionNewsLayer(const engine::Value&) : ViewClass("LegoinNewsLayer") {
    setText(child<ui::Text>(nodes::LegionNewsLayer::labHeadTime), TT(txt::dialogs::TimeText).text());
    setText(child<ui::Text>(nodes::LegionNewsLayer::labHeadEvent), TT(txt::legionwelfare::Event).text());
    tabs_ = legion::makeTabs(*this, {txt::legionwelfare::Military, txt::legionwelfare::Civil}, kTabTitleWidth);
    list_ = child<ui::ListView>(nodes::LegionNewsLayer::list);
    // Without a row model rows_ stays null: records are still taken, but no rows are built, which
    // is why every use of rows_ tests it first.
    if (viewnodes::takeRowModel(list_.get(), "LegoinNewsLayer.csb", "list")) {
        rows_ = std::make_unique<RowWindow>(
            list_, [this](ui::Widget& row, std::size_t i) { fillRow(row, i); },
            // Keys differ between fills, so a row is filled once per fill while it stays in sight.
            [this](std::size_t i) -> const void* {
                return reinterpret_cast<const void*>((fill_ << 32) | static_cast<std::uintptr_t>(i + 1));
            });
        // A record not laid out yet counts as kRowMinHeight; once fillRow() has run for it, its
        // real height is returned.
        rows_->setHeights(
            [this](std::size_t i) { return i < heights_.size() && heights_[i] > 0 ? heights_[i] : kRowMinHeight; });
    }
    onTap(nodes::LegionNewsLayer::btnClose, &LegionNewsLayer::close);
    onTap(nodes::LegionNewsLayer::btnLab1, [this] { switchToPage(1); });
    onTap(nodes::LegionNewsLayer::btnLab2, [this] { switchToPage(2); });
    legion::bindTitle(
        *this, txt::legionwelfare::LegionNews, [this] { close(); }, legion::TitleSound::None);
    showHelpButton();
}

// Defined here because the header only forward-declares RowWindow, and unique_ptr needs the
// complete type to delete it.
LegionNewsLayer::~LegionNewsLayer() = default;

// The handlers are registered before the requests go out. switchToPage(1) shows whatever Player
// already holds, and the military reply fills the page again.
void LegionNewsLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GUILD_MILITARY_INFO, &LegionNewsLayer::onMilitary, this);
    events_.on(svr::S2C_GUILD_CIVILIAN_INFO, &LegionNewsLayer::onCivil, this);
    ProtoBuilder::sendC2SGetGuildMilitaryInfo();
    ProtoBuilder::sendC2SGetGuildCivilianInfo();
    switchToPage(1);
    scheduleUpdate();
}

void LegionNewsLayer::onExit() {
    events_.clear();
    unscheduleUpdate();
    ViewClass::onExit();
}

void LegionNewsLayer::onMilitary(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ == 1) fill();
}

// While the other tab is open nothing is drawn; the log is read from Player when its tab is
// chosen.
void LegionNewsLayer::onCivil(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ == 2) fill();
}

// Numbers other than 1 and 2 change nothing. Choosing the open tab again rebuilds it from the
// start.
void LegionNewsLayer::switchToPage(int n) {
    if (n != 1 && n != 2) return;
    page_ = n;
    legion::chooseTab(n, tabs_);
    fill();
}

// Restarts the open page. The queue holds copies, so later frames don't depend on Player's record
// staying unchanged. The window is set to 0 rows while the vectors are empty, and the first
// records are taken at once instead of waiting for the next frame.
void LegionNewsLayer::fill() {
    const auto& news = Player::instance().guildInfo.intelligence();
    const auto& records = page_ == 1 ? news.miliInfo : news.civiInfo;
    queue_.clear();
    // The server lists the oldest first; the page shows the newest first.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (legion::isShownNews(*it)) queue_.push_back(*it);
    shown_.clear();
    lines_.clear();
    heights_.clear();
    ++fill_;
    if (rows_) rows_->show(0);
    take(kRowsPerFrame);
}

void LegionNewsLayer::update(float dt) {
    ViewClass::update(dt);
    if (!queue_.empty()) take(kRowsPerFrame);
}

// With five records queued, fill() takes two, the next frame two and the one after it the last.
// The three vectors must grow together before show() is called, because fillRow() checks the index
// against shown_ alone and then uses it on lines_ and heights_ too.
void LegionNewsLayer::take(std::size_t count) {
    const auto log = page_ == 1 ? legion::NewsLog::Military : legion::NewsLog::Civil;
    for (std::size_t k = 0; k < count && !queue_.empty(); ++k) {
        shown_.push_back(std::move(queue_.front()));
        queue_.pop_front();
        lines_.push_back(legion::newsLine(log, shown_.back()));
        heights_.push_back(0);
    }
    if (rows_) rows_->show(shown_.size());
}

engine::ui::Widget* LegionNewsLayer::rowOf(std::size_t record) const { return rows_ ? rows_->rowOf(record) : nullptr; }

std::size_t LegionNewsLayer::rowFills() const { return rows_ ? rows_->fills() : 0; }

void LegionNewsLayer::fillRow(ui::Widget& row, std::size_t index) {
    if (index >= shown_.size()) return;
    const auto& record = shown_[index];
    setText(under<ui::Text>(row, nodes::LegionNewsLayer::labTime), legion::newsTime(record.time()));
    // A row carried from another record drops that record's line.
    row.removeChildByName("richLine");
    auto text = StyledRichText::create({{kLineWidth, 40}, false, 22});
    text->setName("richLine");
    text->setLimitWidth(kLineWidth);
    text->showStringSimpleStyle(lines_[index].markup);
    if (page_ == 1)
        text->onTouched([this, index](RichElement& run) {
            if (run.flag) tapRun(index, *run.flag);
        });
    // A text 60 high gives max(64, 60 + 12) = 72: the line's top sits at 66, the time is centred
    // at 36 and the background is 70 high. A text 30 high keeps the row at 64.
    const float height = std::max(kRowMinHeight, text->getContentSize().height + kRowPadding);
    heights_[index] = height;
    row.setContentSize({row.getContentSize().width, height});
    text->setAnchorPoint({0, 1});
    text->setPosition(kLineX, height - kRowPadding / 2);
    row.addChild(text);
    if (auto time = under(row, nodes::LegionNewsLayer::labTime)) time->setPosition(time->getPosition().x, height / 2);
    if (auto bg = std::dynamic_pointer_cast<ui::ImageView>(under(row, nodes::LegionNewsLayer::imgRowBg))) {
        bg->setContentSize({bg->getContentSize().width, height - 2});
        bg->setPosition(bg->getPosition().x, height / 2);
    }
}

void LegionNewsLayer::tapRun(std::size_t row, const std::string& flag) {
    if (page_ != 1 || row >= lines_.size()) return;
    const auto it = lines_[row].jumps.find(flag);
    if (it == lines_[row].jumps.end()) return;
    // The binding copies the tile, so x and y don't depend on this page's lines during the scene
    // change.
    const auto [x, y] = it->second;
    // The scene changes first, so that the world layer looked up next is the one of the scene now
    // showing.
    LayerManager::changeScene(SceneType::kWorld);
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get())) world->gotoTile(x, y);
    else engine::log().warn("LegoinNewsLayer: no game world to centre on ({}, {})", x, y);
    // This page closes with the others; nothing of it is touched after this.
    LayerManager::removeAllLayers();
}

void LegionNewsLayer::close() { LayerManager::removeLayer("LegoinNewsLayer"); }

}  // namespace korvane
