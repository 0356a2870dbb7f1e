/*
 * Checks the in-memory record behind the save file: the values a fresh one starts with, access to
 * single array slots by position, and the arithmetic that raises a price. Each test builds its own
 * record, so nothing carries over from one to the next. Comparing whole records serves as the
 * proof that a position out of range changed nothing.
 */
#include "game/data/game_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kickback {
namespace {

TEST(GameData, NewRecordHasTheDefaults) {
    const GameData d;
    EXPECT_EQ(d.Level(), 1);
    EXPECT_TRUE(d.MusicOn());
    EXPECT_TRUE(d.SoundOn());
    EXPECT_TRUE(d.Vibrate());
    EXPECT_EQ(d.Coins(), 0);
    EXPECT_EQ(d.Best(), 0.0f);
    EXPECT_EQ(d.Mundo(), 1);
    EXPECT_EQ(d.Arma(), 1);
    EXPECT_EQ(d.CantUpdateGuns(), std::vector<int32_t>(10, 0));
    EXPECT_EQ(d.UpdateGuns(), (std::vector<int32_t>{3, 1325, 1150, 200, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.Precios(), (std::vector<int32_t>{100, 100, 80, 100, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.Guns(), std::vector<int32_t>(30, 0));
}

TEST(GameData, ElementAccessorsReachTheirOwnArray) {
    GameData d;
    d.SetCantUpdate(9, 4);
    d.SetUpdate(1, 1358);
    d.SetGuns(29, 1);  // gun 30, the last the record holds
    EXPECT_EQ(d.GetCantUpdate(9), 4);
    EXPECT_EQ(d.GetUpdate(1), 1358);
    EXPECT_EQ(d.GetGuns(29), 1);
    // The neighbour of a written slot and the same positions in other arrays still hold their
    // defaults. An index off by one, or two accessors sharing an array, would show here.
    EXPECT_EQ(d.GetGuns(28), 0);
    EXPECT_EQ(d.GetUpdate(9), 0);
    EXPECT_EQ(d.GetPrecio(2), 80);
    EXPECT_EQ(d.GetCantUpdate(1), 0);
}

TEST(GameData, PositionsOutsideTheArraysReadZeroAndChangeNothing) {
    GameData d;
    const GameData before = d;
    for (int pos : {-1, 10, 1000, std::numeric_limits<int>::min()}) {
        d.SetCantUpdate(pos, 7);
        d.SetUpdate(pos, 7);
        d.AddPrecio(pos, 7);
        EXPECT_EQ(d.GetUpdate(pos), 0);
        EXPECT_EQ(d.GetPrecio(pos), 0);
    }
    // The gun array has 30 slots, so position 10 is valid for it and the first one outside is 30.
    d.SetGuns(30, 1);
    EXPECT_EQ(d.GetGuns(30), 0);
    EXPECT_EQ(d, before);
}

TEST(GameData, AddPrecioRoundsHalfToEvenAndSaturates) {
    struct Case {
        int32_t start;
        float add;
        int32_t expected;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // An exact half goes to the even neighbour: 100 + 10.5 is 110.5 and gives 110, while 100 +
    // 45.5 is 145.5 and gives 146.
    const Case cases[] = {
        {100, 35.0f, 135},
        {100, 10.5f, 110},
        {100, 45.5f, 146},
        {100, 63.7f, 164},
        {100, 2.5f, 102},
        {100, 3.5f, 104},
        {100, -0.5f, 100},
        {100, -1.5f, 98},
        {100, 0.49999997f, 100},
        // A price stops at int32's ends: wrapped, it would turn negative and buy for nothing.
        {kMax, 1.0f, kMax},
        {kMax - 5, 3e9f, kMax},
        {kMin, -1.0f, kMin},
        {kMin, -3e9f, kMin},
        {-2147483000, -1e9f, kMin},
        {100, std::nanf(""), 100},  // not a number: nothing to add
    };
    for (const Case& c : cases) {
        GameData d;
        d.SetPrecios({c.start, 100});
        d.AddPrecio(0, c.add);
        EXPECT_EQ(d.GetPrecio(0), c.expected) << c.start << " + " << c.add;
        EXPECT_EQ(d.GetPrecio(1), 100) << "only the named slot changes";
    }
}

}  // namespace
}  // namespace kickback
