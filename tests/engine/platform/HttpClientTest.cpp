/*
 * Runs the shared HTTP client against a real httplib server on the loopback address. The server
 * listens on its own thread, while the test thread queues requests and then polls, which is when
 * the callbacks run. A mutex, a condition variable and a flag let teardown free a handler that is
 * still waiting, so that joining the server thread does not stall. A derived fixture puts the same
 * routes behind TLS by overriding how the server is made and how URLs are built.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "support/TempDir.h"

using engine::HttpClient;
using engine::HttpResponse;

namespace {

// A port nothing listens on: bound once to learn a free number, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays zero from the braces, which asks the kernel to pick a free one; getsockname
    // then reads back the choice.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The kernel reports the port in network byte order, while the URLs need the plain number.
    return ntohs(addr.sin_port);
}

// Callbacks and the slow handler refer to members of this fixture and locals of the tests, so
// teardown must drop the requests and join the server thread before either goes away.
class HttpClientTest : public ::testing::Test {
protected:
    virtual std::unique_ptr<httplib::Server> makeServer() { return std::make_unique<httplib::Server>(); }

    void SetUp() override {
        // The client is one instance for the whole process, so settings and requests of an earlier
        // test are dropped first.
        http.reset();
        server = makeServer();  // here, not in the constructor, so that the TLS fixture's choice counts
        // Echoes the decoded fields next to the raw body and the content type, so a test can
        // compare what was sent with what a server understood. A field sent twice would show only
        // its last value.
        server->Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json fields = nlohmann::json::object();
            for (auto& [k, v] : req.params) fields[k] = v;
            res.set_content(
                nlohmann::json{{"fields", fields}, {"body", req.body}, {"type", req.get_header_value("Content-Type")}}
                    .dump(),
                "application/json");
        });
        server->Get("/page.html", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<p>" + req.method + "</p>", "text/html");
        });
        server->Post("/teapot", [](const httplib::Request&, httplib::Response& res) {
            res.status = 418;
            res.set_content("short and stout", "text/plain");
        });
        // Holds the answer back until teardown sets the flag, or for ten seconds at most. The
        // predicate also covers a release that came before the wait began.
        server->Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // Binding happens on the test thread, so the port is known before a URL is built; only the
        // accept loop moves to the other thread.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
    }
    void TearDown() override {
        // Outstanding requests go first, since their callbacks may refer to locals of a test body
        // that has already returned.
        http.reset();
        // Teardown runs even after a skipped SetUp, and then there is neither a server nor a
        // thread to join.
        if (!server) return;
        {
            std::lock_guard lock(mutex);
            // Set under the lock so that a handler between checking the flag and going to sleep
            // cannot miss the wake-up.
            release = true;
        }
        released.notify_all();
        // The listening call returns only once the server is stopped, so joining before this would
        // hang.
        server->stop();
        thread.join();
    }

    virtual std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Drives the client the way the frame loop does until nothing is pending (or ten seconds pass).
    void pollUntilIdle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (http.pending() > 0 && std::chrono::steady_clock::now() < deadline) http.poll(50);
        // A fatal assertion leaves only this helper; the calling test goes on and its own checks
        // then fail.
        ASSERT_EQ(http.pending(), 0u);
    }

    HttpClient& http = HttpClient::instance();
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

// The same server over TLS, with a certificate made for 127.0.0.1 that no authority signed.
class HttpsClientTest : public HttpClientTest {
protected:
    // Runs once for the suite, because making an RSA key for each test would be slow. The address
    // is also given as an IP subject alternative name, where a TLS client checks a host named by
    // address.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (dir->path() / "key.pem").string() + "' -out '" + (dir->path() / "cert.pem").string() + "' >/dev/null 2>&1";
        // The command's output is discarded, so the exit status is the only sign that the files
        // exist.
        made = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() { delete dir; }
    void SetUp() override {
        // The skip returns at once, so the base SetUp does not run and the server pointer stays
        // null.
        if (!made) GTEST_SKIP() << "no openssl command to make a test certificate";
        HttpClientTest::SetUp();
    }
    std::unique_ptr<httplib::Server> makeServer() override {
        if (!made) return std::make_unique<httplib::Server>();
        return std::make_unique<httplib::SSLServer>(cert().c_str(), (dir->path() / "key.pem").string().c_str());
    }
    std::string url(const std::string& path) override { return "https://127.0.0.1:" + std::to_string(port) + path; }
    // The same file serves as the server's certificate and, in the test, as the authority the
    // client is told to trust.
    static std::string cert() { return (dir->path() / "cert.pem").string(); }

    static inline testsupport::TempDir* dir = nullptr;
    static inline bool made = false;
};

}  // namespace

TEST(HttpForm, EncodesEveryByteThatIsNotUnreserved) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Space becomes a plus, as forms require, and a real plus becomes %2B so the two stay
    // distinct. Text outside ASCII is escaped byte by byte: one three-byte character gives three
    // escapes.
    for (auto c : {Case{"p&=+%", "p%26%3D%2B%25"}, Case{"a b", "a+b"}, Case{"\xe4\xb8\xad", "%E4%B8%AD"},
                   Case{"-._~AZaz09", "-._~AZaz09"}, Case{"", ""}, Case{"/?#\n", "%2F%3F%23%0A"}})
        EXPECT_EQ(HttpClient::urlEncode(c.in), c.out) << c.in;
    // Keys are escaped like values, pairs keep the order given, and an empty value still gets its
    // equals sign.
    EXPECT_EQ(HttpClient::formBody({{"regionid", "3"}, {"name", "a&b"}, {"k=", ""}}), "regionid=3&name=a%26b&k%3D=");
    EXPECT_EQ(HttpClient::formBody({}), "");
}

TEST_F(HttpClientTest, GetFetchesAPageWithoutABody) {
    HttpResponse got;
    http.get(url("/page.html"), [&](const HttpResponse& r) { got = r; });
    pollUntilIdle();
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.responseText, "<p>GET</p>");
    // No route matches, so the server itself answers 404; that still counts as a completed request
    // and reaches the callback.
    http.get(url("/absent.html"), [&](const HttpResponse& r) { got = r; });
    pollUntilIdle();
    EXPECT_EQ(got.status, 404);
}

TEST_F(HttpClientTest, FormFieldsArriveUnchangedAndTheCallbackRunsOnlyInPoll) {
    // These characters have a meaning of their own in a form body, so a missing escape would split
    // or alter the field.
    const std::string odd = "p&=+%", utf8 = "\xe7\x8e\x8b \xf0\x9f\x9a\x80";
    int calls = 0;
    HttpResponse got;
    std::thread::id ranOn;
    http.post(url("/form"), HttpClient::formBody({{"odd", odd}, {"name", utf8}}), [&](const HttpResponse& r) {
        ++calls;
        got = r;
        ranOn = std::this_thread::get_id();
    });
    // Queuing must not call back, even if the answer could arrive at once.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http.pending(), 1u);
    pollUntilIdle();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(got.readyState, HttpResponse::kDone);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.statusText, "OK");
    auto echo = nlohmann::json::parse(got.responseText);
    EXPECT_EQ(echo["fields"]["odd"], odd);
    EXPECT_EQ(echo["fields"]["name"], utf8);
    EXPECT_EQ(echo["type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(http.poll(), 0);  // nothing runs twice
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, AnErrorStatusComesWithItsTextAndBody) {
    engine::LogCapture cap;
    HttpResponse got;
    // The query carries a marker that must not turn up in the log line about the failure.
    http.post(url("/teapot?token=hidden"), "a=1", [&](const HttpResponse& r) { got = r; });
    pollUntilIdle();
    EXPECT_EQ(got.status, 418);
    EXPECT_EQ(got.statusText, "I'm a teapot");
    EXPECT_EQ(got.responseText, "short and stout");
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(cap.contains("answered 418"));
    EXPECT_FALSE(cap.contains("hidden"));
}

TEST_F(HttpClientTest, RefusedTimedOutAndUnsupportedRequestsCompleteWithStatusZero) {
    EXPECT_EQ(http.defaultTimeout(), 15.0);
    engine::LogCapture cap;
    std::map<std::string, HttpResponse> got;
    // The name is captured by value because the returned lambda outlives this call; the map is
    // captured by reference and lives until polling is done.
    auto keep = [&](std::string name) { return [&got, name](const HttpResponse& r) { got[name] = r; }; };
    http.post("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "a=1", keep("refused"));
    // The handler would hold this one for ten seconds, so only the client's limit of 0.3 seconds
    // can end it in time.
    http.post(url("/slow"), "a=1", keep("slow"), 0.3);
    http.post("file:///etc/passwd", "", keep("file"));
    http.post("not a url", "", keep("garbage"));
    pollUntilIdle();
    // Each request stores under its own name, so four entries mean that each of the four callbacks
    // ran.
    ASSERT_EQ(got.size(), 4u);
    for (auto& [name, r] : got) {
        EXPECT_EQ(r.readyState, HttpResponse::kDone) << name;
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_FALSE(r.statusText.empty()) << name;
        EXPECT_TRUE(r.responseText.empty()) << name;
    }
    EXPECT_NE(got["refused"].statusText.find("refused"), std::string::npos) << got["refused"].statusText;
    EXPECT_NE(got["slow"].statusText.find("timed out"), std::string::npos) << got["slow"].statusText;
    EXPECT_EQ(cap.count("failed:"), 4u);
}

TEST_F(HttpClientTest, CancelledRequestsAndAThrowingCallbackDoNotStopTheOthers) {
    engine::LogCapture cap;
    std::vector<std::string> order;
    // The callback records its name, so a cancel that came too late would show up in the list
    // below.
    auto dropped = http.post(url("/form"), "a=1", [&](const HttpResponse&) { order.push_back("dropped"); });
    http.post(url("/form"), "a=2", [&](const HttpResponse&) {
        order.push_back("thrower");
        // The exception must stop at the client: if it left the poll, the remaining completions
        // would not be delivered.
        throw std::runtime_error("boom");
    });
    http.post(url("/form"), "a=3", [&](const HttpResponse&) {
        order.push_back("chained");
        // A callback may start the next request.
        http.post(url("/form"), "a=4",
                  [&](const HttpResponse& r) { order.push_back("next " + std::to_string(r.status)); });
    });
    http.cancel(dropped);
    // The chained request is queued inside a callback, so it counts as pending before the loop
    // checks again and is waited for too.
    pollUntilIdle();
    // Independent requests may finish in any order, so only the set of names is compared.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"chained", "next 200", "thrower"}));
    EXPECT_TRUE(cap.contains("HTTP completion failed: boom"));

    bool ran = false;
    http.post(url("/slow"), "a=1", [&](const HttpResponse&) { ran = true; });
    // Drops a request the server is still holding; its callback must not run later, when the local
    // flag is gone.
    http.reset();
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_EQ(http.poll(), 0);
    EXPECT_FALSE(ran);
}

TEST_F(HttpClientTest, TheSynchronousPostAnswersOrGivesUpWithinItsTimeOut) {
    auto ok = http.postSync(url("/form"), HttpClient::formBody({{"report", "line 1\nline 2"}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(nlohmann::json::parse(ok.responseText)["fields"]["report"], "line 1\nline 2");

    auto start = std::chrono::steady_clock::now();
    auto late = http.postSync(url("/slow"), "a=1", 0.3);
    // Five seconds lies between the 0.3 second limit and the handler's ten, so a slow machine
    // passes but an ignored limit does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(late.status, 0);
    EXPECT_NE(late.statusText.find("timed out"), std::string::npos);
}

TEST_F(HttpsClientTest, CertificatesAreVerified) {
    HttpResponse got;
    http.post(url("/form"), "a=1", [&](const HttpResponse& r) { got = r; });
    pollUntilIdle();
    EXPECT_EQ(got.status, 0);
    EXPECT_NE(got.statusText.find("certificate"), std::string::npos) << got.statusText;
    // The synchronous call must verify as well, not only the polled one.
    EXPECT_EQ(http.postSync(url("/form"), "a=1").status, 0);

    http.setCaFile(cert());  // trusting the server's own certificate lets the same request through
    http.post(url("/form"), HttpClient::formBody({{"odd", "p&=+%"}}), [&](const HttpResponse& r) { got = r; });
    pollUntilIdle();
    // Fatal, because parsing the empty body of a failed request would throw and hide the status
    // text.
    ASSERT_EQ(got.status, 200) << got.statusText;
    EXPECT_EQ(nlohmann::json::parse(got.responseText)["fields"]["odd"], "p&=+%");
}
