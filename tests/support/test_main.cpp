#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

// "--korvane_sources=a/XTest.cpp:b/YTest.cpp": a program that holds the tests of several areas runs only the
// tests defined in those files (a CTest entry per area). The paths are relative to the repository; a test's file
// may be absolute or relative to the build folder, so the end of its path is compared.
constexpr std::string_view kSourcesFlag = "--korvane_sources=";

std::vector<std::string> takeSources(int& argc, char** argv) {
    std::vector<std::string> sources;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with(kSourcesFlag)) {
            argv[kept++] = argv[i];
            continue;
        }
        std::string_view list = arg.substr(kSourcesFlag.size());
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (colon != 0) sources.emplace_back(list.substr(0, colon));
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return sources;
}

bool fromSources(std::string_view file, const std::vector<std::string>& sources) {
    for (const auto& s : sources)
        if (file == s || (file.ends_with(s) && file[file.size() - s.size() - 1] == '/')) return true;
    return false;
}

// The filter that keeps the tests of `sources`; empty when they define none.
std::string filterFor(const std::vector<std::string>& sources) {
    std::string filter;
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const auto& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const auto& info = *suite.GetTestInfo(t);
            if (!fromSources(info.file(), sources)) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(suite.name()) + "." + info.name();
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    const auto sources = takeSources(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A --gtest_filter of one's own picks from the whole program.
    if (!sources.empty() && GTEST_FLAG_GET(filter) == "*") {
        const std::string filter = filterFor(sources);
        if (filter.empty()) {
            // A misspelt or emptied file must not pass as a run without failures.
            std::fprintf(stderr, "no test of this program is defined in %s\n", argv[0]);
            for (const auto& s : sources) std::fprintf(stderr, "  %s\n", s.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    // Keep test output readable: only warnings and errors reach the console; captures see everything.
    engine::setConsoleLevel(spdlog::level::warn);
    return RUN_ALL_TESTS();
}
