#include "testserver/TestServer.h"

#include "engine/core/Log.h"
#include "testserver/Listen.h"

namespace testserver {

namespace {

// Descriptors kept back for the data file, the log and what the libraries open.
constexpr std::size_t kSpareDescriptors = 12;

}  // namespace

TestServer::TestServer(TestServerOptions options)
    : http_(accounts_, options.http), game_(accounts_, options.gameBindAddress, options.gamePort, options.gameLimits) {
    const auto scenarioFile = options.scenarioFile.value_or(Scenario::defaultFile());
    game_.setScenario(Scenario::load(scenarioFile));
    if (!options.dataFolder) return;
    store_ = std::make_unique<Store>(*options.dataFolder);
    const std::string scenario = scenarioFile.filename().string();
    if (store_->startedEmpty()) {
        store_->setValue("scenario", scenario);
        engine::log().info("testserver: data folder {} is new; its players start from the scenario {}",
                           options.dataFolder->string(), scenario);
    } else {
        const auto seeded = store_->value("scenario");
        const std::string first = seeded && seeded->is_string() ? seeded->get<std::string>() : "?";
        engine::log().info(
            "testserver: data folder {} is already there (seeded from the scenario {}); its players "
            "are kept as they were, and the scenario {} seeds new accounts only",
            options.dataFolder->string(), first, scenario);
    }
    accounts_.keepIn(*store_);
    game_.keepIn(*store_);
}

TestServer::TestServer() : TestServer(TestServerOptions{}) {}

TestServer::~TestServer() { stop(); }

void TestServer::start() {
    // Both ports share the descriptors: the account service's connections are short, the game's last, so the
    // game port takes most. Bounds below the limit let the game port close its idle connections in time.
    const std::size_t free = freeDescriptors();
    const std::size_t wanted = game_.maxConnections() + http_.maxConnections() + kSpareDescriptors;
    if (free < wanted) {
        const std::size_t room = free > kSpareDescriptors ? free - kSpareDescriptors : 2;
        const std::size_t http = std::max<std::size_t>(room / 4, 1);
        http_.capConnections(http);
        game_.capConnections(room > http ? room - http : 1);
        engine::log().info("testserver: {} descriptors free: at most {} game and {} account connections", free,
                           game_.maxConnections(), http);
    }
    game_.start();
    http_.setGameServer(game_.address(), game_.port());
    http_.start();
}

void TestServer::stop() {
    http_.stop();
    game_.stop();
}

}  // namespace testserver
