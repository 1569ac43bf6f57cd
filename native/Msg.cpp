#include "native/Msg.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <string_view>

#include <asio.hpp>

#include "engine/core/Log.h"
#include "native/Frame.h"
#include "proto/MessageIds.h"

namespace native {
namespace {

using asio::ip::tcp;
using korvane::proto::Direction;
using korvane::proto::messageName;

constexpr std::string_view kConnected = "ServerConnected";
constexpr std::string_view kDisconnected = "ServerDisconnected";

struct Connection {
    explicit Connection(asio::io_context& io) : socket(io), timer(io), liveTimer(io) {}
    tcp::socket socket;
    asio::steady_timer timer;
    // Liveness (Impl::watch): when the last byte came and when the frame still in progress began.
    asio::steady_timer liveTimer;
    std::chrono::steady_clock::time_point lastByte;
    std::optional<std::chrono::steady_clock::time_point> frameStarted;
    std::deque<std::string> outgoing;
    bool writing = false;
    bool up = false;   // connect finished
    bool open = true;  // not failed or closed
    std::string peer;
};

}  // namespace

struct Msg::Impl {
    asio::io_context io{1};
    std::shared_ptr<Connection> conn;
    FrameQueue inbox;  // reports and messages, until the frame delivers them
    PortalHandler portal;
    ReceiveHandler receive;
    std::string sessionId;
    std::string descrambledSessionId;
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
    std::chrono::milliseconds partialFrameTimeout = kDefaultPartialFrameTimeout;
    std::string codeFolder = "src";
    Stats stats;

    bool current(const std::shared_ptr<Connection>& c) const { return c && c == conn && c->open; }

    void close(const std::shared_ptr<Connection>& c) {
        c->open = false;
        asio::error_code ignored;
        c->timer.cancel();
        c->liveTimer.cancel();
        c->socket.shutdown(tcp::socket::shutdown_both, ignored);
        c->socket.close(ignored);
        if (conn == c) conn.reset();
    }

    // The one way a connection ends on its own: log, close, report.
    void fail(const std::shared_ptr<Connection>& c, const std::string& reason) {
        if (!current(c)) return;
        engine::log().warn("msg: connection to {} lost: {}", c->peer, reason);
        close(c);
        inbox.pushReport(kDisconnected);
    }

    void dropCurrent() {
        if (conn) close(conn);
        inbox.clear();
    }

    void connect(const std::string& address, int port) {
        dropCurrent();
        auto c = std::make_shared<Connection>(io);
        c->peer = address + ":" + std::to_string(port);
        conn = c;
        if (port <= 0 || port > 65535) {
            fail(c, "bad port");
            return;
        }
        asio::error_code ec;
        tcp::resolver::results_type endpoints;
        asio::ip::address ip = asio::ip::make_address(address, ec);
        if (!ec) {
            endpoints = tcp::resolver::results_type::create(tcp::endpoint(ip, static_cast<unsigned short>(port)),
                                                            address, std::to_string(port));
        } else {
            // Names are resolved in place: the session reply gives an address, so this is the rare path.
            tcp::resolver resolver(io);
            endpoints = resolver.resolve(address, std::to_string(port), ec);
            if (ec) {
                fail(c, "cannot resolve address: " + ec.message());
                return;
            }
        }
        c->timer.expires_after(connectTimeout);
        c->timer.async_wait([this, c](const asio::error_code& e) {
            if (!e && current(c) && !c->up) fail(c, "connect timed out");
        });
        asio::async_connect(c->socket, endpoints, [this, c](const asio::error_code& e, const tcp::endpoint&) {
            if (!current(c)) return;
            if (e) {
                fail(c, "connect failed: " + e.message());
                return;
            }
            c->timer.cancel();
            c->up = true;
            asio::error_code ignored;
            c->socket.set_option(tcp::no_delay(true), ignored);
            engine::log().info("msg: connected to {}", c->peer);
            inbox.pushReport(kConnected);
            watch(c);
            read(c);
        });
    }

    void read(const std::shared_ptr<Connection>& c) {
        constexpr std::size_t kReadSize = 64 * 1024;
        const FrameQueue::Room room = inbox.prepare(kReadSize);
        c->socket.async_read_some(
            asio::buffer(room.data, room.size), [this, c](const asio::error_code& e, std::size_t n) {
                if (!current(c)) return;
                received(n);
                if (n > 0) c->lastByte = std::chrono::steady_clock::now();
                if (e) {
                    if (inbox.partialBytes() > 0)
                        engine::log().warn("msg: {} closed in the middle of a frame ({} bytes dropped)", c->peer,
                                           inbox.partialBytes());
                    fail(c, e == asio::error::eof ? std::string("closed by the server") : e.message());
                    return;
                }
                read(c);
            });
    }

    // A silent or desynchronised server otherwise leaves the client waiting for ever: the connection is
    // lost when no byte comes within the idle time-out, or a begun frame is not complete within the
    // partial-frame time-out. Reads only note the times; the one timer checks them when it fires, and is
    // moved only when a frame begins that must end before it.
    void watch(const std::shared_ptr<Connection>& c) {
        c->lastByte = std::chrono::steady_clock::now();
        c->frameStarted.reset();
        armWatch(c);
    }

    // After a delivery only an unfinished frame is left in the queue, so its bytes are cheap to count: a
    // frame that begins now must end within the partial-frame time-out.
    void noteDelivered(const std::shared_ptr<Connection>& c, bool framesCompleted) {
        if (inbox.partialBytes() == 0) {
            c->frameStarted.reset();
            return;
        }
        if (!framesCompleted && c->frameStarted) return;
        const auto now = std::chrono::steady_clock::now();
        c->frameStarted = now;  // the bytes left over begin the next frame
        // The timer waits for the idle end; a frame's own end may come first.
        if (now + partialFrameTimeout < c->liveTimer.expiry()) armWatch(c);
    }

    void armWatch(const std::shared_ptr<Connection>& c) {
        const auto idleEnd = c->lastByte + idleTimeout;
        const auto frameEnd = c->frameStarted ? *c->frameStarted + partialFrameTimeout : idleEnd;
        c->liveTimer.expires_at(std::min(idleEnd, frameEnd));
        c->liveTimer.async_wait([this, c](const asio::error_code& e) {
            if (e || !current(c)) return;
            asio::error_code ignored;
            if (c->socket.available(ignored) > 0) {
                // Bytes wait unread (the frame loop was not polled for a while): read them before judging.
                c->liveTimer.expires_after(std::chrono::milliseconds(50));
                c->liveTimer.async_wait([this, c](const asio::error_code& again) {
                    if (!again && current(c)) armWatch(c);
                });
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            // A frame completed by bytes that are read but not delivered yet is not late.
            if (c->frameStarted && inbox.partialBytes() == 0) c->frameStarted.reset();
            if (now >= c->lastByte + idleTimeout) {
                fail(c, "nothing received for " + std::to_string(idleTimeout.count()) + " ms");
            } else if (c->frameStarted && now >= *c->frameStarted + partialFrameTimeout) {
                fail(c, "a frame stayed incomplete for " + std::to_string(partialFrameTimeout.count()) + " ms (" +
                            std::to_string(inbox.partialBytes()) + " bytes of it arrived)");
            } else {
                armWatch(c);
            }
        });
    }

    // The bytes of a read stay in the queue's block; they are cut into frames as the frame delivers them.
    void received(std::size_t n) {
        stats.bytesReceived += n;
        inbox.commit(n);
    }

    void send(int id, std::optional<std::string_view> body) {
        const std::shared_ptr<Connection>& c = conn;
        if (!c || !c->up || !c->open) {
            ++stats.messagesDropped;
            engine::log().warn("msg: not connected, message {} ({}) dropped", messageName(id, Direction::Request), id);
            return;
        }
        std::string bytes;
        try {
            bytes = encodeFrame(static_cast<std::uint32_t>(id), body.value_or(std::string_view()));
        } catch (const std::length_error&) {
            ++stats.messagesDropped;
            engine::log().error("msg: message {} ({}) of {} bytes is too large to send, dropped",
                                messageName(id, Direction::Request), id, body->size());
            return;
        }
        ++stats.messagesSent;
        c->outgoing.push_back(std::move(bytes));
        if (!c->writing) write(c);
    }

    void write(const std::shared_ptr<Connection>& c) {
        c->writing = true;
        asio::async_write(c->socket, asio::buffer(c->outgoing.front()),
                          [this, c](const asio::error_code& e, std::size_t) {
                              if (!current(c)) return;
                              c->outgoing.pop_front();
                              c->writing = false;
                              if (e) {
                                  fail(c, "send failed: " + e.message());
                                  return;
                              }
                              if (!c->outgoing.empty()) write(c);
                          });
    }

    // The client wraps its entry points in its own error handler; the catches only keep the queue going.
    // A refused frame length ends the connection once the frames before it are delivered.
    void deliver() {
        const auto onReport = [this](const std::string& command) {
            try {
                if (portal) portal(command, std::string());
            } catch (const std::exception& e) {
                engine::log().error("msg: callback failed: {}", e.what());
            }
        };
        const auto onMessage = [this](int id, std::string_view body) {
            try {
                if (receive) receive(id, body);
            } catch (const std::exception& e) {
                engine::log().error("msg: callback failed: {}", e.what());
            }
        };
        const std::uint64_t framesBefore = inbox.framesDelivered();
        while (inbox.deliver(onReport, onMessage) == FrameQueue::Status::Error) {
            engine::log().error("msg: protocol error from {}: {}", conn ? conn->peer : "the server", inbox.error());
            if (conn) fail(conn, "protocol error");  // its report goes out with the next round
        }
        if (conn && conn->up && conn->open) noteDelivered(conn, inbox.framesDelivered() != framesBefore);
    }
};

Msg::Msg() : impl_(std::make_unique<Impl>()) {}

Msg::~Msg() {
    if (impl_->conn) impl_->close(impl_->conn);
}

void Msg::setPortalHandler(PortalHandler handler) { impl_->portal = std::move(handler); }
void Msg::setReceiveHandler(ReceiveHandler handler) { impl_->receive = std::move(handler); }

void Msg::SendMessage(int id, std::optional<std::string_view> body) { impl_->send(id, body); }

void Msg::ConnectGameServer(const std::string& address, int port) { impl_->connect(address, port); }

void Msg::SetSessionId(std::string sessionId, std::string descrambledSessionId) {
    impl_->sessionId = std::move(sessionId);
    impl_->descrambledSessionId = std::move(descrambledSessionId);
}

std::string Msg::CallCStringFunc(std::string_view query, std::string_view argument) {
    if (query == kCodeFolderQuery) return impl_->codeFolder;
    engine::log().warn("msg: unknown string query '{}' (argument '{}')", query, argument);
    return {};
}

void Msg::Disconnect() {
    if (impl_->conn) engine::log().info("msg: disconnecting from {}", impl_->conn->peer);
    impl_->dropCurrent();
}

void Msg::poll() {
    impl_->io.restart();
    impl_->io.poll();
    impl_->deliver();
}

bool Msg::isConnected() const { return impl_->conn && impl_->conn->up && impl_->conn->open; }
bool Msg::hasSession() const { return !impl_->sessionId.empty(); }
void Msg::setConnectTimeout(std::chrono::milliseconds timeout) { impl_->connectTimeout = timeout; }
void Msg::setIdleTimeout(std::chrono::milliseconds timeout) { impl_->idleTimeout = timeout; }
void Msg::setPartialFrameTimeout(std::chrono::milliseconds timeout) { impl_->partialFrameTimeout = timeout; }
void Msg::setCodeFolder(std::string folder) { impl_->codeFolder = std::move(folder); }
Msg::Stats Msg::stats() const {
    Stats s = impl_->stats;
    s.messagesReceived = impl_->inbox.framesDelivered();
    return s;
}

Msg& msg() {
    static Msg instance;
    return instance;
}

}  // namespace native
