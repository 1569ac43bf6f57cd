#pragma once
// The application: runs scenes by name. Scenes register how they are entered; the login flow and the
// login scene enter each other through here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class MyApp {
public:
    using SceneEntry = std::function<void(MyApp&)>;

    // Makes the application and sets the global `app` (the random generator is seeded again).
    static std::shared_ptr<MyApp> create();
    static void registerScene(const std::string& name, SceneEntry entry);
    static bool hasScene(const std::string& name);

    // Runs the named scene; an unknown name is an error.
    void run(const std::string& sceneName);
    void enterScene(const std::string& sceneName) { run(sceneName); }

    // The next daily boundary after the server time: the first moment at which the clock of UTC+8
    // shows `hour`:00 (hour 0 when absent, taken modulo 24).
    static std::int64_t getTomorrowTime(std::int64_t serverTime, std::optional<std::int64_t> hour = std::nullopt);
    std::int64_t getTomorrowTime(std::optional<std::int64_t> hour = std::nullopt) const;

    static void reset();  // tests: no scenes, no application

private:
    void onCreate();
};

// The running application, set by MyApp::create.
std::shared_ptr<MyApp>& app();

}  // namespace korvane
