/*
 * Sends HTTP requests through libcurl, many at once on one multi handle or singly in a blocking
 * call. A started transfer moves on only inside poll(), which also runs its callback on the thread
 * that called it. Both ways share makeTransfer to set up and finish to turn the outcome into a
 * response, where status 0 means that no HTTP answer came. No lock guards the shared state, so
 * calls on one client must not overlap between threads.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The initialiser of a local static runs once, even with several threads arriving together, so
// this may be called before each use of libcurl.
void globalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Logged URLs lose their query: it may carry tokens.
std::string forLog(const std::string& url) { return url.substr(0, url.find('?')); }

// The curl handle keeps raw pointers to the body, the error buffer, the header list and the object
// itself. A transfer must therefore stay at one address while its handle lives, which is why it is
// passed around by unique_ptr.
struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url, body, response, reason;
    bool post = true;
    HttpClient::Callback done;
    CURLcode setupError = CURLE_OK;  // a transfer that could not start completes at the next poll
    char error[CURL_ERROR_SIZE] = {};

    // The handle goes before the header list it refers to. It must already be out of the multi
    // handle by then.
    ~Transfer() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Any other return value than the number of bytes offered would make libcurl abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->response.append(data, size * count);
    return size * count;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found"); HTTP/2 has none.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        auto& reason = static_cast<Transfer*>(user)->reason;
        // Several status lines can arrive for one request, such as an interim answer before the
        // final one; clearing here keeps an earlier phrase from standing beside a later code.
        reason.clear();
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13.
        auto code = line.find(' ');
        auto text = code == line.npos ? line.npos : line.find(' ', code + 1);
        if (text != line.npos) {
            std::string_view r = line.substr(text + 1);
            while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.remove_suffix(1);
            reason = r;
        }
    }
    return size * count;
}

std::unique_ptr<Transfer> makeTransfer(const std::string& url, std::string body, double timeoutSeconds,
                                       const std::string& caFile, bool post = true) {
    globalInit();
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->post = post;
    t->body = std::move(body);
    t->easy = curl_easy_init();
    if (!t->easy) {
        t->setupError = CURLE_FAILED_INIT;
        return t;
    }
    CURL* e = t->easy;
    // Rounded up to at least 1 ms, because libcurl takes 0 as no limit: 0.0004 s gives 0.4, then
    // 1.
    auto timeoutMs = static_cast<long>(std::max(1.0, std::ceil(timeoutSeconds * 1000.0)));
    t->headers = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    CURLcode rc = CURLE_OK;
    // After the first option that fails the rest are skipped, so rc keeps that first error. The
    // value reaches a variadic function with its type unchanged, hence the 1L spelling for options
    // that take a long.
    auto set = [&](CURLoption opt, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(e, opt, value);
    };
    set(CURLOPT_ERRORBUFFER, t->error);
    set(CURLOPT_URL, t->url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl does not copy the post data, so it points into the transfer's own body. The explicit
    // size lets a body with zero bytes go out whole.
    if (post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, t->body.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    set(CURLOPT_HTTPHEADER, t->headers);
    set(CURLOPT_WRITEFUNCTION, onBody);
    set(CURLOPT_WRITEDATA, t.get());
    set(CURLOPT_HEADERFUNCTION, onHeader);
    set(CURLOPT_HEADERDATA, t.get());
    set(CURLOPT_PRIVATE, t.get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeoutMs);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) set(CURLOPT_CAINFO, caFile.c_str());
    // Callers must look at this before performing the transfer.
    t->setupError = rc;
    return t;
}

// An answer such as 404 still counts as CURLE_OK here: it keeps its status and body and is only
// logged. The response text is moved out, so call this once per transfer.
HttpResponse finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    if (code == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.statusText = t.reason;
        r.responseText = std::move(t.response);
        if (r.status >= 400)
            log().warn("HTTP {} {} answered {} {}", t.post ? "POST" : "GET", forLog(t.url), r.status, r.statusText);
        return r;
    }
    r.status = 0;
    // libcurl does not fill the buffer for every error; the general text for the code stands in
    // then.
    r.statusText = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    long osError = 0;
    if (t.easy && curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0)
        r.statusText += fmt::format(" ({})", std::strerror(static_cast<int>(osError)));  // "Connection refused"
    log().warn("HTTP {} {} failed: {}", t.post ? "POST" : "GET", forLog(t.url), r.statusText);
    return r;
}

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> running;
    std::vector<std::unique_ptr<Transfer>> finishing;  // the batch whose callbacks poll() is running
    std::uint64_t nextId = 1;

    Impl() {
        globalInit();
        multi = curl_multi_init();
    }
    ~Impl() {
        clear();
        curl_multi_cleanup(multi);
    }
    // Drops everything without calling back. Transfers with a setup error were never added to the
    // multi handle, so there is nothing to remove for them.
    void clear() {
        for (auto& [id, t] : running)
            if (t->setupError == CURLE_OK) curl_multi_remove_handle(multi, t->easy);
        running.clear();
        // Only the callbacks are dropped: poll() may be in the middle of this vector and still
        // index it.
        for (auto& t : finishing) t->done = nullptr;
    }
};

HttpClient& HttpClient::instance() {
    log();  // created first so that it outlives the client
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::reset() {
    // Must come first, as the easy handles have to leave the old multi handle before it is cleaned
    // up. The id counter runs on, so an id from before the reset cannot match a newer transfer.
    impl_->clear();
    // A new multi handle also closes the connections kept for reuse.
    curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
    defaultTimeout_ = kDefaultTimeoutSeconds;
    caFile_.clear();
}

std::uint64_t HttpClient::post(const std::string& url, std::string formBody, Callback done, double timeoutSeconds) {
    return start(url, std::move(formBody), true, std::move(done), timeoutSeconds);
}

std::uint64_t HttpClient::get(const std::string& url, Callback done, double timeoutSeconds) {
    return start(url, {}, false, std::move(done), timeoutSeconds);
}

// Failures are not reported here: the caller gets an id in any case, and the error reaches the
// callback from a later poll(). A timeout of zero or less selects the client's default.
std::uint64_t HttpClient::start(const std::string& url, std::string body, bool post, Callback done,
                                double timeoutSeconds) {
    auto t = makeTransfer(url, std::move(body), timeoutSeconds > 0 ? timeoutSeconds : defaultTimeout_, caFile_, post);
    t->id = impl_->nextId++;
    t->done = std::move(done);
    if (t->setupError == CURLE_OK) {
        CURLMcode mc = curl_multi_add_handle(impl_->multi, t->easy);
        if (mc != CURLM_OK) t->setupError = CURLE_FAILED_INIT;
    }
    auto id = t->id;
    impl_->running.emplace(id, std::move(t));
    return id;
}

int HttpClient::poll(int waitMs) {
    auto& im = *impl_;
    if (im.running.empty()) return 0;
    if (waitMs > 0) curl_multi_poll(im.multi, nullptr, 0, waitMs, nullptr);
    int active = 0;
    curl_multi_perform(im.multi, &active);

    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> batch;
    // Transfers that never started produce no message from libcurl, so they are gathered here.
    for (auto it = im.running.begin(); it != im.running.end();) {
        if (it->second->setupError != CURLE_OK) {
            CURLcode code = it->second->setupError;
            batch.emplace_back(std::move(it->second), code);
            it = im.running.erase(it);
        } else {
            ++it;
        }
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(im.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Copied before the handle is removed, since the message does not outlive that call.
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(im.multi, msg->easy_handle);
        if (!raw) continue;
        auto it = im.running.find(raw->id);
        if (it == im.running.end()) continue;
        batch.emplace_back(std::move(it->second), code);
        im.running.erase(it);
    }

    // Responses are made before any callback runs, so that a callback may post, cancel or reset freely.
    std::vector<HttpResponse> responses;
    for (auto& [t, code] : batch) {
        responses.push_back(finish(*t, code));
        im.finishing.push_back(std::move(t));
    }
    int completed = 0;
    // A callback may call poll() again. The inner call appends its batch behind this one and
    // erases it before returning, so with two entries here the inner batch starts at 2 and these
    // indexes still hold.
    const std::size_t first = im.finishing.size() - batch.size();
    for (std::size_t i = 0; i < responses.size(); ++i) {
        // Moved out before the call, so a callback that cancels its own id does not destroy the
        // function being run.
        Callback cb = std::move(im.finishing[first + i]->done);
        // Counts transfers whose callback was dropped by a cancel or reset, too.
        ++completed;
        if (!cb) continue;
        // An exception stops here so that the rest of the batch still gets its callbacks.
        try {
            cb(responses[i]);
        } catch (const std::exception& e) {
            log().error("HTTP completion failed: {}", e.what());
        } catch (...) {
            log().error("HTTP completion failed with an unknown exception");
        }
    }
    im.finishing.erase(im.finishing.begin() + static_cast<std::ptrdiff_t>(first), im.finishing.end());
    return completed;
}

std::size_t HttpClient::pending() const { return impl_->running.size(); }

// Also reaches a transfer that finished in the current batch: if 1 and 2 end together, the
// callback of 1 can still silence 2. An unknown id does nothing.
void HttpClient::cancel(std::uint64_t id) {
    auto& im = *impl_;
    if (auto it = im.running.find(id); it != im.running.end()) {
        if (it->second->setupError == CURLE_OK) curl_multi_remove_handle(im.multi, it->second->easy);
        im.running.erase(it);
    }
    for (auto& t : im.finishing)
        if (t->id == id) t->done = nullptr;
}

// Uses a handle of its own outside the multi handle, so running transfers do not advance while
// this blocks.
HttpResponse HttpClient::postSync(const std::string& url, const std::string& formBody, double timeoutSeconds) {
    auto t = makeTransfer(url, formBody, timeoutSeconds > 0 ? timeoutSeconds : kSyncTimeoutSeconds, caFile_);
    CURLcode code = t->setupError != CURLE_OK ? t->setupError : curl_easy_perform(t->easy);
    return finish(*t, code);
}

std::string HttpClient::urlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 as well.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // One escape per byte: "&" is 0x26 and becomes "%26", while a two-byte UTF-8 letter
            // becomes two escapes.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Keys and values are encoded before joining, so separators inside them cannot split a field: a =
// "1&2" and b = "x y" give "a=1%262&b=x+y".
std::string HttpClient::formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += urlEncode(key);
        out += '=';
        out += urlEncode(value);
    }
    return out;
}

}  // namespace engine
