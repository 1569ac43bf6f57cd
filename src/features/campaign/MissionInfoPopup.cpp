/*
 * Fills the Popup05 layout from one mission record and passes that record on to the army screen.
 * The constructor sets the captions, decides once whether sweeping is allowed, then calls fill(),
 * which depends on both. The static functions turn table columns, reward text and player data into
 * values without needing a popup. Challenge, and sweep when allowed, end in openArmy(), which adds
 * the skip-battle choice to the record, creates the army layer and closes the popup. The skip
 * choice itself lives in UserDefault, so it outlasts the popup.
 */
#include "src/features/campaign/MissionInfoPopup.h"

#include <cmath>
#include <regex>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyLayer.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/Popup05.h"

namespace korvane {
namespace {

using viewnodes::c4;

using viewnodes::setText;

// A number of the table as the table holds it: whole numbers without a fraction, text as it is.
std::string asStored(const engine::Value& v) {
    // A value that is neither text nor a number gives an empty string, which enemyTroop() then
    // treats as an empty slot.
    if (v.isText()) return v.asText();
    if (v.isInteger()) return std::to_string(v.asInt());
    if (v.isReal()) return fmt::format("{}", v.asReal());
    return {};
}

// Puts a backslash before each character with a meaning in a regex, so "a.b" becomes "a\.b" and
// matches only that text. In the replacement, $& stands for the matched character.
std::string regexEscaped(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

// A stretch of the reward text. The pieces in order always join up to the whole description,
// however often colourMatches() cuts them.
struct Piece {
    std::string text;
    std::string colour;  // empty: the base style
};

// Cuts every plain piece at the pattern's matches, which take the colour; coloured pieces stay whole.
void colourMatches(std::vector<Piece>& pieces, const std::string& pattern, const std::string& colour) {
    // A text entry that is empty arrives here as an empty pattern and leaves the pieces as they
    // are.
    if (pattern.empty()) return;
    const std::regex re(pattern);
    std::vector<Piece> out;
    for (auto& p : pieces) {
        // A coloured piece is passed over, so where two patterns could claim the same words the
        // one applied first wins.
        if (!p.colour.empty()) {
            out.push_back(std::move(p));
            continue;
        }
        // `last` is the end of the previous match within this piece. With "Get 50 experience now"
        // and the experience pattern, the match is at 4 with length 13: "Get " goes out plain, "50
        // experience" coloured, `last` becomes 17 and " now" follows as the plain tail.
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(p.text.begin(), p.text.end(), re); it != std::sregex_iterator(); ++it) {
            const auto at = static_cast<std::size_t>(it->position(0));
            const auto len = static_cast<std::size_t>(it->length(0));
            // A match of no length would add an empty coloured piece.
            if (len == 0) continue;
            if (at > last) out.push_back({p.text.substr(last, at - last), {}});
            out.push_back({p.text.substr(at, len), colour});
            last = at + len;
        }
        if (last < p.text.size()) out.push_back({p.text.substr(last), {}});
    }
    // The old pieces may have been moved from by now, so the whole list is replaced rather than
    // patched.
    pieces = std::move(out);
}

}  // namespace

MissionInfoPopup::MissionInfoPopup(const engine::Value& mission) : ViewClass("Popup05"), mission_(mission) {
    // Later code reads fields by name, and openArmy() writes one, so anything that is not a record
    // is replaced by an empty one and the popup still opens.
    if (!mission_.isRecord()) {
        engine::log().warn("Popup05: the mission record is missing");
        mission_ = engine::Value::record();
    }
    onTap(nodes::Popup05::btnClose, [this] { close(); });
    onTap(nodes::Popup05::btnChallenge, [this] { openArmy(false); });
    onTap(nodes::Popup05::btnHangup, &MissionInfoPopup::sweepMission);
    setText(child(nodes::Popup05::textTittle1), TT(txt::sweep::MissionBriefing).text());
    setText(child(nodes::Popup05::textTitle2), TT(txt::sweep::Rewards).text());
    setText(child(nodes::Popup05::textDes), TT(txt::sweep::SkipBattle).text());
    setText(child(nodes::Popup05::labDes), TT(txt::sweep::ThreeStarsVIP3).text());
    setText(child(nodes::Popup05::btnChallenge), TT(txt::battle::Challenge).text());
    setText(child(nodes::Popup05::btnHangup), TT(txt::sweep::Sweep).text());
    // Must be set before fill(), which measures this label's width to place the power text after
    // it.
    setText(child(nodes::Popup05::textFormation), TT(txt::sweep::EnemyTroop).text());
    // Worked out once, before fill() uses it for the look of the sweep button. Later changes to
    // the player's stars or VIP level do not reach an open popup.
    canSweep_ = sweepAllowed(Player::instance(), mission_["chapterId"].asInt(), mission_["instanceId"].asInt());
    fill();
}

bool MissionInfoPopup::sweepAllowed(const Player& p, std::int64_t chapterId, std::int64_t instanceId) {
    const auto& c = p.charInfo;
    if (!c || c->vip().level() < UtilTools::sweepVipLevel || !c->has_chapters()) return false;
    for (const auto& chapter : c->chapters().chapters()) {
        if (chapter.id() != chapterId) continue;
        for (const auto& inst : chapter.instances())
            if (inst.id() == instanceId) return inst.starsnum() == 3;
        // The chapter was found but the mission is not in it; chapters after it are not searched.
        return false;
    }
    return false;
}

// Columns "tank0" to "tank5" become slots 1 to 6. A skipped column leaves a gap, so the units
// behind it keep their own slot numbers.
std::vector<proto::TroopUnitProto> MissionInfoPopup::enemyTroop(const engine::Value& mission) {
    std::vector<proto::TroopUnitProto> units;
    for (int i = 0; i < 6; ++i) {
        const std::string column = asStored(mission["tank" + std::to_string(i)]);
        const auto star = column.find('*');
        std::int64_t id = 0, count = 0;
        try {
            // "1203*40" gives id 1203 and count 40. Without a star the whole column is the id and
            // the unit is kept with count 0.
            id = std::stoll(column.substr(0, star));
            if (star != std::string::npos) count = std::stoll(column.substr(star + 1));
        } catch (const std::exception&) {
            // stoll throws on empty, non-numeric or out-of-range text. Clearing the id drops the
            // unit even when only the count was unreadable, as in "1203*".
            id = 0;
        }
        if (id <= 0) continue;
        proto::TroopUnitProto u;
        u.set_slotid(i + 1);
        u.mutable_tankinfo()->set_id(static_cast<int>(id));
        u.mutable_tankinfo()->set_count(static_cast<int>(count));
        units.push_back(std::move(u));
    }
    return units;
}

// Each language branch runs its patterns one after another over the same pieces. Any language
// other than "en" uses the Chinese patterns.
std::string MissionInfoPopup::markRewards(const std::string& description, const std::string& language) {
    std::vector<Piece> pieces{{description, {}}};
    if (language == "en") {
        colourMatches(pieces, "[0-9]+ experience", "green");
        // This pattern comes from the text table, so it is escaped; the others are written here as
        // regexes.
        colourMatches(pieces, regexEscaped(TT(txt::sweep::SkillBook).text()), "purple");
        colourMatches(pieces, "general medal", "purple");
        colourMatches(pieces, "equip exp card", "blue");
    } else {
        colourMatches(pieces, "[0-9]+经验", "green");
        colourMatches(pieces, "技能书", "purple");
        colourMatches(pieces, "将领勋章", "purple");
        colourMatches(pieces, "装备经验卡", "blue");
    }
    RichMarkup m;
    for (const auto& p : pieces) {
        if (p.colour.empty()) m.plain(p.text);
        else m.run(p.text, {{"color", p.colour}});
    }
    return m.str();
}

std::string MissionInfoPopup::skipBattleKey() { return _KK(std::string(UtilTools::DefaultKey::SKIPBATTLE)); }

void MissionInfoPopup::fill() {
    if (auto title = child(nodes::Popup05::labWinTitle)) {
        setText(title, mission_["name"].asText());
        UtilTools::scaleInWidth(title, 200.0f);
    }

    // The power behind the formation's label: the words, the number in green, the bracket in white.
    if (auto formation = child(nodes::Popup05::textFormation)) {
        float x = formation->getPosition().x + formation->getContentSize().width;
        const float y = formation->getPosition().y;
        int index = 0;
        // The three parts are laid end to end, each starting where the one before it stops. If the
        // label ends at x 180 and the words are 60 wide, the number starts at 240.
        for (auto [words, colour] :
             {std::pair{TT(txt::sweep::TroopPower).text(), CLR::WHITE},
              std::pair{asStored(mission_["troopPower"]), CLR::GREEN}, std::pair{std::string(")"), CLR::WHITE}}) {
            auto part = engine::ui::Text::create(words, "", 22);
            part->setName("labPower" + std::to_string(++index));
            part->setTextColor(c4(colour));
            // Anchored at the left middle, so x is the part's left edge and adding its width gives
            // the next start.
            part->setAnchorPoint({0, 0.5f});
            part->setPosition({x, y});
            formation->getParent()->addChild(part);
            x += part->getContentSize().width;
        }
    }

    fillEnemyAndReward();
    if (auto sweep = child<engine::ui::Button>(nodes::Popup05::btnHangup)) {
        // The button is dimmed but not disabled here, because sweepMission() answers a tap with
        // the reason when sweeping is not allowed.
        sweep->setBright(canSweep_);
        if (!canSweep_) sweep->setTitleColor({CLR::GRAY.r, CLR::GRAY.g, CLR::GRAY.b});
    }

    bindSkipBox();
}

void MissionInfoPopup::fillEnemyAndReward() {
    if (auto place = child(nodes::Popup05::troopsPlace)) {
        troops_ = createTroopsView(enemyTroop(mission_));
        troops_->setName("troopsView");
        troops_->setScale(0.85f);
        // `place` only marks the spot; the view is added beside it under the same parent, so its
        // position can be used unchanged.
        troops_->setPosition(place->getPosition());
        troops_->pauseTouch();
        // The enemy's formation is only shown: an empty slot offers nothing to add.
        for (int n = 1; n <= 6; ++n)
            if (auto slot = troops_->findChildByName("troop" + std::to_string(n)))
                if (auto plus = slot->getChildByName("imgPlus")) plus->setVisible(false);
        place->getParent()->addChild(troops_);
    }

    if (auto label = child(nodes::Popup05::labChgRwd1)) {
        // Integer division keeps the hundreds: chapter 105 gives 1. Chapters 100 to 399 get a
        // reward text; for others reward_ stays null.
        const std::int64_t kind = mission_["chapterId"].asInt() / 100;
        if (kind >= 1 && kind <= 3) {
            reward_ = StyledRichText::create();
            reward_->setName("rewardText");
            reward_->setLimitWidth(360);
            reward_->showStringSimpleStyle(markRewards(mission_["description"].asText(), UtilTools::language()),
                                           {"0@@color=white,size=22"});
            reward_->setAnchorPoint(label->getAnchorPoint());
            reward_->setPosition(label->getPosition());
            label->getParent()->addChild(reward_);
        }
        // The label only supplies anchor, position and parent, so it goes after those are read,
        // and also when no reward text is made.
        label->removeFromParent();
    }
}

// The choice to skip the battle is kept for the next mission; its caption toggles it too.
void MissionInfoPopup::bindSkipBox() {
    if (auto box = child<engine::ui::CheckBox>(nodes::Popup05::checkBox)) {
        // Shared by the box and its caption. It flushes at once, so the choice is written out
        // without waiting for the popup to close.
        const auto keep = [](bool skip) {
            UtilTools::playSoundByName("click");
            auto& store = engine::UserDefault::instance();
            store.setBoolForKey(skipBattleKey(), skip);
            store.flush();
        };
        box->setSelected(engine::UserDefault::instance().getBoolForKey(skipBattleKey(), false));
        box->addEventListener([keep](engine::ui::CheckBox*, engine::ui::CheckBox::EventType type) {
            keep(type == engine::ui::CheckBox::EventType::Selected);
        });
        // The caption is part of the box: a player taps the words, not only the small square.
        if (auto caption = child<engine::ui::Widget>(nodes::Popup05::textDes)) {
            // The caption's handler holds the box weakly, so it does not keep the box alive after
            // the popup's nodes are gone.
            std::weak_ptr<engine::ui::CheckBox> weak = box;
            // The tap's own click sound is turned off because `keep` already plays one.
            korvane::onTap(*caption,
                           [weak, keep] {
                               auto b = weak.lock();
                               if (!b) return;
                               b->setSelected(!b->isSelected());
                               keep(b->isSelected());
                           },
                           {.clickSound = false});
        }
    }
}

void MissionInfoPopup::sweepMission() {
    if (canSweep_) return openArmy(true);
    const auto& c = Player::instance().charInfo;
    // Without character data the VIP level counts as 0.
    const int vip = c ? c->vip().level() : 0;
    const TextEntry msg = vip <= UtilTools::sweepVipLevel
                              ? TF(txt::sweep::SweepingNeedsVIPHigher, {UtilTools::sweepVipLevel})
                              : TT(txt::sweep::WinMissionThreeStars);
    LayerManager::createNotice({msg, "word", shared_from_this()});
}

void MissionInfoPopup::openArmy(bool sweep) {
    auto box = child<engine::ui::CheckBox>(nodes::Popup05::checkBox);
    // Written before `params` is built, since the record inside it carries the choice to the army
    // screen. A missing box counts as not skipping.
    mission_["skipView"] = engine::Value(box && box->isSelected());
    const auto params = engine::Value::record({{"targetType", std::string(ArmTgtTyp::PVE)}, {"missionData", mission_}});
    // Taken before close(), which detaches the popup from its parent. Only a challenge passes the
    // parent on; a sweep passes null and then calls showSweep() on the new layer.
    engine::NodePtr parent = getParent() ? getParent()->shared_from_this() : nullptr;
    auto screen = LayerManager::createLayer("ArmyLayer", sweep ? nullptr : parent, params);
    if (sweep) {
        if (auto army = std::dynamic_pointer_cast<ArmyLayer>(screen)) army->showSweep();
    }
    // Comes last, once the parent and the record have been used.
    close();
}

void MissionInfoPopup::close() {
    // A tap handler of this popup may be what calls: the node goes once the handler has returned.
    auto self = shared_from_this();
    removeFromParent();
}

}  // namespace korvane
