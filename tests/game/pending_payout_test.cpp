// The pending payout file: its layout, a reader that trusts nothing it has not checked, and what
// a start does with every state the files can be left in by a stop between two writes.
#include "game/data/pending_payout.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/files/files.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(PendingPayout, RoundTripsEveryValueAndIsTwentyFourBytes) {
    const PendingPayout cases[] = {
        {0, 0, false}, {1000, 700, false}, {1000, 700, true}, {kMax, kMax, true}, {kMin, 1, false},
    };
    for (const PendingPayout& p : cases) {
        std::vector<uint8_t> bytes = EncodePendingPayout(p);
        EXPECT_EQ(bytes.size(), 24u);
        EXPECT_EQ(DecodePendingPayout(bytes), p);
    }
    // The bytes a file on a player's disk holds: the layout may never drift.
    const std::vector<uint8_t> stored = {0x4b, 0x42, 0x50, 0x50, 0x01, 0x00, 0x00, 0x00,
                                         0xd2, 0x04, 0x00, 0x00, 0x37, 0x02, 0x00, 0x00,
                                         0x01, 0x00, 0x00, 0x00, 0x83, 0xff, 0xc7, 0xe1};
    EXPECT_EQ(EncodePendingPayout({1234, 567, true}), stored);
}

// Damage comes in two kinds here. Cuts, an extra byte and flipped bits leave the checksum or the
// length wrong, while the resealed files carry a matching checksum and can be refused only for
// what their fields hold.
TEST(PendingPayout, RefusesAnythingButAnIntactFileOfItsVersion) {
    const std::vector<uint8_t> good = EncodePendingPayout({1234, 567, true});
    // n starts at 0 and stops one short of the full size, so the empty file is covered and the
    // intact one is not.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodePendingPayout(std::span(good).first(n))) << "cut to " << n;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(DecodePendingPayout(longer));
    for (size_t i = 0; i < good.size(); ++i) {
        // The lowest bit, the highest bit and all eight bits, tried on each byte in turn, the
        // checksum's own four included.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            EXPECT_FALSE(DecodePendingPayout(bad)) << "byte " << i << " ^ " << int(flip);
        }
    }
    // Values the game never writes, under a checksum that matches them (CRC-32, as written).
    auto resealed = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        // Changes one byte, drops the old checksum by cutting to 20 bytes, then appends a new one
        // over those 20, which brings the size back to 24.
        b[at] = v;
        b.resize(20);
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t x : b) {
            crc ^= x;
            // One bit per turn: 0u - (crc & 1u) is all ones when the low bit is set and zero
            // otherwise, so the polynomial is mixed in only for a set bit.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        // The checksum is stored low byte first.
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(crc >> (8 * k)));
        return b;
    };
    // The payout is already doubled, so writing 1 at byte 16 changes nothing and the file must
    // still decode. Without this check a mistake in the helper's checksum would make the four
    // refusals below pass for the wrong reason.
    EXPECT_TRUE(DecodePendingPayout(resealed(good, 16, 1))) << "the resealing itself is sound";
    EXPECT_FALSE(DecodePendingPayout(resealed(good, 4, 2))) << "a later version";
    EXPECT_FALSE(DecodePendingPayout(resealed(good, 16, 2))) << "doubled neither 0 nor 1";
    EXPECT_FALSE(DecodePendingPayout(resealed(good, 18, 1))) << "padding not zero";
    // 0x80 in byte 15 sets the amount's sign bit, turning 567 into -2147483081.
    EXPECT_FALSE(DecodePendingPayout(resealed(good, 15, 0x80))) << "a negative amount";
}

// With 1000 at the run's end and 700 earned, a balance of 1000 is still to be paid, while 1700 and
// 2400 show the single or the double payment already made. Any other balance tried, such as 1600,
// has nothing to do with this payout.
TEST(PendingPayout, JudgesTheBalanceAgainstTheRunsEnd) {
    struct Case {
        int32_t coinsNow;
        PendingPayout payout;
        Settlement want;
    };
    const Case cases[] = {
        {1000, {1000, 700, false}, Settlement::Pay},
        {1000, {1000, 700, true}, Settlement::Pay},
        {1700, {1000, 700, false}, Settlement::AlreadyPaid},
        {2400, {1000, 700, false}, Settlement::AlreadyPaid},  // the double was paid first
        {2400, {1000, 700, true}, Settlement::AlreadyPaid},
        {1600, {1000, 700, false}, Settlement::Unrelated},
        {0, {1000, 700, false}, Settlement::Unrelated},
        {kMax, {kMax - 10, 700, false}, Settlement::AlreadyPaid},  // the balance stops at its top
    };
    for (const Case& c : cases)
        EXPECT_EQ(Judge(c.coinsNow, c.payout), c.want) << c.coinsNow;
    // Twice 700 on top of kMax - 10 would overflow int32, so the sum has to stop at kMax.
    EXPECT_EQ((PendingPayout{kMax - 10, 700, true}).PaidBalance(), kMax);
}

// A folder as a stop between two writes leaves it: the record's balance and the pending file.
struct Folder {
    Folder() : dir(MakeTempDir("kickback-pending")) {}
    ~Folder() { fs::remove_all(dir); }
    std::string Record() const { return dir + std::string(kSaveFileName); }
    std::string Pending() const { return dir + std::string(kPendingPayoutFileName); }
    void WithCoins(int32_t coins) const {
        GameData d;
        d.SetCoins(coins);
        ASSERT_TRUE(SaveGameData(Record(), d));
    }
    struct Started {
        int coins;
        std::string notice;  // what the menu says of coins paid at the start, "" for nothing
    };
    Started Start() const {
        TestGame g(TestGameOptions{.scene = "Update", .dataDir = dir});
        g.RunFrames(2);
        kb::GameObject* notice = g.Find("PayoutNotice");
        return {g.Data().Coins(),
                notice
                    ? notice->GetNode().FindChild("TxtPayout")->Object().Get<kb::Text>()->GetText()
                    : ""};
    }
    int StartAndCount() const { return Start().coins; }
    std::string dir;
};

// The coins a start in `f` leaves in its record, played in a child process by a user who may not
// read what its owner hides (nobody, when the test runs as root); -1 when it could not run.
int StartAsPlayer(const Folder& f) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
        const int coins = f.StartAndCount();
        _exit(coins >= 0 && coins < 255 ? coins : 254);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TEST(PendingPayout, AStartSettlesEveryStateAStopCanLeave) {
    struct Case {
        const char* stoppedAfter;
        int32_t recordCoins;
        PendingPayout pending;
        int32_t want;
        const char* notice;  // the menu says what the start paid, and only when it paid
    };
    const Case cases[] = {
        {"the run ended", 1000, {1000, 700, false}, 1700, "+700 coins from your last run"},
        {"collect saved the record", 1700, {1000, 700, false}, 1700, ""},
        {"the reward was marked", 1000, {1000, 700, true}, 2400, "+1400 coins from your last run"},
        {"the reward was saved", 2400, {1000, 700, true}, 2400, ""},
        {"the reward's mark failed, its save did not", 2400, {1000, 700, false}, 2400, ""},
        {"a record that moved on", 5, {1000, 700, false}, 5, ""},
        {"a run of one metre", 3, {3, 1, false}, 4, "+1 coin from your last run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppedAfter);
        Folder f;
        f.WithCoins(c.recordCoins);
        ASSERT_TRUE(WritePendingPayout(f.Pending(), c.pending));
        Folder::Started first = f.Start();
        EXPECT_EQ(first.coins, c.want);
        EXPECT_EQ(first.notice, c.notice);
        EXPECT_FALSE(fs::exists(f.Pending()));
        EXPECT_EQ(LoadGameData(f.Record())->Coins(), c.want);
        Folder::Started next = f.Start();
        EXPECT_EQ(next.coins, c.want) << "the next start pays nothing";
        EXPECT_EQ(next.notice, "") << "and says nothing";
    }
}

TEST(PendingPayout, AFileThatIsNotAPayoutIsKeptAsideAndPaysNothing) {
    Folder f;
    f.WithCoins(1000);
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the game starts.
    std::ofstream(f.Pending(), std::ios::binary) << "KBPP but nothing a payout holds";
    EXPECT_EQ(f.StartAndCount(), 1000);
    EXPECT_FALSE(fs::exists(f.Pending()));
    EXPECT_TRUE(fs::exists(f.Pending() + ".bad"));

    // Far too large to be one: not read at all.
    Folder big;
    big.WithCoins(1000);
    std::ofstream(big.Pending(), std::ios::binary) << std::string(1 << 20, 'x');
    EXPECT_EQ(big.StartAndCount(), 1000);
}

// While the save cannot be read the game plays on a stand-in record, and the payout owed to the
// real one is neither paid into it, nor judged against it, nor moved or removed: it is settled
// at the first start that reads the save again.
TEST(PendingPayout, AnUnreadableSaveLeavesThePayoutOwedUntilItIsBack) {
    struct Case {
        const char* record;
        std::function<void(const Folder&, const std::string&real)> hide, restore;
    };
    const Case cases[] = {
        {"a folder", [](const Folder& f, const std::string&) { fs::create_directory(f.Record()); },
         [](const Folder& f, const std::string& real) {
             fs::remove(f.Record());
             fs::copy_file(real, f.Record());
         }},
        {"a link to a file that is not a save",
         [](const Folder& f, const std::string& real) {
             std::ofstream(real + ".notes") << "not a save";
             fs::create_symlink(real + ".notes", f.Record());
         },
         [](const Folder& f, const std::string& real) {
             fs::remove(f.Record());
             fs::create_symlink(real, f.Record());
         }},
        {"a save the player may not read",
         [](const Folder& f, const std::string& real) {
             fs::copy_file(real, f.Record());
             fs::permissions(f.Record(), fs::perms::none);
         },
         [](const Folder& f, const std::string&) {
             fs::permissions(f.Record(), fs::perms::owner_read | fs::perms::owner_write);
         }},
    };
    sounds::Clips();  // built before the fork (see StartAsPlayer)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Folder f, elsewhere;
        fs::permissions(f.dir, fs::perms::all);  // the player below may be another user
        const std::string real = elsewhere.dir + "/real.dat";
        GameData d;
        d.SetCoins(5);
        ASSERT_TRUE(SaveGameData(real, d));
        ASSERT_TRUE(WritePendingPayout(f.Pending(), {5, 21, false}));
        const auto owed = kb::ReadWholeFile(f.Pending());
        c.hide(f, real);
        // Root reads every file, so the player is played by nobody in a child process.
        EXPECT_EQ(StartAsPlayer(f), 0) << "a stand-in record, not paid into";
        EXPECT_EQ(kb::ReadWholeFile(f.Pending()), owed);
        EXPECT_FALSE(fs::exists(f.Pending() + ".bad"));
        c.restore(f, real);
        EXPECT_EQ(f.StartAndCount(), 26) << "paid once the save is back";
        EXPECT_FALSE(fs::exists(f.Pending()));
        EXPECT_EQ(f.StartAndCount(), 26);
    }
}

}  // namespace
}  // namespace kickback
