/*
 * Turns a battle report into a filled popup and plays its victory sequence. The constructor
 * flattens the report into the JSON kept in data_, and the verdict, star count, rewards and
 * statistics are then read from there, so that step has to come first. It also parks the three
 * stars hidden, shifted and enlarged. On a victory onEnter schedules the landings and the win
 * sound, and landStar undoes the parking one star at a time. onExit stops the sound if it was
 * started.
 */
#include "src/features/battle/ResultLayer.h"

#include <cmath>

#include <google/protobuf/util/json_util.h>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Particles.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/AudioHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewNodes.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/ResultLayer.h"

namespace korvane {
namespace {

// Brings both report forms to one JSON shape. A message that can't be printed or parsed gives a
// null value and a null envelope gives an empty object; numberResult finds nothing in either, so
// the popup falls back to its defaults instead of failing.
nlohmann::json envelopeFields(const engine::Value& envelope) {
    if (envelope.isMessage()) {
        std::string text;
        google::protobuf::util::JsonPrintOptions options;
        // Keys stay spelled as in the .proto file; the lookups by name further down depend on that
        // spelling.
        options.preserve_proto_field_names = true;
        if (!google::protobuf::util::MessageToJsonString(*envelope.asMessage(), &text, options).ok()) return {};
        // With exceptions switched off, bad text comes back as a discarded value, which the next
        // line turns into null.
        auto j = nlohmann::json::parse(text, nullptr, false);
        return j.is_discarded() ? nlohmann::json{} : j;
    }
    return envelope.isNull() ? nlohmann::json::object() : envelope.toJson();
}

// Accepts a number or a numeric string, because protobuf's JSON form writes 64-bit integers as
// strings: 1200 and "1200" both give 1200. A missing key, another JSON type or text that stod
// rejects gives nullopt, so callers can tell "absent" from zero.
std::optional<double> numberResult(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return std::nullopt;
    const auto& v = j[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            return std::stod(v.get<std::string>());
        } catch (const std::exception&) {}
    }
    return std::nullopt;
}

// At most 14 significant digits, no trailing zeros.
std::string plainResult(double v) {
    // Forty bytes leave room to spare: sign, 14 digits, point, leading zeros or exponent come to
    // fewer than thirty characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

using viewnodes::setText;
namespace resultNodes = nodes::ResultLayer;

}  // namespace

std::vector<ResultLayer::RewardEntry> ResultLayer::rewardList(const nlohmann::json& reward) {
    std::vector<RewardEntry> out;
    if (!reward.is_object()) return out;
    // Item entries carry an empty id and are told apart by type later on. A missing or unreadable
    // number becomes 0, so a malformed item still takes a place in the list and therefore a cell.
    if (reward.contains("items") && reward["items"].is_array())
        for (const auto& it : reward["items"])
            out.push_back({"", static_cast<int>(numberResult(it, "type").value_or(0)),
                           static_cast<std::int64_t>(numberResult(it, "id").value_or(0)),
                           static_cast<std::int64_t>(numberResult(it, "num").value_or(0))});
    // Both currencies are inserted at the front, gold before experience, which is what leaves
    // experience first. Amounts of zero or less get no entry.
    if (auto gold = numberResult(reward, "gold"); gold && *gold > 0)
        out.insert(out.begin(), {"gold", 0, 0, static_cast<std::int64_t>(*gold)});
    if (auto exp = numberResult(reward, "experience"); exp && *exp > 0)
        out.insert(out.begin(), {"experience", 0, 0, static_cast<std::int64_t>(*exp)});
    return out;
}

// Two entries share a row, so the integer division rounds up: 3 entries give 2 rows and 70 + 2 *
// 110 = 290, while no entries leave just the title row of 70.
float ResultLayer::rewardPanelHeight(std::size_t n) { return kTitleRow + static_cast<float>((n + 1) / 2) * kRowStep; }

ResultLayer::ResultLayer(const engine::Value& envelope) : ViewClass("ResultLayer") {
    data_ = envelopeFields(envelope);
    onTap(nodes::ResultLayer::btnClose, [this] {
        if (onShutdown_) onShutdown_();
    });
    // A result of 0 means victory; any other value, or none that can be read, counts as defeat.
    victory_ = numberResult(data_, "result").value_or(-1) == 0;
    // Without a readable star value the default of 3 from the declaration stays.
    if (auto star = numberResult(data_, "star")) stars_ = static_cast<int>(*star);
    if (auto b = child<engine::ui::Button>(nodes::ResultLayer::btnClose))
        b->setTitleText(TT(txt::battle::Close).text());
    // The mask only clicks; only the close button leaves.
    if (auto mask = child<engine::ui::Widget>(nodes::ResultLayer::mask))
        mask->addTouchEventListener([](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) playSoundByName("click");
        });
    const std::pair<NodeName, int> captions[] = {
        {resultNodes::labUsher, txt::battle::Rewards},          {resultNodes::labJL, txt::battle::BattleStatistics},
        {resultNodes::textLost, txt::battle::Losses},           {resultNodes::textCrit, txt::battle::CriticalHits},
        {resultNodes::textDodge, txt::battle::Dodges},          {resultNodes::textAtkCount, txt::battle::AttackerTanks},
        {resultNodes::textDefCount, txt::battle::DefenderTanks}};
    for (const auto& [name, id] : captions) setText(child(name), TT(id).text());
    for (NodeName n : {resultNodes::imgTou, resultNodes::imgLight_1, resultNodes::imgLight_2})
        if (auto node = child(n)) node->setVisible(victory_);
    if (auto node = child(nodes::ResultLayer::imgDefeat)) node->setVisible(!victory_);
    buildRewards(child(nodes::ResultLayer::panelReward).get());
    buildStatistics(child(nodes::ResultLayer::panelStat).get());
    // The list is laid out again after both builders, since one changes the height of its panel
    // and the other may take its panel out.
    if (auto list = child<engine::ui::ListView>(nodes::ResultLayer::lvResult)) list->refreshView();
    for (int i = 1; i <= 3; ++i)
        if (auto star = child("imgStar_" + std::to_string(i))) {
            // Each star waits hidden, 200 lower and three times as large. landStar applies the
            // exact opposites, +200 and a scale of 1/3, so the two sets of values must be changed
            // together.
            star->setVisible(false);
            star->runAction(
                engine::Spawn::create(engine::MoveBy::create(0.01f, {0, -200}), engine::ScaleBy::create(0.01f, 3)));
        }
}

ResultLayer::~ResultLayer() = default;

void ResultLayer::buildRewards(engine::Node* panel) {
    if (!panel) return;
    // A report without a reward passes null on, which yields an empty list and a panel of
    // title-row height.
    const auto entries = rewardList(data_.contains("reward") ? data_["reward"] : nlohmann::json());
    const float width = panel->getContentSize().width, height = rewardPanelHeight(entries.size());
    if (auto* w = dynamic_cast<engine::ui::Widget*>(panel)) w->setSize({width, height});
    else panel->setContentSize({width, height});
    // The title and its background sit 35 below the new top edge, the middle of the 70 high title
    // row, and have to move because the height depends on the number of entries.
    for (NodeName n : {resultNodes::labUsher, resultNodes::imgUsher})
        if (auto* node = viewnodes::findIn(panel, n)) node->setPositionY(height - 35);
    for (std::size_t i = 1; i <= entries.size(); ++i) {
        const RewardEntry& e = entries[i - 1];
        auto cell = engine::Node::create();
        cell->setName("rewardCell" + std::to_string(i));
        cell->setContentSize({width / 2, kCellHeight});
        // Odd entries go left, even ones right, and the row number is (i + 1) / 2. With 3 entries
        // and a height of 290, cells 1 and 2 get y = 290 - 70 - 110 = 110 and cell 3 gets y = 0.
        cell->setPosition(
            {i % 2 == 1 ? 0 : width / 2, height - kTitleRow - static_cast<float>((i + 1) / 2) * kRowStep});
        panel->addChild(cell);
        // Experience and gold have no data row and keep this quality for their frame and title
        // colour.
        std::int64_t quality = 1;
        std::string icon, name;
        if (e.id == "experience") {
            icon = "zhandoujingyan.png";
            name = TT(txt::things::Experience).text();
        } else if (e.id == "gold") {
            icon = "jinbi1.png";
            name = TT(txt::things::Gold).text();
        } else {
            std::optional<ThingLook> row;
            // The type picks the config table, and types 1 and 4 share the item table. A known
            // type without a row is logged; a type outside 1 to 4 leaves its cell empty without a
            // message.
            const bool known = e.type >= 1 && e.type <= 4;
            if (e.type == 1 || e.type == 4)
                row = thingLook(&ItemConfigRow::iconbg, tableRows<ItemConfigRow>().byKey(e.itemId));
            else if (e.type == 2)
                row = thingLook(&EquipsDataConfigRow::ColorLvl, tableRows<EquipsDataConfigRow>().byKey(e.itemId));
            else if (e.type == 3)
                row = thingLook(&PartsConfigRow::quality, tableRows<PartsConfigRow>().byKey(e.itemId));
            if (!row) {
                if (known) engine::log().warn("ResultLayer: no data row for reward {} {}", e.type, e.itemId);
                continue;  // the cell stays empty
            }
            quality = row->quality;
            icon = row->icon;
            name = row->name;
        }
        auto frame = engine::Sprite::createWithSpriteFrameName(
            std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), {90, 90});
        frame->setPosition({50, kCellHeight / 2});
        cell->addChild(frame);
        auto pic = engine::Sprite::createWithSpriteFrameName(icon, {80, 80});
        pic->setName("icon");
        pic->setPosition({50, kCellHeight / 2});
        cell->addChild(pic);
        // The text starts at x = 102, right of the icon, so the width left for wrapping is half
        // the panel less that: 198 for a panel 600 wide.
        const float wrap = width / 2 - 102;
        auto title = engine::Label::createWithSystemFont(stringAutoWrap(name, wrap), 24);
        title->setName("labName");
        if (auto c = UtilTools::TankQuality(quality)) title->setColor({c->r, c->g, c->b});
        cell->addChild(title);
        auto count = engine::Label::createWithSystemFont(stringAutoWrap("X" + std::to_string(e.num), wrap), 24);
        count->setName("labNum");
        cell->addChild(count);
        // Name over count as one block centred on the icon; a name of several lines shrinks until the block
        // fits the cell, so it neither rises above the icon nor runs into the count.
        const float nameHeight = title->getContentSize().height, countHeight = count->getContentSize().height;
        // Example: a count 30 high leaves 100 - 30 - 4 = 66 for the name. A name 80 high is scaled
        // by 66 / 80 = 0.825, the block is then 66 + 4 + 30 = 100 and its top lies at 50 + 50 =
        // 100, with the count starting at 30.
        const float room = kCellHeight - countHeight - 4;
        if (nameHeight > room && nameHeight > 0) title->setScale(room / nameHeight);
        const float block = nameHeight * title->getScale() + 4 + countHeight;
        const float top = kCellHeight / 2 + block / 2;
        title->setAnchorPoint({0, 1});
        title->setPosition({102, top});
        count->setAnchorPoint({0, 1});
        count->setPosition({102, top - nameHeight * title->getScale() - 4});
    }
}

void ResultLayer::buildStatistics(engine::Node* panel) {
    if (!panel) return;
    // Writes a label just when its key holds a number; otherwise the label keeps the text it had.
    auto show = [this](NodeName label, const char* key, bool percent) {
        if (auto v = numberResult(data_, key)) setText(child(label), plainResult(*v) + (percent ? "%" : ""));
    };
    // The keys present decide the kind of report: lostPercent marks one form, attackerLostPercent
    // the other, whose figures are the attacker's. That second form shows the tank counts as a
    // pair or not at all.
    if (numberResult(data_, "lostPercent")) {
        show(resultNodes::labLost, "lostPercent", true);
        show(resultNodes::labCrit, "critRate", true);
        show(resultNodes::labDodge, "dodgeRate", true);
        show(resultNodes::labAtkCount, "attackerTankCount", false);
        show(resultNodes::labDefCount, "defenderTankCount", false);
    } else if (numberResult(data_, "attackerLostPercent")) {
        show(resultNodes::labLost, "attackerLostPercent", true);
        show(resultNodes::labCrit, "attackerCritRate", true);
        show(resultNodes::labDodge, "attackerDodgeRate", true);
        if (numberResult(data_, "attackerTankCount") && numberResult(data_, "defenderTankCount")) {
            show(resultNodes::labAtkCount, "attackerTankCount", false);
            show(resultNodes::labDefCount, "defenderTankCount", false);
        }
    } else {
        // A report with neither key has no statistics. Hiding comes first, so the panel also
        // disappears when it isn't an entry of the list and getIndex yields a negative value.
        panel->setVisible(false);
        if (auto list = child<engine::ui::ListView>(nodes::ResultLayer::lvResult)) {
            const long at = list->getIndex(dynamic_cast<engine::ui::Widget*>(panel));
            if (at >= 0) list->removeItem(static_cast<std::size_t>(at));
        }
    }
}

void ResultLayer::onEnter() {
    ViewClass::onEnter();
    if (auto l = child(nodes::ResultLayer::imgLight_1))
        l->runAction(engine::RepeatForever::create(engine::RotateBy::create(2, 360)));
    if (auto l = child(nodes::ResultLayer::imgLight_2))
        l->runAction(engine::RepeatForever::create(engine::RotateBy::create(2, -360)));
    if (!victory_) return;
    std::vector<engine::FiniteActionPtr> steps{engine::DelayTime::create(0.1f)};
    // Each landing adds 0.3 s to the first 0.1 s, so three stars start at 0.4, 0.7 and 1.0 s. That
    // is well after the 0.01 s parking actions of the constructor have had their time.
    for (int i = 1; i <= stars_; ++i) {
        steps.push_back(engine::DelayTime::create(0.3f));
        steps.push_back(engine::CallFunc::create([this, i] { landStar(i); }));
    }
    runAction(engine::Sequence::create(steps));
    // Runs beside the star sequence on its own clock: with three stars the sound starts at 0.1 +
    // 0.4 * 3 = 1.3 s, after the last star has shrunk into place at about 1.21 s. The handle is
    // kept for onExit.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f + 0.4f * static_cast<float>(stars_)),
                                       engine::CallFunc::create([this] {
                                           audioTable_ = engine::Audio::instance().playEffect("battleWinSound.mp3");
                                       })));
}

void ResultLayer::landStar(int index) {
    // The layout has three stars, so a larger index from the report is ignored.
    auto star = index <= 3 ? child("imgStar_" + std::to_string(index)) : nullptr;
    if (!star) return;
    star->setVisible(true);
    // The raw pointer stays usable in the callback because the action runs on this very node.
    engine::Node* s = star.get();
    star->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.01f, {0, 200}), engine::ScaleBy::create(0.2f, 1.f / 3.f),
        engine::CallFunc::create([this, s] {
            if (auto root = getResourceNode()) root->runAction(engine::Shake::create(0.1f, 15.f));
            engine::Audio::instance().playEffect(std::string(_AN::putStar));
            for (int k = 0; k < 2; ++k) {
                auto burst = engine::ui::ParticleSystem::create("Particles/" + std::string(PSQN::spark1));
                burst->setName("spark");
                burst->setScale(3);
                burst->setPosition(s->getPosition() + engine::Vec2(0, 200));
                if (s->getParent()) s->getParent()->addChild(burst, 10);
            }
        })));
}

void ResultLayer::onExit() {
    // A handle of 0 means that no sound was started, as after a defeat or when the popup leaves
    // before the delay is over.
    if (audioTable_) engine::Audio::instance().stopEffect(audioTable_);
    audioTable_ = 0;
    ViewClass::onExit();
}

}  // namespace korvane
