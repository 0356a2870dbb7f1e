// A recorded run, played again in a host of its own, ends at the metres, frame and pose the run
// ended at: runs with hand taps, boxes, ground hits, a world change, a gun won, a pause, a run
// ended from the pause panel, and one shown on a slow display (two logic frames a picture).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/launcher/playback.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/pause_menu.hpp"
#include "game/hud/replay_end.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/files/files.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// What a live run did besides its metres, so that each case proves it covers what it names.
struct LiveRun {
    RunRecord record;
    int boxes = 0;
    int groundHits = 0;
    int worldAtEnd = 1;
    int gunsWonBefore = 1, gunsWonAfter = 1;
};

// Plays one run in the "Game" scene with presses at the given frames.
// A daily run starts from the upgrade screen, a second into the game, as a player's would.
// `during` acts in each frame before it runs (the pause panel's buttons, the back key).
using During = std::function<void(TestGame&, int frame)>;

// `picturesEvery` logic frames run before each picture, as a display slower than the logic shows
// them (the recording must hear every frame, not every picture).
LiveRun PlayLive(std::function<void(GameData&)> edit, std::vector<int> tapFrames, uint64_t seed = 7,
                 bool daily = false, During during = {}, int picturesEvery = 1) {
    TestGame game({.scene = daily ? "Update" : "Game", .seed = seed, .record = RecordWith(edit)});
    if (daily) {
        game.RunSeconds(1);
        RunDirector::Of(game.Host())->PlanDaily(game.Host(), *ParseDay("2026-12-24"));
        game.Host().LoadSceneNow("Game");
    }
    LiveRun live;
    live.gunsWonBefore = game.Data().Mundo();
    RunDirector* director = RunDirector::Of(game.Host());
    bool ended = false;
    director->onRunEnded = [&](const RunRecord& r) {
        live.record = r;
        ended = true;
    };
    size_t next = 0;
    for (int frame = 0; frame < 60 * 120 && !ended; ++frame) {
        if (next < tapFrames.size() && tapFrames[next] == frame) {
            game.Host().Input().pointerDown = true;
            ++next;
        }
        if (during) during(game, frame);
        game.Host().RunLogicFrame(kb::kLogicFrameSeconds);
        if ((frame + 1) % picturesEvery == 0) game.Host().DrawFrame(0.5f);
    }
    live.boxes = game.Audio().CountPlayed("box1");
    live.groundHits = game.Audio().CountPlayed("suelo1") + game.Audio().CountPlayed("suelo2");
    live.worldAtEnd = CreatorManager::instance ? CreatorManager::instance->GetMundo() : 1;
    live.gunsWonAfter = game.Data().Mundo();
    EXPECT_TRUE(ended) << "the run did not end";
    return live;
}

void Strong(GameData& d) {
    d.SetUpdate(0, 8);
    d.SetUpdate(1, 2600);
    d.SetUpdate(2, 2600);
}

// Twelve bullets fired every 50 frames with 2200 of power: seed 1 flies through a box.
void BoxFlier(GameData& d) {
    d.SetUpdate(0, 12);
    d.SetUpdate(1, 2200);
    d.SetUpdate(2, 2200);
}
std::vector<int> Every(int first, int gap, int count) {
    std::vector<int> taps;
    for (int i = 0; i < count; ++i)
        taps.push_back(first + gap * i);
    return taps;
}

struct Case {
    const char* name;
    std::function<void(GameData&)> edit;
    std::vector<int> taps;
    std::function<void(const LiveRun&)> covers;
    uint64_t seed = 7;
    bool daily = false;
    During during = {};
    int picturesEvery = 1;
};

// Esc opens the pause panel at frame `at`; its button `op` is pressed `hold` frames later.
During PauseThen(int at, int hold, void (PauseMenu::*op)()) {
    return [=](TestGame& game, int frame) {
        if (frame == at) game.Host().Input().backPressed = true;
        if (frame == at + hold) (game.Find("PauseMenu")->Get<PauseMenu>()->*op)();
    };
}

// The first seed whose box-flier run touches a box: which seeds do depends on every rule of
// the flight, and the case is about replaying a box's push, not about one seed.
uint64_t BoxSeed() {
    for (uint64_t seed = 1; seed <= 16; ++seed)
        if (PlayLive(BoxFlier, Every(45, 50, 12), seed, false, {}).boxes > 0) return seed;
    return 1;
}

TEST(ReplayTable, EachRunReplaysToItsMetresFrameAndPose) {
    const std::vector<Case> cases = {
        {"hand taps, ground hits",
         {},
         {40, 75, 110},
         [](const LiveRun& r) { EXPECT_GT(r.groundHits, 0); }},
        {"no tap at all: zero bullets end the run at 0 m",
         [](GameData& d) { d.SetUpdate(0, 0); },
         {},
         [](const LiveRun& r) { EXPECT_EQ(r.record.score, 0); }},
        {"boxes", BoxFlier, Every(45, 50, 12), [](const LiveRun& r) { EXPECT_GT(r.boxes, 0); },
         BoxSeed()},
        {"a gun won",
         Strong,
         {30, 70, 110, 150, 190, 230, 270, 310},
         [](const LiveRun& r) { EXPECT_GT(r.gunsWonAfter, r.gunsWonBefore); }},
        {"a world change",
         [](GameData& d) { Strong(d), d.SetMundo(2); },
         {30, 70, 110, 150, 190, 230, 270, 310},
         [](const LiveRun& r) { EXPECT_GT(r.worldAtEnd, 1); }},
        {"gun 2",
         [](GameData& d) {
             d.SetMundo(2);
             d.SetArma(2);
         },
         {40, 75, 110},
         [](const LiveRun&) {}},
        {"gun 2 from the menu",
         [](GameData& d) {
             d.SetMundo(2);
             d.SetArma(2);
         },
         {40, 75, 110},
         [](const LiveRun&) {},
         7,
         true},
        {"paused in flight and resumed",
         {},
         {40, 75, 110},
         [](const LiveRun& r) {
             ASSERT_EQ(r.record.pauses.size(), 1u);
             EXPECT_GE(r.record.pauses[0].count, 50u);
         },
         7,
         false,
         PauseThen(90, 60, &PauseMenu::Resume)},
        {"ended with the pause panel's END RUN",
         {},
         {40, 75, 110},
         [](const LiveRun& r) { EXPECT_TRUE(r.record.endedFromPause); },
         7,
         false,
         PauseThen(100, 30, &PauseMenu::EndRun)},
        {"shown at 30 Hz, paused in flight and resumed",
         {},
         {40, 75, 170},
         [](const LiveRun& r) {
             ASSERT_EQ(r.record.pauses.size(), 1u);
             EXPECT_EQ(r.record.presses.size(), 3u);
         },
         7,
         false,
         PauseThen(91, 61, &PauseMenu::Resume),
         2},
        {"a daily world, begun from the menu",
         {},
         {40, 75, 110},
         [](const LiveRun& r) {
             EXPECT_TRUE(r.record.daily);
             EXPECT_GT(r.record.startTime, 0);
         },
         7,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRun live = PlayLive(c.edit, c.taps, c.seed, c.daily, c.during, c.picturesEvery);
        c.covers(live);
        PlayBackResult back = PlayBack(live.record);
        ASSERT_TRUE(back.outcome);
        EXPECT_TRUE(back.outcome->matched) << RunLine(live.record) << "\n"
                                           << RunLine(back.outcome->replayed);
        EXPECT_EQ(back.outcome->replayed.score, live.record.score);
        EXPECT_EQ(back.outcome->replayed.finalPose, live.record.finalPose);
    }
}

// A report of a run cut short (a crash, a stuck bot) replays to the frame it was cut at, with
// the gun where it was.
TEST(ReplayTable, ARunCutShortReplaysToWhereItWasCut) {
    std::optional<RunRecord> cut;
    RunPose at;
    {
        TestGame game({.scene = "Game", .seed = 3});
        for (int f = 0; f < 150; ++f) {
            if (f == 40 || f == 80) game.Host().Input().pointerDown = true;
            game.RunFrames(1);
        }
        const kb::Node& gun = game.FindWithTag("Player")->GetNode();
        at = {gun.Position().x, gun.Position().y, gun.Rotation()};
        const std::string path = RunDirector::Of(game.Host())->WriteBugReport("stuck.kbrun");
        ASSERT_EQ(path, BesideSave("stuck.kbrun"));
        RunDecode report = ReadRunFile(path);
        ASSERT_TRUE(report.run) << report.error;
        cut = report.run;
    }
    EXPECT_FALSE(cut->ended);
    EXPECT_EQ(cut->frames, 150u);
    EXPECT_EQ(cut->presses, (std::vector<uint32_t>{40, 80}));
    // Played once the game is gone: one game at a time in a process.
    PlayBackResult back = PlayBack(*cut);
    EXPECT_FALSE(back.outcome);
    EXPECT_EQ(back.framesRun, 150u);
    EXPECT_EQ(back.lastPose, at);
}

// A run left hanging before its first shot for longer than a replay may hold: its recording
// stops at the limit, says so, and replays to there; it is kept as the last run and in the
// history, but as no whole run it neither replaces the best nor has it moved aside.
TEST(ReplayTable, ARunLongerThanAReplayHoldsIsRecordedToTheLimit) {
    std::optional<RunRecord> last;
    std::vector<uint8_t> best;
    {
        TestGame game({.scene = "Game", .seed = 5});
        RunRecord earlier;
        earlier.platform = ThisPlatform();
        earlier.version = ThisVersion();
        earlier.ended = true;
        earlier.frames = 10;
        best = EncodeRun(earlier);
        ASSERT_TRUE(kb::AtomicReplace(BesideSave(kBestRunFile), best));
        testing::internal::CaptureStderr();
        game.RunFrames(static_cast<int>(kMaxRunFrames) + 30);
        GameManager::instance->GameOver();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("its recording stops here"), std::string::npos) << said;
        RunDecode d = ReadRunFile(BesideSave(kLastRunFile));
        ASSERT_TRUE(d.run) << d.error;
        last = d.run;
        EXPECT_EQ(kb::ReadWholeFile(BesideSave(kBestRunFile)), best);
        EXPECT_FALSE(kb::Exists(BesideSave(kBestRunFile) + ".bad"));
        EXPECT_EQ(ReadHistory(BesideSave(kHistoryFile)).size(), 1u);
    }
    EXPECT_FALSE(last->ended);
    EXPECT_EQ(last->frames, kMaxRunFrames);
    PlayBackResult back = PlayBack(*last);
    EXPECT_FALSE(back.outcome);
    EXPECT_EQ(back.framesRun, kMaxRunFrames);
}

// The bug report's snapshot, kept up to date every frame of a run (most frames only rewrite its
// frame count), is at every frame the same bytes as the run so far encoded afresh: through
// presses, a pause and frame counts that need another byte.
TEST(ReplayTable, TheSnapshotIsAtEveryFrameTheRunSoFarEncodedAfresh) {
    TestGame game({.scene = "Game", .seed = 3});
    RunDirector& director = *RunDirector::Of(game.Host());
    int mismatches = 0;
    for (int f = 0; f < 300 && !director.Recording().ended; ++f) {
        if (f == 40 || f == 80 || f == 200) game.Host().Input().pointerDown = true;
        if (f == 100 || f == 140) game.Host().Input().backPressed = true;  // pause, then resume
        game.RunFrames(1);
        if (director.Recording().ended) break;
        RunRecord sofar = director.Recording();
        sofar.frames = static_cast<uint32_t>(f + 1);
        if (director.Snapshot() != EncodeRun(sofar, false) && ++mismatches < 4)
            ADD_FAILURE() << "frame " << f;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(director.Recording().pauses.empty());
}

// A tap where an element is drawn, as a finger's: false when it is not on screen.
bool TapOn(TestGame& game, const std::string& name) {
    kb::GameObject* o = game.Find(name);
    std::optional<kb::Vec2> at = o ? kb::Canvas::ScreenCentreOf(*o) : std::nullopt;
    if (!at) return false;
    game.Host().Input().pointerPixels = *at;
    game.Host().Input().pointerDown = true;
    game.RunFrames(1);
    return true;
}

RunRecord PlayARun(TestGame& game, uint64_t frames = 60 * 60) {
    RunDirector& director = *RunDirector::Of(game.Host());
    for (uint64_t f = 0; f < frames && !director.Recording().ended; ++f) {
        if (f == 40 || f == 80) game.Host().Input().pointerDown = true;
        game.RunFrames(1);
    }
    return director.Recording();
}

// Watching a replay: a press during the run is ignored (the run is the recording's). It ends on
// a panel of its own, never on the results panel that pays; REPLAY AGAIN plays it once more and
// LEAVE leaves.
TEST(ReplayTable, AWatchedReplayEndsOnItsOwnPanel) {
    TestGame game({.scene = "Game", .seed = 7});
    RunDirector& director = *RunDirector::Of(game.Host());
    const RunRecord run = PlayARun(game);
    ASSERT_TRUE(run.ended);
    director.PlanReplay(run);
    for (int replay = 1; replay <= 2; ++replay) {
        SCOPED_TRACE(replay);
        game.Host().LoadSceneNow("Game");
        for (int f = 0; f < 60 * 60 && !director.Outcome(); ++f) {
            if (f % 20 == 5) game.Host().Input().pointerDown = true;
            game.RunFrames(1);
            ASSERT_EQ(game.Find("ReplayEnd"), nullptr) << "over at frame " << f;
        }
        ASSERT_TRUE(director.Outcome());
        EXPECT_TRUE(director.Outcome()->matched) << "played again in the same game too";
        const int coins = game.Data().Coins();
        game.RunSeconds(1.5f);
        ASSERT_NE(game.Find("ReplayEnd"), nullptr);
        EXPECT_EQ(game.Find("GameOver"), nullptr)
            << "the results panel is the run's, not the replay's";
        EXPECT_EQ(game.Find("TxtResult")->Get<kb::Text>()->GetText(),
                  kb::FormatWhole(run.score) + "m");
        game.Host().Input().pointerPixels = {5, 5};  // beside the panel: nothing
        game.Host().Input().pointerDown = true;
        game.RunFrames(2);
        EXPECT_FALSE(game.Host().QuitRequested());
        EXPECT_EQ(game.Data().Coins(), coins);
        if (replay == 1) {
            ASSERT_TRUE(TapOn(game, "BtnReplayAgain"));
            game.RunFrames(1);
            EXPECT_FALSE(director.Outcome()) << "a new replay has begun";
        }
    }
    ASSERT_TRUE(TapOn(game, "BtnLeave"));
    EXPECT_TRUE(game.Host().QuitRequested());
}

// A bug report's recording stops before its run ended: the replay stands still at its last
// frame, with the gun where it was, and says that the recording ends there.
TEST(ReplayTable, ACutRecordingStandsStillWhereItEndsAndSaysSo) {
    TestGame game({.scene = "Game", .seed = 3});
    RunDirector& director = *RunDirector::Of(game.Host());
    ASSERT_FALSE(PlayARun(game, 150).ended);
    const kb::Vec3 at = game.FindWithTag("Player")->GetNode().Position();
    RunDecode report = ReadRunFile(director.WriteBugReport("stuck.kbrun"));
    ASSERT_TRUE(report.run) << report.error;
    const RunRecord cut = *report.run;
    ASSERT_EQ(cut.frames, 150u);
    director.PlanReplay(cut);
    game.Host().LoadSceneNow("Game");
    game.RunFrames(static_cast<int>(cut.frames) - 1);
    EXPECT_EQ(game.Find("ReplayEnd"), nullptr);
    game.RunFrames(1);  // the last recorded frame
    ASSERT_NE(game.Find("ReplayEnd"), nullptr);
    EXPECT_EQ(game.Find("TxtResult")->Get<kb::Text>()->GetText(), ReplayEnd::kCutShort);
    game.RunSeconds(3);
    const kb::Node& replayed = game.FindWithTag("Player")->GetNode();
    EXPECT_EQ(replayed.Position(), at) << "stands where the recording ends";
    EXPECT_TRUE(game.Host().Paused());
    EXPECT_EQ(game.Find("GameOver"), nullptr);
    EXPECT_FALSE(director.Outcome());
    ASSERT_TRUE(TapOn(game, "BtnReplayAgain"));
    game.RunFrames(1);
    EXPECT_EQ(game.Find("ReplayEnd"), nullptr) << "played again from its start";
    EXPECT_FALSE(game.Host().Paused());
    game.Host().Input().backPressed = true;  // the back key leaves at any time
    game.RunFrames(1);
    EXPECT_TRUE(game.Host().QuitRequested());
}

}  // namespace
}  // namespace kickback
