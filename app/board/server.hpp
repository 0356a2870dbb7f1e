// The board's HTTP side: the routes of docs/board.md over cpp-httplib.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/board/rate_limit.hpp"
#include "app/board/store.hpp"
#include "app/board/verifier.hpp"

namespace httplib {
class Server;
}

namespace kickback::board {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8600;
    int httpThreads = 256;
    double installPerMinute = 12;
    double addressPerMinute = 600;
};

// Bodies larger than this are refused unread.
inline constexpr size_t kMaxBody = 8 * 1024;

class BoardServer {
public:
    BoardServer(Board& board, Verifier& verifier, const ServerOptions& options);
    ~BoardServer();
    // Serves until Stop(); false when the address cannot be bound.
    bool Listen();
    void Stop();

private:
    void Routes();

    Board& board_;
    Verifier& verifier_;
    ServerOptions options_;
    RateLimit installs_, addresses_;
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace kickback::board
