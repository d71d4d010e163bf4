// Plain HTTP GET requests without blocking the caller: HTTP/1.0, a time-out per request, a cap on the
// answer's size, and nothing but http:// addresses. The caller starts requests and polls for the ones
// that finished; everything runs on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct HttpAnswer {
    uint32_t Id = 0;   // the number Get returned
    bool Ok = false;   // a complete answer with a 2xx status
    long Status = 0;   // the HTTP status, 0 when none came
    std::string Body;  // the answer's body (empty unless Ok)
    std::string Error; // why the request failed
};

struct HttpOptions {
    uint32_t TimeoutMs = 4000;
    size_t MaxBodyBytes = size_t{1} << 20;
    size_t MaxRunning = 8;
};

// True for "http://host[:port][/path]": a host name or dotted address, a port 1..65535, a path of
// printable characters without blanks, '?' or '#'. The scheme is matched in any letter case.
bool IsPlainHttpUrl(const std::string &url);
// Such an address followed by an optional query ("?..." of printable characters without blanks or '#').
bool IsPlainHttpRequest(const std::string &url);

class HttpClient {
public:
    explicit HttpClient(const HttpOptions &options = {});
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Starts a GET of url (IsPlainHttpRequest); 0 when the address is refused or too many
    // requests are under way.
    uint32_t Get(const std::string &url);
    // Does the socket work without waiting; hands over one finished request at a time.
    bool Poll(HttpAnswer &answer);
    // Waits up to ms for the requests under way to finish; their answers stay for Poll.
    void Finish(uint32_t ms);
    // Abandons a request under way; it is not handed over.
    void Cancel(uint32_t id);
    size_t Running() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
