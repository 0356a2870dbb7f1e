/*
 * Uploads finished daily runs to an online board and fetches a day's standings and best flight. A
 * submitted run goes into a queue mirrored on disk, Flush posts the front one, and Answered either
 * drops it or sets the time of the next try; BeginFrame drives polling and retries. Submissions go
 * out one at a time, while Open and FetchBest send their requests independently and number them to
 * ignore outdated answers. Replies are checked field by field before they reach the shown state.
 */
#include "game/board/board_client.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "game/board/json.hpp"
#include "game/data/board_name.hpp"
#include "game/replay/beside_save.hpp"

#ifndef KB_BOARD_URL
#define KB_BOARD_URL ""
#endif

namespace kickback {

namespace {

// After a failed try: 5 s, then twice as long each time, at most 5 minutes.
constexpr double kFirstWait = 5, kLongestWait = 300;
constexpr size_t kLongestReason = 90;
constexpr int kTopRows = 10;

// A missing field (null) fails here, so callers may pass Find's result directly. The upper bound
// of 1e9 used by the callers keeps the later casts to int in range.
bool Whole(const Json* j, double lo, double hi) {
    return j && j->IsNumber() && j->number >= lo && j->number <= hi &&
           j->number == std::floor(j->number);
}

std::optional<BoardRow> ParseRow(const Json& j) {
    if (j.kind != Json::Kind::Object) return std::nullopt;
    const Json* rank = j.Find("rank");
    const Json* metres = j.Find("metres");
    const Json* name = j.Find("name");
    const Json* you = j.Find("you");
    // Rank must be a whole number from 1, while metres may have a fraction and may be 0.
    if (!Whole(rank, 1, 1e9) || !metres || !metres->IsNumber() || metres->number < 0 ||
        metres->number > 1e9)
        return std::nullopt;
    BoardRow row;
    row.rank = static_cast<int>(rank->number);
    row.metres = metres->number;
    // The board takes only well-formed names; anything else is shown as no name at all.
    if (name && name->IsString() && IsBoardName(name->text)) row.name = name->text;
    row.you = you && you->kind == Json::Kind::Bool && you->boolean;
    return row;
}

}  // namespace

std::string BuiltInBoardUrl() {
    return KB_BOARD_URL;
}

// Rank 3 of 120 reads "#3 of 120 today" when the run's day is today, and otherwise ends in "on"
// and the date.
std::string SubmissionLine(const Submission& s, int32_t today) {
    switch (s.state) {
        case Submission::State::None:
            return {};
        case Submission::State::Queued:
            return "queued";
        case Submission::State::Refused:
            return s.reason;
        case Submission::State::Ranked: {
            std::string line = "#";  // appended: g++ 12 warns falsely on "#" + ...
            line += std::to_string(s.rank);
            line += " of ";
            line += std::to_string(s.of);
            line += s.day == today ? " today" : " on " + FormatDay(s.day);
            return line;
        }
    }
    return {};
}

// A rank beyond the total, such as 5 of 4, makes the whole answer unreadable, and Answered then
// keeps the run for a later try.
std::optional<SubmitAnswer> ParseSubmitAnswer(const std::string& body) {
    std::optional<Json> j = ParseJson(body);
    if (!j || j->kind != Json::Kind::Object) return std::nullopt;
    const Json* metres = j->Find("metres");
    const Json* rank = j->Find("rank");
    const Json* of = j->Find("of");
    if (!metres || !metres->IsNumber() || !Whole(rank, 1, 1e9) || !Whole(of, 1, 1e9) ||
        rank->number > of->number)
        return std::nullopt;
    return SubmitAnswer{metres->number, static_cast<int>(rank->number),
                        static_cast<int>(of->number)};
}

// One malformed row rejects the whole board rather than leaving a gap in the ranks. The total may
// be 0 here, for a day without runs.
std::optional<DayBoard> ParseDayBoard(const std::string& body) {
    std::optional<Json> j = ParseJson(body);
    if (!j || j->kind != Json::Kind::Object) return std::nullopt;
    const Json* of = j->Find("of");
    const Json* entries = j->Find("entries");
    if (!Whole(of, 0, 1e9) || !entries || entries->kind != Json::Kind::Array) return std::nullopt;
    DayBoard b;
    b.state = DayBoard::State::Ready;
    b.of = static_cast<int>(of->number);
    for (const Json& e : entries->items) {
        std::optional<BoardRow> row = ParseRow(e);
        if (!row) return std::nullopt;
        // Copied before the next line moves the row away.
        if (row->you) b.you = *row;
        b.top.push_back(std::move(*row));
    }
    return b;
}

std::string RefusalReason(int status, const std::string& body) {
    std::string reason;
    if (std::optional<Json> j = ParseJson(body); j && j->kind == Json::Kind::Object) {
        if (const Json* e = j->Find("error"); e && e->IsString()) {
            for (char c : e->text) {
                if (reason.size() >= kLongestReason) break;
                // Keeps printable ASCII only. Bytes of 0x80 and above fail one of the two tests
                // whether char is signed or not.
                if (c >= 0x20 && c < 0x7f) reason += c;
            }
        }
    }
    if (reason.empty()) reason = "the board refused this run (" + std::to_string(status) + ")";
    return reason;
}

// Without a usable address and an HTTP client the board stays off: neither identity nor queue is
// read, and the public calls check on_ before touching http_.
BoardClient::BoardClient(const std::string& url, std::unique_ptr<kb::HttpClient> http,
                         std::function<double()> now)
    : http_(std::move(http)), now_(std::move(now)) {
    std::optional<kb::WebAddress> address = url.empty() ? std::nullopt : kb::ParseWebAddress(url);
    on_ = address && http_;
    if (!on_) return;
    url_ = address->origin + address->path;
    identity_ = LoadOrMakeBoardIdentity(BesideSave(kBoardIdFile));
    queue_ = ReadRunQueue(BesideSave(kBoardQueueFile));
}

double BoardClient::Now() const {
    if (now_) return now_();
    using namespace std::chrono;
    // A steady clock, so changing the system time neither shortens nor stretches a retry wait.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string BoardClient::DayPath(int32_t day) const {
    return url_ + "/v1/daily/" + FormatDay(day);
}

void BoardClient::Send(kb::HttpRequest r, std::function<void(kb::HttpResponse)> done) {
    http_->Send(std::move(r), std::move(done));
}

void BoardClient::NewName() {
    if (!on_) return;
    identity_.name = DrawBoardName(identity_.name);
    WriteBoardIdentity(BesideSave(kBoardIdFile), identity_);
}

void BoardClient::Submit(const RunRecord& run) {
    if (!on_ || !run.daily || !run.ended) return;
    std::string code = RunToCode(run);
    last_ = {};
    last_.day = run.day;
    if (code.size() > kMaxQueuedCode) {
        last_.state = Submission::State::Refused;
        last_.reason = "this run is too long for the board";
        return;
    }
    queue_.push_back({run.day, code});
    // Saved before sending, so the run survives the program closing before an answer comes.
    WriteRunQueue(BesideSave(kBoardQueueFile), queue_);
    lastCode_ = std::move(code);
    last_.state = Submission::State::Queued;
    // A new run is worth a try at once, whatever the last failure said.
    nextTry_ = 0;
    // If another run is on its way this returns at once; the Flush after that run's answer carries
    // on with the queue.
    Flush();
}

// Looks the run up by value, not by position; a run no longer queued leaves the file untouched.
void BoardClient::Drop(const QueuedRun& run) {
    auto it = std::find(queue_.begin(), queue_.end(), run);
    if (it == queue_.end()) return;
    queue_.erase(it);
    WriteRunQueue(BesideSave(kBoardQueueFile), queue_);
}

void BoardClient::Flush() {
    if (!on_ || sending_ || queue_.empty() || Now() < nextTry_) return;
    // The board takes today's and yesterday's runs only; older ones would only be refused.
    const int32_t today = UtcToday();
    const size_t before = queue_.size();
    // With today as day 200, runs of days 199 and 200 stay and one of day 198 goes.
    std::erase_if(queue_, [today](const QueuedRun& q) { return q.day < today - 1; });
    if (queue_.size() != before) WriteRunQueue(BesideSave(kBoardQueueFile), queue_);
    if (queue_.empty()) return;
    QueuedRun run = queue_.front();
    kb::HttpRequest r;
    r.method = "POST";
    r.url = DayPath(run.day) + "/runs";
    // The name is read at sending time, so a run queued before NewName goes out under the new
    // name.
    r.body = "{\"install\": " + JsonString(identity_.install) +
             ", \"name\": " + JsonString(identity_.name) + ", \"code\": " + JsonString(run.code) +
             "}";
    sending_ = true;
    Send(std::move(r), [this, run](kb::HttpResponse answer) {
        // The order matters: Flush would return while sending_ is set, and Answered must set
        // nextTry_ first, or a failed run would be posted again immediately.
        sending_ = false;
        Answered(run, answer);
        Flush();
    });
}

// Three outcomes: ranked, refused for good, or kept for later. 408 (timeout) and 429 (too many
// requests) are passing conditions, so they wait like a failed connection, as does a 200 with an
// unreadable body.
void BoardClient::Answered(const QueuedRun& sent, const kb::HttpResponse& r) {
    // The queue may hold older runs, and their answers must not overwrite the line shown for the
    // newest one.
    const bool latest = sent.code == lastCode_;
    if (r.status == 200) {
        std::optional<SubmitAnswer> a = ParseSubmitAnswer(r.body);
        if (a) {
            // Acknowledged: out of the queue before anything else, so it is never sent again.
            Drop(sent);
            wait_ = 0;
            if (latest) {
                last_.state = Submission::State::Ranked;
                last_.rank = a->rank;
                last_.of = a->of;
            }
            return;
        }
    } else if (r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429) {
        // Refused for good: sending it again would be refused again.
        Drop(sent);
        if (latest) {
            last_.state = Submission::State::Refused;
            last_.reason = RefusalReason(r.status, r.body);
        }
        return;
    }
    // Not reached, busy, or an answer we cannot read: it waits in the queue for a later try.
    wait_ = wait_ > 0 ? std::min(wait_ * 2, kLongestWait) : kFirstWait;
    // Repeated failures wait 5, 10, 20, 40, 80, 160 and then 300 seconds. A delay named by the
    // server replaces this wait, at least 1 second and not capped at 300, while wait_ keeps its
    // doubled value for the next failure.
    double wait = wait_;
    if (r.retryAfter >= 0) wait = std::max(1.0, static_cast<double>(r.retryAfter));
    nextTry_ = Now() + wait;
}

// Two requests fill one board: the top rows, and the player's own surroundings. They may answer in
// either order, and only the first decides between Ready and Failed; without the second, just the
// player's own row may be missing.
void BoardClient::Open(int32_t day) {
    board_ = {};
    board_.day = day;
    if (!on_) {
        board_.state = DayBoard::State::Failed;
        return;
    }
    // Opening another day raises the counter, so a slow answer for the earlier day no longer
    // matches and is dropped.
    const uint64_t ask = ++boardAsk_;
    kb::HttpRequest top;
    top.url = DayPath(day) + "/top?n=" + std::to_string(kTopRows);
    Send(std::move(top), [this, ask, day](kb::HttpResponse r) {
        if (ask != boardAsk_) return;
        std::optional<DayBoard> b = r.status == 200 ? ParseDayBoard(r.body) : std::nullopt;
        if (!b) {
            board_.state = DayBoard::State::Failed;
            board_.error = r.status == 0 ? "the board cannot be reached" : "the board is busy";
            return;
        }
        // The player's row may have arrived first; it is saved across the replacement of the board
        // and wins over the one in the top rows.
        std::optional<BoardRow> you = board_.you;
        board_ = std::move(*b);
        board_.day = day;
        if (you) board_.you = you;
    });
    kb::HttpRequest around;
    around.url = DayPath(day) + "/around/" + identity_.install;
    Send(std::move(around), [this, ask](kb::HttpResponse r) {
        if (ask != boardAsk_ || r.status != 200) return;
        std::optional<DayBoard> b = ParseDayBoard(r.body);
        if (!b || !b->you) return;
        board_.you = b->you;
        // The larger total stays: if the top rows said 120 and this answer says 121, 121 is shown.
        if (board_.of < b->of) board_.of = b->of;
    });
}

// Has its own counter, so opening a board does not cancel a flight being fetched. A 404 means
// Missing, kept apart from Failed.
void BoardClient::FetchBest(int32_t day) {
    best_ = {};
    best_.day = day;
    if (!on_) {
        best_.state = BestFlight::State::Failed;
        return;
    }
    best_.state = BestFlight::State::Loading;
    const uint64_t ask = ++bestAsk_;
    kb::HttpRequest r;
    r.url = DayPath(day) + "/best.kbrun";
    r.maxBytes = kMaxRunFileBytes;
    Send(std::move(r), [this, ask, day](kb::HttpResponse answer) {
        if (ask != bestAsk_) return;
        if (answer.status == 404) {
            best_.state = BestFlight::State::Missing;
            return;
        }
        // Stays without a run for statuses other than 200, so the check below turns those into
        // Failed as well.
        RunDecode d;
        if (answer.status == 200)
            d = DecodeRun(
                std::span(reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size()),
                true);
        // Only a whole flight of that very day's world can be raced.
        if (!d.run || !d.run->ended || !d.run->daily || d.run->day != day || d.run->track.empty()) {
            best_.state = BestFlight::State::Failed;
            return;
        }
        best_.run = std::move(d.run);
        best_.state = BestFlight::State::Ready;
    });
}

// Runs read from the queue file at construction are sent from here, without waiting for a new
// Submit.
void BoardClient::BeginFrame(kb::Host&) {
    if (!on_) return;
    http_->Poll();
    if (!sending_ && !queue_.empty() && Now() >= nextTry_) Flush();
}

}  // namespace kickback
