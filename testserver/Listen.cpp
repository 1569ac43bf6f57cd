/*
 * Sets up a TCP acceptor, reads a port argument, and keeps an accept loop going after errors. A
 * port that passes parsePort can go straight to listenOn, which throws on failure, while later
 * accept errors go to rearmAccept, which logs and restarts the loop. freeDescriptors measures the
 * resource whose exhaustion makes rearmAccept wait.
 */
#include "testserver/Listen.h"

#include <sys/resource.h>

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"

namespace testserver {

using asio::ip::tcp;

void listenOn(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port, std::string_view what) {
    auto failed = [&](const std::string& reason) {
        return std::runtime_error(std::string(what) + ": cannot listen on " + address + ":" + std::to_string(port) +
                                  ": " + reason);
    };
    asio::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address(address, ec), port);
    if (ec) throw failed("bad address");
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec keeps the first error. reuse_address
    // must be set before bind to affect it.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        // Closing with a separate code preserves ec, whose message goes into the exception.
        asio::error_code ignored;
        acceptor.close(ignored);
        throw failed(ec.message());
    }
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "70000" parses but is out of range, "80x" stops before the end, and "-1" fails because value
    // is unsigned.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool rearmAccept(const asio::error_code& error, asio::steady_timer& pause, std::function<void()> again,
                 std::string_view what) {
    if (error == asio::error::operation_aborted || error == asio::error::bad_descriptor) return false;
    if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
        error == asio::error::no_memory || error.value() == ENFILE) {
        engine::log().warn("{}: accept failed ({}); accepting again in {} ms", what, error.message(),
                           kAcceptPause.count());
        pause.expires_after(kAcceptPause);
        // Cancelling or destroying the timer ends the wait with an error, and again is then not
        // called.
        pause.async_wait([again = std::move(again)](const asio::error_code& e) {
            if (!e) again();
        });
        return true;
    }
    engine::log().warn("{}: accept failed ({}); accepting again", what, error.message());
    again();
    return true;
}

std::size_t freeDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    std::size_t open = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != decltype(it)();
         it.increment(ec))
        ++open;
    // The directory's own descriptor was counted while it was open.
    if (open > 0) --open;
    // With a limit of 1024 and 24 descriptors open this gives 1000; at or over the limit it gives
    // 0 instead of wrapping around.
    return limit.rlim_cur > open ? static_cast<std::size_t>(limit.rlim_cur) - open : 0;
}

}  // namespace testserver
