// The daily loadout and the board's names and install ids: what every player's copy of the game
// and the board must agree on, and what the board may take as a name or an id.
#include <gtest/gtest.h>

#include <set>

#include "game/data/board_name.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/data/gun_count.hpp"
#include "game/replay/beside_save.hpp"

namespace kickback {
namespace {

// Pins the upgrade curve at single points, zero purchases included, where a slot already has its
// starting value (3 for Bullets). Bullets gain one per purchase, so 5 purchases give 8. The other
// slots grow by larger steps.
TEST(DailyLoadout, UpgradeValuesGrowAsTheUpgradeScreenBuysThem) {
    struct Case {
        UpgradeSlot slot;
        int32_t purchases, value;
    } cases[] = {
        {UpgradeSlot::Bullets, 0, 3},           {UpgradeSlot::Bullets, 5, 8},
        {UpgradeSlot::ShotPower, 0, 1325},      {UpgradeSlot::ShotPower, 1, 1358},
        {UpgradeSlot::FirstShotPower, 1, 1179}, {UpgradeSlot::BoxPower, 2, 210},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeValueAfter(c.slot, c.purchases), c.value)
            << "slot " << static_cast<int>(c.slot) << " after " << c.purchases;
}

TEST(DailyLoadout, EveryDayOfAYearHasAPlausibleLoadoutAndTheDaysDiffer) {
    const int32_t first = *ParseDay("2027-01-01");
    std::set<int32_t> guns;
    std::set<std::array<int32_t, kUpgradeSlotsSold>> levels;
    for (int32_t day = first; day < first + 365; ++day) {
        // The gun range is asserted rather than expected because the level band below is computed
        // from l.gun.
        const DailyLoadout l = DailyLoadoutOf(day);
        ASSERT_GE(l.gun, 1);
        ASSERT_LE(l.gun, kGunCount);
        guns.insert(l.gun);
        levels.insert(l.levels);
        for (int s = 0; s < kUpgradeSlotsSold; ++s) {
            const int32_t level = l.levels[static_cast<size_t>(s)];
            // A later gun comes with more purchases, never more than the screen sells.
            const int32_t least = (l.gun - 1) * (kDailyMostLevels - 4) / (kGunCount - 1);
            // The integer division slides a band of five levels along with the gun. Gun 1 gives
            // least = 0, so levels 0 to 4. Gun kGunCount cancels the divisor, so least is
            // kDailyMostLevels - 4 and the band ends exactly at the maximum.
            EXPECT_GE(level, least) << FormatDay(day);
            EXPECT_LE(level, std::min(least + 4, kDailyMostLevels)) << FormatDay(day);
            // The index s is cast straight to UpgradeSlot, so levels and updates must keep the
            // order of that enum.
            EXPECT_EQ(l.updates[static_cast<size_t>(s)],
                      UpgradeValueAfter(static_cast<UpgradeSlot>(s), level));
        }
    }
    // Each gun was asserted to lie in 1 to kGunCount, so a set of that size can only mean that
    // none is missing.
    EXPECT_EQ(guns.size(), static_cast<size_t>(kGunCount)) << "every gun has its days";
    EXPECT_GT(levels.size(), 100u);
}

TEST(DailyLoadout, TheDrawIsPinnedDayByDay) {
    // Plain arithmetic on the day: every build (the browser's, the board's) draws these.
    struct Case {
        const char* day;
        // Filled in the order gun, levels, updates. On 2027-01-02 gun 1 has two purchases in the
        // second slot, which brings its value to 1392.
        DailyLoadout loadout;
    } cases[] = {
        {"2027-01-02", {1, {0, 2, 2, 2}, {3, 1392, 1208, 210}}},
        {"2027-01-03", {6, {10, 8, 12, 10}, {13, 1615, 1547, 256}}},
        {"2027-01-04", {5, {8, 11, 8, 7}, {11, 1738, 1401, 238}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyLoadoutOf(*ParseDay(c.day)), c.loadout) << c.day;
}

TEST(BoardName, AnyBitsMakeAWellFormedName) {
    EXPECT_EQ(BoardNameFrom(0), "Agile Alpaca 100");
    for (uint64_t bits :
         {uint64_t{1}, uint64_t{63}, uint64_t{64}, uint64_t{4096 * 899 + 64 * 63 + 63},
          ~uint64_t{0}, uint64_t{0x123456789abcdef}})
        EXPECT_TRUE(IsBoardName(BoardNameFrom(bits))) << BoardNameFrom(bits);
    // The bits split as two word indexes below 64 and a number below 900: 63 and 63 pick the
    // words, and 899 + 100 gives 999. Larger inputs, such as all bits set above, must still come
    // out with three digits.
    EXPECT_EQ(BoardNameFrom(4096 * 899 + 64 * 63 + 63), "Sprightly Zebra 999");
}

TEST(BoardName, OnlyTheListsWordsAndAThreeDigitNumberMakeAName) {
    const char* names[] = {"Swift Otter 417", "Agile Alpaca 100", "Zippy Zebra 999"};
    for (const char* n : names)
        EXPECT_TRUE(IsBoardName(n)) << n;
    const char* refused[] = {
        "",
        "Swift Otter",
        "Swift Otter 099",
        "Swift Otter 1000",
        "Swift Otter -41",
        "Swift Otter +41",
        "Swift Otter 4a7",
        "swift Otter 417",
        "Otter Swift 417",
        "Swift  Otter 417",
        " Swift Otter 417",
        "Swift Otter 417 ",
        "Swift Otter 417\n",
        "Swift Otter\t417",
        "Swift Otter 417 Extra",
        "Robert'); DROP TABLE runs;-- 417",
    };
    for (const char* n : refused)
        EXPECT_FALSE(IsBoardName(n)) << '"' << n << '"';
    // The explicit length keeps the trailing NUL in the view: 15 characters plus one. Passed as a
    // plain C string, it would end at the NUL and be the valid name accepted above.
    EXPECT_FALSE(IsBoardName(std::string_view("Swift Otter 417\0", 16)));
}

TEST(BoardName, DrawsAreSpreadAndANewDrawIsAnotherName) {
    std::set<std::string> seen;
    std::string last = "Swift Otter 417";
    for (int i = 0; i < 200; ++i) {
        std::string next = DrawBoardName(last);
        ASSERT_TRUE(IsBoardName(next)) << next;
        // Only the name just passed in is excluded. Earlier ones may recur, which is why the count
        // below leaves room for up to nine repeats.
        ASSERT_NE(next, last);
        seen.insert(next);
        last = next;
    }
    EXPECT_GT(seen.size(), 190u);  // 3.7 million names: repeats in 200 draws are rare
}

TEST(InstallId, DrawnIdsAreWellFormedAndDifferent) {
    const std::string a = DrawInstallId(), b = DrawInstallId();
    EXPECT_TRUE(IsInstallId(a)) << a;
    EXPECT_TRUE(IsInstallId(b)) << b;
    EXPECT_NE(a, b);
    // An id is exactly 32 lowercase hex digits. The path is also 32 characters long, so it is its
    // characters, not its length, that must get it refused.
    const char* refused[] = {
        "",
        "0123456789abcdef0123456789abcde",    // 31
        "0123456789abcdef0123456789abcdef0",  // 33
        "0123456789ABCDEF0123456789abcdef",
        "0123456789abcdeg0123456789abcdef",
        "../../../../etc/passwd0123456789",
    };
    for (const char* id : refused)
        EXPECT_FALSE(IsInstallId(id)) << id;
    EXPECT_TRUE(IsInstallId("0123456789abcdef0123456789abcdef"));
}

}  // namespace
}  // namespace kickback
