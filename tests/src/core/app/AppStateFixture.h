#pragma once
// Application-state tests start clean the way every fixture does (resetProcess): Global, the hooks, the
// HTTP helpers, the error handler, the application and the credential store included.
#include <gtest/gtest.h>

#include "tests/src/core/app/AppCoreFixture.h"

namespace apptest {

class AppStateTest : public AppCoreTest {};

}  // namespace apptest
