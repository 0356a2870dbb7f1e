// The small files beside the save: the history keeps the latest 100 runs, the daily bests the
// best of each recent day, the options the ghost switch; every one refuses a file cut short or
// with a bit flipped, and a refused file is moved aside, not written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/data/pending_payout.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "platform/files/files.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

// A temporary directory that lives as long as the object. Games using it are closed in inner
// scopes, before the directory is removed.
struct Folder {
    std::string dir = MakeTempDir("kickback-beside");
    ~Folder() {
        std::error_code ec;
        // The overload taking an error code reports a failed removal through it instead of
        // throwing, since an exception leaving a destructor would end the whole test program.
        fs::remove_all(dir, ec);
    }
    std::string At(const char* name) const { return dir + "/" + name; }
};

TEST(BesideSave, TheHistoryKeepsTheLatestHundredRunsInOrder) {
    Folder f;
    const std::string path = f.At(kHistoryFile);
    EXPECT_TRUE(ReadHistory(path).empty());
    // Runs 0 to 104 are appended and 100 are kept, so 0 to 4 drop off the front. The three fields
    // vary at different rhythms, which shows up mixed entries: run 5 has 1 + 5 % 3 = 3 and is odd,
    // hence false; run 104 also has 3 but is even, hence true.
    for (int i = 0; i < 105; ++i)
        ASSERT_TRUE(AppendHistory(path, {static_cast<float>(i), 1 + i % 3, i % 2 == 0}));
    std::vector<HistoryEntry> runs = ReadHistory(path);
    ASSERT_EQ(runs.size(), kHistoryKept);
    EXPECT_EQ(runs.front(), (HistoryEntry{5, 3, false}));
    EXPECT_EQ(runs.back(), (HistoryEntry{104, 3, true}));
}

TEST(BesideSave, TheDailyBestIsKeptPerDayAndOnlyRaised) {
    Folder f;
    const std::string path = f.At(kDailyFile);
    EXPECT_EQ(ReadDailyBest(path, 100), 0);
    // The result tells whether the day's best was raised: 200 after 312.4 on the same day is
    // refused, while 50 is accepted for day 101 because each day is compared only with itself.
    EXPECT_TRUE(RecordDailyRun(path, 100, 312.4f));
    EXPECT_FALSE(RecordDailyRun(path, 100, 200));
    EXPECT_TRUE(RecordDailyRun(path, 101, 50));
    EXPECT_TRUE(RecordDailyRun(path, 100, 400));
    EXPECT_EQ(ReadDailyBest(path, 100), 400);
    EXPECT_EQ(ReadDailyBest(path, 101), 50);
    // A month of days is kept; the oldest go.
    for (int32_t day = 200; day < 240; ++day)
        RecordDailyRun(path, day, 10);
    // Forty newer days have pushed day 100 out, and a dropped day reads as 0, just like one that
    // was never played.
    EXPECT_EQ(ReadDailyBest(path, 100), 0);
    EXPECT_EQ(ReadDailyBest(path, 239), 10);
}

TEST(BesideSave, TheGhostIsOnUntilSwitchedOff) {
    Folder f;
    const std::string path = f.At(kOptionsFile);
    // No file exists yet, so this reads the default, which is on; writing false is what proves
    // that the stored value is used.
    EXPECT_TRUE(ReadOptions(path).ghost);
    ASSERT_TRUE(WriteOptions(path, {.ghost = false}));
    EXPECT_FALSE(ReadOptions(path).ghost);
}

TEST(BesideSave, EveryFormatRefusesEveryCutAndEveryFlippedBit) {
    // One row for each format: a valid encoding, and its decoder reduced to whether it accepted
    // the bytes, so that the same cuts and flips run over all of them. A new format beside the
    // save belongs in this list.
    struct Format {
        const char* name;
        std::vector<uint8_t> good;
        std::function<bool(const std::vector<uint8_t>&)> reads;
    };
    const std::vector<Format> formats = {
        {"history", EncodeHistory({{12.5f, 1, false}, {300, 2, true}}),
         [](const auto& b) { return DecodeHistory(b).has_value(); }},
        {"daily", EncodeDailyBests({{20000, 312}, {20001, 7.5f}}),
         [](const auto& b) { return DecodeDailyBests(b).has_value(); }},
        {"options", EncodeOptions({.ghost = false}),
         [](const auto& b) { return DecodeOptions(b).has_value(); }},
        {"gun marks", EncodeGunMarks({{{120.5f, Medal::None}, {700, Medal::Silver}}}),
         [](const auto& b) { return DecodeGunMarks(b).has_value(); }},
    };
    for (const Format& f : formats) {
        // The undamaged bytes must be accepted first; otherwise a decoder that refuses everything
        // would pass all the checks below.
        ASSERT_TRUE(f.reads(f.good)) << f.name;
        // Lengths run from 0 to one byte short of the whole, so the empty file is covered too.
        for (size_t n = 0; n < f.good.size(); ++n)
            EXPECT_FALSE(f.reads({f.good.begin(), f.good.begin() + static_cast<ptrdiff_t>(n)}))
                << f.name << " cut to " << n;
        for (size_t bit = 0; bit < f.good.size() * 8; ++bit) {
            // A fresh copy each time keeps the damage to a single bit. Bit 13, for example, is
            // byte 1 with mask 1 << 5 = 0x20.
            std::vector<uint8_t> bad = f.good;
            bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            EXPECT_FALSE(f.reads(bad)) << f.name << " bit " << bit;
        }
    }
}

TEST(BesideSave, ARefusedFileIsMovedAsideBeforeItIsWrittenOver) {
    Folder f;
    {
        const std::string path = f.At(kHistoryFile);
        std::vector<uint8_t> junk = EncodeHistory({{1, 1, false}});
        // One flipped bit in an otherwise valid file: it reads as an empty history, the next
        // append starts a new one with a single run, and the damaged bytes remain whole under the
        // .bad name.
        junk[8] ^= 0x40;
        ASSERT_TRUE(kb::AtomicReplace(path, junk));
        EXPECT_TRUE(ReadHistory(path).empty());
        ASSERT_TRUE(AppendHistory(path, {42, 1, false}));
        EXPECT_EQ(ReadHistory(path), (std::vector<HistoryEntry>{{42, 1, false}}));
        EXPECT_EQ(kb::ReadWholeFile(path + ".bad"), junk);
    }
    {
        const std::string path = f.At(kGunMarksFile);
        std::vector<uint8_t> junk = EncodeGunMarks({{{900, Medal::Gold}}});
        // This time the damage is a lost last byte. The 900 m and gold in it must not leak into
        // the new table, so a run of 42 m counts as a new best with no medal.
        junk.pop_back();
        ASSERT_TRUE(kb::AtomicReplace(path, junk));
        EXPECT_EQ(ReadGunMarks(path), GunMarkTable{});
        EXPECT_TRUE(RecordGunRun(path, 1, 42).newBest);
        // Guns are numbered from 1 but the table is indexed from 0, so gun 1 is entry 0.
        EXPECT_EQ(ReadGunMarks(path)[0], (GunMarks{42, Medal::None}));
        EXPECT_EQ(kb::ReadWholeFile(path + ".bad"), junk);
    }
}

// Each gun keeps its own best, and its medals once earned: a shorter run takes nothing away.
TEST(BesideSave, EachGunKeepsItsBestAndTheMedalsItsRunsReached) {
    Folder f;
    const std::string path = f.At(kGunMarksFile);
    // The distances of each gun stand in the order bronze, silver, gold at indices 0, 1 and 2. The
    // first and last guns are used so that both ends of the table are covered.
    const auto& pistol = kMedalMetres[0];
    const auto& ray = kMedalMetres[kGunCount - 1];
    // The rows share one file and build on each other, so their order matters. The medal expected
    // is the one newly earned by that run, not the one held: gun 1 at 30 m gets none although it
    // has bronze. Half a metre short of a distance earns nothing, and reaching it exactly is
    // enough. Guns outside 1 to kGunCount and a distance that is not a number change nothing.
    const struct {
        int gun;
        float metres;
        bool newBest;
        Medal earned;
    } runs[] = {
        {1, 50, true, Medal::None},
        {1, static_cast<float>(pistol[0]) - 0.5f, true, Medal::None},
        {1, static_cast<float>(pistol[0]), true, Medal::Bronze},
        {1, 30, false, Medal::None},
        {1, static_cast<float>(pistol[2]) + 1, true, Medal::Gold},  // silver passed on the way
        {kGunCount, static_cast<float>(ray[1]), true, Medal::Silver},
        {kGunCount, static_cast<float>(ray[0]), false, Medal::None},
        {0, 5000, false, Medal::None},  // no such gun
        {kGunCount + 1, 5000, false, Medal::None},
        {2, std::nanf(""), false, Medal::None},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE("gun " + std::to_string(r.gun) + " " + std::to_string(r.metres));
        const GunRunResult got = RecordGunRun(path, r.gun, r.metres);
        EXPECT_EQ(got.newBest, r.newBest);
        EXPECT_EQ(got.medal, r.earned);
    }
    const GunMarkTable t = ReadGunMarks(path);
    EXPECT_EQ(t[0], (GunMarks{static_cast<float>(pistol[2]) + 1, Medal::Gold}));
    // Gun 2 was given only the distance that is not a number, so its entry must still be the
    // default.
    EXPECT_EQ(t[1], GunMarks{});
    EXPECT_EQ(t[kGunCount - 1], (GunMarks{static_cast<float>(ray[1]), Medal::Silver}));
    // The next goal is the distance of the medal after the one held; once gold is held there is
    // none.
    EXPECT_EQ(NextMedalMetres(kGunCount, Medal::Silver), ray[2]);
    EXPECT_EQ(NextMedalMetres(1, Medal::Gold), std::nullopt);
    EXPECT_EQ(NextMedalMetres(1, Medal::None), pistol[0]);
}

// Every file the game keeps beside the save, with a link at its name: one to somebody else's
// file is never written through, renamed or replaced, and the game says so once for each; one
// to a file of ours is written through, and stays a link.
TEST(BesideSave, ALinkToAFileThatIsNotOursIsLeftAsItIs) {
    // The payout name is used without its first character, as the paths below put their own slash
    // before each name. A new file kept beside the save should be added here, or its link handling
    // goes untested.
    const std::vector<std::string> names = {
        kLastRunFile, kBestRunFile, kDailyRunFile, kHistoryFile,
        kDailyFile,   kOptionsFile, kGunMarksFile, std::string(kPendingPayoutFileName).substr(1)};
    Folder data, theirs;
    for (const std::string& n : names) {
        // Each target holds its own name as its content. That is not one of the game's formats, so
        // it counts as somebody else's, and differing contents would show a write that went to the
        // wrong file.
        ASSERT_TRUE(
            kb::AtomicReplace(theirs.dir + "/" + n, std::vector<uint8_t>(n.begin(), n.end())));
        fs::create_symlink(theirs.dir + "/" + n, data.dir + "/" + n);
    }
    // Two runs ended and paid (one on the daily world), the ghost switched: every file is due
    // to be written at least twice.
    testing::internal::CaptureStderr();
    {
        // The game lives in an inner scope so that it has shut down before the captured error
        // output and the folders are examined; anything written or said while closing is included.
        TestGame game({.scene = "Update", .dataDir = data.dir});
        RunDirector& director = *RunDirector::Of(game.Host());
        director.SetGhostOn(false);
        for (bool daily : {false, true, false}) {
            // The daily run is planned before the scene is loaded, so that the run started by that
            // load is the daily one. Day 20811 is 2026-12-24.
            if (daily) director.PlanDaily(game.Host(), 20811);
            game.Host().LoadSceneNow("Game");
            game.RunFrames(3);
            GameManager::instance->SetMetrosText(200);  // 150 m
            GameManager::instance->GameOver();
            game.RunSeconds(0.5f);
            game.Find("GameOver")->Get<GameOverScript>()->Collect();
            game.RunSeconds(1.0f);
        }
        director.SetGhostOn(true);
        // Three runs at 150 each make 450, so a refused file did not stop the payment, not even
        // with the pending payout file itself being a link.
        EXPECT_EQ(game.Data().Coins(), 450) << "the runs were paid all the same";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const std::string& n : names) {
        EXPECT_TRUE(fs::is_symlink(data.dir + "/" + n)) << n;
        EXPECT_EQ(fs::read_symlink(data.dir + "/" + n), theirs.dir + "/" + n) << n;
        EXPECT_EQ(kb::ReadWholeFile(theirs.dir + "/" + n), std::vector<uint8_t>(n.begin(), n.end()))
            << n;
        const std::string line = data.dir + "/" + n + " is a link";
        const size_t first = said.find(line);
        EXPECT_NE(first, std::string::npos) << n << " in:\n" << said;
        // Searching again from just past the first match finds a second notice if there is one.
        // Each file was due to be written at least twice, so this checks that the notice is not
        // repeated on every write.
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << n << " said once";
    }
    std::vector<std::string> left;
    for (const Folder* f : {&data, &theirs})
        for (const auto& e : fs::directory_iterator(f->dir))
            left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // Eight links and their eight targets make 16, and one more entry is expected beyond the names
    // listed. A .bad copy or a leftover temporary file in either folder would raise the count
    // above 17.
    EXPECT_EQ(left.size(), 2 * names.size() + 1) << "nothing moved aside, nothing left over";

    // A link to a run of ours is a place the player chose for it: written through.
    Folder mine;
    // Removing a symbolic link deletes the link and not its target, so the name becomes free for a
    // new link.
    fs::remove(data.dir + "/" + kLastRunFile);
    RunRecord earlier;
    // The record carries this build's platform and version, and is written in the game's own
    // format, so the file behind the link is recognised as one of ours.
    earlier.platform = ThisPlatform();
    earlier.version = ThisVersion();
    ASSERT_TRUE(WriteRunFile(mine.dir + "/" + kLastRunFile, earlier));
    fs::create_symlink(mine.dir + "/" + kLastRunFile, data.dir + "/" + kLastRunFile);
    {
        TestGame game({.scene = "Game", .dataDir = data.dir});
        game.RunFrames(3);
        GameManager::instance->SetMetrosText(200);
        GameManager::instance->GameOver();
    }
    EXPECT_TRUE(fs::is_symlink(data.dir + "/" + kLastRunFile));
    // Read at the target's own path and not through the link: finding the ended run with its score
    // of 150 there shows that the write followed the link and replaced the earlier record.
    RunDecode last = ReadRunFile(mine.dir + "/" + kLastRunFile);
    ASSERT_TRUE(last.run) << last.error;
    EXPECT_TRUE(last.run->ended);
    EXPECT_EQ(last.run->score, 150);
}

TEST(BesideSave, DaysAreUtcDatesAndEachSeedsItsOwnWorld) {
    struct Case {
        const char* text;
        std::optional<int32_t> day;
    };
    // Days count from 1970-01-01 as 0, and a leap day is accepted only in a leap year. The rest
    // are refused: a month of 13, a missing zero, missing dashes, a date before 1970 and letters.
    for (const Case& c : std::vector<Case>{{"1970-01-01", 0},
                                           {"2026-12-24", 20811},
                                           {"2024-02-29", 19782},
                                           {"2026-02-29", std::nullopt},
                                           {"2026-13-01", std::nullopt},
                                           {"2026-1-01", std::nullopt},
                                           {"20261224", std::nullopt},
                                           {"1969-12-31", std::nullopt},
                                           {"abcd-ef-gh", std::nullopt}}) {
        EXPECT_EQ(ParseDay(c.text), c.day) << c.text;
        if (c.day) {
            // Only a valid day can be turned back into text, and it must give exactly the text it
            // was read from.
            EXPECT_EQ(FormatDay(*c.day), c.text);
        }
    }
    // Neighbouring days and different second arguments must give different seeds, while equal
    // arguments must repeat the same one, or a day's world would change between runs.
    EXPECT_NE(DaySeed(20811, 1), DaySeed(20812, 1));
    EXPECT_NE(DaySeed(20811, 1), DaySeed(20811, 2));
    EXPECT_EQ(DaySeed(20811, 1), DaySeed(20811, 1));
}

}  // namespace
}  // namespace kickback
