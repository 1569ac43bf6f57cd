/*
 * Keeps a carousel of four part pages, each a Page struct holding its nodes and the state last
 * drawn into them. The constructor builds page 1 and onEnter schedules the others, so pages_ can
 * still be growing while the screen is in use. drawPage fills a page from Player and records each
 * slot's locked flag and instId; markPage and tapPart read those two fields, so drawing has to
 * come first. Taps open a PopupPartsInfo card, a message or another layer. Changes to the parts
 * arrive as server messages through events_, which redraw the built pages from Player.
 */
#include "src/features/parts/PartsLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/LayoutReader.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsRules.h"
#include "src/features/parts/PartsViews.h"
#include "src/features/parts/PopupPartsInfo.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/tools/TextWrap.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/layout_nodes/PartsLayer.h"

namespace korvane {
namespace {

using PartsView::under;
namespace IH = parts::InfoHelper;

constexpr TextId kPartsTitleText = txt::army::Parts2, kWarehouseText = txt::shop::Bag,
                 kVentureText = txt::things::Venture, kLockedText = txt::parts::SlotOpensPlayerLevel,
                 kNoPartText = txt::parts::OwnNoPartSlot, kDressedText = txt::parts::PartFitted,
                 kScoreText = txt::parts::Score3, kSubtitleText = txt::parts::PageBonus;
constexpr int kVentureChapters = 2;
// Serves both as the number of pages to build and as the number of dots, so imgDotN stands for
// page N.
constexpr int kPages = 4;
// One caption for each pair of slots, written in this order to labCaption1 to labCaption4.
constexpr TextId kCaptions[] = {txt::parts::Slots12, txt::parts::Slots34, txt::parts::Slots56, txt::parts::Slots78};
constexpr float kArrowHideSeconds = 0.1f;

}  // namespace

PartsLayer::PartsLayer(const engine::Value&) : FullScreenPageBase("PartsLayer.csb") {
    PartsView::setText(*this, "labTitle", TT(kPartsTitleText).text());
    if (auto b = child<engine::ui::Button>(nodes::PartsLayer::btnWareHouse)) b->setTitleText(TT(kWarehouseText).text());
    if (auto b = child<engine::ui::Button>(nodes::PartsLayer::btnVenture)) {
        b->setTitleText(stringAutoWrap(TT(kVentureText).text(), b->getContentSize().width));
    }
    onTap(nodes::PartsLayer::btnClose, [this] { close(); });
    onTap(nodes::PartsLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::PartsLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    // The isShowing tests here and in the venture handler keep a second tap from stacking another
    // copy of a layer that is already open.
    onTap(nodes::PartsLayer::btnWareHouse, [this] {
        if (!LayerManager::isShowing("PartsWarehouseLayer"))
            LayerManager::createLayer("PartsWarehouseLayer", shared_from_this(), engine::Value::record({}));
    });
    onTap(nodes::PartsLayer::btnVenture, [] {
        if (!LayerManager::isShowing("ChapterLayer"))
            openOnPage("ChapterLayer", kVentureChapters, engine::Value::record({}));
    });
    // Building page 1 also creates pager_, onto which the later pages are pushed.
    buildPage(1);
    showHelpButton();
    showDots();
}

// Pages have to be built in the order 1 to 4, because element n - 1 of pages_ is taken to be page
// n and the pager receives the nodes in the same order.
void PartsLayer::buildPage(int n) {
    auto node = engine::ui::LayoutReader::tryLoad("PartPage" + std::to_string(n) + ".csb");
    if (!node) {
        engine::log().warn("PartsLayer: page {} has no layout", n);
        // An empty layout stands in for a page that fails to load, so pages_ and the pager keep
        // their numbering and the later pages still land in their places.
        node = engine::ui::Layout::create();
    }
    Page page;
    page.node = node;
    page.tankType = parts::pageToTankType(n);
    PartsView::setText(*node, "labSubtitle", TT(kSubtitleText).text());
    // Which tank kind the page's parts are for.
    PartsView::setText(*node, "labTankType", TT(parts::tankTypeNameText(page.tankType)).text());
    for (const auto& [name, text] :
         {std::pair{"textAtk", txt::equipment::Attack}, std::pair{"textHp", txt::parts::Life2},
          std::pair{"textWreck", txt::army::Spear}, std::pair{"textDef", txt::things::Defence}})
        PartsView::setText(*node, name, TT(text).text());
    for (int k = 0; k < 4; ++k)
        PartsView::setText(*node, "labCaption" + std::to_string(k + 1), TT(kCaptions[k]).text());
    for (int s = 1; s <= parts::kSlots; ++s) {
        Slot& slot = page.slots[static_cast<std::size_t>(s - 1)];
        slot.node = node->findChildByName("slot" + std::to_string(s));
        // A slot without a node keeps null widget pointers; the drawing and marking code tests for
        // them, while its data fields are still filled.
        if (!slot.node) continue;
        slot.bg = under<engine::ui::Button>(*slot.node, "btnBg");
        slot.part = under<engine::ui::Button>(*slot.node, "btnPart");
        slot.empty = under(*slot.node, "imgEmpty");
        slot.mark = under(*slot.node, "imgMark");
        slot.starBg = under(*slot.node, "imgStarBg");
        PartsView::setText(*slot.node, "labSlot", std::to_string(s));
        // The handlers capture the slot number and not the Slot itself, because pages_ may move
        // its elements when it grows. The page is looked up from the pager at the time of the tap.
        if (auto w = slot.part) korvane::onTap(*w, [this, s] { tapPart(s); });
        if (auto w = slot.bg) korvane::onTap(*w, [this, s] { tapBackground(s); });
    }
    if (auto w = under<engine::ui::Button>(*node, "btnLeft")) korvane::onTap(*w, [this] { turn(false); });
    if (auto w = under<engine::ui::Button>(*node, "btnRight")) korvane::onTap(*w, [this] { turn(true); });
    pages_.push_back(std::move(page));
    // The reference is taken after push_back, since the local page has been moved from. It holds
    // until the next page is added.
    Page& built = pages_.back();
    drawPage(built);
    markPage(built);
    // The first call creates the pager around its node and hangs it in the holder at the holder's
    // size; later calls append to it.
    if (!pager_) {
        pager_ = CustomPageView::create({node});
        pager_->setMoveEndCall([this] { showDots(); });
        if (auto holder = child(nodes::PartsLayer::pnlPages)) {
            pager_->setContentSize(holder->getContentSize());
            holder->addChild(pager_);
        }
    } else {
        pager_->pushPage(node);
    }
}

// Works in two passes: each slot is first put back to its locked or empty look, then the fitted
// parts of this page's tank type are drawn over that and summed. A slot whose part was taken off
// thus loses its old picture and instId without separate handling.
void PartsLayer::drawPage(Page& page) {
    const auto& p = Player::instance();
    const int level = parts::playerLevel(p);
    for (int s = 1; s <= parts::kSlots; ++s) {
        Slot& slot = page.slots[static_cast<std::size_t>(s - 1)];
        slot.instId.reset();
        // The opening level itself counts as open: for a slot that opens at 20, level 19 gives
        // locked and level 20 does not.
        slot.locked = level < parts::slotOpenLevel(s);
        if (!slot.node) continue;
        if (slot.bg) slot.bg->loadTextureNormal("lockbg.png");
        if (slot.part) {
            slot.part->setVisible(slot.locked);
            slot.part->loadTextureNormal("lock.png");
            if (auto icon = under<engine::ui::ImageView>(*slot.part, "imgIcon")) icon->setVisible(false);
            UtilTools::addEffectByType(std::nullopt, slot.part);
            // The button is reused between draws, so the badge of the last draw is removed before
            // createSpecsNode may add a new one.
            if (auto badge = slot.part->findChildByName(UtilTools::kLevelNodeName)) badge->removeFromParent(true);
        }
        if (slot.empty) slot.empty->setVisible(!slot.locked);
        if (slot.starBg) slot.starBg->setVisible(false);
    }
    parts::Stats sum;
    int shown = 0;
    // The range test on part.part protects the array index below, and the tank type test leaves
    // the parts of other pages out of the sums.
    for (const auto& part : IH::getEquippedParts(p)) {
        if (part.tankType != page.tankType || part.part < 1 || part.part > parts::kSlots || shown >= parts::kSlots)
            continue;
        ++shown;
        Slot& slot = page.slots[static_cast<std::size_t>(part.part - 1)];
        // The id and the sums are taken before the node test, so a part still counts in the totals
        // when its slot has no node in the layout.
        slot.instId = part.instId;
        sum.atk += part.atkAdd, sum.hp += part.hpAdd, sum.wreck += part.wreckAdd, sum.def += part.defAdd;
        sum.score += part.score;
        if (!slot.node) continue;
        if (slot.part) {
            slot.part->setVisible(true);
            slot.part->loadTextureNormal("gWhite.png");
            PartsView::drawFrame(slot.part, "imgIcon", part.quality, part.icon, part.isEffect == 1);
            if (auto icon = under<engine::ui::ImageView>(*slot.part, "imgIcon")) icon->setVisible(true);
            UtilTools::createSpecsNode(UtilTools::levelText(part.level), PartsView::qualityColour(part.quality),
                                       slot.part);
        }
        if (slot.bg) slot.bg->loadTextureNormal(std::string(UtilTools::ItemBg(part.quality).value_or("gWhite.png")));
        if (slot.empty) slot.empty->setVisible(false);
        if (slot.starBg) {
            slot.starBg->setVisible(true);
            PartsView::setText(*slot.starBg, "labStar", std::to_string(part.star));
        }
    }
    // Attack and life are kept as fractions and shown as percentages, so a sum of 0.25 is
    // formatted from 25; wreck and defence are shown as plain sums.
    page.atk = "+" + parts::numberText(sum.atk * 100) + "%";
    page.hp = "+" + parts::numberText(sum.hp * 100) + "%";
    page.wreck = "+" + parts::numberText(sum.wreck);
    page.def = "+" + parts::numberText(sum.def);
    page.score = TT(kScoreText).text() + parts::numberText(sum.score);
    PartsView::setText(*page.node, "labAtk", page.atk);
    PartsView::setText(*page.node, "labHp", page.hp);
    PartsView::setText(*page.node, "labWreck", page.wreck);
    PartsView::setText(*page.node, "labDef", page.def);
    PartsView::setText(*page.node, "labScore", page.score);
}

// Relies on locked and instId as drawPage left them. A locked slot is never marked, a filled one
// is compared with its own part, and an empty one passes nullptr, so there is no fitted part to
// beat. A fitted part whose details can't be found leaves the slot unmarked.
void PartsLayer::markPage(Page& page) {
    const auto& p = Player::instance();
    for (int s = 1; s <= parts::kSlots; ++s) {
        Slot& slot = page.slots[static_cast<std::size_t>(s - 1)];
        if (slot.locked) {
            slot.marked = false;
        } else if (slot.instId) {
            const auto d = IH::getPartsDetail(p, *slot.instId);
            slot.marked = d && IH::isThereBetterPart(p, &*d, d->part, d->tankType);
        } else {
            slot.marked = IH::isThereBetterPart(p, nullptr, s, page.tankType);
        }
        if (slot.mark) slot.mark->setVisible(slot.marked);
    }
}

void PartsLayer::redrawAll() {
    for (auto& page : pages_) drawPage(page);
}

void PartsLayer::markAll() {
    for (auto& page : pages_) markPage(page);
}

void PartsLayer::showDots() {
    for (int k = 1; k <= kPages; ++k)
        if (auto dot = child<engine::ui::ImageView>("imgDot" + std::to_string(k)))
            dot->loadTexture(k == currentPage() ? "pagedot.png" : "pagedot2.png", engine::ui::ImageSource::Frame);
}

// Hides the arrows of all built pages for kArrowHideSeconds, not just those of the page shown,
// because the page sliding in has its own pair.
void PartsLayer::turn(bool next) {
    if (!pager_) return;
    for (const auto& page : pages_)
        for (const char* name : {"btnLeft", "btnRight"})
            if (auto arrow = page.node->findChildByName(name)) {
                arrow->setVisible(false);
                arrow->runAction(
                    engine::Sequence::create(engine::DelayTime::create(kArrowHideSeconds), engine::Show::create()));
            }
    if (next) {
        pager_->turnLeft();
    } else {
        pager_->turnRight();
    }
}

void PartsLayer::tapPart(int slot) {
    if (slot < 1 || slot > parts::kSlots) return;
    // The index is capped at the pages built so far: with the pager at 3 and two pages built,
    // min(3, 2) - 1 gives element 1, the second page.
    const Page& page = pages_.at(static_cast<std::size_t>(std::min<int>(currentPage(), builtPages()) - 1));
    const Slot& s = page.slots[static_cast<std::size_t>(slot - 1)];
    if (s.locked)
        return PartsView::notice(PartsView::textWith(kLockedText, std::vector<int>{parts::slotOpenLevel(slot)}));
    if (s.instId && !getChildByName("PopupPartsInfo")) openCard(*s.instId, true, true);
}

// Offers the best part for the slot, whether or not one is fitted, and so opens the card without
// comparison or undress button. The tank type comes from the page number, so no Page is read.
void PartsLayer::tapBackground(int slot) {
    const int type = parts::pageToTankType(currentPage());
    const auto best = IH::getBestPartForSlot(Player::instance(), slot, type);
    if (!best) {
        MessageBox::Params params;
        params.str = engine::Value(kNoPartText);
        addChild(MessageBox::create(std::move(params)));
        return;
    }
    if (!getChildByName("PopupPartsInfo")) openCard(best->instId, false, false);
}

// The name given to the card is what the tap methods test to avoid opening a second one, and what
// closeCard uses to find it.
void PartsLayer::openCard(int instId, bool compare, bool undress) {
    auto card = std::make_shared<PopupPartsInfo>(0, instId, compare);
    card->setCanResolve(false);
    if (undress) card->showUndress();
    card->setName("PopupPartsInfo");
    addChild(card);
}

void PartsLayer::closeCard() {
    if (auto card = getChildByName("PopupPartsInfo")) card->removeFromParent(true);
}

void PartsLayer::close() { LayerManager::removeLayer("PartsLayer"); }

void PartsLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on(svr::S2C_SPAREPART_ADDED, &PartsLayer::onAdded, this);
    events_.on(svr::S2C_SPAREPART_REMOVED, &PartsLayer::onRemoved, this);
    events_.on(svr::S2C_SPAREPART_DRESSED, &PartsLayer::onDressed, this);
    events_.on(svr::S2C_SPAREPART_UNDRESSED, &PartsLayer::onUndressed, this);
    events_.on(svr::S2C_SPAREPART_STRENGTHENED, &PartsLayer::onChanged, this);
    events_.on(svr::S2C_SPAREPART_INC_STAR_RESULT, &PartsLayer::onChanged, this);
    if (pages_.size() < kPages) {
        // The count restarts on each entry, while pages_ keeps what was built, so a screen that
        // left early resumes with the next missing page.
        framesInScene_ = 0;
        schedule(
            [this](float) {
                ++framesInScene_;
                // Tick 1 builds nothing, ticks 2, 3 and 4 build pages 2, 3 and 4, and the schedule
                // ends itself on tick 4. This spreads the loading over several frames.
                if (framesInScene_ >= 2 && pages_.size() < kPages) buildPage(static_cast<int>(pages_.size()) + 1);
                if (pages_.size() >= kPages) unschedule("buildPages");
            },
            "buildPages");
    }
}

void PartsLayer::onExit() {
    // Stops both messages and page building while the screen is out of the scene; onEnter sets
    // them up again.
    events_.clear();
    unschedule("buildPages");
    FullScreenPageBase::onExit();
}

void PartsLayer::onAdded(EventDispatcher&, const EventDispatcher::Args&) { onChanged(globalDispatcher(), {}); }

void PartsLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args&) { redrawAll(); }

// The card shows the part as it was before the change, so it is closed before the pages are
// redrawn.
void PartsLayer::onDressed(EventDispatcher&, const EventDispatcher::Args&) {
    closeCard();
    onChanged(globalDispatcher(), {});
    PartsView::notice(kDressedText);
}

void PartsLayer::onUndressed(EventDispatcher&, const EventDispatcher::Args&) {
    closeCard();
    onChanged(globalDispatcher(), {});
}

// Shared end of the part messages: takes down the loading screen that a request put up, then
// redraws before marking, because markPage reads what drawPage stores.
void PartsLayer::onChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    redrawAll();
    markAll();
}

}  // namespace korvane
