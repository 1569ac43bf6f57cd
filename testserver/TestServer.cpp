#include "testserver/TestServer.h"

namespace testserver {

TestServer::TestServer(TestServerOptions options)
    : http_(accounts_, options.http), game_(accounts_, options.gameBindAddress, options.gamePort, options.gameLimits) {
    game_.setScenario(Scenario::load(options.scenarioFile.value_or(Scenario::defaultFile())));
}

TestServer::TestServer() : TestServer(TestServerOptions{}) {}

TestServer::~TestServer() { stop(); }

void TestServer::start() {
    game_.start();
    http_.setGameServer(game_.address(), game_.port());
    http_.start();
}

void TestServer::stop() {
    http_.stop();
    game_.stop();
}

}  // namespace testserver
