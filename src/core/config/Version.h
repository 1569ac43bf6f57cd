#pragma once
// The one version of the client and the test server: the login scene shows it, --version prints it.
#include <string_view>

namespace korvane {

inline constexpr std::string_view AppVersion = "1.0.2";

}  // namespace korvane
