/*
 * Runs HTTP GETs side by side on one curl multi handle, with no thread of its own. An address must
 * pass the character checks before Get makes a request record and starts it. Transfers advance
 * only inside Get, Poll and Finish; each finished one becomes an answer in a queue, which Poll
 * empties in order of completion. A caller that stops calling these leaves its requests standing
 * still. Nothing is locked, so one client belongs to one thread at a time.
 */
#include "platform/http.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <deque>
#include <mutex>
#include <vector>

namespace {

bool StartsWithNoCase(const std::string &s, const char *prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= s.size())
            return false;
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool HostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters of a path: printable ASCII without blanks, quotes, angle brackets, '?', '#' and '\'.
bool PathChar(char c) {
    // As plain char, bytes from 0x80 up may be negative; unsigned, they fall under the upper
    // bound. '%' passes, so other characters can come in as percent escapes.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F)
        return false;
    switch (c) {
    case '?':
    case '#':
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

// curl's global set-up must come before its other calls; the once flag lets any number of clients
// be constructed.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool IsPlainHttpUrl(const std::string &url) {
    if (!StartsWithNoCase(url, "http://") || url.size() > 2048)
        return false;
    size_t i = 7;
    const size_t hostStart = i;
    while (i < url.size() && HostChar(url[i]))
        ++i;
    const size_t hostLength = i - hostStart;
    // 253 characters is the longest a DNS name can be written.
    if (hostLength == 0 || hostLength > 253 || url[hostStart] == '.' || url[hostStart] == '-')
        return false;
    if (i < url.size() && url[i] == ':') {
        ++i;
        uint32_t port = 0;
        size_t digits = 0;
        // Six digits keep the sum at 999999 or less, so it cannot overflow. "000080" reads as 80;
        // a seventh digit is left over and fails the '/' test below.
        while (i < url.size() && url[i] >= '0' && url[i] <= '9' && digits < 6) {
            port = port * 10 + static_cast<uint32_t>(url[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || port == 0 || port > 65535)
            return false;
    }
    if (i == url.size())
        return true;
    if (url[i] != '/')
        return false;
    for (; i < url.size(); ++i)
        if (!PathChar(url[i]))
            return false;
    return true;
}

bool IsPlainHttpRequest(const std::string &url) {
    const size_t q = url.find('?');
    // Without a '?' q is npos and substr returns the whole address, so both forms go through the
    // same check.
    if (!IsPlainHttpUrl(url.substr(0, q)))
        return false;
    if (q == std::string::npos)
        return true;
    for (size_t i = q + 1; i < url.size(); ++i) {
        const auto u = static_cast<unsigned char>(url[i]);
        if (u <= 0x20 || u >= 0x7F || url[i] == '#')
            return false;
    }
    return true;
}

struct HttpClient::Impl {
    // curl holds a raw pointer to this record as the write callback's argument, so it lives on the
    // heap and must not move while its handle is in use.
    struct Request {
        uint32_t Id = 0;
        CURL *Easy = nullptr;
        std::string Body;
        bool TooLarge = false;
        size_t MaxBody = 0;
    };

    HttpOptions Options;
    CURLM *Multi = nullptr;
    std::vector<Request *> Running;
    std::deque<HttpAnswer> Done;
    uint32_t NextId = 1;

    static size_t Write(char *data, size_t size, size_t count, void *user) {
        auto *r = static_cast<Request *>(user);
        const size_t n = size * count;
        // The limit is inclusive: a body of exactly MaxBody bytes is accepted, and the piece that
        // would pass it is dropped whole.
        if (r->Body.size() + n > r->MaxBody) {
            r->TooLarge = true;
            return 0; // ends the transfer with a write error
        }
        r->Body.append(data, n);
        return n;
    }

    // The handle leaves the multi handle before it is destroyed, as curl requires. The pointer in
    // Running is not removed here; the caller does that.
    void Release(Request *r) {
        curl_multi_remove_handle(Multi, r->Easy);
        curl_easy_cleanup(r->Easy);
        delete r;
    }

    void Collect() {
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(Multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            for (size_t i = 0; i < Running.size(); ++i) {
                Request *r = Running[i];
                if (r->Easy != msg->easy_handle)
                    continue;
                HttpAnswer a;
                a.Id = r->Id;
                curl_easy_getinfo(r->Easy, CURLINFO_RESPONSE_CODE, &a.Status);
                const CURLcode result = msg->data.result;
                // Tested before curl's result, which would only say that writing failed.
                if (r->TooLarge)
                    a.Error = "answer larger than " + std::to_string(r->MaxBody) + " bytes";
                else if (result != CURLE_OK)
                    a.Error = curl_easy_strerror(result);
                else if (a.Status < 200 || a.Status > 299)
                    a.Error = "HTTP status " + std::to_string(a.Status);
                else {
                    a.Ok = true;
                    a.Body = std::move(r->Body);
                }
                Done.push_back(std::move(a));
                Running.erase(Running.begin() + static_cast<std::ptrdiff_t>(i));
                // The message from curl is no longer valid once its handle is removed, so the
                // result was copied out earlier.
                Release(r);
                break;
            }
        }
    }

    void Perform() {
        int still = 0;
        curl_multi_perform(Multi, &still);
        Collect();
    }
};

HttpClient::HttpClient(const HttpOptions &options) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->Options = options;
    // May be null on failure; Get then returns 0 and Poll and Finish skip the network work.
    impl_->Multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (Impl::Request *r : impl_->Running)
        impl_->Release(r);
    if (impl_->Multi != nullptr)
        curl_multi_cleanup(impl_->Multi);
}

uint32_t HttpClient::Get(const std::string &url) {
    Impl &m = *impl_;
    // Only transfers under way count towards MaxRunning; finished answers waiting for Poll take no
    // place.
    if (m.Multi == nullptr || !IsPlainHttpRequest(url) || m.Running.size() >= m.Options.MaxRunning)
        return 0;
    CURL *easy = curl_easy_init();
    if (easy == nullptr)
        return 0;
    auto *r = new Impl::Request;
    r->Id = m.NextId++;
    // After 4294967295 the counter wraps to 0, which means failure to callers, so it goes on from
    // 1.
    if (m.NextId == 0)
        m.NextId = 1;
    r->Easy = easy;
    r->MaxBody = m.Options.MaxBodyBytes;
    // curl_easy_setopt is variadic and reads a long here, so the width must be right before the
    // call.
    const long timeout = static_cast<long>(m.Options.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only plain HTTP, no redirections: an answer cannot send a request elsewhere.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy of the environment serves other hosts, never this computer's own.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Stops a transfer early when the server announces its length; the check in Write covers
    // answers that do not.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->MaxBody));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Duskvorth");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
    if (curl_multi_add_handle(m.Multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        delete r;
        return 0;
    }
    m.Running.push_back(r);
    m.Perform();
    return r->Id;
}

bool HttpClient::Poll(HttpAnswer &answer) {
    Impl &m = *impl_;
    // Transfers advance even when an answer is already queued, so polling once a frame keeps the
    // others moving.
    if (m.Multi != nullptr && !m.Running.empty())
        m.Perform();
    if (m.Done.empty())
        return false;
    answer = std::move(m.Done.front());
    m.Done.pop_front();
    return true;
}

void HttpClient::Finish(uint32_t ms) {
    Impl &m = *impl_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m.Multi != nullptr && !m.Running.empty()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        int ready = 0;
        // Waits for socket activity at most 50 ms at a time, then lets curl handle its time-outs.
        // With ms = 0 the loop ends before reaching this.
        curl_multi_poll(m.Multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), &ready);
        m.Perform();
    }
}

// An unknown id does nothing, and an answer already queued is still handed over by Poll.
void HttpClient::Cancel(uint32_t id) {
    Impl &m = *impl_;
    for (size_t i = 0; i < m.Running.size(); ++i)
        if (m.Running[i]->Id == id) {
            m.Release(m.Running[i]);
            m.Running.erase(m.Running.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

size_t HttpClient::Running() const {
    return impl_->Running.size();
}
