// Requests to a web service, answered later, on the thread that asked: a frame never waits for
// the network. The desktop sends them from a worker thread of its own (cpp-httplib); the browser
// through its fetch (platform/web). Requests go out one at a time, in the order they were asked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kb {

struct HttpRequest {
    std::string method = "GET";   // GET or POST
    std::string url;              // an address WebAddress accepts, with its path
    std::string body;             // POST only, sent as application/json
    size_t maxBytes = 64 * 1024;  // an answer longer than this counts as failed
};

struct HttpResponse {
    int status = 0;  // 0: no answer (no connection, timed out, too long)
    std::string body;
    int retryAfter = -1;  // seconds the Retry-After header asked for, or -1
    std::string error;    // why there was no answer, in a few words
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends `request`; `done` is called from a later Poll (never from Send itself).
    virtual void Send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
    // Calls `done` of every request answered since the last Poll. Once a frame.
    virtual void Poll() = 0;
    // Requests sent and not yet handed back.
    virtual int InFlight() const = 0;
};

// This platform's client (the desktop's worker thread, or the browser's fetch).
std::unique_ptr<HttpClient> MakeHttpClient();

// A service's base address, checked: "http://" or "https://", a host of letters, digits, dots
// and dashes (or an IPv6 address in brackets), an optional port, and an optional path of plain
// characters, without a trailing slash. Nothing for anything else (spaces, user names, queries,
// fragments), so that an address from the command line can only ever name a service.
struct WebAddress {
    std::string origin;  // "https://board.example.com:8443"
    std::string path;    // "" or "/kickback"
};
std::optional<WebAddress> ParseWebAddress(const std::string& text);

// The seconds a Retry-After header asks for (whole seconds only; a date counts as none): -1
// for none, capped at a day.
int ParseRetryAfter(const std::string& value);

}  // namespace kb
