#include <gtest/gtest.h>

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
