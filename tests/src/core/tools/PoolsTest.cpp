/*
 * Checks how nodes are kept and handed out by key, and how a callback is throttled by the clock.
 * The pool gives a node away on get and takes it back through recycle, finding the key from the
 * earlier addToPool. The container instead shares ownership until remove. The updater reads the
 * process-wide clock, so its case installs a manual one and moves it before each tick.
 */
#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "src/core/tools/CustomUpdater.h"
#include "src/core/tools/NodeContainer.h"
#include "src/core/tools/ObjectCachePool.h"

namespace {

using korvane::ObjectCachePool;

TEST(ObjectCachePool, LastAddedOrGivenBackComesFirst) {
    auto pool = ObjectCachePool::create();
    auto a = engine::Node::create(), b = engine::Node::create();
    pool->addToPool(std::string("bush"), a);
    pool->addToPool(std::string("bush"), b);
    EXPECT_EQ(pool->getCountInPool(std::string("bush")), 2u);
    EXPECT_EQ(pool->get(std::string("bush")), b);
    EXPECT_EQ(pool->get(std::string("bush")), a);
    EXPECT_EQ(pool->get(std::string("bush")), nullptr);
    pool->recycle(a);
    pool->recycle(a);  // a second give-back of one take must not hand it out twice
    EXPECT_EQ(pool->getCountInPool(std::string("bush")), 1u);
    EXPECT_EQ(pool->get(std::string("bush")), a);
}

// The number 2 and the text "2" are different keys, so each must return its own node.
TEST(ObjectCachePool, KeysAreSeparateAndUnknownsChangeNothing) {
    auto pool = ObjectCachePool::create();
    auto band2 = engine::Node::create(), text2 = engine::Node::create();
    pool->addToPool(std::int64_t{2}, band2);
    pool->addToPool(std::string("2"), text2);
    EXPECT_EQ(pool->getCountInPool(std::int64_t{7}), 0u);
    pool->recycle(engine::Node::create());  // never added
    EXPECT_EQ(pool->get(std::int64_t{2}), band2);
    EXPECT_EQ(pool->get(std::string("2")), text2);
    pool->recycle(band2);
    pool->clear();
    EXPECT_EQ(pool->get(std::int64_t{2}), nullptr);
    EXPECT_EQ(pool->get(std::string("2")), nullptr);
    pool->recycle(band2);  // in use during clear: keeps its key
    EXPECT_EQ(pool->get(std::int64_t{2}), band2);
}

TEST(NodeContainer, KeepsNodesAliveByKey) {
    auto c = korvane::NodeContainer::create();
    std::weak_ptr<engine::Node> weak;
    {
        auto n = engine::Node::create();
        weak = n;
        c->put("model1", n);
    }
    // The block above has dropped its own reference, so the container alone keeps the node alive
    // here.
    EXPECT_TRUE(c->isContains("model1"));
    EXPECT_FALSE(weak.expired());
    c->remove("model1");
    c->remove("model1");
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(c->get("model1"), nullptr);
}

TEST(CustomUpdater, RunsOncePerIntervalPlusAFrame) {
    auto clock = std::make_shared<engine::ManualClock>(1000.0);
    engine::Clock::install(clock);
    std::vector<double> runs;
    auto tick = korvane::CustomUpdater::create(0.5, [&](double now) { runs.push_back(now); });
    const double frame = 1.0 / 60;
    // 120 frames make 2 seconds. A run needs more than 0.5 s since the last, and 30 frames come to
    // about 0.5, so rounding decides between frame 30 and 31; hence three or four runs.
    for (int i = 0; i < 120; ++i) {
        clock->advance(frame);
        std::size_t before = runs.size();
        tick(static_cast<float>(frame));
        EXPECT_LE(runs.size(), before + 1);
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_LE(runs.size(), 4u);
    EXPECT_GT(runs[0] - 1000.0, 0.5);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_GT(runs[i] - runs[i - 1], 0.5);
        EXPECT_LE(runs[i] - runs[i - 1], 0.5 + frame + 1e-9);
    }
    // Takes the manual clock away again, or later tests in this process would read a clock that
    // stands still.
    engine::Clock::install(nullptr);
}

}  // namespace
