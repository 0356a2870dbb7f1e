// The game's side of the daily board (docs/board.md): it sends every finished daily run,
// keeping it in a queue beside the save until the board has answered, and fetches the day's
// board and its best run for the DAILY panel and RACE #1. Every request is answered on a later
// frame; nothing here ever waits for the network. With no board address there is no board:
// nothing is made, kept or sent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/board_files.hpp"
#include "game/replay/run_file.hpp"
#include "platform/host/host.hpp"
#include "platform/net/http.hpp"

namespace kickback {

// The address this build was made with (the KB_BOARD_URL build setting), maybe empty.
std::string BuiltInBoardUrl();

// What became of the latest run sent.
struct Submission {
    enum class State { None, Queued, Ranked, Refused };
    State state = State::None;
    int32_t day = 0;
    int rank = 0, of = 0;
    std::string reason;  // Refused: the board's own words
};
// The results panel's line: "#12 of 340 today", "queued", the board's reason; empty for none.
std::string SubmissionLine(const Submission& s, int32_t today);

struct BoardRow {
    int rank = 0;
    std::string name;  // a board name, or "" for an install that sent none
    double metres = 0;
    bool you = false;
};

// One day's board as the DAILY panel shows it.
struct DayBoard {
    enum class State { Loading, Ready, Failed };
    State state = State::Loading;
    int32_t day = 0;
    int of = 0;                   // entries that day
    std::vector<BoardRow> top;    // the best, first first
    std::optional<BoardRow> you;  // the player's own entry, when there is one
    std::string error;
};

// The day's best run, for RACE #1.
struct BestFlight {
    enum class State { None, Loading, Ready, Missing, Failed };
    State state = State::None;
    int32_t day = 0;
    std::optional<RunRecord> run;
};

// The answers' shapes (docs/board.md); nothing for an answer of another shape.
struct SubmitAnswer {
    double metres = 0;
    int rank = 0, of = 0;
};
std::optional<SubmitAnswer> ParseSubmitAnswer(const std::string& body);
std::optional<DayBoard> ParseDayBoard(const std::string& body);
// The "error" of a refusal, made safe to show (printable, at most a line); a plain phrase for
// an answer without one.
std::string RefusalReason(int status, const std::string& body);

class BoardClient : public kb::HostService {
public:
    static BoardClient* Of(kb::Host& host) { return host.FindService<BoardClient>(); }

    // `url` as ParseWebAddress takes it; anything else (or empty) makes a client that is off.
    // `now` is a clock in seconds for the waits between attempts (steady time by default).
    BoardClient(const std::string& url, std::unique_ptr<kb::HttpClient> http,
                std::function<double()> now = {});

    bool On() const { return on_; }
    const std::string& Url() const { return url_; }

    // ---- who the player is ----
    const BoardIdentity& Identity() const { return identity_; }
    // Draws another name and keeps it.
    void NewName();

    // ---- runs ----
    // A finished daily run: kept in the queue and sent when the board can be reached.
    void Submit(const RunRecord& run);
    const Submission& LastSubmission() const { return last_; }
    size_t Queued() const { return queue_.size(); }
    // Sends the queue now if nothing is on its way (also tried every few seconds by itself).
    void Flush();

    // ---- the DAILY panel ----
    // Asks for the day's top ten and the player's place; Day() has them once answered.
    void Open(int32_t day);
    const DayBoard& Day() const { return board_; }
    // Asks for the day's best run; Best() has it once answered.
    void FetchBest(int32_t day);
    const BestFlight& Best() const { return best_; }

    void BeginFrame(kb::Host& host) override;

private:
    std::string DayPath(int32_t day) const;
    void Send(kb::HttpRequest r, std::function<void(kb::HttpResponse)> done);
    void Answered(const QueuedRun& sent, const kb::HttpResponse& r);
    void Drop(const QueuedRun& run);
    double Now() const;

    bool on_ = false;
    std::string url_;
    std::unique_ptr<kb::HttpClient> http_;
    std::function<double()> now_;
    BoardIdentity identity_;
    std::vector<QueuedRun> queue_;
    bool sending_ = false;
    double nextTry_ = 0;
    double wait_ = 0;  // seconds until the next try after a failure; doubles up to a limit
    Submission last_;
    std::string lastCode_;
    DayBoard board_;
    BestFlight best_;
    uint64_t boardAsk_ = 0, bestAsk_ = 0;  // only the latest ask's answers count
};

}  // namespace kickback
