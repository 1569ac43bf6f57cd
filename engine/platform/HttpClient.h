#pragma once
// Form POSTs and plain GETs over HTTP(S). Asynchronous requests run on a libcurl multi handle that the frame loop
// drives with poll(); completions run only inside poll(), on its thread. The synchronous form is for
// the error report alone. Every request has a time-out; https certificates are always verified.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpResponse {
    static constexpr int kDone = 4;
    int readyState = kDone;  // the request's state when the callback runs: always done
    long status = 0;         // HTTP status; 0 when no answer came (refused, time-out, bad address)
    std::string statusText;  // the server's reason phrase, or what went wrong when status is 0
    std::string responseText;
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static constexpr double kDefaultTimeoutSeconds = 15.0;
    static constexpr double kSyncTimeoutSeconds = 5.0;

    static HttpClient& instance();
    void reset();  // drops every pending request without calling back; default time-out again

    // Starts a POST of a form body ("a=1&b=2"); `done` runs from a later poll(). Returns the request id.
    std::uint64_t post(const std::string& url, std::string formBody, Callback done, double timeoutSeconds = 0);
    // Starts a GET (pages and their images); otherwise like post().
    std::uint64_t get(const std::string& url, Callback done, double timeoutSeconds = 0);
    // Moves transfers on and runs the callbacks of those that finished. Waits up to `waitMs` for
    // network activity first (the frame loop passes 0). Returns how many requests completed.
    int poll(int waitMs = 0);
    std::size_t pending() const;
    void cancel(std::uint64_t id);  // the callback of a cancelled request never runs

    // Blocks for the answer, with a short time-out.
    HttpResponse postSync(const std::string& url, const std::string& formBody,
                          double timeoutSeconds = kSyncTimeoutSeconds);

    void setDefaultTimeout(double seconds) { defaultTimeout_ = seconds; }
    double defaultTimeout() const { return defaultTimeout_; }
    // Certificate authorities for https (tests use their own); empty: the system's.
    void setCaFile(std::string path) { caFile_ = std::move(path); }

    // Form encoding: letters, digits and "-._~" stay, a space becomes "+", every other byte is %XX.
    static std::string urlEncode(std::string_view text);
    static std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

    ~HttpClient();

private:
    HttpClient();
    struct Impl;
    std::uint64_t start(const std::string& url, std::string body, bool post, Callback done, double timeoutSeconds);
    std::unique_ptr<Impl> impl_;
    double defaultTimeout_ = kDefaultTimeoutSeconds;
    std::string caFile_;
};

}  // namespace engine
