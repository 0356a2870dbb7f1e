// The upgrade screen: labels, prices, purchases, limits and the new-gun badge.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/art/art.hpp"
#include "game/data/gun_count.hpp"
#include "game/menus/ui_update_script.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

// Opens the upgrade screen in the headless game on a prepared record, buys through the screen's
// script or by tapping, and compares the record, labels, buttons, sounds and saves with worked-out
// values. The record is filled in before the scene opens, and the base waits for the opening cover
// to lift, so a test starts with a screen that takes presses. Buying through the helper calls the
// script directly and does not ask whether the button is pressable, which lets tests check that
// the script itself refuses. A test that edits the live record afterwards has to refresh the
// screen before reading its buttons.
struct UpgradeScreen : Menu {
    explicit UpgradeScreen(std::unique_ptr<GameData> r = nullptr) : Menu("Update", std::move(r)) {}
    UiUpdateScript& Screen() { return *Obj("UIUpdate").Get<UiUpdateScript>(); }
    std::string Price(int slot) {
        return TextOf("Update" + std::to_string(slot) + "/BtnBuy/TxtPrecio");
    }
    // The button's own flag, as last set by the screen, not a fresh comparison of price and
    // balance.
    bool Buyable(int slot) { return Screen().btnUpdate[static_cast<size_t>(slot)]->interactable; }
    void Buy(int slot) { Screen().Buy(static_cast<UpgradeSlot>(slot)); }
};

TEST(UpgradeScreen, NewRecordShowsDefaultsWithNothingToBuyAndNoBadge) {
    UpgradeScreen s;
    EXPECT_EQ(s.TextOf("TxtBest"), "0m");
    EXPECT_EQ(s.TextOf("TxtCoins"), "0");
    EXPECT_EQ(s.Screen().txtBullets->GetText(), "x3");
    // Slot 2 is the cheapest at 80, yet still out of reach of an empty balance.
    const std::array<const char*, 4> prices = {"100", "100", "80", "100"};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(s.Price(slot), prices[static_cast<size_t>(slot)]) << slot;
        EXPECT_FALSE(s.Buyable(slot)) << slot;
    }
    EXPECT_FALSE(s.Path("BtnArmory/Badge")->ActiveSelf());
    EXPECT_FALSE(s.Screen().armoryAnimator->IsPlaying());
}

TEST(UpgradeScreen, BestIsRoundedToWholeMetres) {
    UpgradeScreen s(Record([](GameData& d) { d.SetBest(123.4f); }));
    EXPECT_EQ(s.TextOf("TxtBest"), "123m");
}

// Purchase by purchase, each slot's value and next price.
struct Ladder {
    int slot;
    std::vector<int> values;  // before any purchase, then after each
    // Also starts with the price before any purchase. It may be longer or shorter than the values,
    // as each list is compared only as far as it goes.
    std::vector<int> prices;
};

class UpgradeLadder : public ::testing::TestWithParam<Ladder> {};

TEST_P(UpgradeLadder, ValuesAndPricesFollowTheTable) {
    const Ladder& l = GetParam();
    // Far more than any ladder costs, so a purchase is never refused for money: the ten purchases
    // of slot 2 come to 4373.
    UpgradeScreen s(Record([](GameData& d) { d.SetCoins(1000000); }));
    // The first entry of a list is the state before buying, hence the minus one: slot 0 has 4
    // values and 10 prices, so 9 purchases are made.
    int purchases = static_cast<int>(std::max(l.values.size(), l.prices.size())) - 1;
    // No condition here, because the state is checked before each purchase and once more after the
    // last; the break below ends the loop between the check and the next purchase.
    for (int i = 0;; ++i) {
        GameData& d = s.game.Data();
        if (static_cast<size_t>(i) < l.values.size()) {
            EXPECT_EQ(d.GetUpdate(l.slot), l.values[i]) << i;
        }
        if (static_cast<size_t>(i) < l.prices.size()) {
            EXPECT_EQ(d.GetPrecio(l.slot), l.prices[i]) << i;
            EXPECT_EQ(s.Price(l.slot), std::to_string(l.prices[i])) << i;
        }
        EXPECT_EQ(d.GetCantUpdate(l.slot), i);
        if (i == purchases) break;
        s.Buy(l.slot);
    }
}

// Each price is the one before times 1.35, rounded to a whole number, and the next step starts
// from the rounded figure: 135 gives 182.25, kept as 182, and 182 gives 245.7, kept as 246. Slot 0
// gains one bullet a time. The other values grow by 2.5% in the same way, with halves going up:
// 1500 gives 1537.5, kept as 1538.
INSTANTIATE_TEST_SUITE_P(
    Slots, UpgradeLadder,
    ::testing::Values(
        Ladder{0, {3, 4, 5, 6}, {100, 135, 182, 246, 332, 448, 605, 817, 1103, 1489}},
        Ladder{1, {1325, 1358, 1392, 1427, 1463, 1500, 1538}, {100, 135, 182, 246, 332, 448, 605}},
        Ladder{2,
               {1150, 1179, 1208, 1238, 1269, 1301, 1334},
               {80, 108, 146, 197, 266, 359, 485, 655, 884, 1193, 1611}},
        Ladder{3, {200, 205, 210, 215, 220, 226, 232}, {100, 135, 182, 246, 332, 448, 605}}));

// Each card says how far it has gone and what it gives, in the player's terms, and a purchase
// pulses the card it raised.
TEST(UpgradeScreen, CardsShowTheirLevelAndValueAndAPurchasePulsesIt) {
    struct Case {
        int slot, purchases;
        const char* level;
        const char* value;
    };
    // Percentages compare the value with its starting one: two purchases in slot 1 give 1392 /
    // 1325, or 105%, one in slot 2 gives 1179 / 1150 = 102.5%, shown as 103%, and six in slot 3
    // give 232 / 200 = 116%.
    for (const Case& c : {Case{0, 0, "LV 0/20", "x3"}, Case{0, 1, "LV 1/20", "x4"},
                          Case{1, 0, "LV 0/20", "100%"}, Case{1, 2, "LV 2/20", "105%"},
                          Case{2, 1, "LV 1/20", "103%"}, Case{3, 6, "LV 6/20", "116%"}}) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", " << c.purchases);
        UpgradeScreen s(Record([](GameData& d) { d.SetCoins(100000); }));
        const std::string card = "Update" + std::to_string(c.slot);
        kb::Animator& pulse = *s.Obj(card).Get<kb::Animator>();
        for (int i = 0; i < c.purchases; ++i)
            s.Buy(c.slot);
        EXPECT_EQ(s.TextOf(card + "/Level"), c.level);
        EXPECT_EQ(s.TextOf(card + "/Value"), c.value);
        // No frame has run since the last purchase, so the purchase itself must start the pulse.
        // With no purchases the card must be still.
        EXPECT_EQ(pulse.IsPlaying(), c.purchases > 0);
        if (c.purchases > 0) {
            EXPECT_EQ(pulse.CurrentState(), "Bought");
        }
        // The pulse is short, and the card comes back to its size.
        s.game.RunSeconds(0.6f);
        EXPECT_FALSE(pulse.IsPlaying());
        EXPECT_FLOAT_EQ(s.Obj(card).GetNode().LocalScale().x, 1.0f);
    }
    // A record past any limit still reads a level inside it.
    UpgradeScreen edited(Record([](GameData& d) { d.SetCantUpdate(1, 999); }));
    // The count of 999 is held to 20 for the label.
    EXPECT_EQ(edited.TextOf("Update1/Level"), "LV 20/20");
}

TEST(UpgradeScreen, ASlotShowsMaxAfterItsLimitPlusOnePurchasesWhateverTheBalance) {
    UpgradeScreen s(Record([](GameData& d) { d.SetCoins(100000); }));
    // A limit of 2 allows three purchases, made at counts 0, 1 and 2; the slot closes once the
    // count has passed the limit.
    s.Screen().maxUpdates[0] = 2;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.Buyable(0)) << i;
        s.Buy(0);
    }
    EXPECT_EQ(s.game.Data().GetCantUpdate(0), 3);
    EXPECT_EQ(s.Price(0), "MAX");
    EXPECT_FALSE(s.Buyable(0));
    // The three purchases cost 100 + 135 + 182 = 417, leaving 99583 coins, so the refusal below
    // can only come from the limit.
    int coins = s.game.Data().Coins();
    s.Buy(0);
    EXPECT_EQ(s.game.Data().GetCantUpdate(0), 3);
    EXPECT_EQ(s.game.Data().Coins(), coins);
    EXPECT_EQ(s.Price(0), "MAX");

    // Sold out looks like an end reached, not like a price the balance cannot meet: a gold plate
    // drawn as it is, no coin; a slot it cannot afford keeps its green, greyed, with its price.
    kb::Button& sold = *s.Screen().btnUpdate[0];
    EXPECT_EQ(sold.Object().Get<kb::Image>()->color, UiUpdateScript::kMaxPlate);
    EXPECT_EQ(sold.disabledTint, kb::Color{});
    EXPECT_FALSE(s.Path("Update0/BtnBuy/Coin")->ActiveSelf());
    s.game.Data().SetCoins(0);
    // The balance was changed directly in the record, so the screen must look at it again before
    // its buttons are read.
    s.Screen().CheckUpdatesAvailable();
    kb::Button& poor = *s.Screen().btnUpdate[1];
    EXPECT_FALSE(poor.interactable);
    EXPECT_NE(poor.Object().Get<kb::Image>()->color, UiUpdateScript::kMaxPlate);
    EXPECT_NE(poor.disabledTint, kb::Color{});
    EXPECT_TRUE(s.Path("Update1/BtnBuy/Coin")->ActiveSelf());
    EXPECT_EQ(s.Price(1), "100");
    // The refresh with no coins must not turn the sold-out slot back into a priced one.
    EXPECT_EQ(s.Price(0), "MAX");
}

// The armory button shows the gun the next run flies.
TEST(UpgradeScreen, TheArmoryButtonShowsTheSelectedGun) {
    // The first gun, one in between and the last, with every gun won so that each choice is a
    // valid one.
    for (int gun : {1, 3, kGunCount}) {
        UpgradeScreen s(Record([gun](GameData& d) {
            d.SetMundo(kGunCount);
            d.SetArma(gun);
        }));
        EXPECT_EQ(s.Path("BtnArmory/Gun")->Get<kb::Image>()->sprite, art::Gun(gun).sprite) << gun;
    }
}

TEST(UpgradeScreen, HundredCoinsBuyABulletAndLeaveNothingElseToBuy) {
    UpgradeScreen s(Record([](GameData& d) { d.SetCoins(100); }));
    // Taken after the scene has opened, so that only saves made by the purchase are counted.
    int saves = s.game.Saves();
    EXPECT_TRUE(s.Buyable(0));
    s.Buy(0);
    GameData& d = s.game.Data();
    EXPECT_EQ(d.Coins(), 0);
    EXPECT_EQ(d.GetUpdate(0), 4);
    // 100 times 1.35; the new price applies at once to the label and to the next purchase.
    EXPECT_EQ(d.GetPrecio(0), 135);
    EXPECT_EQ(d.GetCantUpdate(0), 1);
    EXPECT_EQ(s.game.Saves(), saves + 1);
    EXPECT_EQ(s.TextOf("TxtCoins"), "0");
    EXPECT_EQ(s.Screen().txtBullets->GetText(), "x4");
    EXPECT_EQ(s.Price(0), "135");
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(s.Buyable(slot)) << slot;
    // Saved as it is now: a restart reads the purchase back.
    EXPECT_EQ(LoadGameData(s.game.SavePath())->GetUpdate(0), 4);
}

TEST(UpgradeScreen, FirstShotPowerFor180LeavesTheHundredCoinSlotsBuyable) {
    UpgradeScreen s(Record([](GameData& d) { d.SetCoins(180); }));
    s.Buy(2);
    GameData& d = s.game.Data();
    EXPECT_EQ(d.GetUpdate(2), 1179);
    EXPECT_EQ(d.GetPrecio(2), 108);
    EXPECT_EQ(d.Coins(), 100);
    // 180 - 80 leaves exactly 100, so these slots show that a price equal to the balance can be
    // paid.
    EXPECT_TRUE(s.Buyable(0));
    EXPECT_TRUE(s.Buyable(1));
    // The slot just raised now asks 108, eight more than is left.
    EXPECT_FALSE(s.Buyable(2));
    EXPECT_TRUE(s.Buyable(3));
    EXPECT_EQ(s.Screen().txtBullets->GetText(), "x3");
}

TEST(UpgradeScreen, BadgeCountsWonGunsNotYetPlayed) {
    UpgradeScreen s(Record([](GameData& d) {
        // Guns 1 to 3 are won; gun 1 is never counted as new, which leaves gun 3 alone for the
        // badge.
        d.SetMundo(3);
        d.SetGuns(1, 1);  // gun 2 played, gun 3 not
    }));
    EXPECT_TRUE(s.Path("BtnArmory/Badge")->ActiveInHierarchy());
    EXPECT_EQ(s.TextOf("BtnArmory/Badge/TxtNewGuns"), "1");
    EXPECT_EQ(s.Screen().armoryAnimator->CurrentState(), "BtnArmory");
    EXPECT_TRUE(s.Screen().armoryAnimator->IsPlaying());
}

TEST(UpgradeScreen, ExtremeRecordsStayInRangeWhenShownAndBought) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    {
        // More guns won than the game has: only the game's own guns count towards the badge.
        UpgradeScreen s(Record([](GameData& d) { d.SetMundo(kMax); }));
        // One less than the number of guns, because gun 1 does not count as new.
        EXPECT_EQ(s.TextOf("BtnArmory/Badge/TxtNewGuns"), std::to_string(kGunCount - 1));
    }
    struct Case {
        const char* what;
        int32_t coins, price, value, count;
        // What one purchase must leave behind, with each result held inside the int32 range
        // instead of wrapping round.
        int32_t coinsAfter, priceAfter, valueAfter, countAfter;
    };
    // Paying a negative price adds coins: 0 minus the lowest int32 is one above the highest, so
    // the balance stops at the highest. That price times 1.35 would fall below the range and stays
    // put, while -1 becomes -1.35 and rounds back to -1. A price of the highest less one leaves 1
    // coin and then stops at the highest.
    const Case cases[] = {
        {"a price of the lowest int32", 0, kMin, 3, 0, kMax, kMin, 4, 1},
        {"a balance at the top, a negative price", kMax, -1, 3, 0, kMax, -1, 4, 1},
        {"a value at the top", 100, 100, kMax, 0, 0, 135, kMax, 1},
        {"a price near the top", kMax, kMax - 1, 3, 0, 1, kMax, 4, 1},
        {"a count at the bottom", 100, 100, 3, kMin, 0, 135, 4, kMin + 1},
    };
    for (const Case& c : cases) {
        UpgradeScreen s(Record([&](GameData& d) {
            d.SetCoins(c.coins);
            // Only the first price varies; the next three are the ones a new record starts with.
            d.SetPrecios({c.price, 100, 80, 100, 0, 0, 0, 0, 0, 0});
            d.SetUpdate(0, c.value);
            d.SetCantUpdate(0, c.count);
        }));
        s.Buy(0);
        const GameData& d = s.game.Data();
        EXPECT_EQ(d.Coins(), c.coinsAfter) << c.what;
        EXPECT_EQ(d.GetPrecio(0), c.priceAfter) << c.what;
        EXPECT_EQ(d.GetUpdate(0), c.valueAfter) << c.what;
        EXPECT_EQ(d.GetCantUpdate(0), c.countAfter) << c.what;
    }
}

TEST(UpgradeScreen, GunOneNeverCountsAsNew) {
    // Gun 1 is explicitly marked as not played, and must still raise no badge.
    UpgradeScreen s(Record([](GameData& d) { d.SetGuns(0, 0); }));
    EXPECT_FALSE(s.Path("BtnArmory/Badge")->ActiveSelf());
}

TEST(UpgradeScreen, ARefusedPurchasePlaysOnlyTheLockedSound) {
    // One coin short of the price of 100.
    UpgradeScreen s(Record([](GameData& d) { d.SetCoins(99); }));
    // As if the layout had left the button pressable.
    s.Screen().btnUpdate[0]->interactable = true;
    int before = s.HeardAll(), saves = s.game.Saves();
    // A real tap, so the button's whole press path runs and any extra sound it made would be
    // counted.
    s.Tap("Update0/BtnBuy");
    EXPECT_EQ(s.HeardAll(), before + 1);
    EXPECT_EQ(s.Heard(sounds::Clips().touchlocked), 1);
    EXPECT_EQ(s.game.Data().Coins(), 99);
    EXPECT_EQ(s.game.Data().GetCantUpdate(0), 0);
    // A refusal changes nothing in the record, so nothing may be written either.
    EXPECT_EQ(s.game.Saves(), saves);
}

TEST(UpgradeScreen, ButtonsOpenTheSettingsAndAskForScenes) {
    UpgradeScreen s;
    s.Tap("BtnSettings");
    EXPECT_TRUE(s.Obj("MenuSettings").ActiveSelf());
    EXPECT_EQ(s.Heard(sounds::Clips().touch), 1);
    s.Tap("MenuSettings/Box/BtnClose");
    EXPECT_EQ(s.game.Find("MenuSettings"), nullptr);
    s.Tap("BtnArmory");
    // Long enough for the closing cover to finish and the next scene to take over.
    s.game.RunSeconds(0.6f);
    EXPECT_EQ(s.game.Host().SceneName(), "Shop");
}

// The browser's offline copy took a newer version in: the main menu says so, a tap restarts
// into it, and the note waits while the payout notice holds its row. A run never shows it.
TEST(UpdateNote, TheMenuShowsANewVersionOnceReadyAndATapRestartsIntoIt) {
    UpgradeScreen s;
    auto* system = s.game.Host().FindService<kb::SystemService>();
    ASSERT_NE(system, nullptr);
    // Looked up by path because that also finds inactive objects, and the note starts hidden.
    kb::GameObject* found = s.Path("BtnNewVersion");
    ASSERT_NE(found, nullptr);
    kb::GameObject& note = *found;
    s.game.RunFrames(2);
    EXPECT_FALSE(note.ActiveSelf()) << "no update, no note";
    // Asked for too early on purpose: the service must ignore it, or the count of one further down
    // would be two.
    system->RestartIntoUpdate();
    EXPECT_EQ(system->RestartsAsked(), 0) << "nothing to restart into";

    system->SetUpdateReady(true);
    // The note follows the service's state frame by frame, so a frame must run after each change
    // before it is read.
    s.game.RunFrames(1);
    EXPECT_TRUE(note.ActiveSelf());
    EXPECT_EQ(s.TextOf("BtnNewVersion/Strip/TxtNewVersion"), "New version \u2014 tap to restart");
    // Switched on directly, without a payout, since only its being shown matters to the note.
    s.Screen().payoutNotice->SetActive(true);
    s.game.RunFrames(1);
    EXPECT_FALSE(note.ActiveSelf()) << "the payout notice holds the row";
    s.Screen().payoutNotice->SetActive(false);
    s.game.RunFrames(1);
    EXPECT_TRUE(note.ActiveSelf());
    s.Tap("BtnNewVersion");
    EXPECT_EQ(system->RestartsAsked(), 1);

    s.Tap("BtnPlay");
    s.game.RunSeconds(1.5f);
    ASSERT_EQ(s.game.Host().SceneName(), "Game");
    // Searched for by name in the new scene; the reference taken above belongs to the menu that
    // has been left.
    EXPECT_EQ(s.game.Find("BtnNewVersion"), nullptr) << "a run has no note";
}

TEST(MoreGames, LinkPerPlatformOnTheConfiguredHost) {
    using P = kb::RuntimePlatform;
    // The host is an argument, so the links can be checked for platforms other than the one
    // running the test.
    EXPECT_EQ(MoreGamesLink(P::Android, "go.example.org"), "https://go.example.org/tovi-android");
    EXPECT_EQ(MoreGamesLink(P::IOS, "go.example.org"), "https://go.example.org/tovi-ios");
    EXPECT_EQ(MoreGamesLink(P::Web, "go.example.org"), "https://go.example.org/accion");
    EXPECT_EQ(MoreGamesLink(P::Other, "go.example.org"), "");
    EXPECT_EQ(MoreGamesLink(P::Android, ""), "");
}

TEST(MoreGames, TheDesktopOpensNothingAndShowsTheButtonUnpressable) {
    UpgradeScreen s;
    EXPECT_FALSE(s.Obj("BtnMoreGames").Get<kb::Button>()->interactable);
    // Called past the unpressable button, so the method itself must also open nothing.
    s.Screen().MoreGames();
    EXPECT_TRUE(s.game.Host().FindService<kb::SystemService>()->OpenedLinks().empty());
}

}  // namespace
}  // namespace kickback
