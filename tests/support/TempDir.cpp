/*
 * Gives tests a randomly named folder that lives as long as its object, and finds the source tree.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("korvane-test-" + std::to_string(rd()));
        // Answers false when the folder already exists, so a taken name leads to another draw
        // instead of a shared folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a temporary folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

std::filesystem::path sourceDir() {
    if (const char* s = std::getenv("KORVANE_SOURCE_DIR")) return s;
    return std::filesystem::current_path();
}

}  // namespace testsupport
