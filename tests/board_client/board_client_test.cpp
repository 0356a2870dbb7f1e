// The game's side of the daily board against a network the test answers: what it sends, what
// each answer does to the queue beside the save and to the results panel's line, that a run
// is sent until acknowledged and never after, and the files it keeps.
#include "game/board/board_client.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/board/json.hpp"
#include "game/data/board_name.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/files/files.hpp"
#include "tests/board_client/board_fixture.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

// A client over a network that waits for the test to answer, a clock the test moves by hand, and a
// fresh directory for its files. The clock callback holds this object's address, so a Board has to
// stay where it was made.
struct Board {
    std::string dir = MakeTempDir("kickback-board-client");
    // Shared with the FakeHttp of each client made here, so requests logged before a restart still
    // count after it.
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    double clock = 1000;
    kb::Host host{kb::HostConfig{}};
    std::unique_ptr<BoardClient> client;

    explicit Board(const std::string& url = kBoardUrl) {
        // Set before the client is made: the client is handed no directory, and the tests look for
        // its files here.
        kb::SetPersistentDataPath(dir);
        Restart(url);
    }
    ~Board() {
        client.reset();
        kb::SetPersistentDataPath("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The game started again on the same device.
    void Restart(const std::string& url = kBoardUrl) {
        // Without this the assignment below would build the new client before destroying the old
        // one, and two would be alive over the same files.
        client.reset();
        client = std::make_unique<BoardClient>(url, std::make_unique<FakeHttp>(net),
                                               [this] { return clock; });
    }
    void Frame() { client->BeginFrame(host); }
    std::string At(const char* name) const { return dir + "/" + name; }
};

TEST(BoardClient, ARunIsSentWithTheInstallAndNameAndLeavesTheQueueOnceRanked) {
    Board b;
    const BoardIdentity id = b.client->Identity();
    EXPECT_TRUE(IsInstallId(id.install));
    EXPECT_TRUE(IsBoardName(id.name));
    const RunRecord run = DailyRun(7);
    b.client->Submit(run);
    // No frame has run since Submit, so the first try goes out from the call itself.
    ASSERT_EQ(b.net->waiting.size(), 1u);
    const kb::HttpRequest& sent = b.net->waiting.front().request;
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, std::string(kBoardUrl) + "/v1/daily/" + FormatDay(run.day) + "/runs");
    std::optional<Json> body = ParseJson(sent.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Find("install")->text, id.install);
    EXPECT_EQ(body->Find("name")->text, id.name);
    EXPECT_EQ(body->Find("code")->text, RunToCode(run));
    // Until the board answers, the run waits in the queue beside the save.
    EXPECT_EQ(ReadRunQueue(b.At(kBoardQueueFile)).size(), 1u);
    EXPECT_EQ(SubmissionLine(b.client->LastSubmission(), UtcToday()), "queued");

    b.net->Answer(200, R"({"metres": 123, "rank": 12, "of": 340, "best": 123})");
    b.Frame();
    EXPECT_EQ(SubmissionLine(b.client->LastSubmission(), UtcToday()), "#12 of 340 today");
    EXPECT_TRUE(ReadRunQueue(b.At(kBoardQueueFile)).empty());
    // Acknowledged is never sent again, not by this start nor by the next.
    b.clock += 3600;
    b.Frame();
    b.Restart();
    b.Frame();
    // An hour is well past the five seconds a failed send waits, and the log spans both clients,
    // so a second send by either would make this 2.
    EXPECT_EQ(b.net->log.size(), 1u);
    EXPECT_EQ(b.client->Identity(), id) << "the same install and name after a restart";
}

TEST(BoardClient, EachAnswerKeepsOrDropsTheRunAndSaysSoOnTheResultsLine) {
    // Whether a run is kept turns on whether trying again could help. No connection, a 429, a 5xx
    // and a 200 that cannot be read as a ranking keep it; a ranking, or one of the refusals 400,
    // 409 and 422, is final and drops it.
    struct Case {
        const char* what;
        int status;
        const char* body;
        // -1 when the answer names no delay, as kb::ParseRetryAfter returns for an empty header; a
        // kept run then waits five seconds.
        int retryAfter;
        bool kept;         // still in the queue
        const char* line;  // the results panel's line
        double retryIn;    // seconds until it is sent again, when kept
    } cases[] = {
        {"ranked", 200, R"({"metres": 5, "rank": 1, "of": 1})", -1, false, "#1 of 1 today", 0},
        {"no connection", 0, "", -1, true, "queued", 5},
        {"busy", 503, R"({"error": "busy"})", 2, true, "queued", 2},
        {"too many", 429, R"({"error": "slow down"})", 40, true, "queued", 40},
        {"an answer of another shape", 200, R"({"rank": "first"})", -1, true, "queued", 5},
        {"a proxy's page", 502, "<html>bad gateway</html>", -1, true, "queued", 5},
        {"refused with a reason", 422, R"({"error": "this version's runs cannot be checked yet"})",
         -1, false, "this version's runs cannot be checked yet", 0},
        {"refused with a reason to clean", 400, "{\"error\": \"bad\\u0007 \\nrun\"}", -1, false,
         "bad run", 0},
        {"refused without one", 409, "", -1, false, "the board refused this run (409)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        b.client->Submit(DailyRun(1));
        b.net->Answer(c.status, c.body, c.retryAfter);
        b.Frame();
        // A refusal's own words are tidied before they are shown: "bad", a bell character, a
        // space, a line break and "run" come out as "bad run". With no reason given, the line
        // falls back to the status code.
        EXPECT_EQ(SubmissionLine(b.client->LastSubmission(), UtcToday()), c.line);
        EXPECT_EQ(ReadRunQueue(b.At(kBoardQueueFile)).size(), c.kept ? 1u : 0u);
        EXPECT_EQ(b.client->Queued(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        // Not before its time, and then once.
        b.clock += c.retryIn - 0.5;
        // For the 429 that asks for 40 seconds, the failure is at 1000, this frame at 1039.5 must
        // stay silent, and the one at 1040.5 sends.
        b.Frame();
        EXPECT_EQ(b.net->log.size(), 1u);
        b.clock += 1;
        b.Frame();
        // The second try is still unanswered here, so this frame must not send a third.
        b.Frame();
        EXPECT_EQ(b.net->log.size(), 2u);
    }
}

TEST(BoardClient, QueuedRunsGoOutOneAtATimeInOrderAcrossRestarts) {
    Board b;
    // Offline: three runs wait, the first try of each failing.
    for (uint64_t seed : {1, 2, 3}) {
        b.client->Submit(DailyRun(seed));
        // The clock does not move, so a run that failed is not due again and the loop ends.
        while (!b.net->waiting.empty()) {
            EXPECT_EQ(b.net->waiting.size(), 1u) << "one request at a time";
            b.net->Answer(0);
            b.Frame();
        }
    }
    EXPECT_EQ(ReadRunQueue(b.At(kBoardQueueFile)).size(), 3u);
    // A run of two days ago is not worth sending: the board takes today's and yesterday's.
    std::vector<QueuedRun> q = ReadRunQueue(b.At(kBoardQueueFile));
    // Put at the front, where it would be the first to go out were it not dropped for its day.
    q.insert(q.begin(), {UtcToday() - 2, RunToCode(DailyRun(9, UtcToday() - 2))});
    ASSERT_TRUE(WriteRunQueue(b.At(kBoardQueueFile), q));
    b.Restart();
    const size_t before = b.net->log.size();
    // The clock still reads 1000, the time of the failures, yet the new client sends in this
    // frame: the wait after a failure does not outlive a restart.
    b.Frame();
    std::vector<std::string> codes;
    while (!b.net->waiting.empty()) {
        EXPECT_EQ(b.net->waiting.size(), 1u);
        codes.push_back(ParseJson(b.net->waiting.front().request.body)->Find("code")->text);
        b.net->Answer(200, R"({"metres": 5, "rank": 1, "of": 1})");
        b.Frame();
    }
    EXPECT_EQ(codes, (std::vector<std::string>{RunToCode(DailyRun(1)), RunToCode(DailyRun(2)),
                                               RunToCode(DailyRun(3))}));
    EXPECT_EQ(b.net->log.size(), before + 3);
    // The run of two days ago has left the file as well, though it was not sent; kept, it would be
    // the one entry here.
    EXPECT_TRUE(ReadRunQueue(b.At(kBoardQueueFile)).empty());
}

TEST(BoardClient, WithoutABoardNothingIsMadeKeptOrSent) {
    for (const char* url :
         {"", "ftp://board.example.com", "http://bo ard", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        Board b(url);
        EXPECT_FALSE(b.client->On());
        // With a board, each of these three calls would send a request, and Submit would also
        // write the queue file.
        b.client->Submit(DailyRun(1));
        b.client->Open(UtcToday());
        b.client->FetchBest(UtcToday());
        b.Frame();
        EXPECT_TRUE(b.net->log.empty());
        EXPECT_FALSE(kb::Exists(b.At(kBoardQueueFile)));
        EXPECT_FALSE(kb::Exists(b.At(kBoardIdFile)));
    }
}

TEST(BoardClient, AnotherNameIsDrawnAndKeptAndADamagedFileIsSetAside) {
    Board b;
    const BoardIdentity first = b.client->Identity();
    b.client->NewName();
    const BoardIdentity second = b.client->Identity();
    // The install id stays, since the client asks for the player's place on the board by it.
    EXPECT_EQ(second.install, first.install);
    EXPECT_NE(second.name, first.name);
    b.Restart();
    EXPECT_EQ(b.client->Identity(), second);
    // A damaged identity is moved aside (never lost) and a new one drawn.
    {
        // Opened with both in and out, as out alone would empty the file. One byte, the ninth, is
        // overwritten, so the length stays the same and the damage shows in the content alone. The
        // block closes the file before the restart reads it.
        std::fstream f(b.At(kBoardIdFile), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8);
        f.put('#');
    }
    b.Restart();
    EXPECT_NE(b.client->Identity().install, first.install);
    EXPECT_TRUE(IsInstallId(b.client->Identity().install));
    EXPECT_TRUE(kb::Exists(b.At(kBoardIdFile) + std::string(".bad")));
    // So is a damaged queue, and the next run is queued afresh.
    std::ofstream(b.At(kBoardQueueFile), std::ios::binary) << "KBQU garbage";
    // The temporary stream above closes at the end of its statement, so the garbage is on disk
    // before the new client looks.
    b.Restart();
    EXPECT_EQ(b.client->Queued(), 0u);
    b.client->Submit(DailyRun(4));
    EXPECT_TRUE(kb::Exists(b.At(kBoardQueueFile) + std::string(".bad")));
    EXPECT_EQ(ReadRunQueue(b.At(kBoardQueueFile)).size(), 1u);
}

TEST(BoardClient, TheDaysBoardAndItsBestFlight) {
    Board b;
    const int32_t today = UtcToday();
    // Open asks for two things at once, the top ten and the places around this install. Answer
    // takes the oldest request first, so the answers below have to come in that same order.
    b.client->Open(today);
    EXPECT_EQ(b.client->Day().state, DayBoard::State::Loading);
    ASSERT_EQ(b.net->waiting.size(), 2u);
    EXPECT_EQ(b.net->waiting[0].request.url,
              std::string(kBoardUrl) + "/v1/daily/" + FormatDay(today) + "/top?n=10");
    EXPECT_EQ(b.net->waiting[1].request.url, std::string(kBoardUrl) + "/v1/daily/" +
                                                 FormatDay(today) + "/around/" +
                                                 b.client->Identity().install);
    b.net->Answer(200, R"({"date": "x", "of": 340, "entries": [
        {"rank": 1, "name": "Swift Otter 417", "metres": 1204.5},
        {"rank": 2, "name": null, "metres": 900},
        {"rank": 3, "name": "<script>alert(1)</script>", "metres": 850}]})");
    b.net->Answer(200, R"({"date": "x", "of": 340, "rank": 12, "entries": [
        {"rank": 11, "name": "Calm Heron 100", "metres": 300},
        {"rank": 12, "name": "Bold Newt 555", "metres": 290, "you": true}]})");
    b.Frame();
    const DayBoard& d = b.client->Day();
    ASSERT_EQ(d.state, DayBoard::State::Ready);
    EXPECT_EQ(d.of, 340);
    ASSERT_EQ(d.top.size(), 3u);
    EXPECT_EQ(d.top[0].name, "Swift Otter 417");
    // A null name and a malformed one both turn into an empty string, and the entry keeps its
    // place in the list.
    EXPECT_EQ(d.top[1].name, "");
    EXPECT_EQ(d.top[2].name, "") << "only well-formed names are shown";
    // Taken from the entry marked "you" in the second answer; none in the top list carries that
    // mark.
    ASSERT_TRUE(d.you);
    EXPECT_EQ(d.you->rank, 12);
    EXPECT_EQ(d.you->name, "Bold Newt 555");

    // The best flight: a run of that day with its track, from any platform; nothing else.
    RunRecord best = DailyRun(3, today);
    best.platform = "web-wasm32";
    best.track = {{0, 0, 0}, {1, 1, 10}};
    const std::vector<uint8_t> file = EncodeRun(best);
    // The same seed and track as the best, one day earlier, so the day is what makes it fail.
    RunRecord otherDay = DailyRun(3, today - 1);
    otherDay.track = best.track;
    const std::vector<uint8_t> other = EncodeRun(otherDay);
    struct Case {
        int status;
        // A string with its own length, since an encoded run may hold zero bytes, which would cut
        // a C string short.
        std::string body;
        BestFlight::State state;
    } cases[] = {
        {200, std::string(file.begin(), file.end()), BestFlight::State::Ready},
        {404, R"({"error": "no runs yet"})", BestFlight::State::Missing},
        {200, std::string(other.begin(), other.end()), BestFlight::State::Failed},
        {200, std::string(file.begin(), file.end() - 1), BestFlight::State::Failed},
        {503, "", BestFlight::State::Failed},
    };
    for (const Case& c : cases) {
        // One client goes through all the cases, so each call has to send a new request even right
        // after a Ready or a Failed one. A 404 gives Missing, kept apart from Failed, which covers
        // the wrong day, a file short of its last byte and a 503.
        b.client->FetchBest(today);
        ASSERT_EQ(b.net->waiting.size(), 1u);
        EXPECT_EQ(b.net->waiting[0].request.url,
                  std::string(kBoardUrl) + "/v1/daily/" + FormatDay(today) + "/best.kbrun");
        b.net->Answer(c.status, c.body);
        b.Frame();
        EXPECT_EQ(b.client->Best().state, c.state) << c.status << " " << c.body.size();
    }
    b.client->FetchBest(today);
    b.net->Answer(200, std::string(file.begin(), file.end()));
    b.Frame();
    ASSERT_TRUE(b.client->Best().run);
    EXPECT_EQ(b.client->Best().run->track, best.track);
}

TEST(WebAddress, OnlyAServiceAddressIsTaken) {
    struct Case {
        const char* text;
        const char* origin;  // nullptr: refused
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8600", "http://127.0.0.1:8600", ""},
        {"https://board.example.com/", "https://board.example.com", ""},
        {"https://board.example.com/kickback/", "https://board.example.com", "/kickback"},
        {"http://[::1]:8600", "http://[::1]:8600", ""},
        {"http://localhost", "http://localhost", ""},
        {"", nullptr, nullptr},
        {"board.example.com", nullptr, nullptr},
        {"file:///etc/passwd", nullptr, nullptr},
        {"http://", nullptr, nullptr},
        {"http://user:pw@board.example.com", nullptr, nullptr},
        {"http://board.example.com:99999", nullptr, nullptr},
        {"http://board.example.com:", nullptr, nullptr},
        {"http://board.example.com/a?b=c", nullptr, nullptr},
        {"http://board.example.com/a#b", nullptr, nullptr},
        {"http://board.example.com/../x", nullptr, nullptr},
        {"http://bo ard.example.com", nullptr, nullptr},
        {"http://board.example.com\r\nHost: evil", nullptr, nullptr},
        {"http://[::1", nullptr, nullptr},
    };
    // The refusals cover parts that do not belong in a base to which paths are added, such as a
    // query, a fragment, ".." or a user name. A line break must not pass either, as in HTTP it
    // would end the header line the host is written on.
    for (const Case& c : cases) {
        std::optional<kb::WebAddress> a = kb::ParseWebAddress(c.text);
        if (!c.origin) {
            EXPECT_FALSE(a) << c.text;
            continue;
        }
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->origin, c.origin);
        EXPECT_EQ(a->path, c.path);
    }
    EXPECT_EQ(kb::ParseRetryAfter("30"), 30);
    // 9999999 seconds, more than 115 days, is cut to one day, 86400. The eleven-digit number below
    // is not cut but counts as unreadable, as does the date form of the header.
    EXPECT_EQ(kb::ParseRetryAfter("9999999"), 24 * 60 * 60);
    for (const char* bad : {"", "-1", "1.5", "Wed, 21 Oct 2015 07:28:00 GMT", "99999999999"})
        EXPECT_EQ(kb::ParseRetryAfter(bad), -1) << bad;
}

TEST(Json, ReadsWhatTheBoardSendsAndRefusesTheRest) {
    std::optional<Json> j =
        ParseJson(R"( {"a": [1, -2.5e2, true, false, null], "s": "\u00e9\ud83d\ude00\"\\/"} )");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->Find("a")->items.size(), 5u);
    EXPECT_EQ(j->Find("a")->items[1].number, -250);
    EXPECT_EQ(j->Find("s")->text, "\xc3\xa9\xf0\x9f\x98\x80\"\\/");
    // A round trip: JsonString has to escape the \x01, since ParseJson refuses it raw inside a
    // string, as the list below shows.
    EXPECT_EQ(ParseJson(JsonString("a\"b\\c\n\x01"))->text, "a\"b\\c\n\x01");
    EXPECT_EQ(ParseJson("\"\xe2\x82\xac \xf0\x9f\x98\x80\"")->text, "\xe2\x82\xac \xf0\x9f\x98\x80")
        << "well-formed UTF-8 goes through as it is";
    // The brackets balance, two levels past the limit, so depth is the one thing wrong with it.
    const std::string deep =
        std::string(kMaxJsonDepth + 2, '[') + std::string(kMaxJsonDepth + 2, ']');
    // Near misses: broken structure, number forms JSON does not have (01, 1., +1), 1e999, which
    // overflows a double, a lone surrogate, and text after the value. The last five are not UTF-8:
    // a stray \xff, the overlong \xc0\xaf, an encoded surrogate, a character cut short, and a bad
    // byte after a good character.
    for (const std::string& bad : std::vector<std::string>{"",
                                                           "{",
                                                           "{\"a\":}",
                                                           "[1,]",
                                                           "{\"a\" 1}",
                                                           "01",
                                                           "1.",
                                                           "-",
                                                           "+1",
                                                           "\"\x01\"",
                                                           "\"\\x\"",
                                                           "\"\\ud800\"",
                                                           "nul",
                                                           "1 2",
                                                           "[1e999]",
                                                           "{\"a\":1}x",
                                                           deep,
                                                           "\"\xff\"",
                                                           "\"\xc0\xaf\"",
                                                           "\"\xed\xa0\x80\"",
                                                           "\"\xe2\x82\"",
                                                           "\"\xe2\x82\xac\xff\""})
        EXPECT_FALSE(ParseJson(bad)) << bad;
}

}  // namespace
}  // namespace kickback
