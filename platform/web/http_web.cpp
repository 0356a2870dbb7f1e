// The browser's requests: emscripten's fetch, answered by the browser's event loop between two
// frames. The answers wait for Poll, as the desktop's do, so that the game sees them at the
// same point of a frame on every platform. The board answers with the headers a page on
// another origin needs (docs/board.md).
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "platform/net/http.hpp"

namespace kb {

namespace {

class WebHttp;

// The record of one request, made in Send and carried through the fetch as its user data. It is
// freed in one of two places: Answer while the client lives, Finished once the client is gone.
struct Pending {
    WebHttp* owner = nullptr;
    // Owns the bytes that the fetch's requestData points into, so it must outlive the fetch.
    HttpRequest request;
    std::function<void(HttpResponse)> done;
    std::string method;  // kept alive for the fetch
    bool alive = true;   // false once the client is gone: the answer is dropped
};

class WebHttp final : public HttpClient {
public:
    // Marks the records instead of deleting them, because their fetches still hold the pointers;
    // Finished frees each when its fetch ends. Answers not yet polled go without their callback
    // being run.
    ~WebHttp() override {
        for (auto* p : started_)
            p->alive = false;
    }

    void Send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        ++inFlight_;
        auto* p = new Pending{this, std::move(request), std::move(done), {}, true};
        p->method = p->request.method;
        started_.push_back(p);
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // Copying one byte less than the field leaves the last one at the zero that
        // emscripten_fetch_attr_init wrote, so the method stays terminated.
        std::strncpy(attr.requestMethod, p->method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = 10000;
        attr.userData = p;
        // Both outcomes share one handler: emscripten reports a status such as 404 through
        // onerror, yet it is a real answer with a status and headers.
        attr.onsuccess = Finished;
        attr.onerror = Finished;
        static const char* const kJsonHeaders[] = {"Content-Type", "application/json", "Accept",
                                                   "application/json", nullptr};
        static const char* const kGetHeaders[] = {"Accept", "application/json", nullptr};
        if (p->method == "POST") {
            attr.requestHeaders = kJsonHeaders;
            attr.requestData = p->request.body.data();
            attr.requestDataSize = p->request.body.size();
        } else {
            attr.requestHeaders = kGetHeaders;
        }
        // A refused start is queued like any other answer, so `done` runs from Poll and not inside
        // Send.
        if (!emscripten_fetch(&attr, p->request.url.c_str())) {
            HttpResponse r;
            r.error = "the browser would not send it";
            Answer(p, std::move(r));
        }
    }

    void Poll() override {
        std::deque<std::pair<std::function<void(HttpResponse)>, HttpResponse>> answered;
        // The batch is taken out first: a callback may call Send, and an answer queued meanwhile
        // then waits for the next Poll instead of changing the deque being walked.
        answered.swap(answered_);
        for (auto& [done, r] : answered) {
            // Lowered before the callback, which thus finds its own request no longer counted.
            --inFlight_;
            if (done) done(std::move(r));
        }
    }

    int InFlight() const override { return inFlight_; }

private:
    static void Finished(emscripten_fetch_t* fetch) {
        auto* p = static_cast<Pending*>(fetch->userData);
        HttpResponse r;
        // Status 0 means no HTTP answer came at all.
        if (fetch->status == 0) {
            r.error = "the board cannot be reached";
        } else if (static_cast<size_t>(fetch->numBytes) > p->request.maxBytes) {
            r.error = "the answer was too long";
        } else {
            r.status = fetch->status;
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            const size_t n = emscripten_fetch_get_response_headers_length(fetch);
            std::string headers(n + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, headers.data(), n + 1);
            headers.resize(n);
            // "retry-after: 30\r\n", in any case.
            for (char& c : headers)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            const size_t at = headers.find("retry-after:");
            if (at != std::string::npos) {
                // 12 is the length of "retry-after:". With "retry-after: 30\r\n" at 0, `from`
                // moves from 12 to 13, `end` is 15 and "30" is parsed. Without a line end, substr
                // stops at the end of the string.
                size_t from = at + 12;
                while (from < headers.size() && headers[from] == ' ')
                    ++from;
                const size_t end = headers.find_first_of("\r\n", from);
                r.retryAfter = ParseRetryAfter(headers.substr(from, end - from));
            }
        }
        // Closing frees the fetch's data, so the body and headers must be copied by now.
        emscripten_fetch_close(fetch);
        if (p->alive)
            p->owner->Answer(p, std::move(r));
        else
            delete p;
    }

    // Moves the callback into the queue and frees `p`, which callers must not touch afterwards.
    void Answer(Pending* p, HttpResponse r) {
        std::erase(started_, p);
        answered_.emplace_back(std::move(p->done), std::move(r));
        delete p;
    }

    std::deque<Pending*> started_;
    std::deque<std::pair<std::function<void(HttpResponse)>, HttpResponse>> answered_;
    // Sent but not yet handed over by Poll: with one request under way and one answer queued it is
    // 2.
    int inFlight_ = 0;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<WebHttp>();
}

}  // namespace kb
