// The desktop's requests: one worker thread sends them in order with cpp-httplib and leaves the
// answers for Poll, so that the game's thread never waits on a socket. Built as a module of its
// own (with cpp-httplib, OpenSSL, zlib and brotli under it), which MakeHttpClient opens when the
// game first talks to a board (http_module_desktop.cpp).
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/net/http.hpp"

namespace kb {

namespace {

// Short enough that quitting (which waits for the request in hand) is never long.
constexpr int kConnectSeconds = 4, kAnswerSeconds = 8;

HttpResponse Exchange(const HttpRequest& request) {
    HttpResponse out;
    // The origin and the path are split where the address's path begins.
    const size_t scheme = request.url.find("://");
    const size_t pathAt =
        scheme == std::string::npos ? std::string::npos : request.url.find('/', scheme + 3);
    const std::string origin = request.url.substr(0, pathAt);
    const std::string path = pathAt == std::string::npos ? "/" : request.url.substr(pathAt);
    if (!ParseWebAddress(origin)) {
        out.error = "not a web address";
        return out;
    }
    httplib::Client client(origin);
    client.set_connection_timeout(kConnectSeconds, 0);
    client.set_read_timeout(kAnswerSeconds, 0);
    client.set_write_timeout(kAnswerSeconds, 0);
    client.set_follow_location(false);
    std::string body;
    bool tooLong = false;
    auto keep = [&](const char* data, size_t n) {
        if (body.size() + n > request.maxBytes) {
            tooLong = true;
            return false;
        }
        body.append(data, n);
        return true;
    };
    httplib::Headers headers{{"Accept", "application/json"}};
    // cpp-httplib's POST keeps the whole answer; the board's are a few dozen bytes.
    httplib::Result r = request.method == "POST"
                            ? client.Post(path.c_str(), headers, request.body, "application/json")
                            : client.Get(path.c_str(), headers, keep);
    if (request.method == "POST" && r) {
        if (r->body.size() > request.maxBytes) tooLong = true;
        body = r->body;
    }
    if (tooLong) {
        out.error = "the answer was too long";
        return out;
    }
    if (!r) {
        out.error = httplib::to_string(r.error());
        return out;
    }
    out.status = r->status;
    out.body = std::move(body);
    if (r->has_header("Retry-After"))
        out.retryAfter = ParseRetryAfter(r->get_header_value("Retry-After"));
    return out;
}

class DesktopHttp final : public HttpClient {
public:
    DesktopHttp() : worker_([this] { Work(); }) {}
    ~DesktopHttp() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void Send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back({std::move(request), std::move(done), {}});
        }
        ++inFlight_;
        wake_.notify_all();
    }

    void Poll() override {
        std::deque<Job> answered;
        {
            std::lock_guard lock(mutex_);
            answered.swap(answered_);
        }
        for (Job& job : answered) {
            --inFlight_;
            if (job.done) job.done(std::move(job.response));
        }
    }

    int InFlight() const override { return inFlight_; }

private:
    struct Job {
        HttpRequest request;
        std::function<void(HttpResponse)> done;
        HttpResponse response;
    };

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (stop_) return;
            Job job = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            job.response = Exchange(job.request);
            lock.lock();
            answered_.push_back(std::move(job));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> waiting_, answered_;
    bool stop_ = false;
    int inFlight_ = 0;  // the game's thread only
    std::thread worker_;
};

}  // namespace

}  // namespace kb

// The module's one entry: a new client, owned by the caller.
extern "C" __attribute__((visibility("default"))) kb::HttpClient* KbNewDesktopHttp() {
    return new kb::DesktopHttp();
}
