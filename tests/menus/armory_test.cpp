// The armory: card states from the record, choosing a gun, and the info panel.
#include <cmath>

#include "game/art/art.hpp"
#include "game/data/distances.hpp"
#include "game/menus/ui_shop_script.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

// Opens the "Shop" scene over the given record, or over a new one when none is given. Card looks
// its object up by path on each call and Shop reads the static instance, so both give the objects
// of the scene open now. After a scene load, ask again instead of keeping an old reference.
struct Armory : Menu {
    explicit Armory(std::unique_ptr<GameData> r = nullptr) : Menu("Shop", std::move(r)) {}
    TarjetaChicaScript& Card(int n) {
        return *Path("Card" + std::to_string(n))->Get<TarjetaChicaScript>();
    }
    UIShopScript& Shop() { return *UIShopScript::instance; }
};

enum class Look { Locked, Unlocked, Selected };

// Checks all six parts, those that must be off as well as those that must be on, so a card showing
// two states at once fails. A selected card has arma, tildeVerde and marco on, and candado,
// silueta and tildeGris off.
void ExpectLook(TarjetaChicaScript& c, Look look) {
    SCOPED_TRACE("card " + std::to_string(c.nArma));
    EXPECT_EQ(c.candado->ActiveSelf(), look == Look::Locked);
    EXPECT_EQ(c.silueta->ActiveSelf(), look == Look::Locked);
    EXPECT_EQ(c.arma->ActiveSelf(), look != Look::Locked);
    EXPECT_EQ(c.tildeGris->ActiveSelf(), look == Look::Unlocked);
    EXPECT_EQ(c.tildeVerde->ActiveSelf(), look == Look::Selected);
    EXPECT_EQ(c.marco->ActiveSelf(), look == Look::Selected);
}

TEST(Armory, NewRecordSelectsTheFirstGunAndLocksTheRest) {
    Armory a;
    ExpectLook(a.Card(1), Look::Selected);
    for (int n = 2; n <= kGunCount; ++n)
        ExpectLook(a.Card(n), Look::Locked);
    // Compares addresses: the shop must point at the very card in the scene.
    EXPECT_EQ(a.Shop().CurrentGun(), &a.Card(1));
}

TEST(Armory, CardsFollowWonAndSelectedGuns) {
    Armory a(Record([](GameData& d) {
        // Mundo counts the guns won, so 3 opens guns 1 to 3 and leaves gun 4 onwards locked. Arma
        // is the number of the chosen gun.
        d.SetMundo(3);
        d.SetArma(2);
    }));
    ExpectLook(a.Card(1), Look::Unlocked);
    ExpectLook(a.Card(2), Look::Selected);
    ExpectLook(a.Card(3), Look::Unlocked);
    for (int n = 4; n <= kGunCount; ++n)
        ExpectLook(a.Card(n), Look::Locked);
}

TEST(Armory, ChoosingAWonGunSelectsItSavesAndStartsARunWithIt) {
    Armory a(Record([](GameData& d) {
        d.SetMundo(3);
        d.SetArma(2);
    }));
    // Counted before the tap, so that saves made while the scene opened don't matter: the choice
    // itself must save exactly once.
    int saves = a.game.Saves();
    a.Tap("Card3");
    ExpectLook(a.Card(2), Look::Unlocked);
    ExpectLook(a.Card(3), Look::Selected);
    EXPECT_EQ(a.game.Data().Arma(), 3);
    EXPECT_EQ(a.game.Saves(), saves + 1);
    EXPECT_EQ(a.Heard(sounds::Clips().touchgun), 1);
    // The tap only starts the transition; the scene changes when it ends, hence the wait before
    // the name is checked.
    EXPECT_TRUE(Transition::instance->InTransition());
    a.game.RunSeconds(0.6f);
    EXPECT_EQ(a.game.Host().SceneName(), "Game");
}

TEST(Armory, ALockedCardDoesNothing) {
    Armory a;
    int before = a.HeardAll(), saves = a.game.Saves();
    a.Tap("Card5");
    // A new record already has gun 1 chosen, so a tap on card 5 that got through would show here.
    EXPECT_EQ(a.game.Data().Arma(), 1);
    EXPECT_EQ(a.game.Saves(), saves);
    EXPECT_EQ(a.HeardAll(), before);
    EXPECT_FALSE(Transition::instance->InTransition());
}

TEST(Armory, CardsShowNameRarityAndColour) {
    Armory a;
    // Indexed by gun number minus one, so the table needs an entry for each gun up to kGunCount; a
    // new gun needs its rarity added here.
    const char* rarities[] = {"BASIC", "BASIC", "ESPECIAL", "ESPECIAL", "RARE",
                              "RARE",  "EPIC",  "EPIC",     "LEGENDARY"};
    for (int n = 1; n <= kGunCount; ++n) {
        TarjetaChicaScript& c = a.Card(n);
        EXPECT_EQ(c.txtTipo->GetText(), rarities[n - 1]);
        EXPECT_EQ(c.txtTitulo->GetText(), c.name);
        // One colour, picked by nTipo, is shared by the rarity, the title and the card's own
        // image.
        kb::Color colour = c.myColors[static_cast<size_t>(c.nTipo)];
        EXPECT_EQ(c.txtTipo->color, colour);
        EXPECT_EQ(c.txtTitulo->color, colour);
        EXPECT_EQ(c.Object().Get<kb::Image>()->color, colour);
    }
    // Types just past either end of the range give a null pointer, not an empty string.
    EXPECT_EQ(RarityText(5), nullptr);
    EXPECT_EQ(RarityText(-1), nullptr);
}

TEST(Armory, InfoPanelOfALockedEpicGun) {
    Armory a;
    TarjetaChicaScript& c = a.Card(7);
    // The colour index and the "EPIC" text below both rest on this type, so the test stops here if
    // gun 7 changes rarity.
    ASSERT_EQ(c.nTipo, 3);
    kb::Color colour = c.myColors[3];
    a.Tap("Card7/BtnInfo");
    UIShopScript& s = a.Shop();
    EXPECT_TRUE(s.InfoShowing());
    EXPECT_FALSE(s.GridShowing());
    EXPECT_EQ(a.Heard(sounds::Clips().touchinfo), 1);
    EXPECT_EQ(s.txtTipoInfo->GetText(), "EPIC");
    EXPECT_EQ(s.txtTituloInfo->GetText(), c.name);
    // A locked gun lends the panel its silueta sprite; a won one lends its arma sprite.
    EXPECT_EQ(s.sprInfo->Get<kb::Image>()->overrideSprite, c.silueta->Get<kb::Image>()->sprite);
    EXPECT_EQ(s.txtOculto->GetText(), a.Card(6).name);  // gun 6 is won before gun 7
    EXPECT_EQ(s.txtOcultoColores[0]->GetText(), "YOU NEED");
    EXPECT_EQ(s.txtOcultoColores[1]->GetText(), "TO UNLOCK THIS GUN");
    for (kb::Text* t : {s.txtOculto.Get(), s.txtOcultoColores[0].Get(), s.txtOcultoColores[1].Get(),
                        s.txtTituloInfo.Get(), s.txtTipoInfo.Get()})
        EXPECT_EQ(t->color, colour);
    EXPECT_EQ(s.menuInfo->color, colour);
    EXPECT_FALSE(s.activo->ActiveSelf());
    // The panel comes in and the grid goes out on the same tap.
    EXPECT_EQ(s.animInfo->CurrentState(), "ArmasIn");
    EXPECT_EQ(s.animArmas->CurrentState(), "ArmasShopOut");
}

// The next gun asks for the distance a run must reach to win it; a gun after it for the gun before
// it, which is won first.
TEST(Armory, LockedGunSaysWhatItNeeds) {
    struct Case {
        int mundo, gun;
        std::string need;  // empty: the name of gun `gun` - 1
    };
    // The stage that wins the next gun, in metres: its end in world units × 0.75, rounded up.
    auto metres = [](int mundo) {
        // Worked out here from the stage table, without MetresToReach, so the expected text
        // doesn't depend on the function that another test checks.
        return std::to_string(
                   static_cast<int>(std::ceil(kStageEnds[static_cast<size_t>(mundo - 1)] * 0.75))) +
               "m";
    };
    // With mundo guns won, gun mundo + 1 is the next and shows a distance. With 3 won, gun 4 shows
    // the metres of stage 3, while gun 5 shows the name of gun 4.
    const Case cases[] = {
        {1, 2, metres(1)}, {1, 3, ""}, {1, 9, ""}, {3, 4, metres(3)}, {3, 5, ""}, {8, 9, metres(8)},
    };
    ASSERT_EQ(metres(1), "87m");  // the first goal, 115 units (86.25 m)
    for (const Case& c : cases) {
        SCOPED_TRACE("won " + std::to_string(c.mundo) + ", gun " + std::to_string(c.gun));
        // Each case needs its own scene: the record is set before it opens, and a panel left open
        // would ignore the next Ampliar.
        Armory a(Record([&](GameData& d) { d.SetMundo(c.mundo); }));
        a.Card(c.gun).Ampliar();
        UIShopScript& s = a.Shop();
        EXPECT_EQ(s.txtOculto->GetText(), c.need.empty() ? a.Card(c.gun - 1).name : c.need);
        EXPECT_EQ(s.txtOcultoColores[0]->GetText(), "YOU NEED");
        EXPECT_EQ(s.txtOcultoColores[1]->GetText(), "TO UNLOCK THIS GUN");
    }
}

// A need is rounded up: a run shown at the rounded-down figure may still be short of the goal.
TEST(Armory, ANeedIsTheWholeMetresThatSurelyReachIt) {
    // Whole results must stay as they are: 4 gives exactly 3 and 400 gives 300. Any fraction goes
    // up: 401 is 300.75 and gives 301, and 114.9 is 86.175 and gives 87.
    const struct {
        float x;
        int metres;
    } cases[] = {
        {0, 0},     {1, 1},      {4, 3},         {115, 87},    {400, 300},
        {401, 301}, {1250, 938}, {1251.5f, 939}, {3500, 2625}, {114.9f, 87},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetresToReach(c.x), c.metres) << "x " << c.x;
}

// A won gun shows its own best and its highest medal on its card, and its medals with their
// distances on its info panel; a locked gun shows none of it.
TEST(Armory, AWonGunShowsItsBestAndItsMedals) {
    Armory a(Record([](GameData& d) { d.SetMundo(3); }));
    const auto& pistol = kMedalMetres[0];
    // Lands 12.4 m past gun 1's second medal, so the card must show medal 2 and a best without the
    // 0.4. The third medal has to lie further off than that for the case to hold.
    RecordGunRun(BesideSave(kGunMarksFile), 1, static_cast<float>(pistol[1]) + 12.4f);
    a.game.Host().LoadSceneNow("Shop");  // the cards read the marks as the scene opens
    a.game.RunSeconds(0.6f);
    const std::string flown = "BEST " + std::to_string(pistol[1] + 12) + "m";
    // Gun 1 is won and flown, gun 2 won but not flown, gun 4 still locked. The card's wording for
    // an unflown gun is shorter than the panel's.
    const struct {
        int gun;
        bool shown;
        std::string best, onCard;
        int medal;  // 0: none shown
    } cards[] = {{1, true, flown, flown, 2},
                 {2, true, "NOT FLOWN YET", "NOT FLOWN", 0},
                 {4, false, "", "", 0}};
    for (const auto& c : cards) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        TarjetaChicaScript& card = a.Card(c.gun);
        EXPECT_EQ(card.txtBest->Object().ActiveInHierarchy(), c.shown);
        if (c.shown) {
            EXPECT_EQ(card.txtBest->GetText(), c.onCard);
        }
        EXPECT_EQ(card.imgMedal->Object().ActiveInHierarchy(), c.medal > 0);
        if (c.medal > 0) {
            EXPECT_EQ(card.imgMedal->sprite, art::IconMedal(c.medal));
        }

        card.Ampliar();
        UIShopScript& s = a.Shop();
        EXPECT_EQ(s.marksInfo->ActiveSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(s.txtBestInfo->GetText(), c.best);
            for (size_t m = 0; m < 3; ++m) {
                const int tier = static_cast<int>(m) + 1;
                // All three places are filled, and a medal not yet earned gets icon 0. For gun 1,
                // with medal 2, the icons are 1, 2 and 0.
                EXPECT_EQ(s.medalsInfo[m]->sprite, art::IconMedal(c.medal >= tier ? tier : 0));
                EXPECT_EQ(s.medalMetresInfo[m]->GetText(),
                          std::to_string(kMedalMetres[static_cast<size_t>(c.gun - 1)][m]) + "m");
            }
        }
        // Ampliar does nothing while the panel is open, so it must close before the next card or
        // the checks would read this gun again.
        s.ShowArmas();
        a.game.RunSeconds(0.5f);
    }
}

TEST(Armory, InfoPanelOfAWonGunShowsItsPicture) {
    Armory a;
    a.Card(1).Ampliar();
    UIShopScript& s = a.Shop();
    EXPECT_TRUE(s.activo->ActiveSelf());
    // A won gun needs nothing, so the texts about unlocking are emptied.
    EXPECT_EQ(s.txtOculto->GetText(), "");
    EXPECT_EQ(s.txtOcultoColores[0]->GetText(), "");
    EXPECT_EQ(s.sprInfo->Get<kb::Image>()->overrideSprite,
              a.Card(1).arma->Get<kb::Image>()->sprite);
}

TEST(Armory, ItemMarkersArePackedToTheFront) {
    Armory a;
    TarjetaChicaScript& c = a.Card(1);
    // Leaves a gap in the middle: the card's items 0 and 2 must fill the panel's slots 0 and 1,
    // and slot 2 stays hidden.
    c.items[0]->SetActive(true);
    c.items[1]->SetActive(false);
    c.items[2]->SetActive(true);
    c.Ampliar();
    UIShopScript& s = a.Shop();
    EXPECT_TRUE(s.items[0]->ActiveSelf());
    EXPECT_TRUE(s.items[1]->ActiveSelf());
    EXPECT_FALSE(s.items[2]->ActiveSelf());
    EXPECT_EQ(s.items[0]->Get<kb::Image>()->sprite, c.items[0]->Get<kb::Image>()->sprite);
    EXPECT_EQ(s.items[1]->Get<kb::Image>()->sprite, c.items[2]->Get<kb::Image>()->sprite);
    EXPECT_EQ(s.txtInfoPercent->GetText(), c.txtPercent->GetText());
    // Without this, the comparison above would also pass with both texts empty.
    EXPECT_FALSE(s.txtInfoPercent->GetText().empty());
}

TEST(Armory, NoMarkerShownLeavesThePercentageEmpty) {
    Armory a;
    TarjetaChicaScript& c = a.Card(2);
    for (auto& item : c.items)
        item->SetActive(false);
    c.Ampliar();
    for (auto& slot : a.Shop().items)
        EXPECT_FALSE(slot->ActiveSelf());
    EXPECT_EQ(a.Shop().txtInfoPercent->GetText(), "");
}

TEST(Armory, ASecondAmpliarWhileOpenChangesNothing) {
    Armory a;
    a.Card(1).Ampliar();
    std::string title = a.Shop().txtTituloInfo->GetText();
    int sounds = a.HeardAll();
    // Gun 7 is locked and has another title, so a panel that did refill would change its title and
    // hide activo.
    a.Card(7).Ampliar();
    EXPECT_EQ(a.Shop().txtTituloInfo->GetText(), title);
    EXPECT_TRUE(a.Shop().activo->ActiveSelf());
    EXPECT_EQ(a.HeardAll(), sounds);
}

TEST(Armory, ClosingThePanelSlidesTheGridBackOnce) {
    Armory a;
    a.Card(1).Ampliar();
    // Lets the slide finish, so the button is in place when it is tapped.
    a.game.RunSeconds(0.5f);
    a.Tap("Info/MenuInfo/BtnClose");
    EXPECT_TRUE(a.Shop().GridShowing());
    EXPECT_EQ(a.Shop().animArmas->CurrentState(), "ArmasShopIn");
    EXPECT_EQ(a.Shop().animInfo->CurrentState(), "ArmasOut");
    int sounds = a.HeardAll();
    // The grid is already showing, so a second call must make no sound.
    a.Shop().ShowArmas();
    EXPECT_EQ(a.HeardAll(), sounds);
    a.game.RunSeconds(0.5f);
    // The grid is back where it is tapped.
    a.Tap("Card1");
    EXPECT_EQ(a.game.Data().Arma(), 1);
    // Gun 1 was chosen from the start, so it is the transition that proves the tap reached the
    // card.
    EXPECT_TRUE(Transition::instance->InTransition());
}

TEST(Armory, EscClosesThePanelThenGoesBack) {
    Armory a;
    a.Card(1).Ampliar();
    a.game.Host().Input().backPressed = true;
    // One frame handles one press: it may close the panel but must not also leave the scene. The
    // second press, with the grid showing, goes back.
    a.game.RunFrames(1);
    EXPECT_TRUE(a.Shop().GridShowing());
    EXPECT_FALSE(Transition::instance->InTransition());
    a.game.Host().Input().backPressed = true;
    a.game.RunSeconds(0.6f);
    EXPECT_EQ(a.game.Host().SceneName(), "Update");
}

}  // namespace
}  // namespace kickback
