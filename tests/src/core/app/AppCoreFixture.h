#pragma once
// Every application-core test starts clean (resetProcess): no search paths, a temporary writable folder, no texts, no
// tables, default settings and device.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace apptest {

class AppCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Search paths: the shipped "res/" and the data folder of `language`.
    void useShippedRes(const std::string& language);
    testsupport::TempDir writable;
};

}  // namespace apptest
