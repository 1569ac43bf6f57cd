/*
 * Draws parts into nodes that the layouts already hold, finding each child by name and skipping
 * what is not there. drawFrame, setText and qualityColour do the basic drawing, and PartShowBox
 * combines them with statLines to fill a whole display box. The box keeps only its node: what it
 * shows is stored in the labels, and lines() and rateText() read it back from there. Its show
 * methods return the box, so calls can be chained.
 */
#include "src/features/parts/PartsViews.h"

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/tools/TextWrap.h"

namespace korvane::PartsView {
namespace {

constexpr TextId kScoreText = txt::parts::Score, kAtkText = txt::parts::Attack, kDefText = txt::things::Defence,
                 kHpText = txt::parts::Life, kWreckText = txt::parts::Spear, kStarText = txt::parts::Star,
                 kLevelText = txt::parts::Level, kRateText = txt::parts::Chance;
constexpr float kNameWidth = 120;

// Takes a fraction: 0.05 is passed on as 5 and gets the percent sign after it.
std::string percent(double v) { return parts::numberText(v * 100) + "%"; }

}  // namespace

// A quality without a colour of its own is drawn white.
Rgb qualityColour(int quality) { return UtilTools::TankQuality(quality).value_or(CLR::WHITE); }

void drawFrame(const engine::NodePtr& frame, const std::string& iconName, int quality, const std::string& icon,
               bool glow) {
    if (!frame) return;
    // A frame that is not a button keeps its background but still gets the icon and the effect
    // call.
    if (auto b = std::dynamic_pointer_cast<engine::ui::Button>(frame))
        b->loadTextureNormal(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")));
    if (auto i = under<engine::ui::ImageView>(*frame, iconName)) i->loadTexture(icon);
    // With glow off the call is still made, with nullopt in place of the quality.
    UtilTools::addEffectByType(glow ? std::optional<int>(quality) : std::nullopt, frame);
}

void setText(const engine::Node& root, const std::string& name, const std::string& text, std::optional<Rgb> colour) {
    auto t = under<engine::ui::Text>(root, name);
    if (!t) return;
    t->setString(text);
    // Without a colour the label keeps the one it has.
    if (colour) t->setTextColor(color4(*colour));
}

void notice(int text, engine::NodePtr parent) {
    LayerManager::createNotice(LayerManager::Notice(TT(text), "word", std::move(parent)));
}

void notice(const std::string& text, engine::NodePtr parent) {
    LayerManager::createNotice(LayerManager::Notice(TextEntry(text), "word", std::move(parent)));
}

std::string textWith(int id, std::vector<std::string> values) {
    TextArgs args;
    for (auto& v : values) args.emplace_back(std::move(v));
    return TF(id, args).text();
}

std::string textWith(int id, std::vector<int> values) {
    TextArgs args;
    for (int v : values) args.emplace_back(v);
    return TF(id, args).text();
}

std::vector<std::string> statLines(const parts::PartDetail& part, bool cardOrder) {
    std::vector<std::string> out;
    const auto add = parts::InfoHelper::getAddtiion(part);
    if (!add) return out;
    // A bonus the part does not have gives no line, so there can be fewer than four. Attack and
    // life are fractions shown as percentages; wreck and defence are plain numbers.
    auto line = [&](int text, const std::optional<double>& v, bool asPercent) {
        if (v) out.push_back(TT(text).text() + ":" + (asPercent ? percent(*v) : parts::numberText(*v)));
    };
    if (cardOrder) {  // attack, life, wreck, defence (defence is text 1415 on the card)
        line(kAtkText, add->atkAdd, true);
        line(kHpText, add->hpAdd, true);
        line(kWreckText, add->wreckAdd, false);
        line(txt::things::Defence, add->defAdd, false);
    } else {
        line(kAtkText, add->atkAdd, true);
        line(kDefText, add->defAdd, false);
        line(kHpText, add->hpAdd, true);
        line(kWreckText, add->wreckAdd, false);
    }
    return out;
}

PartShowBox& PartShowBox::showPart(const parts::PartDetail& part) {
    if (!node_) return *this;
    drawFrame(under(*node_, "imgFrame"), "imgIcon", part.quality, part.icon, part.isEffect == 1);
    std::vector<std::string> lines{TT(kScoreText).text() + parts::numberText(part.score)};
    for (auto& l : statLines(part, false)) lines.push_back(std::move(l));
    lines.push_back(TT(kStarText).text() + std::to_string(part.star));
    lines.push_back(TT(kLevelText).text() + std::to_string(part.level));
    std::string joined;
    // Newlines go only between lines, since lines() splits the label at them. With all four
    // bonuses there are seven lines: score, four bonuses, star and level.
    for (const auto& l : lines) joined += (joined.empty() ? "" : "\n") + l;
    setText(*node_, "labLines", joined);
    setText(*node_, "labName", stringAutoWrap(part.name, kNameWidth), qualityColour(part.quality));
    if (auto frame = under(*node_, "imgFrame"))
        UtilTools::createSpecsNode(UtilTools::levelText(part.level), qualityColour(part.quality), frame);
    return showTansformLv(part.star);
}

PartShowBox& PartShowBox::showReinforceRate(int rate, std::optional<int> bonus) {
    if (!node_) return *this;
    // The rate line stands under the level line; the first call shows it, later ones rewrite it.
    auto rateLab = under<engine::ui::Text>(*node_, "labRate");
    auto bonusLab = under<engine::ui::Text>(*node_, "labBonus");
    if (rateLab) {
        rateLab->setVisible(true);
        rateLab->setString(TT(kRateText).text() + std::to_string(rate));
    }
    if (bonusLab) {
        bonusLab->setVisible(true);
        // A missing bonus is written as +0, so no value from an earlier call stays in the label.
        bonusLab->setString("+" + std::to_string(bonus.value_or(0)));
        // Done after both strings are set, so that the bonus is placed against the new rate text.
        if (rateLab) UtilTools::resetLabelPos(rateLab, bonusLab);
    }
    return *this;
}

PartShowBox& PartShowBox::showTansformLv(int star) {
    if (!node_) return *this;
    if (auto bg = under<engine::ui::ImageView>(*node_, "imgStarBg")) {
        if (auto t = under<engine::ui::Text>(*bg, "labStar")) {
            t->setString(std::to_string(star));
            const auto size = bg->getContentSize();
            // The badge is at least as wide as it is high and widens for long numbers: at height
            // 30 a text 10 wide leaves it 30, and one 40 wide makes it 52.
            bg->setSize({std::max(size.height, t->getContentSize().width + 12), size.height});
            // The width is read again because size still holds the one from before the change.
            t->setPosition(bg->getContentSize().width / 2, size.height / 2);
        }
    }
    return *this;
}

std::vector<std::string> PartShowBox::lines() const {
    auto t = node_ ? under<engine::ui::Text>(*node_, "labLines") : nullptr;
    return t ? UtilTools::stringSplit(t->getString(), '\n') : std::vector<std::string>{};
}

std::string PartShowBox::rateText() const {
    if (!node_) return {};
    auto r = under<engine::ui::Text>(*node_, "labRate");
    auto b = under<engine::ui::Text>(*node_, "labBonus");
    // Visibility tells whether showReinforceRate has run, so the layout has to start with the rate
    // label hidden.
    return r && b && r->isVisible() ? r->getString() + " " + b->getString() : std::string();
}

}  // namespace korvane::PartsView
