// The board's API against a real kickback-board process, on SQLite and on PostgreSQL (a server
// of the test's own, scripts/postgres-scratch), with one table of submissions. Its runs are
// real daily bot runs made by this build when the test starts.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "app/board/daily_runs.hpp"
#include "app/board/json.hpp"
#include "app/board/run_checks.hpp"
#include "game/data/board_name.hpp"
#include "game/data/bytes.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/host/numbers.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/free_port.hpp"

namespace kickback::board {
namespace {

const std::string kBoardProgram = std::string(KB_BINARY_DIR) + "/kickback-board";
const std::string kPostgres = std::string(KB_SOURCE_DIR) + "/scripts/postgres-scratch";

// Runs the command through the shell and returns its standard output without the trailing
// newlines. The exit status is dropped and a failed start gives an empty string, so a caller has
// to judge success by the text. Lines longer than the buffer arrive in pieces and are joined
// again.
std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A board process on `db`, stopped with the object.
class BoardProcess {
public:
    // Starts the process and returns once it answers, so a test can post at once. The port is
    // chosen first because the process's arguments contain it.
    BoardProcess(const std::string& db, std::vector<std::string> extra = {})
        : port_(FreeLoopbackPort()), process_(Args(db, port_, std::move(extra))) {
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        // A submission is answered only after its replay, and may wait behind others, so reads get
        // a full minute.
        client_->set_read_timeout(60, 0);
        // Up to 200 tries, 50 ms apart, give the board about ten seconds. Any HTTP answer ends the
        // wait, whatever its status, because it shows that the server is listening.
        for (int i = 0; i < 200 && process_.Pid() > 0; ++i) {
            if (auto r = client_->Get("/v1/daily/2027-01-01/top")) return;
            if (!process_.Running()) ADD_FAILURE() << "the board did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    httplib::Client& Http() { return *client_; }
    // Its worker processes.
    std::vector<pid_t> Children() const {
        std::vector<pid_t> out;
        const std::string tasks = "/proc/" + std::to_string(process_.Pid()) + "/task";
        std::error_code ec;
        // Linux lists children separately for each thread, under /proc/<pid>/task/<tid>/children,
        // so every thread's file is read and the ids are joined. The error code turns a process
        // that is already gone into an empty list instead of an exception.
        for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream in(t.path() / "children");
            for (pid_t p; in >> p;)
                out.push_back(p);
        }
        return out;
    }
    int Port() const { return port_; }

private:
    static std::vector<std::string> Args(const std::string& db, int port,
                                         std::vector<std::string> extra) {
        std::vector<std::string> args = {kBoardProgram, "--db", db, "--listen",
                                         "127.0.0.1:" + std::to_string(port)};
        // Four workers unless the test names its own number; the flag is then passed just once.
        if (std::find(extra.begin(), extra.end(), "--workers") == extra.end())
            extra.insert(extra.end(), {"--workers", "4"});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The order of these members matters. port_ must be set before process_ is built from it, and
    // on destruction the client goes before the process it talks to.
    int port_;
    ChildProcess process_;
    std::unique_ptr<httplib::Client> client_;
};

// The replays the tests share. ordinary is flown today but not as a daily run, and otherDay is the
// daily run of three days ago.
struct Runs {
    int32_t today = 0;
    std::vector<RunRecord> daily;  // today's, flown with today's loadout, distinct metres
    RunRecord ordinary, otherDay;
};

// The runs are flown once, on first use, and shared by the tests on both databases. The day is
// fixed at the same moment, so the codes and the dates in the addresses agree even if midnight
// passes during the tests.
const Runs& TheRuns() {
    static const Runs runs = [] {
        Runs r;
        r.today = UtcToday();
        for (const RunRecord& run : BotRuns(r.today, 6, 7)) {
            bool fresh = run.score > 1;
            // Scores are compared as the text the board prints. 120.2 and 120.4 differ as floats
            // but would show the same whole metres, and a test of ranks could not tell them apart.
            for (const RunRecord& d : r.daily)
                fresh = fresh && kb::FormatWhole(d.score) != kb::FormatWhole(run.score);
            if (fresh) r.daily.push_back(run);
        }
        // at() throws if the bot made no run, which stops the tests here and not later on an empty
        // record.
        r.ordinary = BotRuns(r.today, 1, 8, false).at(0);
        r.otherDay = BotRuns(r.today - 3, 1, 9).at(0);
        return r;
    }();
    return runs;
}

// An install id is 32 lower-case hex digits. Install(100) is 30 zeros followed by 64, and
// different numbers give different ids.
std::string Install(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032x", n);
    return buf;
}

// An empty name leaves the key out altogether, which is how a run without a name is sent.
std::string Body(const std::string& install, const std::string& code,
                 const std::string& name = "") {
    return "{\"install\": " + JsonString(install) + ", \"code\": " + JsonString(code) +
           (name.empty() ? "" : ", \"name\": " + JsonString(name)) + "}";
}

std::string Date(int32_t day) {
    return FormatDay(day);
}

// Wraps bytes as they are, for a replay that was altered after it was encoded.
std::string Base64Code(const std::vector<uint8_t>& bytes) {
    return "KB1-" + Base64UrlEncode(bytes);
}

// Works on a copy, so the shared runs stay as they were flown.
RunRecord Edited(RunRecord r, const std::function<void(RunRecord&)>& change) {
    change(r);
    return r;
}

class BoardApi : public ::testing::TestWithParam<std::string> {
protected:
    // Starts one PostgreSQL server for the whole suite, in a directory named after the process id
    // so that test processes running side by side keep apart. The address is not checked here but
    // in SetUp, so the SQLite tests can still run when no server starts.
    static void SetUpTestSuite() {
        ASSERT_GE(TheRuns().daily.size(), 3u) << "the bot's runs of today";
        pgDir_ = (std::filesystem::temp_directory_path() /
                  ("kickback-board-pg-" + std::to_string(::getpid())))
                     .string();
        pgUrl_ = Output(kPostgres + " start " + pgDir_ + " " + std::to_string(FreeLoopbackPort()));
    }
    static void TearDownTestSuite() { Output(kPostgres + " stop " + pgDir_); }

    void SetUp() override {
        if (GetParam() == "postgresql") {
            ASSERT_EQ(pgUrl_.rfind("postgresql://", 0), 0u)
                << "PostgreSQL did not start: " << pgUrl_;
            // Each test a board of its own: a fresh database.
            const std::string name = "t" + std::to_string(++databases_);
            Output("psql -q '" + pgUrl_ + "' -c 'CREATE DATABASE " + name + "'");
            // Replaces what follows the last slash, so an address ending in /main would end in /t1
            // for the first database.
            db_ = pgUrl_.substr(0, pgUrl_.rfind('/') + 1) + name;
        } else {
            // SQLite gets a directory for each test, named by process id and counter, which also
            // holds any files the database keeps beside board.db.
            dir_ = std::filesystem::temp_directory_path() /
                   ("kickback-board-test-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++databases_));
            std::filesystem::create_directories(dir_);
            db_ = (dir_ / "board.db").string();
        }
    }
    void TearDown() override {
        std::error_code ec;
        // dir_ stays empty for PostgreSQL, whose databases go with the server. Boards are locals
        // of the test body, so they have stopped before the directory is removed.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // By default both rates are 0, so a test can send many runs from one address and one install
    // without meeting a 429. Arguments given here replace the defaults, so a test that sets one
    // rate has to name the other as well. Boards started within one test open the same database
    // and find the runs of the one before.
    std::unique_ptr<BoardProcess> Start(std::vector<std::string> extra = {"--address-rate", "0",
                                                                          "--install-rate", "0"}) {
        return std::make_unique<BoardProcess>(db_, std::move(extra));
    }

    std::string db_;
    std::filesystem::path dir_;
    static inline std::string pgDir_, pgUrl_;
    // Counts on through the suite and is never reset, so no two tests share a database name or a
    // directory.
    static inline int databases_ = 0;
};

// The result is empty when no answer came back, so it has to be tested before it is read through.
httplib::Result Post(BoardProcess& b, int32_t day, const std::string& body) {
    return b.Http().Post(("/v1/daily/" + Date(day) + "/runs").c_str(), body, "application/json");
}

// The cases run in order against one board, and the order matters. The first puts the real run on
// the board for install 1; the repeat, the new name, the 409 for install 2 and the browser run all
// build on that entry. The refused ones must leave no trace, which the standings at the end show.
TEST_P(BoardApi, EverySubmissionIsAnsweredAsItShouldBe) {
    const Runs& runs = TheRuns();
    const RunRecord& real = runs.daily[0];
    const int32_t today = runs.today;
    const std::string code = RunToCode(real);
    struct Case {
        const char* what;
        int32_t day;
        std::string body;
        int status;
        std::string says;  // a part of the error, or of the answer
    };
    // Differs from the accepted run in its platform alone. Install 1 sends it, since the same run
    // from another install would be answered with 409.
    RunRecord web = real;
    web.platform = "web-wasm32";
    std::vector<uint8_t> older = EncodeRun(real, false);
    // One byte of the header is lowered, and the checksum over all but the last four bytes is then
    // worked out again. Without that the board would see damage and answer 400 before looking at
    // the version.
    older[4] -= 1;
    const uint32_t crc = Crc32({older.data(), older.size() - 4});
    // The checksum goes back low byte first: 0x11223344 is stored as 44 33 22 11.
    for (size_t i = 0; i < 4; ++i)
        older[older.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    // Many frames and no presses make a code small enough to send, so the refusal comes from the
    // frame bound and not from the size of the body.
    RunRecord longest = real;
    longest.frames = kMaxRunFrames;
    longest.presses.clear();
    // A name the board's own generator makes, so it is accepted where a typed one is not. It
    // replaces the first name sent.
    const std::string renamed = BoardNameFrom(12345);
    // 400 stands for a request that cannot be read, 409 for a run another install holds, 413 for a
    // body over the size limit, and 422 for a readable run that the board does not accept.
    const std::vector<Case> cases = {
        {"a real run", today, Body(Install(1), code, "Swift Otter 417"), 200,
         "\"metres\": " + kb::FormatWhole(real.score)},
        {"the same run again", today, Body(Install(1), code), 200, "\"of\": 1,"},
        {"the same run under a name drawn since", today, Body(Install(1), code, renamed), 200,
         "\"of\": 1,"},
        {"the same run from another install", today, Body(Install(2), code), 409, "already"},
        {"a code edited to claim more", today,
         Body(Install(3), RunToCode(Edited(real, [](RunRecord& r) { r.score += 40; }))), 422,
         "does not replay"},
        {"a code edited to end elsewhere", today,
         Body(Install(3), RunToCode(Edited(real, [](RunRecord& r) { r.finalPose.x += 1; }))), 422,
         "does not replay"},
        {"another day's run at its own date", today - 3, Body(Install(4), RunToCode(runs.otherDay)),
         422, "today's and yesterday's"},
        {"another day's run at today's", today, Body(Install(4), RunToCode(runs.otherDay)), 422,
         "daily run of " + Date(today - 3)},
        {"a normal run", today, Body(Install(5), RunToCode(runs.ordinary)), 422, "not a daily run"},
        {"another version", today,
         Body(Install(6), RunToCode(Edited(real, [](RunRecord& r) { r.version = "0.0.1"; }))), 422,
         "version"},
        // Every platform steps alike, so a run the browser recorded is verified like any.
        {"a browser run", today, Body(Install(1), RunToCode(web)), 200, "\"of\": 1,"},
        {"an older replay format", today, Body(Install(6), Base64Code(older)), 422, "version"},
        {"another gun than the day's", today,
         Body(Install(7), RunToCode(Edited(real, [](RunRecord& r) { r.gun = r.gun % 9 + 1; }))),
         422, "the day's gun"},
        {"more bullets than the day's", today,
         Body(Install(7), RunToCode(Edited(real, [](RunRecord& r) { r.updates[0] += 1; }))), 422,
         "the day's gun"},
        {"a run that did not end", today,
         Body(Install(7), RunToCode(Edited(real, [](RunRecord& r) { r.ended = false; }))), 422,
         "did not end"},
        // Refused before any replay: the answer is the bound's, not the wall clock's.
        {"a day of frames", today, Body(Install(8), RunToCode(longest)), 422,
         "longer than any daily run"},
        // No game writes such a clock: the replay reader refuses it as damaged.
        {"a clock far out of range", today,
         Body(Install(8), RunToCode(Edited(real, [](RunRecord& r) { r.startTime = 1e300; }))), 400,
         "clock is out of range"},
        {"garbage", today, "not json at all", 400, "JSON"},
        {"a truncated body", today, Body(Install(9), code).substr(0, 40), 400, "JSON"},
        {"a truncated code", today, Body(Install(9), code.substr(0, code.size() / 2)), 400, "code"},
        {"a code that is not one", today, Body(Install(9), "hello"), 400, "KB1-"},
        {"an oversized body", today, Body(Install(9), code + std::string(9000, 'A')), 413, "8 KiB"},
        {"no code", today, "{\"install\": \"" + Install(9) + "\"}", 400, "missing"},
        {"a number for the install", today, "{\"install\": 7, \"code\": \"KB1-\"}", 400, "JSON"},
        {"an install of capitals", today, Body("0123456789ABCDEF0123456789ABCDEF", code), 400,
         "install"},
        {"a typed name", today, Body(Install(9), code, "Bobby Tables"), 400, "board name"},
        {"SQL in the install", today, Body("'; DROP TABLE runs; --", code), 400, "install"},
        {"SQL in the name", today, Body(Install(9), code, "Swift'); DROP TABLE runs;--"), 400,
         "board name"},
        {"SQL in the code", today, Body(Install(9), "KB1-' OR '1'='1"), 400, "damaged"},
        {"SQL in a key", today, "{\"install' --\": \"x\", \"code\": \"y\"}", 400, "missing"},
    };
    auto board = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = Post(*board, c.day, c.body);
        // Without an answer there is no status or body to read, so the test ends here.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << res->body;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }
    // SQL in the address, and the board still whole afterwards.
    for (const std::string& path :
         std::vector<std::string>{"/v1/daily/2027-01-02';DROP TABLE runs;--/top",
                                  "/v1/daily/" + Date(today) + "/around/x'%20OR%20'1'='1",
                                  "/v1/daily/" + Date(today) + "/top?n=1;DROP%20TABLE%20runs"}) {
        auto res = board->Http().Get(path.c_str());
        ASSERT_TRUE(res);
        // The address must be refused as malformed. A 404 or an empty list would mean that the
        // text had been taken as a value.
        EXPECT_EQ(res->status, 400) << path << " " << res->body;
    }
    auto top = board->Http().Get(("/v1/daily/" + Date(today) + "/top").c_str());
    ASSERT_TRUE(top);
    // One entry is left from the whole table: install 1's run under the later name. The browser
    // run came without a name and must not have cleared it.
    EXPECT_EQ(top->body, "{\"date\": \"" + Date(today) +
                             "\", \"of\": 1, \"entries\": [{\"rank\": "
                             "1, \"name\": \"" +
                             renamed + "\", \"metres\": " + kb::FormatWhole(real.score) + "}]}");
}

TEST_P(BoardApi, RanksFollowTheMetresEachInstallKeepsItsBestAndTheBestRunIsServed) {
    const Runs& runs = TheRuns();
    const int32_t today = runs.today;
    // Sorted from the best down, so an index i here is rank i + 1 on the board.
    std::vector<RunRecord> byMetres = runs.daily;
    std::sort(byMetres.begin(), byMetres.end(),
              [](const RunRecord& a, const RunRecord& b) { return a.score > b.score; });
    auto board = Start();
    // Before the first submission of the day there is no best run, and asking for it gives 404.
    EXPECT_EQ(board->Http().Get(("/v1/daily/" + Date(today) + "/best.kbrun").c_str())->status, 404);
    // Install 100 flies the worst first, then the best: its entry becomes the best run.
    // Everyone else flies one run each, from the worst up.
    const int n = static_cast<int>(byMetres.size());
    ASSERT_EQ(Post(*board, today, Body(Install(100), RunToCode(byMetres[n - 1])))->status, 200);
    // Install 100 + i flies the run at index i, so install 101 ends up second. Index 0 is left for
    // install 100's better run. With three runs the order is: index 2 by 100, index 1 by 101,
    // index 0 by 100.
    for (int i = n - 2; i >= 1; --i)
        ASSERT_EQ(Post(*board, today, Body(Install(100 + i), RunToCode(byMetres[i])))->status, 200);
    auto better = Post(*board, today, Body(Install(100), RunToCode(byMetres[0])));
    ASSERT_EQ(better->status, 200);
    // n runs make n - 1 entries, because install 100 sent two of them and keeps one. Here the run
    // just sent is also its best, so metres and best are equal.
    EXPECT_EQ(better->body, "{\"metres\": " + kb::FormatWhole(byMetres[0].score) +
                                ", \"rank\": 1, \"of\": " + std::to_string(n - 1) +
                                ", \"best\": " + kb::FormatWhole(byMetres[0].score) + "}");
    // A worse run changes nothing but is answered with the standing kept.
    auto worse = Post(*board, today, Body(Install(100), RunToCode(byMetres[n - 1])));
    // This is install 100's own first run again. metres reports the run just sent, while rank and
    // best stay with the better one.
    ASSERT_EQ(worse->status, 200);
    EXPECT_EQ(worse->body, "{\"metres\": " + kb::FormatWhole(byMetres[n - 1].score) +
                               ", \"rank\": 1, \"of\": " + std::to_string(n - 1) +
                               ", \"best\": " + kb::FormatWhole(byMetres[0].score) + "}");

    std::string want =
        "{\"date\": \"" + Date(today) + "\", \"of\": " + std::to_string(n - 1) + ", \"entries\": [";
    // The worst run is missing from the expected list, since its install has replaced it. Names
    // are null because these bodies carried none.
    for (int i = 0; i < n - 1; ++i)
        want += std::string(i ? ", " : "") + "{\"rank\": " + std::to_string(i + 1) +
                ", \"name\": null, \"metres\": " + kb::FormatWhole(byMetres[i].score) + "}";
    EXPECT_EQ(board->Http().Get(("/v1/daily/" + Date(today) + "/top").c_str())->body, want + "]}");
    EXPECT_EQ(board->Http().Get(("/v1/daily/" + Date(today) + "/top?n=1").c_str())->body,
              "{\"date\": \"" + Date(today) + "\", \"of\": " + std::to_string(n - 1) +
                  ", \"entries\": [{\"rank\": 1, \"name\": null, \"metres\": " +
                  kb::FormatWhole(byMetres[0].score) + "}]}");
    // Zero, 101, a word and a negative number are to be refused, not bent to a usable count.
    for (const char* q : {"0", "101", "x", "-1"})
        EXPECT_EQ(board->Http()
                      .Get(("/v1/daily/" + Date(today) + "/top?n=" + std::string(q)).c_str())
                      ->status,
                  400);
    // The second place's neighbourhood: itself marked, the one above, the rest below.
    auto around =
        board->Http().Get(("/v1/daily/" + Date(today) + "/around/" + Install(101)).c_str());
    ASSERT_EQ(around->status, 200);
    EXPECT_NE(around->body.find("\"rank\": 2, \"entries\""), std::string::npos) << around->body;
    EXPECT_NE(around->body.find("{\"rank\": 2, \"name\": null, \"metres\": " +
                                kb::FormatWhole(byMetres[1].score) + ", \"you\": true}"),
              std::string::npos)
        << around->body;
    EXPECT_NE(around->body.find("{\"rank\": 1,"), std::string::npos);
    // The first and the last match are at the same place, so exactly one entry is marked.
    EXPECT_EQ(around->body.find("\"you\": true"), around->body.rfind("\"you\": true"));
    EXPECT_EQ(around->body.find(Install(101)), std::string::npos) << "install ids never shown";
    auto nobody =
        board->Http().Get(("/v1/daily/" + Date(today) + "/around/" + Install(999)).c_str());
    // An install without a run today still gets the number of entries, with a null rank and
    // nothing around it.
    EXPECT_EQ(nobody->body, "{\"date\": \"" + Date(today) + "\", \"of\": " + std::to_string(n - 1) +
                                ", \"rank\": null, \"entries\": []}");
    // RACE #1's ghost: the best run, with the track the board's replay drew.
    auto best = board->Http().Get(("/v1/daily/" + Date(today) + "/best.kbrun").c_str());
    ASSERT_EQ(best->status, 200);
    EXPECT_EQ(best->get_header_value("Content-Type"), "application/octet-stream");
    // The span looks straight into the answer's body without a copy, so best has to outlive the
    // decoding.
    RunDecode ghost = DecodeRun(
        std::span(reinterpret_cast<const uint8_t*>(best->body.data()), best->body.size()));
    ASSERT_TRUE(ghost.run) << ghost.error;
    // Compared exactly and not in whole metres: the run served must be the one that was sent,
    // score and presses alike.
    EXPECT_EQ(ghost.run->score, byMetres[0].score);
    EXPECT_EQ(ghost.run->presses, byMetres[0].presses);
    EXPECT_EQ(ghost.run->track, byMetres[0].track);
}

// Four boards run one after another, each in a block of its own so that it stops before the next
// starts. They share one database, so a run accepted in one block is taken in the later ones; that
// is why those use other runs and installs.
TEST_P(BoardApi, PagesOnOtherOriginsAreServedAndLimitsAnswerWithRetryAfter) {
    const Runs& runs = TheRuns();
    {
        auto board = Start({"--install-rate", "2", "--address-rate", "0"});
        // The question a browser asks before it posts JSON to another origin. The post follows
        // only if the answer allows the method and the Content-Type header.
        httplib::Headers preflight = {{"Origin", "https://example.org"},
                                      {"Access-Control-Request-Method", "POST"},
                                      {"Access-Control-Request-Headers", "content-type"}};
        auto res =
            board->Http().Options(("/v1/daily/" + Date(runs.today) + "/runs").c_str(), preflight);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
        EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("POST"),
                  std::string::npos);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
        // Two a minute, in a burst of one: the second is refused with the wait.
        const std::string code = RunToCode(runs.daily[0]);
        EXPECT_EQ(Post(*board, runs.today, Body(Install(1), code))->status, 200);
        auto limited = Post(*board, runs.today, Body(Install(1), code));
        EXPECT_EQ(limited->status, 429);
        // atoi gives 0 for a missing header, so this also fails when no wait is named.
        EXPECT_GE(std::atoi(limited->get_header_value("Retry-After").c_str()), 1);
        // Getting 409 and not 429 shows that the request passed the rate limit and was judged on
        // its run, which install 1 already holds.
        EXPECT_EQ(Post(*board, runs.today, Body(Install(2), code))->status, 409)
            << "another install has its own rate";
    }
    {
        // One worker and room for one run waiting: a burst of distinct runs finds it full.
        auto board = Start({"--workers", "1", "--queue", "1", "--address-rate", "0"});
        // At least three runs, each sent in three variants, make nine or more posts at once
        // against one worker and one waiting place.
        std::vector<std::future<std::pair<int, std::string>>> answers;
        for (size_t i = 0; i < runs.daily.size(); ++i)
            for (int k = 0; k < 3; ++k)
                answers.push_back(std::async(std::launch::async, [&, i, k] {
                    // Each thread has a client of its own, because one client sends its requests
                    // in turn and the queue would never fill.
                    httplib::Client c("127.0.0.1", board->Port());
                    c.set_read_timeout(60, 0);
                    // The install numbers do not meet: run 1, variant 2 is install 212. k stays
                    // below the step of 10.
                    auto r = c.Post(("/v1/daily/" + Date(runs.today) + "/runs").c_str(),
                                    Body(Install(static_cast<int>(200 + 10 * i + k)),
                                         RunToCode(Edited(runs.daily[i],
                                                          [&](RunRecord& r) {
                                                              // Adding 1, 2 or 3 metres makes every variant a
                                                              // different run, and one that does not replay. Those
                                                              // that reach the worker end in 422, so none of them
                                                              // takes a place on the board.
                                                              r.score += static_cast<float>(k + 1);
                                                          }))),
                                    "application/json");
                    // Status 0 stands for no answer at all, which the check below rejects.
                    return std::pair{r ? r->status : 0,
                                     r ? r->get_header_value("Retry-After") : ""};
                }));
        int busy = 0;
        for (auto& a : answers) {
            auto [status, retry] = a.get();
            EXPECT_TRUE(status == 422 || status == 503) << status;
            if (status == 503) {
                ++busy;
                EXPECT_EQ(retry, "2");
            }
        }
        // At least one post must have been turned away, or the full queue was never tried.
        EXPECT_GT(busy, 0);
    }
    {
        // A run inside the bounds whose replay outlasts the wall time: its worker is killed, and
        // the next run is verified by a new one.
        auto board = Start({"--workers", "1", "--verify-seconds", "0.01", "--address-rate", "0"});
        RunRecord hanging = runs.daily[1];
        // The most frames the board still accepts, so the run gets past the length check and the
        // time limit has to stop it. At 0.01 s that limit is far shorter than such a replay.
        hanging.frames = kMaxBoardFrames;
        hanging.presses.clear();
        auto slow = Post(*board, runs.today, Body(Install(300), RunToCode(hanging)));
        EXPECT_EQ(slow->status, 422);
        EXPECT_NE(slow->body.find("too long"), std::string::npos) << slow->body;
    }
    {
        // A worker killed between runs: the next run is handed to a new one.
        auto board = Start({"--workers", "1", "--address-rate", "0"});
        // A verified run makes sure that the worker is up before its process id is looked for.
        EXPECT_EQ(Post(*board, runs.today, Body(Install(301), RunToCode(runs.daily[1])))->status,
                  200);
        std::vector<pid_t> workers = board->Children();
        // With a single child there is no doubt which process is killed.
        ASSERT_EQ(workers.size(), 1u);
        ::kill(workers[0], SIGKILL);
        // Leaves a moment for the worker to be gone, so the next run meets a dead worker and not a
        // dying one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto next = Post(*board, runs.today, Body(Install(302), RunToCode(runs.daily[2])));
        EXPECT_EQ(next->status, 200) << next->body;
        // A different process id shows that the second run was verified by a replacement.
        EXPECT_NE(board->Children(), workers);
    }
}

// The parameter does two jobs: SetUp compares it to choose the database, and it becomes the ending
// of the test's name, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, BoardApi, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kickback::board
