/*
 * Keeps a registry of scenes by name and starts them, and works out daily boundaries on a UTC+8
 * clock. A scene has to be registered before run is called for it, or run throws. The application
 * becomes visible through app() only after onCreate has seeded the random generator.
 */
#include "src/core/app/MyApp.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "src/core/app/AppHooks.h"

namespace korvane {

namespace {
std::map<std::string, MyApp::SceneEntry>& scenes() {
    static std::map<std::string, MyApp::SceneEntry> registry;
    return registry;
}
}  // namespace

std::shared_ptr<MyApp>& app() {
    static std::shared_ptr<MyApp> current;
    return current;
}

std::shared_ptr<MyApp> MyApp::create() {
    auto a = std::make_shared<MyApp>();
    a->onCreate();
    app() = a;
    return a;
}

void MyApp::onCreate() {
    engine::Random::seed(static_cast<std::uint64_t>(std::floor(engine::Clock::current().wallSeconds())));
}

void MyApp::registerScene(const std::string& name, SceneEntry entry) { scenes()[name] = std::move(entry); }
bool MyApp::hasScene(const std::string& name) { return scenes().contains(name); }

void MyApp::run(const std::string& sceneName) {
    auto it = scenes().find(sceneName);
    if (it == scenes().end()) throw std::runtime_error("no scene named " + sceneName);
    engine::log().info("entering scene {}", sceneName);
    auto entry = it->second;  // the entry may register scenes itself
    entry(*this);
}

std::int64_t MyApp::getTomorrowTime(std::int64_t t, std::optional<std::int64_t> hour) {
    constexpr std::int64_t kDay = 86400;
    const std::int64_t h = ((hour.value_or(0) % 24) + 24) % 24;
    // Midnight in UTC+8 lies 28800 seconds before UTC midnight. For t = 0 and hour 0, s is -28800
    // and since is 28800, giving 57600, which is 16:00 UTC. A t exactly on a boundary gives the
    // next day's.
    const std::int64_t s = -28800 + 3600 * h;
    const std::int64_t since = ((t - s) % kDay + kDay) % kDay;
    return t - since + kDay;
}

std::int64_t MyApp::getTomorrowTime(std::optional<std::int64_t> hour) const {
    return getTomorrowTime(AppHooks.serverTime(), hour);
}

void MyApp::reset() {
    scenes().clear();
    app().reset();
}

}  // namespace korvane
