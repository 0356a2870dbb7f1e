// The settings panel and the scene transitions.
#include "game/art/menu_art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/menus/ui_update_script.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/image.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

// Checks the settings panel through its own buttons, then the cover that carries one scene to the
// next. Settings opens the panel by a tap as it is built, so its tests start with the panel up.
// They compare three things that must agree after a press: the switch images, the live record with
// its save file, and the mute flags of the shared SoundManager. The transition tests mostly drive
// the Transition singleton directly, and their timings count from the request.
struct Settings : Menu {
    explicit Settings(std::unique_ptr<GameData> r = nullptr, const char* scene = "Update")
        : Menu(scene, std::move(r)) {
        Tap("BtnSettings");
        game.RunFrames(1);
    }
    MenuSettings& Panel() { return *Obj("MenuSettings").Get<MenuSettings>(); }
};

// The switch shows on: tick highlighted, cross plain; or off: the other way round.
void ExpectSwitch(const kb::Ref<kb::Image>& on, const kb::Ref<kb::Image>& off, bool value) {
    // Both images of the pair are compared, so a switch that updates only the half that was
    // pressed fails.
    EXPECT_EQ(on->overrideSprite, value ? art::TickOn() : art::TickOff());
    EXPECT_EQ(off->overrideSprite, value ? art::CrossOff() : art::CrossOn());
}

TEST(SettingsPanel, ANewRecordShowsEverySwitchOn) {
    Settings s;
    MenuSettings& p = s.Panel();
    ExpectSwitch(p.imgSoundOn, p.imgSoundOff, true);
    ExpectSwitch(p.imgMusicOn, p.imgMusicOff, true);
    ExpectSwitch(p.imgVibrationOn, p.imgVibrationOff, true);
}

TEST(SettingsPanel, StoredSwitchesAreShownAndTheEffectsMutedFromTheStart) {
    Settings s(Record([](GameData& d) {
                   d.SetSoundOn(false);
                   d.SetVibrate(false);
               }),
               "Shop");
    // The record was in place before the scene opened and no switch has been pressed, so the
    // images and the mute flags below come from the stored values alone.
    MenuSettings& p = s.Panel();
    ExpectSwitch(p.imgSoundOn, p.imgSoundOff, false);
    ExpectSwitch(p.imgMusicOn, p.imgMusicOff, true);
    ExpectSwitch(p.imgVibrationOn, p.imgVibrationOff, false);
    EXPECT_TRUE(SoundManager::instance->FxSource()->Mute());
    EXPECT_FALSE(SoundManager::instance->MusicSource()->Mute());
}

TEST(SettingsPanel, PressingTheSwitchInForceTwiceSavesOnce) {
    Settings s;
    // Counted once the panel is open, so that only saves caused by the switches are measured.
    int saves = s.game.Saves();
    s.Tap("MenuSettings/Box/MUSICOff");
    // Music is already off here, so this press must change nothing and write nothing.
    s.Tap("MenuSettings/Box/MUSICOff");
    EXPECT_EQ(s.game.Saves(), saves + 1);
    EXPECT_FALSE(s.game.Data().MusicOn());
    EXPECT_TRUE(SoundManager::instance->MusicSource()->Mute());
    ExpectSwitch(s.Panel().imgMusicOn, s.Panel().imgMusicOff, false);
    EXPECT_FALSE(LoadGameData(s.game.SavePath())->MusicOn());
    s.Tap("MenuSettings/Box/MUSICOn");
    EXPECT_FALSE(SoundManager::instance->MusicSource()->Mute());
    EXPECT_EQ(s.game.Saves(), saves + 2);
}

TEST(SettingsPanel, VibrationChangesOnlyTheRecordAndItsImages) {
    Settings s;
    // The tap that opened the panel has already made its sound; taking the total here leaves it
    // out of the comparison at the end.
    int saves = s.game.Saves(), sounds = s.HeardAll();
    s.Tap("MenuSettings/Box/VIBRATIONOff");
    EXPECT_FALSE(s.game.Data().Vibrate());
    ExpectSwitch(s.Panel().imgVibrationOn, s.Panel().imgVibrationOff, false);
    s.Tap("MenuSettings/Box/VIBRATIONOn");
    EXPECT_TRUE(s.game.Data().Vibrate());
    ExpectSwitch(s.Panel().imgVibrationOn, s.Panel().imgVibrationOff, true);
    EXPECT_EQ(s.game.Saves(), saves + 2);
    // The total covers every clip, so even a plain button click on this switch would fail the
    // test.
    EXPECT_EQ(s.HeardAll(), sounds);
    EXPECT_FALSE(SoundManager::instance->FxSource()->Mute());
}

// A browser without navigator.vibrate: the vibration row is not shown, the others are.
TEST(SettingsPanel, WithoutVibrationOnTheDeviceItsSwitchIsHidden) {
    for (bool can : {true, false}) {
        Menu m("Update");
        // Set before the panel opens, because the row has to be right in the panel's first frame.
        m.game.Host().FindService<kb::SystemService>()->SetCanVibrate(can);
        // Hidden from the frame the panel opens in.
        m.Tap("BtnSettings");
        for (const char* part : {"Icon", "Label", "On", "Off"}) {
            EXPECT_EQ(m.Path(std::string("MenuSettings/Box/VIBRATION") + part)->ActiveSelf(), can)
                << part;
            EXPECT_TRUE(m.Path(std::string("MenuSettings/Box/SOUND") + part)->ActiveSelf()) << part;
        }
        // The rows left stay evenly spaced, with no gap where the vibration row was.
        auto y = [&](const char* row) {
            auto at = kb::Canvas::ScreenCentreOf(*m.Path(std::string("MenuSettings/Box/") + row));
            return at ? at->y : -1.0f;
        };
        // The distance between two rows that are shown in both cases serves as the unit, so the
        // check does not depend on the panel's size in pixels.
        const float step = y("MUSICOn") - y("SOUNDOn");
        EXPECT_GT(step, 0);
        // With vibration shown, GHOST sits two rows past MUSIC; with it hidden, GHOST moves up to
        // one row past. One pixel of slack allows for rounding.
        EXPECT_NEAR(y("GHOSTOn") - y("MUSICOn"), can ? 2 * step : step, 1.0f);
    }
}

TEST(SettingsPanel, ThePanelCatchesPressesMeantForTheScreenBeneath) {
    Settings s(Record([](GameData& d) { d.SetCoins(500); }));
    // The play button lies under the panel's dim, outside its box.
    s.Tap("BtnPlay");
    // A press that reached the play button would have asked for a scene change, and the transition
    // would be under way by now.
    EXPECT_FALSE(Transition::instance->InTransition());
    EXPECT_TRUE(s.Obj("MenuSettings").ActiveSelf());
}

// A panel opened over the menu hides what lies beneath its plate: the cards' texts must not show
// through its own.
TEST(MenuPanels, SettingsAndFreeCoinsDrawAnOpaquePlate) {
    for (const char* panel : {"MenuSettings", "MenuWatch"}) {
        Menu m("Update");
        if (std::string(panel) == "MenuSettings")
            m.Tap("BtnSettings");
        else
            m.Obj("UIUpdate").Get<UiUpdateScript>()->AddCoins();
        // Gives the newly opened panel a frame before its box is examined.
        m.game.RunFrames(1);
        kb::GameObject* box = m.Path(std::string(panel) + "/Box");
        ASSERT_NE(box, nullptr) << panel;
        ASSERT_TRUE(box->ActiveInHierarchy()) << panel;
        EXPECT_FLOAT_EQ(box->Get<kb::Image>()->color.a, 1.0f) << panel;
    }
}

TEST(SettingsPanel, EscClosesIt) {
    Settings s;
    // Sets the input flag directly instead of sending a key, then runs the one frame in which it
    // is read.
    s.game.Host().Input().backPressed = true;
    s.game.RunFrames(1);
    EXPECT_EQ(s.game.Find("MenuSettings"), nullptr);
    EXPECT_EQ(s.game.Host().SceneName(), "Update");
}

// ---- transitions -----------------------------------------------------------------------------

TEST(Transition, TwoRequestsInOneFrameLoadOnlyTheFirst) {
    // Menu has already waited for the opening cover to lift. Without that wait both requests would
    // be dropped, as the next test shows.
    Menu m("Update");
    Transition::instance->MoveToScene("Game");
    Transition::instance->MoveToScene("Shop");
    // The old scene must still be there at 0.45 s and the new one by 0.55 s, which pins the change
    // to that window.
    m.game.RunSeconds(0.45f);
    EXPECT_EQ(m.game.Host().SceneName(), "Update");
    m.game.RunSeconds(0.1f);
    EXPECT_EQ(m.game.Host().SceneName(), "Game");
    // Long enough for a second change to finish, so a Shop request that was queued instead of
    // dropped would show.
    m.game.RunSeconds(1.0f);
    EXPECT_EQ(m.game.Host().SceneName(), "Game");
}

TEST(Transition, ARequestBeforeTheSceneHasOpenedIsDropped) {
    TestGameOptions o;
    o.scene = "Update";
    // Built without Menu, whose constructor waits until the opening cover is gone.
    TestGame game(std::move(o));
    game.RunFrames(2);
    ASSERT_TRUE(Transition::instance->InTransition());
    Transition::instance->MoveToScene("Shop");
    game.RunSeconds(1.5f);
    EXPECT_EQ(game.Host().SceneName(), "Update");
    EXPECT_FALSE(Transition::instance->InTransition());
}

TEST(Transition, TheCoverCatchesTouchesOnlyWhileAChangeIsUnderWay) {
    Menu m("Update", Record([](GameData& d) { d.SetCoins(100); }));
    EXPECT_FALSE(Transition::instance->image->raycastTarget);
    m.Tap("BtnPlay");
    m.game.RunFrames(1);
    EXPECT_TRUE(Transition::instance->image->raycastTarget);
    // Paid work is done even when the change it asks for is refused.
    int saves = m.game.Saves();
    // The cover takes this tap, so the 100 coins stay.
    m.Tap("Update0/BtnBuy");
    EXPECT_EQ(m.game.Data().Coins(), 100);
    // Calling the script goes past the cover. The purchase costs 100, leaves 0 and is saved once,
    // although a scene change is already running.
    m.Obj("UIUpdate").Get<UiUpdateScript>()->Buy(UpgradeSlot::Bullets);
    EXPECT_EQ(m.game.Data().Coins(), 0);
    EXPECT_EQ(m.game.Saves(), saves + 1);
}

TEST(Transition, EverySceneHasItsOwnAndKeepsOneOfEachKeptObject) {
    Menu m("Game");
    m.game.RunSeconds(0.6f);
    Transition* first = Transition::instance.Get();
    ASSERT_NE(first, nullptr);
    SaveLoad* save = SaveLoad::instance.Get();
    SoundManager* sound = SoundManager::instance.Get();
    // Update comes twice, so going back to a scene seen before is covered as well as a first
    // visit.
    for (const char* scene : {"Update", "Shop", "Game", "Update"}) {
        Transition::instance->MoveToScene(scene);
        m.game.RunSeconds(1.0f);
        EXPECT_EQ(m.game.Host().SceneName(), scene);
        // The same pointer after each load means that the object outlived the scene, not that an
        // equal one replaced it.
        EXPECT_EQ(SaveLoad::instance.Get(), save);
        EXPECT_EQ(SoundManager::instance.Get(), sound);
        int saveLoads = 0;
        // Destroyed objects can still be in the host's list, so they are skipped; a second live
        // SaveLoad would mean that a scene had brought its own.
        for (auto& o : m.game.Host().Objects())
            if (!o->Destroyed() && o->Name() == "SaveLoad") ++saveLoads;
        EXPECT_EQ(saveLoads, 1) << scene;
    }
    EXPECT_NE(Transition::instance.Get(), nullptr);
}

}  // namespace
}  // namespace kickback
