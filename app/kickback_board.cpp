// kickback-board: the daily board. Takes daily runs as replay codes, plays each again with the
// game's own simulation, and ranks the metres its replay reached (docs/board.md).
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/board/server.hpp"
#include "app/board/store.hpp"
#include "app/board/verifier.hpp"

namespace {

// The path is the command the verifier gets for its workers, so they run this same binary.
// readlink writes no terminating zero, so the string is built from the returned length; a failure
// gives an empty string.
std::string ThisProgram() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

// A worker replays runs headless: no window, no sound device, and its standard output is the
// board's channel alone (whatever the game prints goes to standard error).
int VerifyWorker() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The real standard output must be copied before descriptor 1 is pointed at standard error. In
    // the other order the channel would itself be standard error, and the answers would mix with
    // the game's prints.
    const int channel = ::dup(1);
    ::dup2(2, 1);
    if (channel < 0) return 1;
    return kickback::board::RunVerifyWorker(0, channel);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kickback-board: the daily board, every run proven by replaying it"};
    std::string db = "board.db";
    std::string listen = "127.0.0.1:8600";
    // hardware_concurrency may return 0 when the core count is unknown; the max keeps at least one
    // worker.
    int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    size_t queue = 256;
    double verifySeconds = 10;
    kickback::board::ServerOptions options;
    bool worker = false;
    app.add_option("--db", db, "an SQLite file, or postgresql://user@host/dbname")
        ->capture_default_str();
    app.add_option("--listen", listen, "the address to serve")
        ->type_name("HOST:PORT")
        ->capture_default_str();
    app.add_option("--workers", workers, "replays at once (default: one a core)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--queue", queue, "runs that may wait for a worker; past it 503")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--verify-seconds", verifySeconds, "wall time a replay may take")
        ->check(CLI::Range(0.01, 600.0))
        ->capture_default_str();
    app.add_option("--install-rate", options.installPerMinute,
                   "submissions an install may make a minute (0: no limit)")
        ->check(CLI::Range(0.0, 1e9))
        ->capture_default_str();
    app.add_option("--address-rate", options.addressPerMinute,
                   "requests an address may make a minute (0: no limit)")
        ->check(CLI::Range(0.0, 1e9))
        ->capture_default_str();
    app.add_option("--http-threads", options.httpThreads, "connections served at once")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    // Set before the option is added, because capture_default_str takes the text for --help from
    // the variable's value at that moment.
    std::string scratch = kickback::board::DefaultScratchRoot();
    app.add_option("--scratch", scratch, "where replays keep their throwaway data folders")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    // CLI11 leaves an option with an empty group out of --help.
    app.add_flag("--verify-worker", worker, "(internal) replay runs from standard input")
        ->group("");
    CLI11_PARSE(app, argc, argv);
    // A worker branches off before the address check, the signal mask and the database, so it
    // needs no other option and opens no board.
    if (worker) return VerifyWorker();

    const auto colon = listen.rfind(':');
    char* end = nullptr;
    const long port =
        colon == std::string::npos ? -1 : std::strtol(listen.c_str() + colon + 1, &end, 10);
    // The last colon splits host from port, so "[::1]:8600" gives "[::1]" and 8600. After strtol,
    // end must stand on the terminator: "host:80x" stops at the x and is refused. A missing colon
    // never reaches strtol.
    if (colon == std::string::npos || colon == 0 || !end || *end || port < 0 || port > 65535) {
        std::fprintf(stderr, "kickback-board: --listen needs HOST:PORT, like 127.0.0.1:8600\n");
        return 2;
    }
    options.host = listen.substr(0, colon);
    options.port = static_cast<int>(port);

    // Termination is taken by one thread, which stops the server; a closed client's pipe is an
    // error on that write, not the end of the process.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // New threads inherit this mask, so it is set before the verifier, server and stopper exist. A
    // thread with SIGTERM unblocked could take the signal by its default action and end the
    // process before sigwait saw it.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    // A pointer lets the board be built inside the try and still outlive it. A database that can't
    // be opened or migrated ends the program here, before the verifier or server is made.
    std::unique_ptr<kickback::board::Board> board;
    try {
        board = std::make_unique<kickback::board::Board>(kickback::board::OpenDatabase(db));
        board->Migrate();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kickback-board: %s\n", e.what());
        return 1;
    }
    kickback::board::Verifier verifier(
        {ThisProgram(), "--verify-worker"}, workers, queue,
        std::chrono::milliseconds(static_cast<int64_t>(verifySeconds * 1000)), scratch);
    kickback::board::BoardServer server(*board, verifier, options);
    // A blocked signal stays pending, so one that arrives before this thread reaches sigwait still
    // stops the server.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        server.Stop();
    });
    std::printf("kickback-board: serving http://%s:%d with %d workers on %s\n",
                options.host.c_str(), options.port, verifier.Workers(),
                db.rfind("postgres", 0) == 0 ? "PostgreSQL" : db.c_str());
    // Listen holds this thread while the board serves, and output to a pipe is buffered, so
    // without the flush a supervising script might not see the line.
    std::fflush(stdout);
    const bool ok = server.Listen();
    // With no listener, nobody may ever send a signal, and the join below would wait for good. The
    // process therefore sends itself the SIGTERM that the stopper is waiting for.
    if (!ok) {
        std::fprintf(stderr, "kickback-board: cannot listen on %s\n", listen.c_str());
        ::kill(::getpid(), SIGTERM);
    }
    stopper.join();
    return ok ? 0 : 1;
}
