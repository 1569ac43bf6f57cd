#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keep test output readable: only warnings and errors reach the console; captures see everything.
    engine::setConsoleLevel(spdlog::level::warn);
    return RUN_ALL_TESTS();
}
