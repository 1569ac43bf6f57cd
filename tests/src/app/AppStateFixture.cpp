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

namespace apptest {

void resetAppState() {
    korvane::AppHooks.reset();
    korvane::UtilTools::resetHttpHelpers();
    korvane::resetErrorHandler();
    korvane::MyApp::reset();
    korvane::visibleScreen() = {};
    engine::CredentialStore::instance().reset();
    engine::HttpClient::instance().reset();
    engine::Director::instance().reset();
    engine::SpriteFrameCache::instance().reset();
    korvane::Global.reset();
}

void AppStateTest::SetUp() {
    AppCoreTest::SetUp();
    resetAppState();
}

void AppStateTest::TearDown() {
    resetAppState();
    AppCoreTest::TearDown();
}

}  // namespace apptest
