/*
 * Pins down the order in which EventDispatcher calls its listeners, and what happens when they
 * change the list, throw or dispatch again while a dispatch runs. Most tests go through Recorder:
 * its listeners append their name to calls and may then run an extra action, so the names show the
 * path of the walk. A second dispatch shows what state the first one left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/event/EventDispatcher.h"

using korvane::EventDispatcher;
using Id = EventDispatcher::ListenerId;

namespace {

// The listeners capture this, so a Recorder must stay at the address where add() was called.
struct Recorder {
    EventDispatcher bus;
    std::vector<std::string> calls;

    // A listener without owner, told apart by its token.
    void add(const std::string& name, std::optional<double> priority = std::nullopt, std::function<void()> extra = {}) {
        bus.addEventListener(
            1, Id::token(name),
            [this, name, extra](EventDispatcher&, const EventDispatcher::Args&) {
                // The name is recorded before extra runs, so a listener that removes itself or
                // throws still shows up in calls.
                calls.push_back(name);
                if (extra) extra();
            },
            nullptr, priority);
    }
    void remove(const std::string& name) { bus.removeEventListener(1, Id::token(name)); }
};

struct Screen {
    std::vector<engine::ValueList> seen;
    void onEvent(EventDispatcher&, const EventDispatcher::Args& args) { seen.push_back(args); }
};

}  // namespace

TEST(EventDispatcher, PriorityOrderThenRegistrationOrder) {
    Recorder r;
    r.add("A");
    r.add("B", 5);
    r.add("C");
    r.add("D", 3);
    r.add("E", 5);
    r.bus.dispatchEvent(1);
    // Lower numbers go first, and of equal numbers the later registration: D (3), then E before B
    // (both 5). Listeners without a priority follow in registration order.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"D", "E", "B", "A", "C"}));
}

TEST(EventDispatcher, SamePairRegistersOnceAndKeepsItsPriority) {
    Recorder r;
    r.add("A");
    r.add("B", 1);
    r.add("A", 0);  // already registered: stays after B
    r.bus.dispatchEvent(1);
    // Had the second add taken effect, A with priority 0 would now precede B with 1.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(r.bus.listenerCount(1), 2u);
}

TEST(EventDispatcher, OwnerIsPartOfTheIdentity) {
    EventDispatcher bus;
    Screen a, b;
    bus.addEventListener(7, &Screen::onEvent, &a);
    bus.addEventListener(7, &Screen::onEvent, &b);
    // Repeats the first pair of method and owner, so it adds nothing; the same method with owner b
    // is a listener of its own.
    bus.addEventListener(7, &Screen::onEvent, &a);
    bus.dispatch(7, 42, "x");
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], (engine::ValueList{42, "x"}));
    bus.removeEventListener(7, &Screen::onEvent, &a);
    bus.dispatch(7);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 2u);
    EXPECT_TRUE(b.seen[1].empty());
}

TEST(EventDispatcher, ChangesDuringADispatch) {
    struct Case {
        const char* what;
        std::function<void(Recorder&)> setup;
        std::vector<std::string> first, second;
    } cases[] = {
        {"self-removal goes on with the next",
         [](Recorder& r) {
             r.add("A", std::nullopt, [&r] { r.remove("A"); });
             r.add("B");
         },
         {"A", "B"},
         {"B"}},
        {"removing the next keeps it from being called",
         [](Recorder& r) {
             r.add("A", std::nullopt, [&r] { r.remove("B"); });
             r.add("B");
             r.add("C");
         },
         {"A", "C"},
         {"A", "C"}},
        {"self-removal together with the next",
         [](Recorder& r) {
             r.add("A", std::nullopt, [&r] {
                 r.remove("A");
                 r.remove("B");
             });
             r.add("B");
             r.add("C");
         },
         {"A", "C"},
         {"C"}},
        {"an added entry after the current one is called in the same dispatch",
         [](Recorder& r) { r.add("A", std::nullopt, [&r] { r.add("N"); }); },
         {"A", "N"},
         {"A", "N"}},
        {"dropping every listener from one stops the walk, the running one stays intact",
         [](Recorder& r) {
             r.add("A", std::nullopt, [&r] { r.bus.removeAllListeners(); });
             r.add("B");
         },
         {"A"},
         {}},
        {"an added entry before the current one waits for the next dispatch",
         [](Recorder& r) { r.add("A", std::nullopt, [&r] { r.add("P", 1); }); },
         {"A"},
         {"P", "A"}},
    };
    for (auto& c : cases) {
        Recorder r;
        c.setup(r);
        r.bus.dispatchEvent(1);
        EXPECT_EQ(r.calls, c.first) << c.what;
        r.calls.clear();
        // The extra actions run again here. Where one adds N or P, that token is already
        // registered by now, so it is still called once.
        r.bus.dispatchEvent(1);
        EXPECT_EQ(r.calls, c.second) << c.what;
    }
}

TEST(EventDispatcher, LastRemovalDropsTheListEvenDuringADispatch) {
    Recorder r;
    r.add("A", std::nullopt, [&r] {
        r.remove("A");
        // A was the last listener, so its removal drops the list at once, while the walk over it
        // is still running.
        EXPECT_FALSE(r.bus.hasEventListener(1));
        r.add("late");  // goes into a new list, not visited by this walk
    });
    r.bus.dispatchEvent(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(r.bus.hasEventListener(1));
    r.remove("late");
    EXPECT_FALSE(r.bus.hasEventListener(1));
    r.remove("never there");  // not an error
    r.bus.dispatchEvent(99);  // nobody listens: not an error
}

TEST(EventDispatcher, AnErrorStopsTheDispatchOnly) {
    Recorder r;
    bool fail = true;
    r.add("A");
    r.add("B", std::nullopt, [&fail] {
        if (fail) throw std::runtime_error("boom");
    });
    r.add("C");
    // The exception leaves dispatchEvent, so C is skipped; no listener is lost, and the next
    // dispatch starts again from A.
    EXPECT_THROW(r.bus.dispatchEvent(1), std::runtime_error);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "B"}));
    fail = false;
    r.calls.clear();
    r.bus.dispatchEvent(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "B", "C"}));
    // An empty function is refused at registration, not at a later dispatch.
    EXPECT_THROW(r.bus.addEventListener(1, Id::token("x"), nullptr), std::invalid_argument);
}

TEST(EventDispatcher, NestedDispatchesWalkIndependently) {
    Recorder r;
    int depth = 0;
    r.add("A", std::nullopt, [&] {
        // The inner dispatch runs A and B to the end before the outer walk moves on to its own B.
        // Without the depth check A would recurse without end.
        if (depth++ == 0) r.bus.dispatchEvent(1);
    });
    r.add("B");
    r.bus.dispatchEvent(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"A", "A", "B", "B"}));
}
