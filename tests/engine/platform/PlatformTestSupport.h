#pragma once
// Small helpers shared by the platform tests.
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace platformtest {

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A temporary folder as the writable folder, with file utilities reset before and after.
class WritableDir {
public:
    WritableDir() {
        engine::FileUtils::instance().reset();
        engine::FileUtils::instance().setWritablePath(dir.str());
    }
    ~WritableDir() { engine::FileUtils::instance().reset(); }
    testsupport::TempDir dir;
};

}  // namespace platformtest
