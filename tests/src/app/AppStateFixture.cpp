/*
 * Forwards the process-wide reset to korvane::resetProcess, and gives application-state tests a
 * set-up and tear-down that hand straight on to the core fixture's.
 */
#include "app/AppStateFixture.h"

#include "engine/platform/CredentialStore.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "src/app/AppHooks.h"
#include "src/app/ErrorHandler.h"
#include "src/app/Global.h"
#include "src/app/GlobalHelpers.h"
#include "src/app/HttpHelpers.h"
#include "src/app/MyApp.h"
#include "src/tools/ProcessReset.h"

namespace apptest {

void resetAppState() { korvane::resetProcess(); }

void AppStateTest::SetUp() { AppCoreTest::SetUp(); }

void AppStateTest::TearDown() { AppCoreTest::TearDown(); }

}  // namespace apptest
