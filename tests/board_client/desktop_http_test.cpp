// The desktop's requests over real sockets, against a small server on loopback: answers come
// back on a later Poll, in the order asked, with the status, the body and Retry-After; a
// server that cannot be reached or an answer too long is a failed request, never a hang.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/http.hpp"

namespace kb {
namespace {

struct Loopback {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::string lastBody, lastType;
    Loopback() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"hello": 1})", "application/json");
        });
        server.Get("/busy", [](const httplib::Request&, httplib::Response& r) {
            r.status = 503;
            r.set_header("Retry-After", "7");
            r.set_content(R"({"error": "busy"})", "application/json");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(200000, 'x'), "application/octet-stream");
        });
        server.Post("/echo", [this](const httplib::Request& q, httplib::Response& r) {
            lastBody = q.body;
            lastType = q.get_header_value("Content-Type");
            r.status = 422;
            r.set_content(q.body, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // Bound and listening already: a connection waits until the thread accepts it.
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stopped before it runs, it would never stop.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback() {
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// Polls until every request is answered (at most 20 s).
void Settle(HttpClient& http) {
    for (int i = 0; i < 2000 && http.InFlight() > 0; ++i) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(DesktopHttp, AnswersComeOnALaterPollInTheOrderAsked) {
    Loopback board;
    std::unique_ptr<HttpClient> http = MakeHttpClient();
    std::vector<std::string> order;
    std::vector<HttpResponse> got(5);
    auto keep = [&](size_t i, const char* what) {
        return [&, i, what](HttpResponse r) {
            order.push_back(what);
            got[i] = std::move(r);
        };
    };
    http->Send({"GET", board.Url("/hello"), "", 1024}, keep(0, "hello"));
    http->Send({"GET", board.Url("/busy"), "", 1024}, keep(1, "busy"));
    http->Send({"POST", board.Url("/echo"), R"({"install": "x"})", 1024}, keep(2, "echo"));
    http->Send({"GET", board.Url("/big"), "", 1024}, keep(3, "big"));
    http->Send({"GET", board.Url("/nothing-here"), "", 1024}, keep(4, "missing"));
    EXPECT_TRUE(order.empty()) << "nothing is answered inside Send";
    EXPECT_EQ(http->InFlight(), 5);
    Settle(*http);
    EXPECT_EQ(order, (std::vector<std::string>{"hello", "busy", "echo", "big", "missing"}));
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, R"({"hello": 1})");
    EXPECT_EQ(got[1].status, 503);
    EXPECT_EQ(got[1].retryAfter, 7);
    EXPECT_EQ(got[2].status, 422);
    EXPECT_EQ(board.lastBody, R"({"install": "x"})");
    EXPECT_EQ(board.lastType, "application/json");
    EXPECT_EQ(got[3].status, 0) << "longer than asked for";
    EXPECT_FALSE(got[3].error.empty());
    EXPECT_EQ(got[4].status, 404);
}

TEST(DesktopHttp, ABoardThatIsNotThereIsAFailedRequest) {
    int port = 0;
    {
        Loopback gone;  // a port that was just in use, and is closed now
        port = gone.port;
    }
    std::unique_ptr<HttpClient> http = MakeHttpClient();
    HttpResponse got;
    got.status = -1;
    http->Send({"GET", "http://127.0.0.1:" + std::to_string(port) + "/v1", "", 1024},
               [&](HttpResponse r) { got = std::move(r); });
    Settle(*http);
    EXPECT_EQ(got.status, 0);
    EXPECT_FALSE(got.error.empty());
}

}  // namespace
}  // namespace kb
