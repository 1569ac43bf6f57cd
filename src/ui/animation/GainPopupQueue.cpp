#include "src/ui/animation/GainPopupQueue.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Ease.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/widgets/FightPowerFont.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewHooks.h"
#include "src/core/event/Subscriptions.h"
#include "src/core/tools/ServerValues.h"

namespace korvane {
namespace {

// Empty (the white frame) for a quality outside 1 to 6.
std::string qualityFrame(std::int64_t quality) {
    const auto frame = UtilTools::ItemBg(quality);
    return frame ? std::string(*frame) : std::string();
}

// Item types of the data table.
constexpr std::int64_t kSpeedupItem = 9, kEquipmentShards = 11, kPartsShards = 12, kIndirectUse = 101;

// Indexed by Resource, so the order must follow that enum: Iron, Copper, Oil, Silicon, Diamond.
const char* const kResourceIcons[5] = {"Itemtie.png", "Itemtong.png", "Itemyou.png", "Itemgui.png", "Itembaoshi.png"};

}  // namespace

GainPopupQueue::GainPopupQueue() : clock_(engine::Node::create()) {}

std::shared_ptr<GainPopupQueue> GainPopupQueue::create() {
    auto queue = std::make_shared<GainPopupQueue>();
    queue->init();
    return queue;
}

// The callbacks capture a raw `this`, so the subscriptions are dropped before the members go.
GainPopupQueue::~GainPopupQueue() { listen(false); }

void GainPopupQueue::listen(bool on) {
    listening_ = on;
    if (!on) return events_.clear();
    const auto token = [](const char* what) { return std::string("EmergeController.") + what; };
    auto& e = events_;
    e.on<svr::S2C_EXPERIENCE_CHANGE>(
        token("exp"),
        [this](int, std::int64_t change) {
            if (change > 0) addAtEnd(tip(Kind::Experience, "zhandoujingyan.png", change));
        },
        this);
    e.on<svr::S2C_RANK_EXPERIENCE_CHANGE>(
        token("prestige"),
        [this](std::int64_t, std::int64_t gained) {
            if (gained > 0) addAtEnd(tip(Kind::Prestige, "shengwang.png", gained));
        },
        this);
    e.on<svr::S2C_GOLD1_CHANGE>(
        token("gold1"), [this](int, std::int64_t change) { onGold(change); }, this);
    e.on<svr::S2C_GOLD2_CHANGE>(
        token("gold2"), [this](int, std::int64_t change) { onGold(change); }, this);
    // Energy and token changes are queued without a sign check, so a loss also gets a tip.
    e.on<svr::S2C_ENERGY_CHANGE>(
        token("energy"), [this](int, std::int64_t change) { addAtEnd(tip(Kind::Energy, "energy.png", change)); }, this);
    e.on<svr::S2C_TOKEN_CHANGE>(
        token("token"), [this](int, std::int64_t change) { addAtEnd(tip(Kind::Token, "", change)); }, this);
    e.on<svr::S2C_RESOURCE_CHANGED>(
        token("resource"),
        [this](std::int64_t iron, std::int64_t copper, std::int64_t oil, std::int64_t silicon, std::int64_t diamond,
               const engine::Value& show) {
            if (show.asInt() == 0) return;
            const std::int64_t changes[] = {iron, copper, oil, silicon, diamond};
            // `changes` follows the Resource enum while the loop has an order of its own, so each
            // amount is picked by enum value and not by loop position.
            for (auto r : {Resource::Diamond, Resource::Oil, Resource::Copper, Resource::Iron, Resource::Silicon})
                onResource(r, changes[static_cast<std::size_t>(r)]);
        },
        this);
    e.on<svr::S2C_LEVELUP>(
        token("levelup"), [this] { onLevelUp(); }, this);
    e.on<svr::S2C_MAX_POWER_CHANGED>(
        token("power"), [this](int power, std::int64_t change) { onPower(power, change); }, this);
    e.on<svr::S2C_ITEM_NUM_CHANGE>(
        token("item"),
        [this](int item, int, std::int64_t change, const engine::Value& flag) { onItem(item, change, flag.asInt()); },
        this);
    e.on<svr::S2C_EQUIP_ADD>(
        token("equip"), [this](int equip) { onEquip(equip); }, this);
    e.on<svr::S2C_SPAREPART_ADDED>(
        token("part"), [this](const proto::SparePartProto& part) { onPart(part.staticid()); }, this);
    e.on<svr::S2C_SHOW_TANK_COUNT_REMINDER>(
        token("tank"), [this](int tank, int count, int flag) { onTank(tank, count, flag); }, this);
    e.on<svr::S2C_VIP_CHANGE>(
        token("vip"), [this](const proto::VipProto&, std::int64_t change) { onVip(change); }, this);
    e.on<svr::S2C_GENERAL_CARD_ADD>(
        token("general"),
        [this](int general, int level, std::int64_t instId, std::int64_t troopId) {
            onGeneral(general, level, instId, troopId);
        },
        this);
    e.on<svr::S2C_MAIL_LIST>(
        token("mail"), [this](const proto::MailListProto&, int newLegionMails) { onMailList(newLegionMails); }, this);
}

GainPopupQueue& GainPopupQueue::init() {
    clearQueue();
    // listening_ keeps a repeated init() from registering the callbacks again.
    if (!listening_) listen(true);
    clock_->onEnter();  // the clock node lives outside every scene
    working_ = true;
    // A tick left running by an earlier init() stays scheduled: the count restarts at 0, and
    // wake() sees ticking_ and only counts up to 1.
    wakes_ = 0;
    wake();
    return *this;
}

// Stops the showing, not the collecting: events and gather timers still add entries while wake()
// does nothing. A single wake in forceResume() is enough for the whole backlog, since tick() gives
// up wakes only when the queue is empty.
void GainPopupQueue::forceSleep() {
    working_ = false;
    wakes_ = 0;
    clock_->unschedule("tick");
    ticking_ = false;
}

void GainPopupQueue::forceResume() {
    working_ = true;
    wake();
}

// Positions restart at 1. The tick and the wake count are left alone, so a running tick winds down
// by itself.
void GainPopupQueue::clearQueue() {
    queue_.clear();
    head_ = end_ = 1;
    ++clears_;
}

// While the queue is working, an added entry counts one wake, and tick() pays one back per tick
// that finds the queue empty. Example: init() leaves 1 and three entries at once make 4; three
// ticks show them, the next four bring the count to 0 and the timer is unscheduled.
void GainPopupQueue::wake() {
    if (!working_) return;
    if (wakes_ == 0 && !ticking_) {
        if (!clock_->isRunning()) clock_->onEnter();
        clock_->schedule([this](float) { tick(); }, "tick", kTick);
        ticking_ = true;
    }
    ++wakes_;
}

void GainPopupQueue::addAtEnd(Entry e) {
    queue_[end_++] = std::move(e);
    wake();
}

void GainPopupQueue::addBeforeHead(Entry e) {
    // head_ may fall to 0 and below when entries are put in front, so positions can be negative.
    queue_[--head_] = std::move(e);
    wake();
}

GainPopupQueue::Entry GainPopupQueue::tip(Kind kind, std::string picture, std::int64_t count, std::string frame) {
    Entry e;
    e.kind = kind;
    e.picture = std::move(picture);
    e.count = count;
    e.frame = std::move(frame);
    return e;
}

void GainPopupQueue::push(std::function<void()> popup) {
    auto e = tip(Kind::Custom, "", 0);
    e.show = std::move(popup);
    addAtEnd(std::move(e));
}

// Merges only with the newest entry, so the order of the tips is kept. With +100 queued last, +50
// turns it into +150, while -30 becomes a tip of its own. A merge needs no wake, since the entry
// it joins is still waiting for its tick.
void GainPopupQueue::onGold(std::int64_t change) {
    if (change == 0) return;
    if (end_ > head_) {
        auto last = queue_.find(end_ - 1);
        // A change of the same sign joins the last gold tip, unless the sum would not fit.
        std::int64_t sum = 0;
        if (last != queue_.end() && last->second.kind == Kind::Gold && last->second.count != 0 &&
            (last->second.count > 0) == (change > 0) && !__builtin_add_overflow(last->second.count, change, &sum)) {
            last->second.count = sum;
            return;
        }
    }
    addAtEnd(tip(Kind::Gold, "jinbi1.png", change));
}

// Power changes jump the queue, and successive ones collapse into the entry at the head: +50 then
// +20 show as one +70 with the latest power. A level-up put in front in between takes the head, so
// the next power change starts a new entry.
void GainPopupQueue::onPower(std::int64_t newPower, std::int64_t change) {
    if (change == 0) return;
    // find() and not operator[], which would insert an empty entry when the queue is empty or
    // head_ is a hole.
    auto at = queue_.find(head_);
    if (head_ < end_ && at != queue_.end() && at->second.kind == Kind::Power) {
        at->second.power = newPower;
        at->second.count = saturatingAdd(at->second.count, change);
        // +50 followed by -50 leaves nothing to show, so the entry goes and head_ moves past its
        // position.
        if (at->second.count == 0) {
            queue_.erase(at);
            ++head_;
        }
        return;
    }
    auto e = tip(Kind::Power, "", change);
    e.power = newPower;
    addBeforeHead(std::move(e));
}

// The first gain starts a timer of kGather seconds, and gains before it fires only add to the sum:
// +100 and +200 within 0.1 s become one +300 tip. Later gains do not restart the timer, so a
// steady stream cannot hold the tip back. Losses and zero are ignored.
void GainPopupQueue::onResource(Resource r, std::int64_t change) {
    if (change <= 0) return;
    const auto i = static_cast<std::size_t>(r);
    gathered_[i] = saturatingAdd(gathered_[i], change);  // the server's changes add up within the range
    if (gathering_[i]) return;
    gathering_[i] = true;
    if (!clock_->isRunning()) clock_->onEnter();
    // Each resource has its own timer key, "gather0" to "gather4", so the rounds of different
    // resources run side by side.
    clock_->scheduleOnce(
        [this, i](float) {
            // Flag and sum are reset before the tip is queued, so the next gain opens a fresh
            // round from zero.
            gathering_[i] = false;
            const auto amount = gathered_[i];
            gathered_[i] = 0;
            addAtEnd(tip(Kind::Resource, kResourceIcons[i], amount));
        },
        std::string("gather") + std::to_string(i), kGather);
}

void GainPopupQueue::onLevelUp() { addBeforeHead(tip(Kind::LevelUp, TT(txt::words::LevelUpWordEnPng).text(), 0)); }

// A gain gives one tip: a shard tip for the two shard types, an item tip otherwise. A change of
// zero or less shows only in the cases at the end, which are tested independently of each other.
void GainPopupQueue::onItem(std::int64_t itemId, std::int64_t change, std::int64_t flag) {
    if (flag != 1) return;
    const ItemConfigRow* row = tableRows<ItemConfigRow>().byKey(itemId);
    if (!row) return;
    const auto type = row->Type;
    const auto quality = row->iconbg;
    const auto shard = [&] {
        auto e = tip(Kind::Shard, row->icon, change, qualityFrame(quality));
        // The numeric quality goes along with the frame name because decorate() colours the count
        // by it.
        e.quality = static_cast<int>(quality);
        addAtEnd(std::move(e));
    };
    const auto item = [&] { addAtEnd(tip(Kind::Item, row->icon, change, qualityFrame(quality))); };
    if (change > 0) {
        if (type == kPartsShards || type == kEquipmentShards) shard();
        else item();
        return;
    }
    if (type == kIndirectUse || type == kSpeedupItem) item();
    // Both bounds are excluded: ids 4101 to 4399 pass.
    if (itemId > 4100 && itemId < 4400 && row->filterType == 0) shard();
}

void GainPopupQueue::onEquip(std::int64_t staticId) {
    if (const auto* row = tableRows<EquipsDataConfigRow>().byKey(staticId))
        addAtEnd(tip(Kind::Equipment, row->icon, 1, qualityFrame(row->ColorLvl)));
}

void GainPopupQueue::onPart(std::int64_t staticId) {
    if (const auto* row = tableRows<PartsConfigRow>().byKey(staticId))
        addAtEnd(tip(Kind::Part, row->icon, 1, qualityFrame(row->quality)));
}

void GainPopupQueue::onTank(std::int64_t tankId, std::int64_t count, std::int64_t flag) {
    const auto* row = tableRows<TankPropertyConfigRow>().byKey(tankId);
    if (!row) return;
    // A loss of 5 is stored as -5, which show() draws in red and without a plus.
    const std::int64_t shown = flag == 0 ? count : flag == 1 ? -count : 0;
    addAtEnd(tip(Kind::Tank, row->icon, shown, qualityFrame(row->color)));
}

void GainPopupQueue::onVip(std::int64_t change) {
    // The count of 1 is not displayed; show() reads the level from Player when the tip appears, so
    // the text gives the level of that moment.
    if (change > 0) addAtEnd(tip(Kind::Vip, "", 1));
}

void GainPopupQueue::onGeneral(std::int64_t staticId, std::int64_t level, std::int64_t instId, std::int64_t troopId) {
    const auto& generals = tableRows<GeneralConfigRow>();
    const auto* row = generals.byKey(staticId);
    if (!row) return;
    const auto quality = row->quality;
    auto e = tip(Kind::General, row->icon, 1, "generalQuality" + std::to_string(quality) + ".png");
    e.general = *generals.raw().byKey(staticId);  // the card reads the whole record
    // The entry holds its own copy of the record, so these values do not touch the data table.
    // instId is what removeGeneralInfo() matches on.
    e.general["level"] = level;
    e.general["instId"] = instId;
    e.general["movingTroopUniqId"] = troopId;
    e.general["num"] = 1;
    addAtEnd(std::move(e));
}

void GainPopupQueue::onMailList(std::int64_t newLegionMails) {
    // Returning before the flag is touched means a list without new legion mails does not count as
    // the first one. Neither init() nor clearQueue() resets the flag, so one list per queue object
    // is swallowed.
    if (newLegionMails <= 0) return;
    // The mails the player already had when the program started, whether or not reminders were on then.
    if (!mailListSeen_) {
        mailListSeen_ = true;
        return;
    }
    if (!Global.guildMailRemind) return;
    const auto& lang = UtilTools::language();
    const char* icon = lang == "en" ? "newmail_en.png" : lang == "tw" ? "newmail_tw.png" : "newmail.png";
    addAtEnd(tip(Kind::LegionMail, icon, newLegionMails));
}

void GainPopupQueue::removeGeneralInfo(const proto::GeneralCardProto& card) { removeGeneralInfo(card.instid()); }

void GainPopupQueue::removeGeneralInfo(std::int64_t instId) {
    // Erasing leaves head_, end_ and the positions of the other entries unchanged. A general entry
    // without an instId reads as -1.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->second.kind == Kind::General && it->second.general.value("instId", std::int64_t{-1}) == instId)
            it = queue_.erase(it);  // a hole: the tick steps over it
        else ++it;
    }
}

// One tick shows at most one entry. A tick that lands on a hole only moves head_ to the next
// existing entry or to end_, and the showing goes on at the next tick.
void GainPopupQueue::tick() {
    if (head_ < end_) {
        auto at = queue_.find(head_);
        if (at != queue_.end()) {
            // The entry is taken out and head_ advanced before show() runs, because a custom popup
            // may itself add to the queue or clear it.
            const Entry e = std::move(at->second);
            const int position = head_;
            queue_.erase(at);
            ++head_;
            show(e, position);
            return;
        }
        while (head_ < end_ && !queue_.count(head_)) ++head_;
        return;
    }
    head_ = end_;
    if (wakes_ > 0) --wakes_;
    if (wakes_ == 0) {
        clock_->unschedule("tick");
        ticking_ = false;
    }
}

void GainPopupQueue::show(const Entry& e, int position) {
    playSoundByName("getItem");
    if (onShow) {
        onShow(e, position);
        return;
    }
    if (e.kind == Kind::Custom) {
        if (e.show) runGuarded("EmergeController popup", e.show);
        return;
    }
    auto scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    if (e.kind == Kind::Power) {
        showPower(*scene, e);
        return;
    }
    if (e.kind == Kind::LevelUp) return showLevelUp(*scene, e);
    showAmount(*scene, e, position);
}

void GainPopupQueue::showLevelUp(engine::Node& scene, const Entry& e) {
    const auto size = engine::Director::instance().getVisibleSize();
    // The word picture of the player's language at the centre, shrinking in.
    auto word = engine::Sprite::createWithSpriteFrameName(e.picture);
    word->setName("levelUpTip");
    word->setPosition(size.width / 2, size.height / 2);
    scene.addChild(word, 2);
    playSoundByName("levelUp");
    word->setScale(2);
    word->runAction(engine::Sequence::create(engine::ScaleTo::create(0.5f, 1), engine::DelayTime::create(0.1f),
                                             engine::RemoveSelf::create()));
}

// A count gained or lost beside its item's picture, rising on its side of the screen; a VIP level rises
// from the centre.
void GainPopupQueue::showAmount(engine::Node& scene, const Entry& e, int position) {
    const auto size = engine::Director::instance().getVisibleSize();
    auto tip = engine::Node::create();
    const bool centre = e.kind == Kind::Vip;
    std::string words = e.count > 0 ? std::string("+").append(UtilTools::resFormat(static_cast<double>(e.count)))
                                    : UtilTools::resFormat(static_cast<double>(e.count));
    if (e.kind == Kind::Vip) {
        const auto& info = Player::instance().charInfo;
        words = std::string("v").append(std::to_string(info && info->has_vip() ? info->vip().level() : 0));
        tip->setName("vipTipsNode");
    }
    auto label = e.kind == Kind::Vip ? engine::Label::createWithBMFont("VipFont.fnt", words)
                                     : engine::Label::createWithSystemFont(words, 30);
    if (e.kind != Kind::Vip)
        label->setTextColor(e.count > 0 ? engine::Color4B{0, 255, 0, 255} : engine::Color4B{255, 0, 0, 255});
    label->setAnchorPoint({0, 0.5f});
    float x = 0;
    if (e.kind == Kind::Token) {
        auto token = engine::Label::createWithSystemFont(TT(txt::dialogs::Token).text(), 30);
        token->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
        token->enableShadow({0, 0, 0, 255}, {2, -2});
        token->setAnchorPoint({0, 0.5f});
        tip->addChild(token);
        x = token->getContentSize().width;
    } else if (!e.picture.empty() && !centre) {
        // Energy and legion mail show their image at full size without a frame.
        const bool bare = e.kind == Kind::Energy || e.kind == Kind::LegionMail;
        if (!bare) {
            auto frame = engine::Sprite::createWithSpriteFrameName(e.frame.empty() ? "gWhite.png" : e.frame);
            frame->setScale(0.6f);
            tip->addChild(frame);
        }
        auto icon = engine::Sprite::createWithSpriteFrameName(e.picture);
        icon->setScale(bare ? 1.f : 0.6f);
        tip->addChild(icon);
        const float widths = e.kind == Kind::Energy ? 2.5f : e.kind == Kind::LegionMail ? 0.5f : 0.4f;
        x = icon->getContentSize().width * icon->getScale() * widths;
        decorate(*tip, *icon, e);
    }
    if (e.kind == Kind::LegionMail)
        label->setString(TT(txt::homeboards::WarReports).text() + " +" + std::to_string(e.count));
    label->setPositionX(x);
    tip->addChild(label);
    const float side = (position % 2 != 0) ? 100.f : -100.f;  // odd positions right, even left (also below 1)
    if (centre) tip->setPosition(size.width / 2, size.height / 2 - (e.kind == Kind::Vip ? 200 : 0));
    else tip->setPosition(0.375f * size.width + side, size.height / 2 - 100);
    scene.addChild(tip, centre ? 2 : 10);
    if (e.kind == Kind::Vip) {
        tip->runAction(engine::Sequence::create(engine::MoveBy::create(0.8f, {0, 200}), engine::DelayTime::create(0.5f),
                                                engine::RemoveSelf::create()));
        return;
    }
    tip->setCascadeOpacityEnabled(true);
    tip->runAction(engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(1.0f, {0, 200}),
                                                                  engine::EaseIn(engine::FadeOut::create(1.0f), 10)),
                                            engine::RemoveSelf::create()));
}

void GainPopupQueue::decorate(engine::Node& tip, const engine::Node& icon, const Entry& e) {
    // Content size does not include the scale, so it is multiplied in to get the size as drawn.
    const float w = icon.getContentSize().width * icon.getScale(), h = icon.getContentSize().height * icon.getScale();
    if (e.kind == Kind::Shard) {
        // The count again on the icon's lower right corner, in the shard's quality colour.
        auto small = engine::Label::createWithSystemFont(TT(txt::dialogs::X).text() + std::to_string(e.count), 24);
        // A quality without a colour leaves the label in its default one.
        if (const auto colour = UtilTools::TankQuality(e.quality))
            small->setTextColor({colour->r, colour->g, colour->b, 255});
        small->setAnchorPoint({1, 0});
        // Measured from the icon's centre, with the label anchored by its own lower right corner:
        // a 60 by 60 icon puts it at (24, -26), which is 6 in and 4 up from the icon's corner.
        small->setPosition(w / 2 - 6, -h / 2 + 4);
        small->setName("shardCount");
        tip.addChild(small);
    } else if (e.kind == Kind::General) {
        const auto board = UtilTools::GeneralQuality2NameOutTex(e.general.value("quality", std::int64_t{0}));
        auto plate = engine::Sprite::createWithSpriteFrameName(board ? std::string(*board) : std::string("gWhite.png"));
        plate->setScale(0.6f);
        plate->setPositionY(-70);
        auto name = engine::Label::createWithSystemFont(e.general.value("name", std::string()), 20);
        // Child positions count from the plate's lower left corner, so half its content size is
        // the middle. The plate's scale of 0.6 applies to the name too, drawing size 20 as 12.
        name->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        name->setName("generalName");
        plate->addChild(name);
        tip.addChild(plate);
    }
}

// Keeps one power panel per scene, found by its name. While it stands, a new change goes to its
// counter and restarts the 3 s until removal; otherwise a panel is built.
void GainPopupQueue::showPower(engine::Node& scene, const Entry& e) {
    playSoundByName("powerUp");
    constexpr int kRemoveTag = 0x90E;
    if (auto node = scene.getChildByName("powerNode")) {
        if (auto counter = std::dynamic_pointer_cast<FightPowerFont>(node->getChildByName("counter")))
            counter->changeTo(e.power, e.count);
        // The tag singles out the pending removal. If it were not stopped, the panel would vanish
        // on the earlier schedule although a newer change had just arrived.
        node->stopActionByTag(kRemoveTag);
        auto removal = engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create());
        removal->setTag(kRemoveTag);
        node->runAction(removal);
        return;
    }
    const auto size = engine::Director::instance().getVisibleSize();
    auto node = engine::Node::create();
    node->setName("powerNode");
    node->setPosition(size.width / 2, size.height / 2 - 200);
    auto panel = engine::Scale9Sprite::createWithSpriteFrameName("bar7.png", {119, 10, 1, 65});
    panel->setContentSize({400, 100});
    auto title = engine::Label::createWithBMFont("PowerFont3.fnt", TT(txt::dialogs::Power).text());
    title->setPositionY(80);
    auto counter = FightPowerFont::create();
    counter->setName("counter");
    // The counter has to begin at the old power: a new power of 1200 with a change of 200 sets
    // 1000 first, then changes to 1200.
    counter->setPower(e.power - e.count);
    counter->changeTo(e.power, e.count);
    // The parts rise and the node stays put. With the node 200 below the centre, panel and counter
    // come to rest 120 below it, and the title, which begins 80 higher, 40 below it.
    for (const engine::NodePtr& part : {engine::NodePtr(panel), engine::NodePtr(title), engine::NodePtr(counter)}) {
        node->addChild(part);
        part->runAction(engine::MoveBy::create(0.5f, {0, 80}));
    }
    scene.addChild(node, 2);
    // The 0.5 s rise plus the same 3 s that a later change grants.
    auto removal = engine::Sequence::create(engine::DelayTime::create(3.5f), engine::RemoveSelf::create());
    removal->setTag(kRemoveTag);
    node->runAction(removal);
}

}  // namespace korvane
