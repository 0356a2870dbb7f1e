// kickback-board-load: real daily runs for the board, and a load of them against running
// boards (docs/board.md, scripts/board-load).
//
//   kickback-board-load runs --date D --sessions S --runs R [--seed X] [--ordinary]
//       prints one replay code a line: S bot sessions of R runs each on D's daily world.
//   kickback-board-load send --boards URL[,URL...] --codes FILE --date D [--clients C]
//       [--total N] [--once]
//       sends the codes (each as its own install) mixed with bad submissions, from C clients at
//       once, retrying every real run until a board acknowledges it; then checks that every
//       real run is on every board once with the same rank, and that every bad one was refused.
//   kickback-board-load wait-for --board URL --date D --entries N
//       returns once the board's day holds N entries (to make a fault mid-load).
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "app/board/daily_runs.hpp"
#include "app/board/json.hpp"
#include "game/data/bytes.hpp"
#include "game/replay/beside_save.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Url {
    std::string host;
    int port = 0;
};

std::optional<Url> ParseUrl(const std::string& u) {
    const std::string prefix = "http://";
    if (u.rfind(prefix, 0) != 0) return std::nullopt;
    std::string rest = u.substr(prefix.size());
    if (auto slash = rest.find('/'); slash != std::string::npos) rest = rest.substr(0, slash);
    auto colon = rest.rfind(':');
    if (colon == std::string::npos) return Url{rest, 80};
    return Url{rest.substr(0, colon), std::atoi(rest.c_str() + colon + 1)};
}

// Each digit takes the low four bits of one draw, so an install is 32 hex digits. The generator is
// seeded from --seed, so the same seed and number of codes give the real runs the same installs
// again.
std::string Install(std::mt19937_64& rng) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i)
        s += kHex[rng() & 15];
    return s;
}

// The order must match kKindNames, which is indexed by the value. Count is not a kind but the
// bound for the random pick, so a new kind goes before it and needs its name and its case in Send.
enum class Kind { Real, Edited, Garbage, Truncated, Oversized, OtherDay, OverLimit, Count };
const char* kKindNames[] = {"real",      "edited",    "garbage",   "truncated",
                            "oversized", "other-day", "over-limit"};

// Path and body are built in full before the clock starts, so encoding codes costs the load no
// time. The index in real is read only for Kind::Real, to credit an acknowledgement to its run.
struct Submission {
    Kind kind;
    std::string install;
    std::string path;
    std::string body;
    size_t real = 0;  // which real run, for Real
};

// The install goes in unescaped, so it must hold nothing that JSON would escape; the hex digits of
// Install meet that. JsonString supplies the quotes around the code.
std::string Body(const std::string& install, const std::string& code) {
    return "{\"install\": \"" + install + "\", \"code\": " + kickback::board::JsonString(code) +
           "}";
}

int Runs(int argc, char** argv) {
    CLI::App app{"daily bot runs as replay codes"};
    std::string date;
    int sessions = 1, runs = 5;
    uint64_t seed = 1;
    bool ordinary = false;
    app.add_option("--date", date, "the daily world's day")->required();
    app.add_option("--sessions", sessions)->check(CLI::Range(1, 100000));
    app.add_option("--runs", runs, "runs per session")->check(CLI::Range(1, 1000));
    app.add_option("--seed", seed);
    app.add_flag("--ordinary", ordinary, "ordinary runs, not daily ones");
    CLI11_PARSE(app, argc, argv);
    auto day = kickback::ParseDay(date);
    if (!day) {
        std::fprintf(stderr, "kickback-board-load: --date needs YYYY-MM-DD\n");
        return 2;
    }
    // Session s plays from seed + s, so sessions differ and the same command repeats them. Ranges
    // of neighbouring seeds overlap: --seed 1 with three sessions uses 1, 2 and 3, and --seed 2
    // would use 2 and 3 again.
    for (int s = 0; s < sessions; ++s)
        for (const auto& r :
             kickback::board::BotRuns(*day, runs, seed + static_cast<uint64_t>(s), !ordinary))
            std::printf("%s\n", kickback::RunToCode(r).c_str());
    return 0;
}

// Works in three stages: build the whole plan of submissions, let the client threads work through
// it, then ask every board what it holds and compare that with what was acknowledged. Returns 0
// when all the checks hold, 1 when one fails and 2 for unusable arguments.
int Send(int argc, char** argv) {
    CLI::App app{"a load of daily runs against running boards"};
    std::string boardsArg, codesFile, date;
    int clients = 200;
    size_t total = 10000;
    bool once = false;
    uint64_t seed = 1;
    app.add_option("--boards", boardsArg, "board URLs, comma-separated")->required();
    app.add_option("--codes", codesFile, "replay codes of real runs, one a line")->required();
    app.add_option("--date", date, "the day the codes are runs of")->required();
    app.add_option("--clients", clients)->check(CLI::Range(1, 2000));
    app.add_option("--total", total, "submissions in all");
    app.add_flag("--once", once, "each real run once and nothing else (a throughput figure)");
    bool noRetry = false;
    app.add_flag("--no-retry", noRetry,
                 "take a 503 as the answer (a board whose disk is full): then only what was "
                 "acknowledged must be stored");
    app.add_option("--seed", seed);
    CLI11_PARSE(app, argc, argv);

    std::vector<Url> boards;
    for (size_t at = 0; at <= boardsArg.size();) {
        size_t comma = std::min(boardsArg.find(',', at), boardsArg.size());
        auto u = ParseUrl(boardsArg.substr(at, comma - at));
        if (!u) {
            std::fprintf(stderr, "kickback-board-load: a board URL is http://HOST:PORT\n");
            return 2;
        }
        boards.push_back(*u);
        at = comma + 1;
    }
    std::vector<std::string> codes;
    {
        std::ifstream in(codesFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) codes.push_back(line);
    }
    auto day = kickback::ParseDay(date);
    if (codes.empty() || !day) {
        std::fprintf(stderr, "kickback-board-load: no codes in %s, or no --date\n",
                     codesFile.c_str());
        return 2;
    }
    const std::string runsPath = "/v1/daily/" + date + "/runs";

    std::mt19937_64 rng(seed);
    // One install per code, at the same index. The first sending, any repeat and the final lookup
    // must all use installs[i], or the lookup would ask for a run under the wrong install.
    std::vector<std::string> installs;
    for (size_t i = 0; i < codes.size(); ++i)
        installs.push_back(Install(rng));
    std::vector<Submission> plan;
    // Every real run is planned once before anything else, whatever --total says. The loop below
    // only fills up to the total, so with 500 codes and a total of 300 it adds nothing.
    for (size_t i = 0; i < codes.size(); ++i)
        plan.push_back({Kind::Real, installs[i], runsPath, Body(installs[i], codes[i]), i});
    if (!once) {
        // A run edited to claim more, another day's address, a crafted run over the frame
        // bound, garbage, a cut code, a body over the limit; and real runs sent again.
        auto edited = [&](size_t i, auto change) {
            // Decoding, changing and encoding again gives a code that is still well formed, so the
            // board has to refuse it for what it claims and not for its shape. It needs codes that
            // decode to a run.
            auto r = kickback::RunFromCode(codes[i]).run;
            change(*r);
            return kickback::RunToCode(*r);
        };
        while (plan.size() < total) {
            const size_t i = rng() % codes.size();
            const auto k = static_cast<Kind>(rng() % static_cast<int>(Kind::Count));
            const std::string who = Install(rng);
            Submission s{k, who, runsPath, "", i};
            switch (k) {
                // A repeat carries the same install and code as the first sending. The board must
                // answer it with 200 as well, yet still hold the run once.
                case Kind::Real:
                    s.install = installs[i];
                    s.body = Body(installs[i], codes[i]);
                    break;
                case Kind::Edited:
                    s.body = Body(who, edited(i, [](kickback::RunRecord& r) { r.score += 25; }));
                    break;
                case Kind::Garbage:
                    // This is valid JSON with the wrong types, a number for the install and an
                    // array for the code, so it gets past a parser and tests the checks on the
                    // fields.
                    s.body = "{\"install\": 7, \"code\": [\"' OR 1=1 --\"]}";
                    break;
                case Kind::Truncated:
                    s.body = Body(who, codes[i].substr(0, codes[i].size() / 2));
                    break;
                case Kind::Oversized:
                    s.body = Body(who, codes[i] + std::string(9000, 'A'));
                    break;
                case Kind::OtherDay:
                    // The code stays a run of the given day and only the address names the day
                    // before, so the two disagree.
                    s.path = "/v1/daily/" + kickback::FormatDay(*day - 1) + "/runs";
                    s.body = Body(who, codes[i]);
                    break;
                case Kind::OverLimit:
                    s.body = Body(who, edited(i, [](kickback::RunRecord& r) {
                                      r.frames = kickback::kMaxRunFrames;
                                  }));
                    break;
                default:
                    break;
            }
            plan.push_back(std::move(s));
        }
        // Without the shuffle all the first sendings would go out ahead of the bad submissions and
        // repeats. With --once the plan keeps the order of the file.
        std::shuffle(plan.begin(), plan.end(), rng);
    }

    // Clients claim work through next++, so each submission goes to exactly one of them. The mutex
    // guards the latencies, outcomes and acknowledged; the plan is only read once the threads
    // start.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<double> latencies, verifiedLatencies;
    std::map<std::string, int> outcomes;  // "kind status"
    std::vector<int> acknowledged(codes.size(), 0);
    std::atomic<int> retries{0}, wrong{0};
    const auto started = Clock::now();
    auto client = [&](int index) {
        // Each client keeps its own connection to each board, so clients never wait on one another
        // for a connection.
        std::vector<std::unique_ptr<httplib::Client>> conns;
        for (const Url& u : boards) {
            conns.push_back(std::make_unique<httplib::Client>(u.host, u.port));
            conns.back()->set_connection_timeout(5, 0);
            conns.back()->set_read_timeout(60, 0);
        }
        // Clients start on different boards: with two boards, even indexes begin at the first and
        // odd ones at the second.
        size_t b = static_cast<size_t>(index) % boards.size();
        for (size_t n; (n = next++) < plan.size();) {
            const Submission& s = plan[n];
            for (int attempt = 0;; ++attempt) {
                // The clock restarts with each attempt, so a recorded latency is that of the final
                // attempt alone, without earlier tries or waits.
                const auto t0 = Clock::now();
                auto res = conns[b]->Post(s.path.c_str(), s.body, "application/json");
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // Status 0 stands for no HTTP answer at all, such as a refused connection or a
                // timeout. The board may have stored the run before the reply was lost, so a retry
                // can be a duplicate.
                const int status = res ? res->status : 0;
                // Not acknowledged (a board gone, busy, or its database away): a client sends
                // again, to whichever board answers.
                if (status == 0 || (status == 503 && !noRetry) || status == 429) {
                    ++retries;
                    b = (b + 1) % boards.size();
                    // Retry-After is read as seconds and the wait is capped at two seconds: "1"
                    // waits 1000 ms, "30" waits 2000 ms, and no header 200 ms.
                    int wait = 200;
                    if (res && res->has_header("Retry-After"))
                        wait = 1000 * std::atoi(res->get_header_value("Retry-After").c_str());
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 2000)));
                    // After 601 attempts the last status is taken as the answer, so a dead board
                    // can't hold a client for ever. For a real run that counts as a wrong answer,
                    // except a 503 under --no-retry.
                    if (attempt < 600) continue;
                }
                // Taken only once an answer is final, so no client holds the lock during a request
                // or a sleep.
                std::lock_guard lock(mutex);
                latencies.push_back(ms);
                ++outcomes[std::string(kKindNames[static_cast<int>(s.kind)]) + " " +
                           std::to_string(status)];
                // A real run has to end in 200, or in 503 under --no-retry. For every other kind
                // 200 is the wrong answer, and any other final status counts as refused.
                if (s.kind == Kind::Real) {
                    if (status == 200) {
                        ++acknowledged[s.real];
                        verifiedLatencies.push_back(ms);
                    } else if (!(noRetry && status == 503)) {
                        ++wrong;
                    }
                } else if (status == 200) {
                    ++wrong;
                }
                break;
            }
            b = (b + 1) % boards.size();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(client, i);
    // The joins must come first: the figures below read the shared vectors and map without the
    // mutex.
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    // Sorts its own copy and takes the value at p times the size, rounded down: ten values at 0.5
    // give index 5, the sixth smallest. The min keeps the index inside the vector, and no values
    // give 0.
    auto pct = [](std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    };
    std::printf("submissions=%zu clients=%d boards=%zu seconds=%.2f retries=%d\n", plan.size(),
                clients, boards.size(), seconds, retries.load());
    for (auto& [k, n] : outcomes)
        std::printf("  %-16s %d\n", k.c_str(), n);
    std::printf("latency_ms all p50=%.1f p99=%.1f; real runs p50=%.1f p99=%.1f\n",
                pct(latencies, 0.5), pct(latencies, 0.99), pct(verifiedLatencies, 0.5),
                pct(verifiedLatencies, 0.99));
    // The rate divides the distinct real runs by the time of the whole load. Repeats and bad
    // submissions lengthen that time without being counted, so it is a throughput figure only with
    // --once.
    std::printf("real_runs=%zu per_second=%.1f\n", codes.size(),
                static_cast<double>(codes.size()) / seconds);

    // Every acknowledged run on every board, once, with the same rank everywhere, and the
    // count of entries the same as the runs found.
    int missing = 0, differing = 0, present = 0, storedUnacknowledged = 0;
    std::vector<std::unique_ptr<httplib::Client>> conns;
    for (const Url& u : boards)
        conns.push_back(std::make_unique<httplib::Client>(u.host, u.port));
    // Finds a value by text search and not by parsing: the key must be followed by a colon and one
    // space, which with the two quotes make the 4 added. In {"rank": 3, "of": 120}, "rank" gives 3
    // and "of" gives 120. An absent key gives an empty string.
    auto field = [](const std::string& body, const std::string& key, size_t from = 0) {
        auto at = body.find("\"" + key + "\": ", from);
        if (at == std::string::npos) return std::string();
        at += key.size() + 4;
        return body.substr(at, body.find_first_of(",}", at) - at);
    };
    // A board killed mid-load is checked once it is back.
    for (auto& c : conns)
        for (int i = 0; i < 600 && !c->Get(("/v1/daily/" + date + "/top?n=1").c_str()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The top lists are compared as whole bodies, so boards must agree in text as well as in
    // order. A board that doesn't answer leaves an empty string and shows up as differing.
    std::vector<std::string> tops, counts;
    for (auto& c : conns) {
        auto res = c->Get(("/v1/daily/" + date + "/top?n=100").c_str());
        tops.push_back(res ? res->body : "");
        counts.push_back(res ? field(res->body, "of") : "");
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        std::string first;
        bool found = false;
        // Each board's answer becomes a key such as "3/120", rank and entries, compared with the
        // first board's. found keeps the last board's answer; a run held by some boards only still
        // shows, because its keys differ.
        for (size_t k = 0; k < conns.size(); ++k) {
            auto res = conns[k]->Get(("/v1/daily/" + date + "/around/" + installs[i]).c_str());
            // Any status but 200 is read as an empty body, which has no rank and so counts as not
            // found.
            const std::string body = res && res->status == 200 ? res->body : "";
            const std::string rank = field(body, "rank");
            found = !rank.empty() && rank != "null";
            const std::string key = rank + "/" + field(body, "of");
            if (k == 0)
                first = key;
            else if (key != first)
                ++differing;
        }
        if (found) ++present;
        if (acknowledged[i] && !found) ++missing;
        if (!acknowledged[i] && found) ++storedUnacknowledged;
    }
    for (size_t i = 1; i < tops.size(); ++i)
        if (tops[i] != tops[0]) ++differing;
    // This is what proves a run was stored once: a second entry, or an accepted bad run, would
    // push the board's count above the runs found. It also means the day must be empty before the
    // load, since five older entries would fail it.
    for (const std::string& of : counts)
        if (of != std::to_string(present)) ++differing;
    const int unacknowledged =
        static_cast<int>(std::count(acknowledged.begin(), acknowledged.end(), 0));
    std::printf(
        "stored=%d acknowledged=%zu missing=%d differing=%d unacknowledged=%d "
        "stored_unacknowledged=%d wrong_answers=%d\n",
        present, codes.size() - static_cast<size_t>(unacknowledged), missing, differing,
        unacknowledged, storedUnacknowledged, wrong.load());
    // Normally every real run must have been acknowledged in the end. Under --no-retry some may go
    // without, but then none of those may be on a board: a 503 must mean nothing was stored.
    const bool ok = missing == 0 && differing == 0 && wrong == 0 &&
                    (noRetry ? storedUnacknowledged == 0 : unacknowledged == 0);
    std::printf("%s\n", ok ? "load: every acknowledged run stored once, ranks alike on every "
                             "board, every bad one refused"
                           : "load: FAILED");
    return ok ? 0 : 1;
}

// Waits until a board's day holds at least `count` entries: a fault is made mid-load.
int WaitFor(int argc, char** argv) {
    CLI::App app{"wait until a board holds some entries"};
    std::string board, date;
    int64_t count = 1;
    double seconds = 120;
    app.add_option("--board", board, "the board's URL")->required();
    app.add_option("--date", date, "the day")->required();
    app.add_option("--entries", count, "entries to wait for");
    app.add_option("--seconds", seconds, "the longest wait");
    CLI11_PARSE(app, argc, argv);
    auto u = ParseUrl(board);
    if (!u) return 2;
    httplib::Client c(u->host, u->port);
    // The deadline is on the steady clock, so a change of the system time neither shortens nor
    // stretches the wait. A board that doesn't answer is simply asked again until then.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (auto res = c.Get(("/v1/daily/" + date + "/top?n=1").c_str())) {
            auto at = res->body.find("\"of\": ");
            // The 6 skips the quoted key, colon and space, and atoll stops at the first character
            // that is no digit.
            if (at != std::string::npos && std::atoll(res->body.c_str() + at + 6) >= count)
                return 0;
        }
        // The pause is short so that the caller can act soon after the count is reached, while the
        // load is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "kickback-board-load: the board never held %lld entries\n",
                 static_cast<long long>(count));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Each verb gets argv moved on by one, so the verb sits where CLI11 expects the program's name
    // and is not parsed as an option.
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "runs") return Runs(argc - 1, argv + 1);
    if (verb == "send") return Send(argc - 1, argv + 1);
    if (verb == "wait-for") return WaitFor(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: kickback-board-load runs|send [options]; --help after either\n");
    return 2;
}
