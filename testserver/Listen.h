#pragma once
// What the account service and the game server share about their listening sockets: binding with an error
// that names the port, port arguments, and an accept loop that survives accept() errors.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <asio.hpp>

namespace testserver {

// Opens, binds and listens; port 0 takes a free one. Throws std::runtime_error naming what and the port
// ("game server: cannot listen on 127.0.0.1:18481: Address already in use").
void listenOn(asio::ip::tcp::acceptor& acceptor, const std::string& address, std::uint16_t port, std::string_view what);

// A port argument: a whole number 0 to 65535 (0: any free port). nullopt for anything else.
std::optional<std::uint16_t> parsePort(std::string_view text);

// After a failed accept: false when the acceptor was closed (stop), else true once `again` is scheduled:
// at once for a transient error, after `pause` when descriptors ran out (retrying sooner only spins).
bool rearmAccept(const asio::error_code& error, asio::steady_timer& pause, std::function<void()> again,
                 std::string_view what);

inline constexpr std::chrono::milliseconds kAcceptPause{100};

// Descriptors this process may still open: its RLIMIT_NOFILE less those open now.
std::size_t freeDescriptors();

}  // namespace testserver
