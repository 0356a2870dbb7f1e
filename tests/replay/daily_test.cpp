// The daily world comes from the date alone: two players (two data folders, different records,
// different flights) get the same pieces and boxes on the same day, and another day brings
// others.
// The ghost flies the best run's path behind the gun and touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/camera/camera_script.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/history_chart.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/replay/ghost_script.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/player_script.hpp"
#include "game/world/crear_suelo.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// A piece: its kind, its template's name and where it begins in its layer (to a hundredth of a
// unit).
using Piece = std::tuple<int, std::string, long>;

// What a flight met: every piece that begins before x = 2000, and the height of each ammunition
// box, in the order they came (one each so many units flown, so two flights to x = 2100 at
// other speeds meet as many).
struct Met {
    std::set<Piece> pieces;
    std::vector<long> boxes;
};

// Flies weightless along at height y and speed v from a daily run begun on the upgrade screen.
Met DailyPieces(const std::string& date, uint64_t seed, float y, float v, int gun) {
    TestGame game({.scene = "Update", .seed = seed, .record = RecordWith([gun](GameData& d) {
                                                        d.SetMundo(3);
                                                        d.SetArma(gun);
                                                    })});
    game.RunSeconds(0.5f);
    RunDirector::Of(game.Host())->PlanDaily(game.Host(), *ParseDay(date));
    game.Host().LoadSceneNow("Game");
    game.RunFrames(3);
    EXPECT_TRUE(RunDirector::Of(game.Host())->DailyRun());
    kb::GameObject& gun_ = *game.FindWithTag("Player");
    auto& player = *gun_.Get<PlayerScript>();
    auto& body = *gun_.Get<kb::Rigidbody>();
    player.primerTiro = false;
    game.Find("Main Camera")->Get<CameraScript>()->EndIntro();
    body.SetGravityScale(0);
    gun_.GetNode().SetPosition({0, y, 0});
    Met met;
    uint64_t lastBox = 0;
    while (gun_.GetNode().Position().x < 2100) {
        player.totBullets = 3;
        body.SetVelocity({v, 0});
        body.SetAngularVelocity(0);
        gun_.GetNode().SetRotation(0);
        game.RunFrames(1);
        for (auto& o : game.Host().Objects()) {
            auto* piece = o->Get<CrearSuelo>();
            if (!piece || o->Destroyed()) continue;
            // Where it stands in its layer: the parallax layers move with the camera.
            float x = o->GetNode().LocalPosition().x;
            if (x < 2000) met.pieces.insert({piece->nSuelo, o->Name(), std::lround(x * 100)});
        }
        for (kb::GameObject* box : game.Host().FindAllWithTag("box")) {
            if (box->CreationIndex() <= lastBox) continue;
            lastBox = box->CreationIndex();
            met.boxes.push_back(std::lround(box->GetNode().Position().y * 100));
        }
    }
    return met;
}

TEST(DailyWorld, TheSameDayBuildsTheSameTerrainAndBoxesForEveryPlayerAndAnotherDayAnother) {
    Met a = DailyPieces("2026-12-24", 1, 12, 140, 1);
    Met b = DailyPieces("2026-12-24", 99, 20, 100, 2);
    Met c = DailyPieces("2026-12-25", 1, 12, 140, 1);
    EXPECT_GT(a.pieces.size(), 60u) << "pieces of all three layers along 2000 units";
    EXPECT_EQ(a.pieces, b.pieces);
    EXPECT_NE(a.pieces, c.pieces);
    EXPECT_GT(a.boxes.size(), 5u) << "boxes along 2100 units";
    EXPECT_EQ(a.boxes, b.boxes);
    EXPECT_NE(a.boxes, c.boxes);
}

// The day's best is shown on the button, and DAILY starts a run on the day's world.
TEST(DailyWorld, TheButtonShowsTheDaysBestAndStartsItsWorld) {
    TestGame game({.scene = "Update"});
    RunDirector& director = *RunDirector::Of(game.Host());
    director.SetDailyDay(ParseDay("2026-12-24"));
    game.RunFrames(2);
    auto* screen = game.Find("UIUpdate")->Get<UiUpdateScript>();
    EXPECT_EQ(screen->txtDaily->GetText(), "DAILY");
    ASSERT_TRUE(RecordDailyRun(BesideSave(kDailyFile), *ParseDay("2026-12-24"), 312.4f));
    ASSERT_TRUE(RecordDailyRun(BesideSave(kDailyFile), *ParseDay("2026-12-23"), 999));
    game.Host().LoadSceneNow("Update");
    game.RunSeconds(1);  // the opening transition is over: a scene change is taken again
    screen = game.Find("UIUpdate")->Get<UiUpdateScript>();
    EXPECT_EQ(screen->txtDaily->GetText(), "DAILY 312m");
    screen->PlayDaily();
    for (int i = 0; i < 120 && game.Host().SceneName() != "Game"; ++i)
        game.RunFrames(1);
    ASSERT_EQ(game.Host().SceneName(), "Game");
    EXPECT_TRUE(director.DailyRun());
    EXPECT_EQ(director.Day(), *ParseDay("2026-12-24"));
    // The run says it is the day's under its bullets, all the way.
    EXPECT_NE(game.Find("DailyTag"), nullptr);
    // PLAY after that is an ordinary run again, and says nothing of the sort.
    game.Host().LoadSceneNow("Game");
    EXPECT_FALSE(director.DailyRun());
    EXPECT_EQ(game.Find("DailyTag"), nullptr);
}

// One run, then a second: the second run's ghost follows the first run's recorded poses.
TEST(Ghost, FliesTheBestRunBehindTheGunTouchesNothingHoldsStillInAPauseAndRestsWhereItEnded) {
    TestGame game({.scene = "Game", .seed = 5});
    RunDirector& director = *RunDirector::Of(game.Host());
    std::optional<RunRecord> first;
    director.onRunEnded = [&](const RunRecord& r) { first = r; };
    for (int f = 0; f < 60 * 60 && !first; ++f) {
        if (f == 40 || f == 80 || f == 120) game.Host().Input().pointerDown = true;
        game.RunFrames(1);
    }
    ASSERT_TRUE(first);
    ASSERT_GT(first->score, 0);
    EXPECT_EQ(ReadRunFile(BesideSave(kBestRunFile)).run->score, first->score);

    game.Host().LoadSceneNow("Game");
    game.RunFrames(1);
    ASSERT_NE(director.GhostFlight(), nullptr);
    kb::GameObject* ghost = game.Find("Ghost");
    ASSERT_NE(ghost, nullptr);
    auto* sr = ghost->Get<kb::SpriteRenderer>();
    auto* gunSr = game.FindWithTag("Player")->Get<kb::SpriteRenderer>();
    EXPECT_TRUE(sr->Visible());
    EXPECT_LT(sr->color.a, 0.6f);
    EXPECT_LT(sr->sortingOrder, gunSr->sortingOrder);
    EXPECT_EQ(ghost->Get<kb::Collider>(), nullptr);
    EXPECT_EQ(ghost->Get<kb::Rigidbody>(), nullptr);
    // The new run is not pressed: the gun hangs while the ghost flies the first run's course.
    // A second of it stands paused (the pause panel, or the app in the background): the ghost
    // holds still through it and flies on from there, a second behind the run's frames.
    constexpr int kPauseFrom = 60, kPaused = 60;
    for (int f = 1; f < static_cast<int>(first->frames) + 120 + kPaused; ++f) {
        const bool paused = f >= kPauseFrom && f < kPauseFrom + kPaused;
        game.Host().SetPaused(paused);
        const int64_t behind = f <= kPauseFrom ? 0 : std::min<int64_t>(f - kPauseFrom, kPaused);
        RunPose want = GhostPose(*first, director.RunFrame() - behind);
        ASSERT_EQ(ghost->GetNode().Position().x, want.x) << "frame " << f;
        ASSERT_EQ(ghost->GetNode().Position().y, want.y) << "frame " << f;
        game.RunFrames(1);
    }
    EXPECT_EQ(ghost->GetNode().Position().x, first->finalPose.x);
    EXPECT_EQ(ghost->GetNode().Position().y, first->finalPose.y);
    // Sampled poses in between, and the end.
    EXPECT_EQ(GhostPose(*first, 0), first->track.front());
    EXPECT_EQ(GhostPose(*first, 3 * first->trackEvery), first->track[3]);
    EXPECT_EQ(GhostPose(*first, first->frames + 1000), first->finalPose);
}

TEST(Ghost, TheFourthSwitchTurnsItOffAndTheChoiceLasts) {
    TestGame game({.scene = "Update"});
    game.RunFrames(2);
    auto* screen = game.Find("UIUpdate")->Get<UiUpdateScript>();
    screen->Settings();
    game.RunFrames(1);
    ASSERT_TRUE(screen->menuSettings);
    auto* panel = screen->menuSettings->Get<MenuSettings>();
    EXPECT_TRUE(RunDirector::Of(game.Host())->GhostOn());
    EXPECT_EQ(panel->imgGhostOn->overrideSprite, panel->sprTilde[0]);
    panel->GhostOff();
    EXPECT_EQ(panel->imgGhostOn->overrideSprite, panel->sprTilde[1]);
    EXPECT_EQ(panel->imgGhostOff->overrideSprite, panel->sprCruz[0]);
    EXPECT_FALSE(ReadOptions(BesideSave(kOptionsFile)).ghost);
    const int saves = game.Saves();
    panel->GhostOff();
    EXPECT_EQ(game.Saves(), saves) << "the record is not the ghost's home";
    // With the switch off a run has no ghost, even with a best run beside the save.
    RunRecord best;
    best.platform = ThisPlatform();
    best.version = ThisVersion();
    best.ended = true;
    best.frames = 10;
    best.track = {{1, 2, 3}};
    ASSERT_TRUE(WriteRunFile(BesideSave(kBestRunFile), best));
    game.Host().LoadSceneNow("Game");
    game.RunFrames(2);
    EXPECT_EQ(RunDirector::Of(game.Host())->GhostFlight(), nullptr);
    EXPECT_FALSE(game.Find("Ghost")->Get<kb::SpriteRenderer>()->Visible());
}

TEST(HistoryChart, BarsStandAgainstTheTallestWithThisRunAndTheBestMarked) {
    struct Case {
        std::vector<float> metres;
        size_t bars;
        size_t current, best;  // positions among the bars
    };
    for (const Case& c : std::vector<Case>{
             {{100, 50, 200, 25}, 4, 3, 2}, {{0}, 1, 0, 99}, {{300, 10, 10, 10, 10}, 3, 2, 0}}) {
        std::vector<HistoryEntry> runs;
        for (float m : c.metres)
            runs.push_back({m, 1, false});
        std::vector<ChartBar> bars = ChartBars(runs, c.bars == 3 ? 3 : 20);
        ASSERT_EQ(bars.size(), c.bars);
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].current, i == c.current) << i;
            EXPECT_EQ(bars[i].best, i == c.best) << i;
            EXPECT_GT(bars[i].height, 0) << "a 0 m run still shows";
            EXPECT_LE(bars[i].height, 1);
        }
    }
}

}  // namespace
}  // namespace kickback
