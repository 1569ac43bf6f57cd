#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Ahead.h"
#include "engine/core/Log.h"

TEST(Log, CaptureSeesLinesOnlyWhileAlive) {
    engine::log().info("before");
    {
        engine::LogCapture cap;
        engine::log().warn("value {}", 42);
        engine::log().debug("detail");
        EXPECT_TRUE(cap.contains("value 42"));
        EXPECT_EQ(cap.count("before"), 0u);
        ASSERT_EQ(cap.lines().size(), 2u);
        EXPECT_EQ(cap.lines()[0].level, spdlog::level::warn);
    }
    engine::LogCapture later;
    engine::log().info("after");
    EXPECT_EQ(later.texts(), std::vector<std::string>{"after"});
}

// Workers log while captures come and go (a read ahead still logging as a test ends): each capture sees what
// was logged while it lived, and nothing breaks.
TEST(Log, CapturesComeAndGoWhileOtherThreadsLog) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&stop] {
            while (!stop) engine::log().debug("worker line");
        });
    for (int i = 0; i < 200; ++i) {
        engine::LogCapture cap;
        engine::log().info("main line {}", i);
        EXPECT_EQ(cap.count("main line " + std::to_string(i)), 1u);
    }
    stop = true;
    for (auto& w : workers) w.join();
}

// Work started ahead is waited for by its first use elsewhere, returns at once on its own thread, and an
// exception that escapes it is logged when waited for.
TEST(AheadWork, FirstUseWaitsTheWorkItselfDoesNotAndFaultsAreLogged) {
    std::vector<int> data;
    engine::AheadWork work("test read");
    work.start([&] {
        work.await();  // its own accessors may run: no wait on itself
        data.assign({1, 2, 3});
    });
    EXPECT_TRUE(work.pending());
    work.await();
    EXPECT_FALSE(work.pending());
    EXPECT_EQ(data, (std::vector<int>{1, 2, 3}));
    work.await();  // nothing pending: at once

    engine::LogCapture cap;
    work.start([] { throw std::runtime_error("file gone"); });
    work.await();
    EXPECT_TRUE(cap.contains("test read: file gone"));
    work.start([&] { data.push_back(4); });  // and it can start again
    work.await();
    EXPECT_EQ(data.size(), 4u);
}
