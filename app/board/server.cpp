/*
 * Serves the daily boards over HTTP: one route takes a run, three read a day's board. Requests
 * pass the per-address limit first, then their route; a submitted run is decoded, looked up by
 * hash, replayed by the verifier and stored through the board. Refusals leave as a status with a
 * JSON `error` sentence, and exceptions thrown in a route become 503 or 500. Routes() sets this up
 * in the constructor, so Listen() has just to bind and serve.
 */
#include "app/board/server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <regex>

#include "app/board/json.hpp"
#include "app/board/run_checks.hpp"
#include "app/board/sha256.hpp"
#include "game/data/board_name.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/host/numbers.hpp"

namespace kickback::board {

namespace {

// Entries shown above and below an install's own.
constexpr int kReach = 5;
constexpr int kMaxTop = 100;

void Answer(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json");
}

// A retryAfter of 0 leaves the header out. The reason goes through JsonString, so quotes inside it
// cannot break the object.
void Refuse(httplib::Response& res, int status, const std::string& why, int retryAfter = 0) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    Answer(res, status, "{\"error\": " + JsonString(why) + "}");
}

// Metres as the game's closing line prints them: whole, halves away from zero.
std::string Metres(double score) {
    return kb::FormatWhole(static_cast<float>(score));
}

std::string EntriesJson(const std::vector<Entry>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i) out += ", ";
        // One element reads {"rank": 3, "name": null, "metres": 120, "you": true}; `you` is left
        // out where it is false.
        out += "{\"rank\": " + std::to_string(e.rank) +
               ", \"name\": " + (e.name ? JsonString(*e.name) : "null") +
               ", \"metres\": " + Metres(e.score) + (e.you ? ", \"you\": true" : "") + "}";
    }
    return out + "]";
}

std::string StandingJson(double metres, const Standing& s) {
    // A missing rank is written as 0 here, while the around route writes null.
    return "{\"metres\": " + Metres(metres) + ", \"rank\": " + std::to_string(s.rank.value_or(0)) +
           ", \"of\": " + std::to_string(s.of) + ", \"best\": " + Metres(s.best) + "}";
}

}  // namespace

// The bursts follow from the rates: 12 a minute gives 6, 600 a minute gives 120. They stay at 1 or
// more because a bucket that cannot hold a whole token would refuse its key forever. Routes() uses
// http_, so it has to run after the initialisers.
BoardServer::BoardServer(Board& board, Verifier& verifier, const ServerOptions& options)
    : board_(board),
      verifier_(verifier),
      options_(options),
      installs_(options.installPerMinute, std::max(1.0, options.installPerMinute / 2)),
      addresses_(options.addressPerMinute, std::max(1.0, options.addressPerMinute / 5)),
      http_(std::make_unique<httplib::Server>()) {
    Routes();
}

// Defined here, where httplib::Server is complete: the header just declares it, and unique_ptr
// needs the full type to delete it.
BoardServer::~BoardServer() = default;

bool BoardServer::Listen() {
    // The library listens with a backlog of 5: a burst of new connections past that waits for
    // the client's SYN to be sent again, a second later. Listening again widens it.
    int fd = -1;
    // This replaces the library's own socket setup, so SO_REUSEADDR is set by hand; it lets a
    // restarted board bind while old connections linger. `fd` gets its value during bind_to_port.
    http_->set_socket_options([&fd](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        fd = sock;
    });
    if (!http_->bind_to_port(options_.host, options_.port)) return false;
    if (fd >= 0) ::listen(fd, 1024);
    // Blocks the calling thread until Stop() is called from another.
    return http_->listen_after_bind();
}

void BoardServer::Stop() {
    http_->stop();
}

// Must run before Listen(). Several handlers keep `this`, so this object, the board and the
// verifier have to outlive the serving.
void BoardServer::Routes() {
    httplib::Server& s = *http_;
    const int threads = options_.httpThreads;
    // The library takes ownership of the pool. A submission holds its thread while its replay is
    // pending, so this number also bounds how many can wait at once.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    s.set_payload_max_length(kMaxBody);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    // A page on another origin may read every answer and POST JSON; nothing rides on cookies.
    s.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error answers made by the routes too; a body already written
        // by Refuse stays.
        if (!res.body.empty()) return;
        const char* why = res.status == 413   ? "the request is larger than 8 KiB"
                          : res.status == 404 ? "there is nothing here"
                          : res.status == 405 ? "that method is not served here"
                                              : "the request cannot be read";
        Refuse(res, res.status, why);
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                // Rethrown to sort it by type. The details go to stderr, and the client gets a
                // general sentence.
                std::rethrow_exception(ep);
            } catch (const StoreUnavailable& e) {
                std::fprintf(stderr, "kickback-board: %s\n", e.what());
                Refuse(res, 503, "the board cannot reach its database; try again soon", 5);
                return;
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            std::fprintf(stderr, "kickback-board: a request failed: %s\n", what.c_str());
            Refuse(res, 500, "the board failed to answer");
        });
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Preflights pass without costing a token. Unhandled lets routing go on; Handled sends
        // `res` as it stands.
        if (req.method == "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        int wait = 0;
        if (!addresses_.Take(req.remote_addr, wait)) {
            Refuse(res, 429, "too many requests from this address; try again later", wait);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A browser asks this before it posts application/json across origins, which is why
    // Content-Type is named. It may remember the answer for 86400 seconds, a day.
    s.Options(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Max-Age", "86400");
    });

    // Checks a submission from cheap to dear: fields, rate, date, code, a lookup by hash, and last
    // the replay. A new check belongs before the costlier ones.
    s.Post(
        R"(/v1/daily/([^/]+)/runs)", [this](const httplib::Request& req, httplib::Response& res) {
            std::optional<JsonObject> body = ParseFlatObject(req.body);
            if (!body) return Refuse(res, 400, "the body is not a JSON object of strings");
            // Gives nullptr for an absent key, a pointer to an empty optional for null, and
            // otherwise a pointer to the string. The pointers reach into `body`.
            auto field = [&](const char* key) -> const std::optional<std::string>* {
                auto it = body->find(key);
                return it == body->end() ? nullptr : &it->second;
            };
            const auto* install = field("install");
            const auto* code = field("code");
            const auto* name = field("name");
            if (!install || !*install) return Refuse(res, 400, "the install id is missing");
            if (!code || !*code) return Refuse(res, 400, "the replay code is missing");
            if (!IsInstallId(**install))
                return Refuse(res, 400, "the install id must be 32 lowercase hexadecimal digits");
            // A null name counts as no name, whereas a null install or code is refused as missing.
            if (name && *name && !IsBoardName(**name))
                return Refuse(res, 400, "that is not a board name");
            const std::optional<int32_t> day = ParseDay(req.matches[1]);
            if (!day) return Refuse(res, 400, "the date must be a real day written YYYY-MM-DD");
            int wait = 0;
            // Charged after the checks of form, so a malformed request costs the install nothing,
            // but before the decoding and the replay.
            if (!installs_.Take(**install, wait))
                return Refuse(res, 429, "too many runs from this install; try again later", wait);
            const int32_t today = UtcToday();
            // With today as day 20000, days 20000 and 19999 pass, so a run finished just before
            // midnight UTC can still be sent after it.
            if (*day != today && *day != today - 1)
                return Refuse(res, 422, "the board takes only today's and yesterday's runs (UTC)");

            CodeCheck check = CheckCode(**code, *day);
            if (!check.run) return Refuse(res, check.status, check.error);
            // Hashes the run encoded anew, not the text sent, so two codes that decode to the same
            // record count as one run.
            const std::string hash = Sha256Hex(EncodeRun(*check.run, false));
            Standing standing;
            // Looked up before the replay, to spare that work for runs already known.
            switch (board_.Look(*day, **install, hash, standing)) {
                case Seen::Same:
                    // A retry of a run already kept (or a queued run sent again under a name
                    // drawn since): answered without playing it again.
                    if (name && *name) board_.Rename(*day, **install, **name);
                    return Answer(res, 200, StandingJson(check.run->score, standing));
                case Seen::Taken:
                    return Refuse(res, 409, "this run is already on the board for another player");
                case Seen::New:
                    break;
            }
            // No future means that the run was not taken on. The client is told to wait 2 seconds,
            // and nothing is stored.
            std::optional<std::future<Verdict>> pending = verifier_.Submit(*check.run);
            if (!pending) return Refuse(res, 503, "the board is busy; try again soon", 2);
            // Waits for the verdict. An exception carried by the future ends up in the exception
            // handler.
            Verdict v = pending->get();
            switch (v.kind) {
                case Verdict::Kind::Matched:
                    break;
                case Verdict::Kind::Differs:
                    return Refuse(res, 422,
                                  "the run does not replay as recorded: it flies " +
                                      Metres(v.replayed.score) + " m, not " +
                                      Metres(check.run->score) + " m");
                case Verdict::Kind::NotEnded:
                    return Refuse(res, 422, "the run does not end where it was recorded to");
                case Verdict::Kind::TooSlow:
                    return Refuse(res, 422, "the run took too long to replay");
                case Verdict::Kind::Failed:
                    return Refuse(res, 422, "the run could not be replayed");
            }
            NewRun run;
            run.day = *day;
            run.install = **install;
            if (name && *name) run.name = **name;
            // Score and frames come from the board's own replay, not from the record that was
            // sent.
            run.score = v.replayed.score;
            run.frames = v.replayed.frames;
            run.hash = hash;
            run.code = **code;
            run.replay = std::move(v.replayFile);
            // Another request may have stored the same run during the replay, so Keep's answer is
            // checked for Taken again. Other results share the ordinary 200.
            if (board_.Keep(run, standing) == Seen::Taken)
                return Refuse(res, 409, "this run is already on the board for another player");
            Answer(res, 200, StandingJson(run.score, standing));
        });

    s.Get(R"(/v1/daily/([^/]+)/top)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::optional<int32_t> day = ParseDay(req.matches[1]);
        if (!day) return Refuse(res, 400, "the date must be a real day written YYYY-MM-DD");
        int n = 10;
        if (req.has_param("n")) {
            const std::string v = req.get_param_value("n");
            // One to three digits, so stoi can neither throw nor overflow. 0 and 101 then fail the
            // range, and 007 counts as 7.
            static const std::regex kWhole("[0-9]{1,3}");
            if (!std::regex_match(v, kWhole) || std::stoi(v) < 1 || std::stoi(v) > kMaxTop)
                return Refuse(res, 400, "n must be a whole number from 1 to 100");
            n = std::stoi(v);
        }
        int64_t of = 0;
        std::vector<Entry> top = board_.Top(*day, n, of);
        Answer(res, 200,
               "{\"date\": " + JsonString(FormatDay(*day)) + ", \"of\": " + std::to_string(of) +
                   ", \"entries\": " + EntriesJson(top) + "}");
    });

    s.Get(R"(/v1/daily/([^/]+)/around/([^/]+))", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
        const std::optional<int32_t> day = ParseDay(req.matches[1]);
        if (!day) return Refuse(res, 400, "the date must be a real day written YYYY-MM-DD");
        const std::string install = req.matches[2];
        if (!IsInstallId(install))
            return Refuse(res, 400, "the install id must be 32 lowercase hexadecimal digits");
        Standing you;
        std::vector<Entry> around = board_.Around(*day, install, kReach, you);
        Answer(res, 200,
               "{\"date\": " + JsonString(FormatDay(*day)) + ", \"of\": " + std::to_string(you.of) +
                   ", \"rank\": " + (you.rank ? std::to_string(*you.rank) : "null") +
                   ", \"entries\": " + EntriesJson(around) + "}");
    });

    s.Get(R"(/v1/daily/([^/]+)/best\.kbrun)",
          [this](const httplib::Request& req, httplib::Response& res) {
              const std::optional<int32_t> day = ParseDay(req.matches[1]);
              if (!day) return Refuse(res, 400, "the date must be a real day written YYYY-MM-DD");
              std::optional<std::vector<uint8_t>> best = board_.Best(*day);
              if (!best) return Refuse(res, 404, "no run is on that day's board yet");
              // The string serves as a byte buffer; built from a range, it keeps zero bytes.
              res.set_content(std::string(best->begin(), best->end()), "application/octet-stream");
          });
}

}  // namespace kickback::board
