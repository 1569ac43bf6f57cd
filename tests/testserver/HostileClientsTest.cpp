// The test server against clients that misbehave: bad port arguments, bursts of connections beyond the
// descriptor limit, HTTP clients that send their headers slowly, and large frames kept for ever.
#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <future>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "native/Frame.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/TestServer.h"
#include "tests/support/TempDir.h"

namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

// The built korvane-testserver in a child process, its stdout and stderr on one pipe.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args, std::optional<rlim_t> maxFiles = std::nullopt) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<char*> argv;
        args.insert(args.begin(), KORVANE_TESTSERVER);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (maxFiles) {
                const rlimit limit{*maxFiles, *maxFiles};
                setrlimit(RLIMIT_NOFILE, &limit);
                // Without a free descriptor the sanitizer's vptr check cannot read memory and reports sound
                // objects as invalid; such a report names no type, so no suppression matches it. The vptr
                // check is the one recoverable check, so it may report here without stopping the server;
                // every other check still stops it.
                if (const char* source = std::getenv("KORVANE_SOURCE_DIR")) {
                    const std::string options = std::string("halt_on_error=0:suppressions=") + source +
                                                "/tests/testserver/descriptors-used-up.ubsan.supp";
                    setenv("UBSAN_OPTIONS", options.c_str(), 1);
                }
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    // Ends the process at once (SIGKILL): nothing of it runs after this.
    void killNow() {
        if (pid_ <= 0 || exited_) return;
        kill(pid_, SIGKILL);
        exitCode(10s);
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            exitCode(10s);
        }
        if (out_ >= 0) close(out_);
    }

    // Everything printed within `limit`, or until a line matches `until`.
    std::string read(std::chrono::milliseconds limit, const std::string& until = "") {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!until.empty() && std::regex_search(text_, std::regex(until))) break;
            pollfd p{out_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end -
                                                                                    std::chrono::steady_clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            text_.append(buffer, static_cast<std::size_t>(n));
        }
        return text_;
    }

    // The exit code, or -1 when the process is still running after `limit`.
    int exitCode(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // "ports http=N game=M", the line scripts read.
    bool ports(std::uint16_t& http, std::uint16_t& game) {
        std::smatch m;
        const std::string text = read(20s, "ports http=\\d+ game=\\d+\n");
        if (!std::regex_search(text, m, std::regex("ports http=(\\d+) game=(\\d+)\n"))) return false;
        http = static_cast<std::uint16_t>(std::stoi(m[1]));
        game = static_cast<std::uint16_t>(std::stoi(m[2]));
        return true;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string text_;
};

// A port in use for as long as this lives.
struct HeldPort {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::string number() const { return std::to_string(acceptor.local_endpoint().port()); }
};

// One read of at most buffer.size() bytes within `limit`: 0 on time-out or when the peer closed.
std::size_t readWithin(tcp::socket& s, std::span<char> buffer, std::chrono::milliseconds limit, bool& closed) {
    pollfd p{s.native_handle(), POLLIN, 0};
    closed = false;
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return 0;
    const ssize_t n = ::recv(s.native_handle(), buffer.data(), buffer.size(), 0);
    closed = n <= 0;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool answersServerList(std::uint16_t httpPort) {
    httplib::Client client("127.0.0.1", httpPort);
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);
    auto res = client.Post("/services", "regionid=1", "application/x-www-form-urlencoded");
    return res && res->status == 200 && res->body.find("\"result\":0") != std::string::npos;
}

// Sends a login with an unknown session on a fresh connection; true when the refusal comes back.
bool refusesALogin(std::uint16_t gamePort) {
    asio::io_context io;
    tcp::socket s(io);
    asio::error_code ec;
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), gamePort), ec);
    if (ec) return false;
    korvane::proto::LoginProto login;
    login.set_loginsession("no-such-session");
    asio::write(s, asio::buffer(native::encodeFrame(svr::C2S_LOGIN, login.SerializeAsString())), ec);
    native::FrameDecoder decoder;
    std::array<char, 256> buffer{};
    native::FrameView frame;
    bool closed = false;
    while (!ec && !closed) {
        const std::size_t n = readWithin(s, buffer, 3s, closed);
        if (n == 0) return false;
        decoder.append(buffer.data(), n);
        if (decoder.next(frame) == native::FrameDecoder::Status::Frame) return frame.id == svr::S2C_LOGINERROR;
    }
    return false;
}

TEST(TestServerPorts, BadPortArgumentsAreRefusedNamingThePort) {
    HeldPort held;
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the message must name
    };
    const Case cases[] = {
        {{"--http-port", "http"}, "'http'"},
        {{"--game-port", "65536"}, "'65536'"},
        {{"--game-port", "-1"}, "'-1'"},
        {{"--http-port", "18480x"}, "'18480x'"},
        {{"--http-port", held.number()}, "127.0.0.1:" + held.number()},
        {{"--game-port", held.number()}, "127.0.0.1:" + held.number()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ServerProcess server(c.args);
        const int code = server.exitCode(20s);
        EXPECT_GT(code, 0);
        EXPECT_NE(code, 127) << "the test server binary did not start";
        const std::string out = server.read(1s);
        EXPECT_NE(out.find(c.named), std::string::npos) << out;
        EXPECT_EQ(out.find("ports http="), std::string::npos) << out;
    }
}

TEST(TestServerPorts, PortZeroPicksFreePortsAndPrintsThemOnOneLine) {
    ServerProcess server({"--http-port", "0", "--game-port", "0"});
    std::uint16_t http = 0, game = 0;
    ASSERT_TRUE(server.ports(http, game)) << server.read(0ms);
    EXPECT_NE(http, 0);
    EXPECT_NE(game, 0);
    EXPECT_NE(http, game);
    EXPECT_TRUE(answersServerList(http));
    EXPECT_TRUE(refusesALogin(game));
}

// Far more connections than descriptors: the server turns some away, then serves again.
TEST(TestServerUnderLoad, ABurstBeyondTheDescriptorLimitLeavesBothPortsAccepting) {
    ServerProcess server({"--http-port", "0", "--game-port", "0"}, rlim_t{40});
    std::uint16_t http = 0, game = 0;
    ASSERT_TRUE(server.ports(http, game)) << server.read(0ms);
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> burst;
    for (std::uint16_t port : {game, http})
        for (int i = 0; i < 80; ++i) {
            auto s = std::make_unique<tcp::socket>(io);
            asio::error_code ec;
            s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
            if (!ec) burst.push_back(std::move(s));
        }
    // Both ports bound their connections below the limit: the burst is turned away (or, on the game port, the
    // oldest connections without a login make room) before accept() runs out of descriptors.
    const std::regex bounded("turning new ones away|had not logged in and is closed|accept failed");
    EXPECT_TRUE(std::regex_search(server.read(5s, "turning new ones away"), bounded)) << server.read(0ms);
    burst.clear();
    bool game_ok = false, http_ok = false;
    for (int attempt = 0; attempt < 20 && !(game_ok && http_ok); ++attempt) {
        if (!game_ok) game_ok = refusesALogin(game);
        if (!http_ok) http_ok = answersServerList(http);
        if (!(game_ok && http_ok)) std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(game_ok) << "the game port no longer accepts\n" << server.read(0ms);
    EXPECT_TRUE(http_ok) << "the account service no longer accepts";
}

class SlowHttpClients : public ::testing::Test {
protected:
    void SetUp() override {
        testserver::TestServerOptions o;
        o.http.requestTimeout = 1500ms;
        o.http.maxConnections = 256;
        server = std::make_unique<testserver::TestServer>(o);
        server->start();
    }

    // Connections that begin a request and then add one header byte now and then, never finishing.
    void openSlow(int n) {
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<tcp::socket>(io);
            s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->http().port()));
            asio::write(*s, asio::buffer(std::string("POST /services HTTP/1.1\r\nHost: x\r\nX-Slow: ")));
            s->non_blocking(true);
            slow.push_back(std::move(s));
        }
    }
    void dripSlow() {
        for (auto& s : slow) {
            asio::error_code ec;
            s->write_some(asio::buffer("a", 1), ec);
        }
    }
    // How many slow connections the server has hung up on.
    std::size_t closedByServer() {
        std::size_t n = 0;
        for (auto& s : slow) {
            char c;
            asio::error_code ec;
            s->read_some(asio::buffer(&c, 1), ec);
            n += ec == asio::error::eof || ec == asio::error::connection_reset;
        }
        return n;
    }

    asio::io_context io;
    std::unique_ptr<testserver::TestServer> server;
    std::vector<std::unique_ptr<tcp::socket>> slow;
};

TEST_F(SlowHttpClients, TwoHundredSlowHeadersNeitherDelayOthersNorStayOpen) {
    openSlow(200);
    dripSlow();
    const auto started = std::chrono::steady_clock::now();
    auto answered = std::async(std::launch::async, [&] { return answersServerList(server->http().port()); });
    while (answered.wait_for(100ms) != std::future_status::ready) dripSlow();
    EXPECT_TRUE(answered.get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms) << "a normal request waited behind slow ones";
    // Dripping does not extend a request's time.
    for (int i = 0; i < 20; ++i) {
        dripSlow();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(closedByServer(), 200u);
    EXPECT_EQ(server->http().openConnections(), 0);
}

TEST_F(SlowHttpClients, ConnectionsBeyondTheBoundAreTurnedAwayAtOnce) {
    openSlow(256);
    // Every slot is taken; the next connection is closed without an answer.
    while (server->http().openConnections() < 256) std::this_thread::sleep_for(10ms);
    tcp::socket extra(io);
    extra.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->http().port()));
    std::array<char, 1> c{};
    bool closed = false;
    EXPECT_EQ(readWithin(extra, c, 1000ms, closed), 0u);
    EXPECT_TRUE(closed) << "the connection beyond the bound stayed open";
    // Once the slow ones time out the service answers again.
    std::this_thread::sleep_for(1700ms);
    EXPECT_TRUE(answersServerList(server->http().port()));
}

// Whatever the service answers on one connection until it closes (at most 3 s).
std::string exchange(std::uint16_t port, const std::string& request, const std::string& then = "") {
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    asio::write(s, asio::buffer(request));
    std::string answer;
    std::array<char, 4096> buffer{};
    bool closed = false;
    bool sentRest = then.empty();
    while (!closed) {
        const std::size_t n = readWithin(s, buffer, 3000ms, closed);
        if (n == 0) break;
        answer.append(buffer.data(), n);
        if (!sentRest && answer.find("100 Continue\r\n\r\n") != std::string::npos) {
            asio::write(s, asio::buffer(then));
            sentRest = true;
        }
    }
    return answer;
}

TEST(TestServerHttp, MalformedRequestsGetAClearRefusalAndTheServiceGoesOn) {
    testserver::TestServer server;
    server.start();
    struct Case {
        const char* name;
        std::string request;
        std::string then;    // sent after "100 Continue"
        std::string status;  // the answer's first line
    };
    const Case cases[] = {
        {"no request line", "GARBAGE\r\n\r\n", "", "HTTP/1.1 400 Bad Request"},
        {"header without a colon", "POST /services HTTP/1.1\r\nbroken\r\n\r\n", "", "HTTP/1.1 400 Bad Request"},
        {"bad length", "POST /services HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "", "HTTP/1.1 400 Bad Request"},
        {"body too large", "POST /services HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", "",
         "HTTP/1.1 413 Payload Too Large"},
        {"chunked body", "POST /services HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "",
         "HTTP/1.1 501 Not Implemented"},
        {"endless header", "POST /services HTTP/1.1\r\nX: " + std::string(20000, 'x'), "",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"unknown page", "GET /nothing HTTP/1.1\r\n\r\n", "", "HTTP/1.1 404 Not Found"},
        {"body after 100 Continue", "POST /services HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n",
         "regionid=1", "HTTP/1.1 100 Continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = exchange(server.http().port(), c.request, c.then);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status) << answer;
    }
    EXPECT_NE(exchange(server.http().port(), cases[7].request, cases[7].then).find("HTTP/1.1 200 OK"),
              std::string::npos);
    EXPECT_TRUE(answersServerList(server.http().port()));
}

TEST(TestServerRecord, LargeFramesAreNotKeptForEver) {
    testserver::TestServer server;
    server.start();
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.game().port()));
    constexpr int kFrames = 12;
    const std::size_t bodySize = native::kMaxFrameLength - native::kFrameIdSize;
    for (int i = 0; i < kFrames; ++i)
        asio::write(s, asio::buffer(native::encodeFrame(999999, std::string(bodySize, static_cast<char>('a' + i)))));
    ASSERT_TRUE(server.game().waitUntil(
        [&](const auto& received, int) {
            return !received.empty() && received.back().body.front() == static_cast<char>('a' + kFrames - 1);
        },
        20s));
    const auto kept = server.game().received();
    std::size_t bytes = 0;
    for (const auto& r : kept) bytes += r.body.size();
    EXPECT_LE(bytes, testserver::GameServer::kReceivedKeptBytes);
    EXPECT_EQ(kept.size() + server.game().receivedDropped(), static_cast<std::size_t>(kFrames));
    EXPECT_GT(server.game().receivedDropped(), 0u);
    // The newest ones stay, in order.
    for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i - 1].body.front(), kept[i].body.front());
}

TEST(TestServerRecord, AnnouncementPageIsARealPage) {
    testserver::TestServer server;
    server.start();
    httplib::Client client("127.0.0.1", server.http().port());
    auto res = client.Get("/announcement.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(res->body.find("<html"), std::string::npos);
    EXPECT_NE(res->body.find("<body>"), std::string::npos);
    EXPECT_EQ(client.Get("/no-such-page.html")->status, 404);
}

}  // namespace

// The game port's limits, as the HTTP port has them: idle connections before a login, connections beyond
// the bound, and a client that sends without reading its answers.
class GameConnectionLimits : public ::testing::Test {
protected:
    void start(testserver::GameServerLimits limits) {
        testserver::TestServerOptions options;
        options.gameLimits = limits;
        server = std::make_unique<testserver::TestServer>(options);
        server->start();
    }
    std::unique_ptr<tcp::socket> connect(int receiveBuffer = 0) {
        auto s = std::make_unique<tcp::socket>(io);
        s->open(tcp::v4());
        if (receiveBuffer > 0) s->set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->game().port()));
        return s;
    }
    // A good login of a player with a character: its answer is the whole enter-game record.
    std::string loginFrame(const std::string& passport) {
        server->accounts().ensurePassport(passport);
        server->accounts().createCharacter(passport, "P" + passport, 1);
        korvane::proto::LoginProto login;
        login.set_loginsession(server->accounts().openSession(passport));
        return native::encodeFrame(svr::C2S_LOGIN, login.SerializeAsString());
    }
    // Logs in on a fresh connection; true once the answer's first frame is in.
    bool answeredLogin(const std::string& passport, std::unique_ptr<tcp::socket>* keep = nullptr) {
        auto s = connect();
        asio::write(*s, asio::buffer(loginFrame(passport)));
        native::FrameDecoder decoder;
        std::array<char, 4096> buffer{};
        native::FrameView frame;
        bool closed = false;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!closed && std::chrono::steady_clock::now() < end) {
            const std::size_t n = readWithin(*s, buffer, 1s, closed);
            decoder.append(buffer.data(), n);
            if (decoder.next(frame) == native::FrameDecoder::Status::Frame) {
                if (keep) *keep = std::move(s);
                return true;
            }
        }
        return false;
    }
    // True once the server has closed the socket (within 20 s); what it sent before is skipped.
    static bool closedByServer(tcp::socket& s) {
        std::array<char, 65536> buffer{};
        bool closed = false;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!closed && std::chrono::steady_clock::now() < end) readWithin(s, buffer, 200ms, closed);
        return closed;
    }
    asio::io_context io;
    std::unique_ptr<testserver::TestServer> server;
};

TEST_F(GameConnectionLimits, ConnectionsThatNeverLogInAreClosedAfterTheLoginTimeOut) {
    start({.maxConnections = 256, .loginTimeout = 300ms, .maxUnsentBytes = 8u << 20});
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(connect());
    std::unique_ptr<tcp::socket> player;
    ASSERT_TRUE(answeredLogin("steady", &player));
    for (auto& s : idle) EXPECT_TRUE(closedByServer(*s));
    // The player who logged in stays.
    EXPECT_TRUE(server->game().waitUntil([](const auto&, int open) { return open == 1; }, 10s));
    EXPECT_EQ(server->game().openConnections(), 1);
}

TEST_F(GameConnectionLimits, BeyondTheBoundTheOldestIdleConnectionMakesRoomForALogin) {
    start({.maxConnections = 8, .loginTimeout = 600s, .maxUnsentBytes = 8u << 20});
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(connect());
    ASSERT_TRUE(server->game().waitUntil([](const auto&, int open) { return open == 8; }, 10s));
    // Every login still gets its answer, and no more than the bound stay open.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(answeredLogin("player" + std::to_string(i))) << i;
    EXPECT_LE(server->game().openConnections(), 8);
    EXPECT_TRUE(closedByServer(*idle.front()));

    // Once every open connection has logged in, a further one is turned away.
    std::vector<std::unique_ptr<tcp::socket>> players(8);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(answeredLogin("seat" + std::to_string(i), &players[i])) << i;
    auto late = connect();
    EXPECT_TRUE(closedByServer(*late));
    EXPECT_EQ(server->game().openConnections(), 8);
}

TEST_F(GameConnectionLimits, AClientThatDoesNotReadIsClosedAndOthersStillLogIn) {
    start({.maxConnections = 256, .loginTimeout = 30s, .maxUnsentBytes = 256u << 10});
    // A small receive buffer: the answers pile up at the server, not in the kernel.
    auto flood = connect(4096);
    const std::string frame = loginFrame("flood");
    std::string batch;
    for (int i = 0; i < 200; ++i) batch += frame;
    asio::error_code ec;
    int sent = 0;
    for (; sent < 500 && !ec; ++sent) {
        asio::write(*flood, asio::buffer(batch), ec);
        if (server->game().openConnections() == 0) break;
    }
    EXPECT_TRUE(server->game().waitUntil([](const auto&, int open) { return open == 0; }, 20s))
        << sent << " batches of 200 logins sent";
    EXPECT_TRUE(answeredLogin("other"));
}

namespace {

// A device's sign-in through the account service, as the client makes it: the passport, the token the reply
// hands out, and the session that token gets.
struct SignIn {
    std::string passport, token, session;
};
std::optional<SignIn> signIn(std::uint16_t http, const std::string& device) {
    httplib::Client client("127.0.0.1", http);
    client.set_connection_timeout(5s);
    client.set_read_timeout(5s);
    auto login = client.Post("/account/fastlogin.php", "key=0123456789ab&deviceid=" + device + "&channel=0",
                             "application/x-www-form-urlencoded");
    if (!login || login->status != 200) return std::nullopt;
    const auto reply = nlohmann::json::parse(login->body, nullptr, false);
    if (!reply.is_object() || !reply.contains("user")) return std::nullopt;
    const auto& user = reply["user"];
    if (!user.is_object() || !user.contains("sessiontoken")) return std::nullopt;
    SignIn in{user["userid"], user["sessiontoken"], ""};
    auto session = client.Post("/session/get",
                               "passport=" + in.passport + "&serverid=1&auth=0&sessiontoken=" + in.token,
                               "application/x-www-form-urlencoded");
    if (!session || session->status != 200) return std::nullopt;
    const auto answer = nlohmann::json::parse(session->body, nullptr, false);
    if (!answer.is_object() || answer.value("result", -1) != 0) return std::nullopt;
    in.session = answer["sessionid"];
    return in;
}

// One game connection, read frame by frame.
class GameLine {
public:
    explicit GameLine(std::uint16_t port) {
        asio::error_code ec;
        socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        ok_ = !ec;
    }
    void send(int id, const google::protobuf::Message* body = nullptr) {
        asio::error_code ec;
        asio::write(
            socket_,
            asio::buffer(native::encodeFrame(static_cast<std::uint32_t>(id), body ? body->SerializeAsString() : "")),
            ec);
        ok_ = ok_ && !ec;
    }
    // The body of the first frame of that id within `limit`; what comes before it is skipped.
    std::optional<std::string> await(int id, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        native::FrameView frame;
        bool closed = false;
        while (ok_ && !closed && std::chrono::steady_clock::now() < end) {
            while (decoder_.next(frame) == native::FrameDecoder::Status::Frame)
                if (static_cast<int>(frame.id) == id) return std::string(frame.body);
            const std::size_t n = readWithin(socket_, buffer_, 200ms, closed);
            decoder_.append(buffer_.data(), n);
        }
        return std::nullopt;
    }
    std::optional<std::string> login(const std::string& session, int answer) {
        korvane::proto::LoginProto login;
        login.set_loginsession(session);
        send(svr::C2S_LOGIN, &login);
        return await(answer);
    }

private:
    asio::io_context io_;
    tcp::socket socket_{io_};
    native::FrameDecoder decoder_;
    std::array<char, 65536> buffer_{};
    bool ok_ = false;
};

}  // namespace

// Idle sockets beyond the descriptor limit: the server's bound lies below the limit, so the oldest that has not
// logged in makes room and players still get in.
TEST(TestServerUnderLoad, IdleConnectionsBeyondTheDescriptorLimitDoNotKeepPlayersOut) {
    ServerProcess server({"--http-port", "0", "--game-port", "0"}, rlim_t{64});
    std::uint16_t http = 0, game = 0;
    ASSERT_TRUE(server.ports(http, game)) << server.read(0ms);
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int i = 0; i < 70; ++i) {
        auto s = std::make_unique<tcp::socket>(io);
        asio::error_code ec;
        s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), game), ec);
        ASSERT_FALSE(ec) << i;
        idle.push_back(std::move(s));
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const auto in = signIn(http, "idle-device-" + std::to_string(i));
        ASSERT_TRUE(in) << server.read(0ms);
        GameLine line(game);
        EXPECT_TRUE(line.login(in->session, svr::S2C_NOCHARRET)) << server.read(0ms);
    }
    EXPECT_NE(server.read(1s, "had not logged in and is closed").find("had not logged in and is closed"),
              std::string::npos);
    // The first idle ones were the ones closed.
    std::array<char, 16> buffer{};
    bool closed = false;
    readWithin(*idle.front(), buffer, 2s, closed);
    EXPECT_TRUE(closed);
}

// Killed while it runs and started again on its data folder, the server has every player as they were.
TEST(TestServerData, AKilledServerComesBackWithItsPlayers) {
    testsupport::TempDir dir;
    const std::vector<std::string> args = {"--http-port", "0", "--game-port", "0", "--data", dir.str()};
    std::string passport;
    {
        ServerProcess server(args);
        std::uint16_t http = 0, game = 0;
        ASSERT_TRUE(server.ports(http, game)) << server.read(0ms);
        EXPECT_NE(server.read(1s, "is new").find("is new"), std::string::npos);
        const auto in = signIn(http, "kept-device");
        ASSERT_TRUE(in);
        passport = in->passport;
        GameLine line(game);
        ASSERT_TRUE(line.login(in->session, svr::S2C_NOCHARRET));
        korvane::proto::CreateCharProto character;
        character.set_name("Kept");
        character.set_job(1);
        line.send(svr::C2S_CREATECHAR, &character);
        ASSERT_TRUE(line.await(svr::S2C_ENTERGAMERET));
        line.send(svr::C2S_BUY_BUILDING_WORKER_COUNT);
        ASSERT_TRUE(line.await(svr::S2C_BUY_BUILDING_WORKER_COUNT));
        server.killNow();
    }
    ServerProcess server(args);
    std::uint16_t http = 0, game = 0;
    ASSERT_TRUE(server.ports(http, game)) << server.read(0ms);
    EXPECT_NE(server.read(1s, "already there").find("already there"), std::string::npos) << server.read(0ms);
    const auto in = signIn(http, "kept-device");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->passport, passport);
    GameLine line(game);
    const auto enter = line.login(in->session, svr::S2C_ENTERGAMERET);
    ASSERT_TRUE(enter) << server.read(0ms);
    korvane::proto::EnterGameRetProto record;
    ASSERT_TRUE(record.ParseFromString(*enter));
    EXPECT_EQ(record.entergamechar().name(), "Kept");
    EXPECT_EQ(record.entergamechar().gold1(), 499);
    EXPECT_EQ(record.entergamechar().buildingworkercount(), 3);
}
