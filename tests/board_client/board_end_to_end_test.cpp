// The game against a real kickback-board on loopback: a daily run flown while the board is down
// waits in the queue ("queued"), goes out once the board is up and is ranked from the board's
// own replay of it, is never sent again, and RACE #1 then flies the board's best run (this one)
// as the ghost, under the player's board name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/board/board_client.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/free_port.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

// kickback-board on SQLite at a port chosen before it starts, stopped with the object.
struct Board : ChildProcess {
    Board(int port, const std::string& db)
        : ChildProcess({std::string(KB_BINARY_DIR) + "/kickback-board", "--db", db, "--listen",
                        "127.0.0.1:" + std::to_string(port), "--workers", "2"}) {}
};

// Runs the game's frames, in real time too (the network answers between them), until `done`
// holds or `seconds` of real time have passed.
bool FramesUntil(TestGame& game, const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        game.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string TextOf(TestGame& game, const char* name) {
    kb::GameObject* o = game.Find(name);
    return o && o->Get<kb::Text>() ? o->Get<kb::Text>()->GetText() : "";
}

TEST(BoardEndToEnd, QueuedWhileTheBoardIsDownSentOnceItIsUpAndRacedAsTheDaysBest) {
    const int port = FreeLoopbackPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const std::string data = MakeTempDir("kickback-board-e2e");
    const std::string db = data + "-board.db";
    const int32_t today = UtcToday();
    RunRecord flown;
    std::string name;
    {
        TestGame game({.scene = "Update", .dataDir = data, .boardUrl = url});
        game.RunUntilUncovered();
        BoardClient& board = *BoardClient::Of(game.Host());
        name = board.Identity().name;
        RunDirector& director = *RunDirector::Of(game.Host());
        director.PlanDaily(game.Host(), today);
        game.Host().LoadSceneNow("Game");
        game.RunUntilUncovered();
        // A short flight: three shots, then wherever it comes to rest.
        for (int shot = 0; shot < 3; ++shot) {
            game.RunFrames(30);
            game.Tap();
        }
        ASSERT_TRUE(FramesUntil(
            game, [&] { return director.Recording().ended; }, 60));
        flown = director.Recording();
        // No board yet: the run waits beside the save, and the panel says so.
        ASSERT_TRUE(FramesUntil(
            game, [&] { return board.Queued() == 1; }, 10));
        game.RunSeconds(1.5f);
        EXPECT_EQ(TextOf(game, "TxtBoardLine"), "queued");
        EXPECT_EQ(ReadRunQueue(data + "/" + kBoardQueueFile).size(), 1u);

        // The board comes up: the next try sends the run, and the board's own replay ranks it.
        Board up(port, db);
        ASSERT_GT(up.Pid(), 0);
        ASSERT_TRUE(FramesUntil(
            game, [&] { return board.LastSubmission().state == Submission::State::Ranked; }, 60))
            << TextOf(game, "TxtBoardLine");
        EXPECT_EQ(TextOf(game, "TxtBoardLine"), "#1 of 1 today");
        EXPECT_EQ(board.Queued(), 0u);
        EXPECT_TRUE(ReadRunQueue(data + "/" + kBoardQueueFile).empty());

        // The DAILY panel: the day's board from the board itself, and RACE #1 against its best.
        game.Host().LoadSceneNow("Update");
        game.RunUntilUncovered();
        ASSERT_TRUE(game.Find("BtnDaily")->Get<kb::Button>()->Click());
        ASSERT_TRUE(FramesUntil(
            game,
            [&] {
                return board.Day().state == DayBoard::State::Ready &&
                       board.Best().state == BestFlight::State::Ready && board.Day().you;
            },
            30));
        ASSERT_EQ(board.Day().top.size(), 1u);
        EXPECT_EQ(board.Day().top[0].name, name);
        EXPECT_EQ(kb::FormatWhole(static_cast<float>(board.Day().top[0].metres)),
                  kb::FormatWhole(flown.score));
        EXPECT_EQ(board.Day().you->rank, 1);
        EXPECT_EQ(TextOf(game, "Status"), "1 player today");
        ASSERT_TRUE(game.Find("BtnRace")->Get<kb::Button>()->Click());
        game.RunSeconds(1.5f);
        ASSERT_TRUE(director.DailyRun());
        ASSERT_TRUE(director.GhostFlight());
        // The board's best is this very flight, as the board's replay tracked it.
        EXPECT_EQ(director.GhostFlight()->finalPose, flown.finalPose);
        EXPECT_EQ(director.GhostFlight()->track, flown.track);
        EXPECT_EQ(director.GhostName(), name);
        EXPECT_EQ(TextOf(game, "GhostTag"), "#1 " + name);
    }
    {
        // Started again: nothing waits, so nothing is sent again; the board still has one entry.
        Board up(port, db);
        TestGame game({.scene = "Update", .dataDir = data, .boardUrl = url});
        game.RunUntilUncovered();
        BoardClient& board = *BoardClient::Of(game.Host());
        EXPECT_EQ(board.Queued(), 0u);
        board.Open(today);
        // Asked again until the board has come up.
        ASSERT_TRUE(FramesUntil(
            game,
            [&] {
                if (board.Day().state == DayBoard::State::Failed) board.Open(today);
                return board.Day().state == DayBoard::State::Ready;
            },
            30));
        EXPECT_EQ(board.Day().of, 1);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove(db, ec);
}

}  // namespace
}  // namespace kickback
