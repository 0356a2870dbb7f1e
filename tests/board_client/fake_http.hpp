// A stand-in for the network that a test answers by hand: it keeps every request sent and
// hands an answer back on the next Poll, as the real clients do.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/http.hpp"

namespace kickback {

struct FakeNet {
    struct Sent {
        kb::HttpRequest request;
        std::function<void(kb::HttpResponse)> done;
    };
    std::deque<Sent> waiting;          // sent, not yet answered
    std::vector<kb::HttpRequest> log;  // everything ever sent, in order
    std::vector<std::pair<std::function<void(kb::HttpResponse)>, kb::HttpResponse>> answered;

    // Answers the oldest waiting request; its `done` runs on the next Poll.
    void Answer(int status, std::string body = {}, int retryAfter = -1) {
        Sent s = std::move(waiting.front());
        waiting.pop_front();
        kb::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        r.retryAfter = retryAfter;
        answered.emplace_back(std::move(s.done), std::move(r));
    }
};

class FakeHttp final : public kb::HttpClient {
public:
    explicit FakeHttp(std::shared_ptr<FakeNet> net) : net_(std::move(net)) {}
    void Send(kb::HttpRequest request, std::function<void(kb::HttpResponse)> done) override {
        net_->log.push_back(request);
        net_->waiting.push_back({std::move(request), std::move(done)});
    }
    void Poll() override {
        auto answered = std::move(net_->answered);
        net_->answered.clear();
        for (auto& [done, r] : answered)
            done(std::move(r));
    }
    int InFlight() const override {
        return static_cast<int>(net_->waiting.size() + net_->answered.size());
    }

private:
    std::shared_ptr<FakeNet> net_;
};

}  // namespace kickback
