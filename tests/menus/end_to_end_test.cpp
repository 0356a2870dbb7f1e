// A player's way through the menus, by taps where the buttons are drawn.
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/setup.hpp"
#include "game/scenes/templates.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

// Plays the game from the upgrade screen into a run using taps alone, in a windowed frame so each
// tap passes through the canvas's scaling. Along the way it compares labels, the live record and
// the save file, so a purchase or a chosen gun must reach both the disk and the run.
TEST(MenusEndToEnd, BuyAnUpgradeChooseAWonGunAndStartARunWithIt) {
    Menu m(kFirstScene, Record([](GameData& d) {
               d.SetCoins(250);
               d.SetMundo(4);
               // Gun flags count from zero, so this marks gun 2 as played.
               d.SetGuns(1, 1);
           }),
           7, true);
    ASSERT_EQ(m.game.Host().SceneName(), "Update");
    EXPECT_EQ(m.TextOf("TxtCoins"), "250");
    // Guns 3 and 4 are won and not yet played.
    EXPECT_EQ(m.TextOf("BtnArmory/Badge/TxtNewGuns"), "2");

    m.Tap("Update0/BtnBuy");
    EXPECT_EQ(m.game.Data().GetUpdate(0), 4);
    EXPECT_EQ(m.TextOf("TxtCoins"), "150");
    EXPECT_EQ(m.TextOf("Update0/Value"), "x4");
    // Read back from disk: a purchase kept only in memory would fail here.
    EXPECT_EQ(LoadGameData(m.game.SavePath())->Coins(), 150);

    m.Tap("BtnArmory");
    // The scene changes behind a cover, which needs time to close and lift.
    m.game.RunSeconds(1.0f);
    ASSERT_EQ(m.game.Host().SceneName(), "Shop");

    // A locked card first: nothing happens.
    m.Tap("Card6");
    m.game.RunSeconds(1.0f);
    ASSERT_EQ(m.game.Host().SceneName(), "Shop");

    m.Tap("Card4");
    m.game.RunSeconds(1.0f);
    ASSERT_EQ(m.game.Host().SceneName(), "Game");
    EXPECT_EQ(m.game.Data().Arma(), 4);
    EXPECT_EQ(LoadGameData(m.game.SavePath())->Arma(), 4);
    kb::GameObject* gun = m.game.FindWithTag("Player");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->Name(), GunTemplate(4).name);
    // The three starting bullets plus the one bought above.
    EXPECT_EQ(gun->Get<PlayerScript>()->totBullets, 4);
    // Taking it into a run marks it played.
    EXPECT_EQ(m.game.Data().GetGuns(3), 1);
}

TEST(MenusEndToEnd, PlayStartsARunWithTheSelectedGun) {
    Menu m(kFirstScene, nullptr, 3, true);
    m.Tap("BtnPlay");
    m.game.RunSeconds(1.0f);
    ASSERT_EQ(m.game.Host().SceneName(), "Game");
    kb::GameObject* gun = m.game.FindWithTag("Player");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->Name(), GunTemplate(1).name);
    // Still set, so the tap on PLAY has not also fired the first shot.
    EXPECT_TRUE(gun->Get<PlayerScript>()->primerTiro);
}

}  // namespace
}  // namespace kickback
