#pragma once
// Application-state tests start clean: the application core's reset plus Global, the hooks, the HTTP
// helpers, the error handler, the application and the credential store.
#include <gtest/gtest.h>

#include "app/AppCoreFixture.h"

namespace apptest {

class AppStateTest : public AppCoreTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

void resetAppState();

}  // namespace apptest
