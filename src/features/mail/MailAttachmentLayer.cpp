/*
 * Shows one mail with the things it rewards and lets the player claim or delete it. The
 * constructor picks the title and words by the mail's kind, turns the reward into plain Card data
 * with cardsOf, builds a widget from each with makeCard and hands them to layOut, which stacks
 * them in the scroll view. Claiming is a round trip: the button sends a request, and onGotten
 * marks the mail and greys the button when the answer arrives. The constructor, deleteMail and
 * onGotten share the mail's status, in which 2 means claimed.
 */
#include "src/features/mail/MailAttachmentLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/MailAttachmentLayer.h"
#include "src/net/requests/MailRequests.h"

namespace korvane {
namespace {

namespace RT = mdl::RewardItemType;
using engine::ui::TouchEventType;

// The colour stays absent, so makeCard draws the name white and the amount green.
MailAttachmentLayer::Card plain(const char* icon, int text, std::int64_t amount) {
    return {"gWhite.png", icon, TT(text).text(), std::to_string(amount), std::nullopt};
}

// A card from a data table row: the quality frame, the row's icon and name.
template <class Row>
MailAttachmentLayer::Card fromRow(std::int64_t Row::*qualityField, std::int64_t id, std::int64_t num, bool cut) {
    const Row* row = tableRows<Row>().byKey(id);
    MailAttachmentLayer::Card c;
    // A missing row gives a hidden card rather than no card: makeCard still returns a full-sized
    // widget for it, so the cards after it keep their places.
    if (!row) {
        engine::log().warn("mail attachment: {} has no row {}", Row::kTable, id);
        c.hidden = true;
        return c;
    }
    // Equipment keeps its quality in ColorLvl, parts and generals in quality, so the caller names
    // the column through a member pointer and one template serves the three tables.
    const std::int64_t quality = row->*qualityField;
    c.frame = std::string(UtilTools::ItemBg(quality).value_or("gWhite.png"));
    c.icon = row->icon;
    c.name = row->name;
    c.amount = std::to_string(num);
    c.cutIcon = cut;
    return c;
}

}  // namespace

// The constructor keeps the answer in attachment_, which deleteMail checks together with the
// status.
bool MailAttachmentLayer::hasAttachment(const proto::RewardProto& r) {
    return r.experience() > 0 || r.silver() > 0 || r.gold() > 0 || r.energy() > 0 || r.items_size() > 0;
}

// The reward's own amounts come first, then its items in message order. A reward with 50 gold and
// the items oil 0 and iron 200 gives two cards, gold 50 and iron 200, since items without a
// positive amount are passed over.
std::vector<MailAttachmentLayer::Card> MailAttachmentLayer::cardsOf(const proto::RewardProto& r) {
    std::vector<Card> out;
    if (r.experience() > 0) out.push_back(plain("zhandoujingyan.png", txt::things::Experience, r.experience()));
    if (r.gold() > 0) out.push_back(plain("jinbi1.png", txt::things::Gold, r.gold()));
    if (r.energy() > 0) out.push_back(plain("nengliang1.png", txt::things::Energy, r.energy()));
    for (const auto& item : r.items()) {
        if (item.num() <= 0) continue;
        switch (item.type()) {
            case RT::Item: {
                const auto* row = tableRows<ItemConfigRow>().byKey(std::int64_t{item.id()});
                if (!row) {
                    // An item the tables do not know keeps its cell, drawn empty.
                    engine::log().warn("mail attachment: ItemConfig has no row {}", item.id());
                    Card empty;
                    empty.empty = true;
                    out.push_back(empty);
                    break;
                }
                const std::int64_t bg = row->iconbg;
                Card c{std::string(UtilTools::ItemBg(bg).value_or("gWhite.png")), row->icon, row->name,
                       std::to_string(item.num()), UtilTools::TankQuality(bg)};
                // An absent colour would make the amount green in makeCard. Setting white here
                // keeps an item's name and amount in one colour even when its quality has none.
                if (!c.colour) c.colour = CLR::WHITE;
                out.push_back(c);
                break;
            }
            case RT::Gold: out.push_back(plain("jinbi1.png", txt::things::Gold, item.num())); break;
            case RT::Diamond: out.push_back(plain("Itembaoshi.png", txt::things::DiamondMine, item.num())); break;
            case RT::Oil: out.push_back(plain("Itemyou.png", txt::things::Oil, item.num())); break;
            case RT::Copper: out.push_back(plain("Itemtong.png", txt::things::Copper, item.num())); break;
            case RT::Iron: out.push_back(plain("Itemtie.png", txt::things::Iron, item.num())); break;
            case RT::Silicon: out.push_back(plain("Itemgui.png", txt::things::Silicon, item.num())); break;
            case RT::Equip: out.push_back(fromRow(&EquipsDataConfigRow::ColorLvl, item.id(), item.num(), false)); break;
            case RT::SparePart: out.push_back(fromRow(&PartsConfigRow::quality, item.id(), item.num(), false)); break;
            case RT::General: out.push_back(fromRow(&GeneralConfigRow::quality, item.id(), item.num(), true)); break;
            // A type without a case of its own still takes a cell, as an unknown item does, so the
            // number of cells matches the items with a positive amount.
            default: {
                Card empty;
                empty.empty = true;
                out.push_back(empty);
                break;
            }
        }
    }
    return out;
}

MailAttachmentLayer::MailAttachmentLayer(const engine::Value& args) : ViewClass("MailAttachmentLayer") {
    mail_ = args.messageAs<proto::MailProto>();
    // An empty record stands in for the missing mail, so the code below and the button handlers
    // can use mail_ without a null check.
    if (!mail_) {
        engine::log().warn("MailAttachmentLayer: opened without a mail");
        mail_ = std::make_shared<proto::MailProto>();
    }
    // Taps act on touch end, without the click sound.
    const TapOptions silent{.clickSound = false};
    onTap(
        nodes::MailAttachmentLayer::btnClose, [this] { close(); }, silent);
    onTap(
        nodes::MailAttachmentLayer::btnTitle,
        [this] {
            auto title = child<engine::ui::Button>(nodes::MailAttachmentLayer::btnTitle);
            if (title && titleTapCloses(*title)) close();
        },
        silent);
    // The tap only sends the request. The button keeps its look until onGotten hears that this
    // mail was claimed.
    onTap(
        nodes::MailAttachmentLayer::btnGetAtt, [this] { ProtoBuilder::sendC2SGetMailReward(mail_->mailid()); }, silent);
    onTap(nodes::MailAttachmentLayer::btnDel, &MailAttachmentLayer::deleteMail, silent);
    if (auto title = child(nodes::MailAttachmentLayer::btnTitle))
        if (auto t = viewnodes::under<engine::ui::Text>(title, nodes::MailAttachmentLayer::Text_1))
            t->setString(TT(txt::mail::Attachment).text());
    if (auto b = child<engine::ui::Button>(nodes::MailAttachmentLayer::btnDel))
        b->setTitleText(TT(txt::mail::Delete).text());
    if (auto b = child<engine::ui::Button>(nodes::MailAttachmentLayer::btnGetAtt))
        b->setTitleText(TT(txt::mail::Claim).text());
    if (auto t = child<engine::ui::Text>(nodes::MailAttachmentLayer::labSubTitle))
        t->setString(TT(txt::mail::Attachment).text());

    const auto& content = mail_->content();
    // Both special cases put the mail's description into a prepared sentence, while other mails
    // show their own title and description. The ranking check below runs second, so it wins if a
    // mail matches both.
    if (mail_->subtype() == mdl::MailSubtype::LevelupReward) {
        title_ = TT(txt::mail::LevelUpReward).text();
        words_ = TF(txt::mail::ReachedNewLevelReward, {content.description()}).text();
    } else {
        title_ = content.title();
        words_ = content.description();
    }
    if (mail_->type() == mdl::MailType::PlayerPowerRankingActivityReward) {
        title_ = TT(txt::mail::PowerRankingReward).text();
        words_ = TF(txt::mail::RewardPowerRanking, {content.description()}).text();
    }
    if (auto t = child<engine::ui::Text>(nodes::MailAttachmentLayer::labTitle)) t->setString(title_);

    // The layout's label gives way to one of a fixed width that grows with its text.
    std::shared_ptr<engine::ui::Text> words = engine::ui::Text::create(words_, "", 24);
    words->setName("labWords");
    words->setWrapWidth(kRowWidth);
    words->setTextHorizontalAlignment(engine::TextHAlign::Left);
    words->setTextVerticalAlignment(engine::TextVAlign::Top);
    // The size is read after the wrap width is set, so it is the height of the wrapped text. Words
    // 60 high still get an area of 200, and words 350 high get 350.
    const float height = std::max(200.f, words->getContentSize().height);
    words->setTextAreaSize({kRowWidth, height});
    // The new label has no parent yet; layOut puts it into the scroll view with the other
    // elements.
    if (auto old = child(nodes::MailAttachmentLayer::labWords)) old->removeFromParent(true);

    attachment_ = hasAttachment(content.reward());
    cards_ = cardsOf(content.reward());
    std::vector<engine::NodePtr> elements;
    // This order is the reading order on screen, because layOut places the elements from the top
    // in the order of the list.
    if (auto bg = child(nodes::MailAttachmentLayer::imgTitleBg)) elements.push_back(bg);
    elements.push_back(words);
    if (auto bg = child(nodes::MailAttachmentLayer::imgSubTitleBg)) elements.push_back(bg);
    for (const Card& c : cards_) elements.push_back(makeCard(c));
    layOut(elements);

    // A mail claimed before this opening starts with its claim button already disabled.
    if (mail_->status() == 2) showClaimed();
}

// The widget has the full card size whatever the card holds, because layOut measures it to fill
// the rows. An empty or hidden card returns before any picture or text is added.
engine::NodePtr MailAttachmentLayer::makeCard(const Card& c) {
    auto card = engine::ui::Widget::create();
    card->setContentSize({kCardWidth, kCardHeight});
    card->setAnchorPoint({0, 0});
    card->setVisible(!c.hidden);
    if (c.empty || c.hidden) return card;
    if (!c.frame.empty()) {
        auto frame = engine::ui::ImageView::create(c.frame, engine::ui::ImageSource::Frame);
        frame->setPosition(60, 60);
        card->addChild(frame);
    }
    if (!c.icon.empty()) {
        auto icon = engine::ui::ImageView::create(c.icon, engine::ui::ImageSource::Frame);
        if (c.cutIcon) {
            // A general's portrait shows its central 90 by 90 points.
            auto box = engine::Node::create();
            // The box is the stencil and is centred on the clip's origin. The icon sits on that
            // same origin, so the middle of the portrait stays visible and the clip alone is moved
            // to the frame's centre at 60, 60.
            box->setContentSize({90, 90});
            box->setAnchorPoint({0.5f, 0.5f});
            auto clip = engine::ui::ClippingNode::create(box);
            clip->setPosition(60, 60);
            icon->setPosition(0, 0);
            clip->addChild(icon);
            card->addChild(clip);
        } else {
            icon->setPosition(60, 60);
            card->addChild(icon);
        }
    }
    const Rgb colour = c.colour.value_or(CLR::WHITE);
    auto name = engine::ui::Text::create(c.name, "", 20);
    name->setAnchorPoint({0, 0.5f});
    name->setTextColor({colour.r, colour.g, colour.b, 255});
    name->setPosition(120, 90);
    auto amount = engine::ui::Text::create(c.amount, "", 20);
    amount->setAnchorPoint({0, 0.5f});
    // A card's own colour goes to both texts; without one the amount turns green while the name
    // stays white.
    const Rgb amountColour = c.colour.value_or(CLR::GREEN);
    amount->setTextColor({amountColour.r, amountColour.g, amountColour.b, 255});
    amount->setPosition(120, 40);
    // The texts start at 120 on a card 290 wide, so 160 leaves a margin of 10 at the right. A
    // longer name wraps downwards from 110 and the amount hangs below it: a name 48 high puts the
    // top of the amount at 62.
    if (name->getContentSize().width > 160) {
        name->setWrapWidth(160);
        name->setAnchorPoint({0, 1});
        name->setPosition(120, 110);
        amount->setAnchorPoint({0, 1});
        amount->setPosition(120, 110 - name->getContentSize().height);
    }
    card->addChild(name);
    card->addChild(amount);
    return card;
}

// Works in two passes: the first groups the elements into rows and finds each row's height, the
// second sets positions. The total height must be known first, because y grows upwards and the top
// row starts at the full height.
void MailAttachmentLayer::layOut(const std::vector<engine::NodePtr>& elements) {
    auto scroll = child<engine::ui::ScrollView>(nodes::MailAttachmentLayer::scroll);
    if (!scroll) {
        engine::log().error("MailAttachmentLayer.csb: no scroll view \"scroll\"");
        return;
    }
    auto* inner = scroll->getInnerContainer();
    // Rows from the top, left to right; each element stands on its row's bottom line.
    struct Row {
        std::vector<engine::NodePtr> items;
        float width = 0, height = 0;
    };
    // Starting with one row keeps rows.back() valid for the first element.
    std::vector<Row> rows(1);
    for (const auto& e : elements) {
        const auto size = e->getContentSize();
        // Two cards of 290 make exactly 580 and share a row; a third starts the next. The test for
        // an empty row lets an element wider than the limit take a row of its own without leaving
        // a blank one above it.
        if (!rows.back().items.empty() && rows.back().width + size.width > kRowWidth) rows.emplace_back();
        Row& r = rows.back();
        r.items.push_back(e);
        r.width += size.width;
        r.height = std::max(r.height, size.height);
    }
    float total = 0;
    for (const Row& r : rows) total += r.height;
    // The inner area grows to the content so that every card can be scrolled to.
    const auto view = scroll->getContentSize();
    scroll->setInnerContainerSize({view.width, std::max(view.height, total)});
    // Content shorter than the view hangs from the top. With a view 600 high and rows of 480 in
    // total, the first row starts at 600 and the spare 120 stays at the bottom.
    float top = std::max(view.height, total);
    for (const Row& r : rows) {
        const float bottom = top - r.height;
        float x = 0;
        for (const auto& e : r.items) {
            const auto size = e->getContentSize();
            const auto anchor = e->getAnchorPoint();
            // Elements come from the layout or are newly made, so each is moved under the inner
            // container before its position, which is relative to the parent, is set. The list
            // holds the node while it has no parent.
            if (e->getParent() != inner) {
                e->removeFromParent(false);
                inner->addChild(e);
            }
            // The anchor is added back so that the element's lower left corner lands on x and
            // bottom. One of 580 by 40 with a centred anchor, at x 0 and bottom 560, is placed at
            // 290, 580.
            e->setPosition(x + anchor.x * size.width, bottom + anchor.y * size.height);
            x += size.width;
        }
        top = bottom;
    }
}

void MailAttachmentLayer::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_MAIL_GOTTEN>(&MailAttachmentLayer::onGotten, this);
}

// Dropping the subscriptions here pairs with onEnter, so no claim answer calls into a layer that
// has left the stage.
void MailAttachmentLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void MailAttachmentLayer::showClaimed() {
    if (auto b = child<engine::ui::Button>(nodes::MailAttachmentLayer::btnGetAtt)) {
        b->setEnabled(false);
        b->setBright(false);
        b->setTitleText(TT(txt::mail::Claimed).text());
    }
}

void MailAttachmentLayer::close() { LayerManager::removeLayer("MailAttachmentLayer"); }

void MailAttachmentLayer::deleteMail() {
    // The status is read at the tap, so a mail claimed while this layer is open can be deleted
    // straight away. A refusal leaves the layer open.
    if (attachment_ && mail_->status() != 2) {
        LayerManager::createNotice({TT(txt::mail::ClaimAttachmentDeletingMail), "word", shared_from_this()});
        return;
    }
    ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
    close();
}

void MailAttachmentLayer::onGotten(std::int64_t mailId) {
    // The answer names the mail it is for, and one for another mail must not mark this one.
    if (mailId != mail_->mailid()) return;
    mail_->set_status(2);
    showClaimed();
}

}  // namespace korvane
