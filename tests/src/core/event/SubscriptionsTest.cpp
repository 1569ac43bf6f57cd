/*
 * Checks that event subscriptions end with their owner, and that typed events pass their declared
 * values to listeners. Subscriptions holds registrations made on an EventDispatcher and removes
 * them on clear or destruction, also while a dispatch is running. Listeners append to a shared
 * log, so the comparisons prove order as well as delivery. The typed part works on two levels:
 * raiseOn and on<Id> are checked at compile time, while values sent through the plain dispatch
 * calls are checked when they arrive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {
namespace {
// Ids of this test only, with what they carry.
constexpr EventDispatcher::Key kTick = 900001;
constexpr EventDispatcher::Key kLevel = 900002;
constexpr EventDispatcher::Key kMail = 900003;
constexpr EventDispatcher::Key kMixed = 900004;
}  // namespace
// These declarations tie an id to the signature that EventOf<Id> yields further down. They stand
// in korvane itself, between the two unnamed namespaces, and before the first typed use of the
// ids. kTick has no declaration and therefore carries nothing.
KORVANE_EVENT(kLevel, void(int level, std::int64_t change));
KORVANE_EVENT(kMail, void(const proto::MailProto& mail));
KORVANE_EVENT(kMixed, void(const std::string& name, bool first, double share, const engine::ValueList& parts));

namespace {

// A screen that listens while it is shown, as the game's screens do.
struct Screen {
    // Building a Screen subscribes to nothing; that happens in enter(). In log(log) the outer name
    // is the member and the inner one the parameter.
    explicit Screen(EventDispatcher& bus, std::vector<std::string>& log, std::string name)
        : events(bus), log(log), name(std::move(name)) {}
    void enter() {
        // The untyped form receives the dispatcher and the raw arguments, while the typed form
        // below gets the values already unpacked.
        events.on(kTick, &Screen::onTick, this);
        events.on<kLevel>(&Screen::onLevel, this);
    }
    void exit() { events.clear(); }
    void onTick(EventDispatcher&, const EventDispatcher::Args&) {
        log.push_back(name);
        // This has to stay the last statement: the hook may destroy this Screen, after which no
        // member may be touched.
        if (then) then();
    }
    void onLevel(int level, std::int64_t change) {
        log.push_back(name + ":" + std::to_string(level) + "/" + std::to_string(change));
    }

    Subscriptions events;
    std::vector<std::string>& log;
    std::string name;
    // Hook that a test case sets to change subscriptions in the middle of a dispatch; empty by
    // default.
    std::function<void()> then;
};

TEST(Subscriptions, EndWithTheirOwnerOrOnClear) {
    struct Case {
        const char* what;
        // Runs on the bus with screens A, B, C entered in that order; returns what the second tick logs.
        std::function<void(EventDispatcher&, std::unique_ptr<Screen>& a, std::unique_ptr<Screen>& b,
                           std::unique_ptr<Screen>& c)>
            act;
        // firstTick is what the dispatch right after act logs, secondTick what the one after it
        // logs. They differ where a listener drops its own subscriptions while running: it is
        // heard once more and then never again.
        std::vector<std::string> firstTick, secondTick;
    } cases[] = {
        {"a destroyed screen hears nothing", [](auto&, auto&, auto& b, auto&) { b.reset(); }, {"A", "C"}, {"A", "C"}},
        {"a hidden screen kept alive hears nothing",
         [](auto&, auto&, auto& b, auto&) { b->exit(); },
         {"A", "C"},
         {"A", "C"}},
        {"re-entering subscribes again, last in order",
         [](auto&, auto& a, auto&, auto&) {
             // Leaving removes A's place in the order and entering adds it at the end, hence B, C,
             // A. Entering again without leaving keeps the old place, as the next case shows.
             a->exit();
             a->enter();
         },
         {"B", "C", "A"},
         {"B", "C", "A"}},
        {"entering twice keeps the place and one registration",
         [](auto&, auto& a, auto&, auto&) { a->enter(); },
         {"A", "B", "C"},
         {"A", "B", "C"}},
        {"an owner destroyed by an earlier listener during the dispatch is skipped",
         [](auto&, auto& a, auto& b, auto&) { a->then = [&b] { b.reset(); }; },
         {"A", "C"},
         {"A", "C"}},
        {"a listener that clears its own set mid-dispatch runs to its end, the others go on",
         [](auto&, auto&, auto& b, auto&) {
             // The "B done" entry is written after exit(), which proves that clearing the set does
             // not cut short the listener that is running.
             Screen* self = b.get();
             b->then = [self] {
                 self->exit();
                 self->log.push_back("B done");
             };
         },
         {"A", "B", "B done", "C"},
         {"A", "C"}},
        {"an owner destroyed during its own listener: the dispatch goes on",
         [](auto&, auto&, auto& b, auto&) { b->then = [&b] { b.reset(); }; },
         {"A", "B", "C"},
         {"A", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bus and the log are declared before the screens, so they are destroyed after them,
        // and the screens can still unsubscribe.
        EventDispatcher bus;
        std::vector<std::string> log;
        auto a = std::make_unique<Screen>(bus, log, "A");
        auto b = std::make_unique<Screen>(bus, log, "B");
        auto s = std::make_unique<Screen>(bus, log, "C");
        for (auto* x : {a.get(), b.get(), s.get()}) x->enter();
        // Some acts store a lambda that captures a parameter by reference. It refers to the
        // unique_ptr declared here, not to something local to act, so it is still valid during the
        // dispatches below.
        c.act(bus, a, b, s);
        bus.dispatchEvent(kTick);
        EXPECT_EQ(log, c.firstTick);
        log.clear();
        bus.dispatchEvent(kTick);
        EXPECT_EQ(log, c.secondTick);
    }
}

TEST(Subscriptions, HandlesMoveAndOutliveTheirDispatcher) {
    std::vector<std::string> log;
    auto bus = std::make_unique<EventDispatcher>();
    Subscription moved;
    {
        Screen s(*bus, log, "S");
        // The handle only names a registration by event and token. The listener is added to the
        // bus separately, so both must use the same key and token for the handle to be able to end
        // it.
        Subscription h(*bus, kTick, EventDispatcher::ListenerId::token("x"), nullptr);
        bus->addEventListener(kTick, EventDispatcher::ListenerId::token("x"),
                              [&log](EventDispatcher&, const EventDispatcher::Args&) { log.push_back("x"); });
        // Moving leaves h inactive, so its destruction at the end of this block does not remove
        // the listener.
        moved = std::move(h);
        EXPECT_FALSE(h.active());
    }
    bus->dispatchEvent(kTick);
    EXPECT_EQ(log, std::vector<std::string>{"x"});  // the moved-to handle still holds it
    moved.reset();
    EXPECT_EQ(bus->listenerCount(kTick), 0u);
    // A set that outlives its dispatcher ends nothing when it goes.
    auto late = std::make_unique<Screen>(*bus, log, "late");
    late->enter();
    bus.reset();
    // The set is not emptied when its dispatcher goes, so it still holds entries whose bus no
    // longer exists when it is destroyed next.
    EXPECT_FALSE(late->events.empty());
    late.reset();
}

TEST(Subscriptions, PriorityIsKept) {
    EventDispatcher bus;
    std::vector<std::string> log;
    Subscriptions set(bus);
    // Lower numbers run first, and a listener without a priority runs after those that have one.
    // "late" is added first to show that the order of adding does not decide here.
    auto add = [&](const char* name, std::optional<double> priority) {
        set.on(
            kTick, EventDispatcher::ListenerId::token(name),
            [&log, name](EventDispatcher&, const EventDispatcher::Args&) { log.push_back(name); }, nullptr, priority);
    };
    add("late", std::nullopt);
    add("early", -1.0);
    add("middle", 2.0);
    bus.dispatchEvent(kTick);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "middle", "late"}));
}

// One method for several events: each event reaches it once (values or none), and clearing ends them all.
TEST(Subscriptions, OneMethodForSeveralEvents) {
    EventDispatcher bus;
    struct Badge {
        int refreshed = 0;
        void refresh() { ++refreshed; }
    } badge;
    // Declared after badge, so the set is destroyed first and no registration outlives the object
    // it points to.
    Subscriptions set(bus);
    // refresh takes no parameters, which is why one method fits events with different signatures.
    set.onEach<kTick, kLevel, kMail>(&Badge::refresh, &badge);
    set.onEach<kTick, kLevel>(&Badge::refresh, &badge);  // again: each keeps its one place
    EXPECT_EQ(set.size(), 3u);
    bus.dispatchEvent(kTick);
    raiseOn<kLevel>(bus, 3, std::int64_t{1});
    raiseOn<kMail>(bus, std::make_shared<proto::MailProto>());
    EXPECT_EQ(badge.refreshed, 3);
    set.clear();
    bus.dispatchEvent(kTick);
    // kMail is not raised again; the listener counts below cover it.
    raiseOn<kLevel>(bus, 4, std::int64_t{1});
    EXPECT_EQ(badge.refreshed, 3);
    for (auto id : {kTick, kLevel, kMail}) EXPECT_EQ(bus.listenerCount(id), 0u) << id;
}

TEST(TypedEvents, ListenersReadTheDeclaredValues) {
    EventDispatcher bus;
    Subscriptions set(bus);
    std::vector<std::string> log;
    Screen screen(bus, log, "S");
    screen.enter();

    auto mail = std::make_shared<proto::MailProto>();
    mail->set_mailid(77);
    const proto::MailProto* seen = nullptr;
    // The names tell apart listeners of one event: "mail" and "bare" are both registered for kMail
    // and both get called.
    set.on<kMail>("mail", [&](const proto::MailProto& m) { seen = &m; });
    int bare = 0;
    set.on<kMail>("bare", [&] { ++bare; });
    std::string mixed;
    set.on<kMixed>("mixed", [&](const std::string& name, bool first, double share, const engine::ValueList& parts) {
        // With "tank", true, 0.25 and two parts this builds "tank", "+", "25", "#", "2".
        mixed = name + (first ? "+" : "-") + std::to_string(static_cast<int>(share * 100)) + "#" +
                std::to_string(parts.size());
    });
    int levelOnly = 0;
    // A listener may take just the leading values of an event: this one gets 12 and never sees the
    // change of 3.
    set.on<kLevel>("prefix", [&](int level) { levelOnly = level; });

    raiseOn<kLevel>(bus, 12, std::int64_t{3});
    raiseOn<kMail>(bus, mail);
    raiseOn<kMixed>(bus, std::string("tank"), true, 0.25, engine::ValueList{1, 2});
    EXPECT_EQ(log, std::vector<std::string>{"S:12/3"});
    EXPECT_EQ(levelOnly, 12);
    EXPECT_EQ(seen, mail.get());  // the record itself, not a copy
    EXPECT_EQ(bare, 1);
    EXPECT_EQ(mixed, "tank+25#2");
}

TEST(TypedEvents, MissingOrWrongValuesAreSafe) {
    struct Case {
        const char* what;
        engine::ValueList values;
        bool mailHeard;
    } cases[] = {
        {"no record", {}, false},
        {"a record of another type", {engine::MessagePtr(std::make_shared<proto::MailListProto>())}, false},
        {"a number instead of the record", {5}, false},
        {"the record", {engine::MessagePtr(std::make_shared<proto::MailProto>())}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventDispatcher bus;
        Subscriptions set(bus);
        bool heard = false, bareHeard = false;
        set.on<kMail>("mail", [&](const proto::MailProto&) { heard = true; });
        set.on<kMail>("bare", [&] { bareHeard = true; });
        // dispatchEvent takes untyped values, so a missing or wrong record compiles and has to be
        // caught on arrival. A listener that wants the record is then skipped, as there is no
        // object its reference could bind to.
        bus.dispatchEvent(kMail, c.values);
        EXPECT_EQ(heard, c.mailHeard);
        EXPECT_TRUE(bareHeard);  // a listener that reads nothing is always called
    }
    // Numbers a raise left out read as zero.
    EventDispatcher bus;
    Subscriptions set(bus);
    std::vector<std::string> log;
    Screen s(bus, log, "S");
    s.enter();
    // This leaves out the change, which raiseOn would reject when compiling. Unlike a listener
    // with a missing record, onLevel is still called.
    bus.dispatch(kLevel, 4);
    EXPECT_EQ(log, std::vector<std::string>{"S:4/0"});
}

// What must not compile, checked here rather than by a failing build.
template <EventDispatcher::Key Id, class... A>
concept Raisable = event_detail::Params<typename EventOf<Id>::Signature>::template raisable<A...>();

// Number types convert freely in both directions: int is accepted for the 64-bit change, and the
// next line passes a 64-bit value for the int level.
static_assert(Raisable<kLevel, int, int>);
static_assert(Raisable<kLevel, std::int64_t, short>);
static_assert(!Raisable<kLevel, int>, "a value left out");
static_assert(!Raisable<kLevel, int, int, int>, "a value too many");
static_assert(!Raisable<kLevel, std::string, int>, "text for a number");
static_assert(Raisable<kMail, std::shared_ptr<proto::MailProto>>);
// The compile-time rule is stricter than the one at run time: a MessagePtr that holds a MailProto
// is delivered by dispatchEvent above, but raiseOn needs the concrete type.
static_assert(!Raisable<kMail, engine::MessagePtr>, "a record of no known type");
static_assert(!Raisable<kMail, std::shared_ptr<proto::MailListProto>>, "a record of another type");
static_assert(!Raisable<kMail, int>);
static_assert(!Raisable<kTick, int>, "an id that carries nothing");
static_assert(Raisable<kTick>);

// taken<F>() tells how many leading values F reads, and the listener fits if that is no more than
// the event carries. One that fits no prefix has to yield a larger number, which is how a wrong
// record type fails here.
template <EventDispatcher::Key Id, class F>
concept Listens = event_detail::Params<typename EventOf<Id>::Signature>::template taken<F>() <=
                  event_detail::Params<typename EventOf<Id>::Signature>::count;
static_assert(Listens<kMail, void (*)(const proto::MailProto&)>);
static_assert(Listens<kMail, void (*)()>);
static_assert(!Listens<kMail, void (*)(const proto::MailListProto&)>, "a record of another type");
static_assert(!Listens<kLevel, void (*)(const std::string&)>, "text for a number");
static_assert(!Listens<kLevel, void (*)(int, int, int)>, "more than the event carries");

}  // namespace
}  // namespace korvane
