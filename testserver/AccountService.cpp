/*
 * Answers the game's account pages over a small HTTP server that runs on one thread of its own. A
 * connection's bytes gather in a buffer until headers and body are whole; answer() then finds the
 * handler by method and path, records the request and lets the handler fill the exchange, which is
 * written back before the connection closes. start() binds and arms the first accept before it
 * launches the thread, and stop() posts the teardown to that thread and joins it. Connection state
 * belongs to the server thread and has no lock, while mutex_ guards the request list, the game
 * address and the service list, which other threads may read or set.
 */
#include "testserver/AccountService.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <optional>
#include <set>
#include <stdexcept>

#include <asio.hpp>

#include "engine/core/Log.h"
#include "testserver/Listen.h"

namespace testserver {
namespace {

using nlohmann::json;

using asio::ip::tcp;

constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
// Held against the declared Content-Length, so too large a body is refused before the server waits
// for it.
constexpr std::size_t kMaxBodyBytes = 1 << 20;

// Undoes form encoding. A "%" without two hex digits after it is copied as it stands, so "100%"
// comes out unchanged.
std::string decodeUrl(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is "/". The two digits are skipped here and the
            // "%" by the loop's own step.
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays inside its value.
// Repeated names are all kept, in the order sent.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t pos = 0;
    // For "a=1&b" (5 bytes) pos goes 0, 4, 6, and 6 ends the loop. After a trailing "&" pos equals
    // the size, which substr still accepts; it yields an empty part that is dropped below.
    while (pos <= body.size() && !body.empty()) {
        std::size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        const std::string part = body.substr(pos, amp - pos);
        const std::size_t eq = part.find('=');
        // Without "=" eq is npos, so the whole part becomes the name and the value stays empty.
        const std::string name = part.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
        if (!name.empty()) fields.emplace_back(decodeUrl(name), decodeUrl(value));
        pos = amp + 1;
    }
    return fields;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        default: return "Error";
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    return v;
}

// Leaves status and content type at their defaults, 200 and JSON, so the pages report a refusal
// inside the body and not through the HTTP status.
void replyJson(HttpExchange& res, const json& body) { res.reply = body.dump(); }

// The sign-in reply carries the account's proof as its session token, which the client passes to "/session/get".
json userJson(const Account& a) {
    return {{"userid", a.passport}, {"username", a.username}, {"sessiontoken", a.proof}};
}

// Names of the game's own accounts: ASCII letters, digits, "_", "(" and ")".
bool validAccountName(const std::string& name) {
    if (name.empty()) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                        ch == '(' || ch == ')';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// The first of several equal names wins. An absent field and an empty one look the same here;
// has() tells them apart.
std::string HttpRequestRecord::field(const std::string& name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return {};
}

bool HttpRequestRecord::has(const std::string& name) const {
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

// A small HTTP/1.1 server on one asio thread: one request per connection ("Connection: close"), read
// whole within the request time-out, at most maxConnections open. Slow or stuck clients cost a socket
// each, never a worker, so they cannot starve the others.
struct AccountService::Http {
    // One client's state. The set of connections and each pending handler share ownership, so the
    // buffers outlive close() until the last handler has run.
    struct Conn {
        // The socket is declared before the timer, so it is already built when the timer takes its
        // executor.
        explicit Conn(tcp::socket s) : socket(std::move(s)), deadline(socket.get_executor()) {}
        tcp::socket socket;
        asio::steady_timer deadline;
        std::array<char, 8192> buffer{};
        // Headers and body as received; headerEnd is an offset into this string.
        std::string in;
        std::size_t headerEnd = std::string::npos;  // where the body begins
        std::size_t bodyLength = 0;
        // The front string is the one being written. Appending to a deque does not move its
        // elements, so that write's buffer stays valid.
        std::deque<std::string> out;
        // Set when the final answer is queued. It ends parsing and tells writeNext() that nothing
        // follows once the queue is empty.
        bool answered = false;
        bool open = true;
    };

    AccountService& service;
    // Declared ahead of the acceptor and the timer, which use it, so it is built first and
    // destroyed last. The 1 tells asio that a single thread runs it.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    // Keeps io.run() from returning when no operation is pending; stop() releases it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::set<std::shared_ptr<Conn>> conns;  // touched on the server thread only
    // Follows the size of conns, as an atomic, so that openConnections() can be called from other
    // threads.
    std::atomic<int> open{0};
    std::uint64_t turnedAway = 0;

    explicit Http(AccountService& s) : service(s) {}

    // Keeps one accept pending: the handler arms the next when it is done. On an error it leaves
    // that to rearmAccept, which gets the timer and a callback to this method.
    void accept() {
        acceptor.async_accept([this](const asio::error_code& e, tcp::socket socket) {
            if (e) {
                rearmAccept(
                    e, acceptPause, [this] { accept(); }, "account service");
                return;
            }
            if (conns.size() >= service.settings_.maxConnections) {
                // The count is tested before it is raised, so the 1st, 101st and 201st refusals
                // are logged and a flood does not fill the log.
                if (turnedAway++ % 100 == 0)
                    engine::log().warn("account service: {} connections open, turning new ones away ({} so far)",
                                       conns.size(), turnedAway);
                asio::error_code ignored;
                socket.close(ignored);
            } else {
                start(std::make_shared<Conn>(std::move(socket)));
            }
            accept();
        });
    }

    // The deadline is set once and covers the connection's whole life: reading the request,
    // writing the answer and draining. Progress does not extend it.
    void start(const std::shared_ptr<Conn>& c) {
        conns.insert(c);
        ++open;
        c->deadline.expires_after(service.settings_.requestTimeout);
        c->deadline.async_wait([this, c](const asio::error_code& e) {
            // close() cancels the timer, which arrives here as an error. If the timer had already
            // expired and its handler was queued, only the open flag shows that the connection is
            // gone.
            if (e || !c->open) return;
            engine::log().warn("account service: {} not done within {} ms, closed",
                               c->answered ? "an answer was" : "a request was",
                               service.settings_.requestTimeout.count());
            close(c);
        });
        read(c);
    }

    // Runs on the server thread and may be called twice; the flag keeps the count from dropping
    // twice. Operations still pending complete with an error, and their handlers see open as false
    // and return.
    void close(const std::shared_ptr<Conn>& c) {
        if (!c->open) return;
        c->open = false;
        asio::error_code ignored;
        c->deadline.cancel();
        c->socket.shutdown(tcp::socket::shutdown_both, ignored);
        c->socket.close(ignored);
        conns.erase(c);
        --open;
    }

    void read(const std::shared_ptr<Conn>& c) {
        c->socket.async_read_some(asio::buffer(c->buffer), [this, c](const asio::error_code& e, std::size_t n) {
            if (!c->open || c->answered) return;
            c->in.append(c->buffer.data(), n);
            // The new bytes are parsed before the error is looked at. After a refusal parse()
            // returns false with answered set, so this handler neither closes nor reads on:
            // writeNext() finishes the connection once the refusal is out.
            if (!parse(c) && !c->answered) {
                if (e) {
                    close(c);
                    return;
                }
                read(c);
            }
        });
    }

    // True once the request is whole and answered; false while more is needed.
    bool parse(const std::shared_ptr<Conn>& c) {
        // Called again for each chunk. headerEnd stays npos until the blank line is found, so the
        // headers are checked only once however many chunks the body takes.
        if (c->headerEnd == std::string::npos) {
            const std::size_t end = c->in.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (c->in.size() > kMaxHeaderBytes) fail(c, 431);
                return false;
            }
            // The blank line can arrive in the very chunk that passes the limit: 16000 bytes
            // without it, then 8192 more with it at 20000. The check above does not see that case.
            if (end > kMaxHeaderBytes) {
                fail(c, 431);
                return false;
            }
            // Skips the four bytes of the blank line: found at 120, the body begins at 124.
            c->headerEnd = end + 4;
            if (!readHeaders(c)) return false;
        }
        // Without a Content-Length bodyLength is 0, and the request is whole as soon as its
        // headers are.
        if (c->in.size() < c->headerEnd + c->bodyLength) return false;
        HttpExchange x;
        const std::string_view head(c->in.data(), c->headerEnd);
        // readHeaders() has made sure that both spaces exist. In "GET /a?x=1 HTTP/1.1" they are at
        // 3 and 10, which gives the six characters "/a?x=1", cut to "/a" below.
        const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        x.method = std::string(head.substr(0, sp1));
        x.path = std::string(head.substr(sp1 + 1, sp2 - sp1 - 1));
        x.path = x.path.substr(0, x.path.find('?'));
        x.body = c->in.substr(c->headerEnd, c->bodyLength);
        // The handler runs right here on the server thread, so other connections wait until it
        // returns.
        service.answer(x);
        reply(c, x.status, x.contentType, x.reply);
        return true;
    }

    // Checks the request line and takes the body length from the headers. On false the refusal has
    // already been queued, so the caller must not answer again.
    bool readHeaders(const std::shared_ptr<Conn>& c) {
        const std::string_view head(c->in.data(), c->headerEnd - 4);
        const std::size_t lineEnd = head.find("\r\n");
        const std::string_view requestLine = head.substr(0, lineEnd);
        const std::size_t sp1 = requestLine.find(' ');
        // A missing first space makes sp2 npos as well, so the test of sp2 below covers both. It
        // also keeps the index sp1 + 1 within the line.
        const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
        if (sp1 == 0 || sp2 == std::string_view::npos || !requestLine.substr(sp2 + 1).starts_with("HTTP/1.") ||
            requestLine[sp1 + 1] != '/') {
            fail(c, 400);
            return false;
        }
        bool expectContinue = false;
        std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t next = head.find("\r\n", pos);
            if (next == std::string_view::npos) next = head.size();
            const std::string_view line = head.substr(pos, next - pos);
            // Moves on before the line is judged. The last line has no line break of its own, so
            // this passes the end and stops the loop.
            pos = next + 2;
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                fail(c, 400);
                return false;
            }
            // Header names ignore case in HTTP, so they are compared in lower case.
            const std::string name = lower(trim(line.substr(0, colon)));
            const std::string_view value = trim(line.substr(colon + 1));
            if (name == "content-length") {
                unsigned long long length = 0;
                auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
                // Refuses an empty value, a sign, and a number too large for the type; the
                // comparison of p catches trailing text, as in "12abc", where parsing stops after
                // "12".
                if (ec != std::errc() || p != value.data() + value.size()) {
                    fail(c, 400);
                    return false;
                }
                if (length > kMaxBodyBytes) {
                    fail(c, 413);
                    return false;
                }
                c->bodyLength = static_cast<std::size_t>(length);
            } else if (name == "transfer-encoding") {
                fail(c, 501);  // the client sends sized bodies only
                return false;
            } else if (name == "expect" && lower(value) == "100-continue") {
                expectContinue = true;
            }
        }
        // Sent only after every header has passed, and only if part of the body is still to come.
        // answered stays false, so the connection goes on reading after this write.
        if (expectContinue && c->in.size() < c->headerEnd + c->bodyLength) send(c, "HTTP/1.1 100 Continue\r\n\r\n");
        return true;
    }

    void fail(const std::shared_ptr<Conn>& c, int status) {
        engine::log().warn("account service: refused a request: {} {}", status, reason(status));
        reply(c, status, "text/plain", reason(status));
    }

    // answered must be set before the bytes are sent, because the write's handler uses it to tell
    // the final answer from "100 Continue".
    void reply(const std::shared_ptr<Conn>& c, int status, const std::string& type, const std::string& body) {
        c->answered = true;
        std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nContent-Type: " + type +
                            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                            body;
        send(c, std::move(bytes));
    }

    void send(const std::shared_ptr<Conn>& c, std::string bytes) {
        c->out.push_back(std::move(bytes));
        // A size of 1 means that the queue was empty and no write is running. Otherwise the
        // running write's handler goes on to this one, so "100 Continue" and the answer cannot mix
        // on the wire.
        if (c->out.size() == 1) writeNext(c);
    }

    // The write refers to the front string without copying it, so the string is popped only in the
    // handler.
    void writeNext(const std::shared_ptr<Conn>& c) {
        asio::async_write(c->socket, asio::buffer(c->out.front()), [this, c](const asio::error_code& e, std::size_t) {
            if (!c->open) return;
            c->out.pop_front();
            if (e) {
                close(c);
                return;
            }
            if (c->answered && c->out.empty()) {
                // The answer is out. Closing with unread bytes would reset the connection and could take the
                // answer with it, so what the client still sends is read and dropped until it closes (or the
                // request's time runs out).
                asio::error_code ignored;
                c->socket.shutdown(tcp::socket::shutdown_send, ignored);
                drain(c);
                return;
            }
            if (!c->out.empty()) writeNext(c);
        });
    }

    // Ends when the read fails, which includes the client closing its side, or when the deadline
    // closes the connection.
    void drain(const std::shared_ptr<Conn>& c) {
        c->socket.async_read_some(asio::buffer(c->buffer), [this, c](const asio::error_code& e, std::size_t) {
            if (!c->open) return;
            if (e) {
                close(c);
                return;
            }
            drain(c);
        });
    }
};

// Http only stores the reference to this object, so it can be made before the body runs. An
// address that is not loopback throws here, before any socket is opened.
AccountService::AccountService(Accounts& accounts, AccountSettings settings)
    : accounts_(accounts), settings_(std::move(settings)), http_(std::make_unique<Http>(*this)) {
    requireLoopback(settings_.bindAddress);
    routes();
}

// Destroying a std::thread that is still joinable would terminate the program.
AccountService::~AccountService() { stop(); }

// Does nothing while the thread exists. The acceptor and the first accept are set up before the
// thread starts, so nothing else touches them yet.
void AccountService::start() {
    if (thread_.joinable()) return;
    listenOn(http_->acceptor, settings_.bindAddress, settings_.port, "account service");
    // With port 0 the system picks the port, so the real one is known only after binding.
    port_ = http_->acceptor.local_endpoint().port();
    http_->accept();
    http_->work.emplace(http_->io.get_executor());
    thread_ = std::thread([this] { http_->io.run(); });
}

// Must not be called from a handler, since the server thread would then join itself.
void AccountService::stop() {
    if (!thread_.joinable()) return;
    asio::post(http_->io, [this] {
        asio::error_code ignored;
        http_->acceptor.close(ignored);
        http_->acceptPause.cancel();
        // close() erases from the set, so the loop walks a copy; the copy also keeps each
        // connection alive during its call.
        auto conns = http_->conns;
        for (const auto& c : conns) http_->close(c);
        // With the guard still held, run() would not return and the join below would wait forever.
        http_->work.reset();
    });
    thread_.join();
}

int AccountService::openConnections() const { return http_->open; }

// Called from routes() during construction only, so the server thread can read the table without a
// lock. A second handler for the same method and path would replace the first.
void AccountService::on(const std::string& method, const std::string& path, Handler handler) {
    handlers_[{method, path}] = std::move(handler);
}

// Method and path must match exactly, case included. A request with no handler gets 404 and is not
// recorded.
void AccountService::answer(HttpExchange& x) {
    auto it = handlers_.find({x.method, x.path});
    if (it == handlers_.end()) {
        engine::log().info("account service: no page {} {}", x.method, x.path);
        x.status = 404;
        x.contentType = "text/plain";
        x.reply = "no such page";
        return;
    }
    // Every handler records first, so a test sees the request even when the reply is a refusal.
    HttpRequestRecord r{x.path, parseForm(x.body), x.body};
    // record() gets its own copy because the handler still reads r. It also releases mutex_ before
    // the handler runs, as some handlers take that mutex themselves.
    record(r);
    it->second(r, x);
}

// Must not lock mutex_: "/services" calls it with the mutex held. The port reads 0 until start()
// has bound one.
std::string AccountService::baseUrl() const { return "http://" + settings_.bindAddress + ":" + std::to_string(port_); }

void AccountService::setGameServer(std::string address, std::uint16_t port) {
    std::lock_guard lock(mutex_);
    gameAddress_ = std::move(address);
    gamePort_ = port;
}

// The services may change while the server runs, so they are written under the mutex that
// "/services" reads them with.
void AccountService::setServices(json services) {
    std::lock_guard lock(mutex_);
    settings_.services = std::move(services);
}

// Returns a copy, so the caller can walk it while new requests arrive.
std::vector<HttpRequestRecord> AccountService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<HttpRequestRecord> AccountService::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<HttpRequestRecord> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

void AccountService::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void AccountService::record(HttpRequestRecord r) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
    // The 4097th request drops the oldest 2048 and leaves 2049. Dropping half at a time avoids
    // shifting the whole vector on each request once it is full.
    if (requests_.size() > kKeptRequests)
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<std::ptrdiff_t>(requests_.size() / 2));
}

const std::string& AccountService::announcementPage() {
    static const std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Announcement</title>
<style>
body { margin: 0; padding: 16px; font-family: sans-serif; background: #1b2230; color: #e8e4d8; }
h1 { font-size: 22px; color: #f2c14e; margin: 0 0 12px; }
h2 { font-size: 17px; margin: 16px 0 6px; }
p, li { font-size: 15px; line-height: 1.45; }
</style>
</head>
<body>
<h1>Welcome, Commander</h1>
<p>This is the local test server. Every account, base and battle on it lives only on this machine.</p>
<h2>News</h2>
<ul>
<li>The base, the world map and the legion screens are open for testing.</li>
<li>Daily rewards reset at midnight server time.</li>
</ul>
<h2>Maintenance</h2>
<p>No maintenance is planned. Restarting the test server ends every session.</p>
</body>
</html>
)";
    return page;
}

// Fills the handler table. The login path is read once here, at construction. The account pages
// give "status" as text: "0" for success, "-1" for a refused request and "-2" for a refused name
// or password.
void AccountService::routes() {
    auto handle = [this](const std::string& path, Handler body) { on("POST", path, std::move(body)); };

    on("GET", "/announcement.html", [](const HttpRequestRecord&, HttpExchange& res) {
        res.contentType = "text/html; charset=utf-8";
        res.reply = announcementPage();
    });

    handle("/services", [this](const HttpRequestRecord&, HttpExchange& res) {
        std::lock_guard lock(mutex_);
        replyJson(res, {{"result", 0},
                        {"loginBaseUrl", baseUrl() + settings_.loginPath},
                        {"billingBaseUrl", baseUrl() + settings_.billingPath},
                        {"services", settings_.services}});
    });

    handle("/session/get", [this](const HttpRequestRecord& r, HttpExchange& res) {
        const std::string passport = r.field("passport");
        // Only the client that signed in holds the token: a passport alone gets no session.
        std::optional<Account> account = accounts_.proven(passport, r.field("sessiontoken"));
        if (!account) {
            // The log tells a missing token from a wrong one; the client gets the same -1 for
            // both.
            engine::log().warn("account service: session refused for passport '{}': {}", passport,
                               r.field("sessiontoken").empty() ? "no session token" : "the token does not prove it");
            replyJson(res, {{"result", -1}});
            return;
        }
        const std::string session = accounts_.openSession(passport);
        // Milliseconds since the epoch; the reply adds one day, 24 * 3600 * 1000 = 86400000.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        std::lock_guard lock(mutex_);
        replyJson(res, {{"result", 0},
                        {"serverip", gameAddress_},
                        {"serverport", gamePort_},
                        {"sessionid", session},
                        {"expiretime", now + 24 * 3600 * 1000}});
    });

    handle(settings_.loginPath + "fastlogin.php", [this](const HttpRequestRecord& r, HttpExchange& res) {
        // An empty device id must not reach deviceLogin(): accounts registered by name have an
        // empty one too, and the first of them would match.
        if (r.field("key") != settings_.accountKey || r.field("deviceid").empty()) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(accounts_.deviceLogin(r.field("deviceid")))}});
    });

    handle(settings_.loginPath + "login.php", [this](const HttpRequestRecord& r, HttpExchange& res) {
        if (r.field("key") != settings_.accountKey) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        std::optional<Account> a = accounts_.login(r.field("username"), r.field("password"));
        // An unknown name and a wrong password give the same reply.
        if (!a) {
            replyJson(res, {{"status", "-2"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(*a)}});
    });

    handle(settings_.loginPath + "register.php", [this](const HttpRequestRecord& r, HttpExchange& res) {
        if (r.field("key") != settings_.accountKey) {
            replyJson(res, {{"status", "-1"}});
            return;
        }
        std::optional<Account> a;
        // passwordMatches() refuses an empty password, so an account made with one could not sign
        // in. A bad name, an empty password and a taken name all leave a empty and give "-2".
        if (validAccountName(r.field("username")) && !r.field("password").empty())
            a = accounts_.registerAccount(r.field("username"), r.field("password"), r.field("email"));
        if (!a) {
            replyJson(res, {{"status", "-2"}});
            return;
        }
        replyJson(res, {{"status", "0"}, {"user", userJson(*a)}});
    });

    // answer() has already recorded the report, so all that is left is to acknowledge it.
    handle("/crashreport/report.php", [](const HttpRequestRecord&, HttpExchange& res) {
        res.contentType = "text/plain";
        res.reply = "ok";
    });
}

}  // namespace testserver
