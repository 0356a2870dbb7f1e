// The daily board in the game: a daily run flies the day's loadout and leaves the player's own
// record as it was, its results panel says what the board made of it, and the DAILY panel shows
// the day's board and races its best run as a named ghost.
#include <gtest/gtest.h>

#include "game/board/board_client.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/board_panel.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/ghost_script.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "tests/board_client/board_fixture.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// Starts a whole game on the "Update" scene, with a record the test chooses and the fake network
// behind its board client. net is declared before game because members are made in that order and
// game's makeHttp copies net; the other way round, it would copy a pointer not yet made.
struct BoardGame {
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    TestGame game;
    explicit BoardGame(std::unique_ptr<GameData> record, const char* url = kBoardUrl)
        : game({.scene = "Update",
                .record = std::move(record),
                .boardUrl = url,
                .makeHttp = [n = net] { return std::make_unique<FakeHttp>(n); }}) {
        game.RunUntilUncovered();
    }
    RunDirector& Director() { return *RunDirector::Of(game.Host()); }
    // "(none)" tells a missing object, or one without text, from an empty label.
    std::string Text(const char* name) {
        kb::GameObject* o = game.Find(name);
        return o && o->Get<kb::Text>() ? o->Get<kb::Text>()->GetText() : "(none)";
    }
    // False as well when a parent is switched off or the scene has no such object.
    bool Shown(const char* name) {
        kb::GameObject* o = game.Find(name);
        return o && o->ActiveInHierarchy();
    }
};

TEST(DailyBoard, ADailyRunFliesTheDaysLoadoutIsSentAndLeavesTheRecordAsItWas) {
    const int32_t today = UtcToday();
    const DailyLoadout loadout = DailyLoadoutOf(today);
    // A gun sure to differ from the day's: 2 when the loadout lends 1, otherwise 1. Were they the
    // same, the checks at the end could not tell the lent gun from the player's own.
    const int own = loadout.gun == 1 ? 2 : 1;
    BoardGame b(RecordWith([own](GameData& d) {
        d.SetMundo(2);
        d.SetArma(own);
        d.SetCoins(50);
    }));
    // A copy, to compare with what Data() holds once the run has been played and paid.
    const GameData before = b.game.Data();

    // The plan has to come before the scene loads: the same load without it, further down, gives a
    // normal run.
    b.Director().PlanDaily(b.game.Host(), today);
    b.game.Host().LoadSceneNow("Game");
    b.game.RunUntilUncovered();
    EXPECT_TRUE(b.Shown("LoadoutBanner")) << "the loadout is shown as the run starts";
    kb::GameObject& gun = *b.game.FindWithTag("Player");
    EXPECT_EQ(gun.Get<PlayerScript>()->totBullets,
              loadout.updates[static_cast<size_t>(UpgradeSlot::Bullets)]);
    EXPECT_EQ(b.Director().Recording().gun, loadout.gun);
    for (int s = 0; s < kUpgradeSlotsSold; ++s)
        EXPECT_EQ(b.Director().Recording().updates[s], loadout.updates[static_cast<size_t>(s)]);
    b.game.RunSeconds(4);
    EXPECT_FALSE(b.Shown("LoadoutBanner")) << "and then gets out of the way";

    // Ends the run here instead of waiting for the flight to come to rest.
    GameManager::instance->GameOver();
    b.game.RunSeconds(1);
    ASSERT_EQ(b.net->waiting.size(), 1u);
    // The path tells a submission from the requests for the top, the places around and the best
    // flight.
    EXPECT_NE(b.net->waiting.front().request.url.find("/runs"), std::string::npos);
    EXPECT_TRUE(b.Shown("TxtBoardLine"));
    EXPECT_FALSE(b.Shown("Flecha"));
    EXPECT_EQ(b.Text("TxtBoardLine"), "queued");
    b.net->Answer(200, R"({"metres": 3, "rank": 12, "of": 340})");
    b.game.RunFrames(2);
    EXPECT_EQ(b.Text("TxtBoardLine"), "#12 of 340 today");

    // Lent, not given: the record's gun, upgrades and guns are the player's own, in memory and
    // in the file; the run's coins are paid as any run's.
    const GameData& after = b.game.Data();
    EXPECT_EQ(after.Arma(), own);
    EXPECT_EQ(after.UpdateGuns(), before.UpdateGuns());
    // Guns are numbered from 1 and the list from 0, so gun 2 is at index 1. The day's gun is the
    // one compared, as flying it must not hand it to the player.
    EXPECT_EQ(after.Guns()[static_cast<size_t>(loadout.gun - 1)],
              before.Guns()[static_cast<size_t>(loadout.gun - 1)]);
    std::optional<GameData> saved = LoadGameData(b.game.SavePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Arma(), own);
    EXPECT_EQ(saved->UpdateGuns(), before.UpdateGuns());
    // The day's replay names the loadout it flew.
    RunDecode kept = ReadRunFile(b.game.DataDir() + "/" + kDailyRunFile);
    ASSERT_TRUE(kept.run) << kept.error;
    EXPECT_EQ(kept.run->gun, loadout.gun);
    EXPECT_EQ(kept.run->updates[0], loadout.updates[0]);

    // A normal run afterwards flies the player's own gun again, and sends nothing.
    const size_t sent = b.net->log.size();
    // No PlanDaily this time: the earlier plan held for one run and must not carry over.
    b.game.Host().LoadSceneNow("Game");
    b.game.RunUntilUncovered();
    EXPECT_EQ(b.Director().Recording().gun, own);
    EXPECT_FALSE(b.Shown("LoadoutBanner"));
    GameManager::instance->GameOver();
    b.game.RunSeconds(1);
    EXPECT_EQ(b.net->log.size(), sent);
    EXPECT_FALSE(b.Shown("TxtBoardLine"));
}

TEST(DailyBoard, DailyOpensTheDaysBoardAndRaceOneFliesItsBestAsANamedGhost) {
    BoardGame b(RecordWith());
    kb::GameObject* daily = b.game.Find("BtnDaily");
    ASSERT_TRUE(daily);
    ASSERT_TRUE(daily->Get<kb::Button>()->Click());
    EXPECT_TRUE(b.Shown("DailyBoard"));
    EXPECT_EQ(b.Text("Status"), "loading");
    const int32_t today = UtcToday();
    RunRecord best = DailyRun(0, today);
    best.frames = 300;
    best.score = 900;
    best.finalPose = {600, 4, 0};
    // 100 points, six apart, from x = 0 to 594: a track distinct enough that finding it on the
    // ghost later shows this very file was flown.
    for (int i = 0; i < 100; ++i)
        best.track.push_back({static_cast<float>(i * 6), 10, 0});
    const std::vector<uint8_t> file = EncodeRun(best);
    // top, around, best, in the order asked.
    ASSERT_EQ(b.net->waiting.size(), 3u);
    // The panel has asked for the best flight too, beside the two requests Open makes.
    b.net->Answer(200, R"({"of": 2, "entries": [
        {"rank": 1, "name": "Swift Otter 417", "metres": 900},
        {"rank": 2, "name": "Calm Heron 100", "metres": 300}]})");
    b.net->Answer(200, R"({"of": 40, "rank": 12, "entries": [
        {"rank": 12, "name": "Bold Newt 555", "metres": 290, "you": true}]})");
    b.net->Answer(200, std::string(file.begin(), file.end()));
    b.game.RunFrames(2);
    // The two answers disagree, 2 and 40, and the status follows the one that holds the player's
    // own place.
    EXPECT_EQ(b.Text("Status"), "40 players today");
    // Two entries fill Row0 and Row1. The top is asked for with n=10, which leaves Row0 to Row9 to
    // it and Row10 to the player.
    EXPECT_TRUE(b.Shown("Row0"));
    EXPECT_TRUE(b.Shown("Row1"));
    EXPECT_FALSE(b.Shown("Row2"));
    EXPECT_TRUE(b.Shown("Row10")) << "the player's own place, below the top";
    kb::GameObject* race = b.game.Find("BtnRace");
    ASSERT_TRUE(race);
    ASSERT_TRUE(race->Get<kb::Button>()->Click());
    // Gives the change to the run's scene time to go through before the director is asked about
    // it.
    b.game.RunSeconds(1.5f);
    ASSERT_TRUE(b.Director().DailyRun());
    ASSERT_TRUE(b.Director().GhostFlight());
    EXPECT_EQ(b.Director().GhostFlight()->track, best.track);
    // The name comes from the first entry of the top list; this test puts none into the run file.
    EXPECT_EQ(b.Director().GhostName(), "Swift Otter 417");
    EXPECT_TRUE(b.Shown("GhostTag"));
    EXPECT_EQ(b.Text("GhostTag"), "#1 Swift Otter 417");
}

TEST(DailyBoard, WithoutABoardDailyPlaysAtOnceAndTheSettingsShowNoName) {
    BoardGame b(RecordWith(), "");
    b.game.Find("BtnSettings")->Get<kb::Button>()->Click();
    b.game.RunFrames(2);
    EXPECT_FALSE(b.Shown("BoardStrip"));
    b.game.Find("BtnDaily")->Get<kb::Button>()->Click();
    EXPECT_FALSE(b.Shown("DailyBoard"));
    b.game.RunSeconds(1.5f);
    EXPECT_TRUE(b.Director().DailyRun());
    // The daily run is under way, yet neither the panel's button nor the run has asked the network
    // for anything.
    EXPECT_TRUE(b.net->log.empty());
}

TEST(DailyBoard, TheSettingsShowTheBoardNameAndDrawAnother) {
    BoardGame b(RecordWith());
    b.game.Find("BtnSettings")->Get<kb::Button>()->Click();
    b.game.RunFrames(2);
    ASSERT_TRUE(b.Shown("BoardStrip"));
    const std::string name = b.Text("TxtBoardName");
    EXPECT_EQ(name, BoardClient::Of(b.game.Host())->Identity().name);
    b.game.Find("BtnNewName")->Get<kb::Button>()->Click();
    // No frame runs between the click and this check, so the click itself has to rewrite the
    // label.
    EXPECT_NE(b.Text("TxtBoardName"), name);
    EXPECT_EQ(b.Text("TxtBoardName"), BoardClient::Of(b.game.Host())->Identity().name);
}

}  // namespace
}  // namespace kickback
