// The autoplay bot through the real scenes: what it prints, what it taps, and when it stops.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "game/data/distances.hpp"
#include "game/data/gun_count.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/throw_preview.hpp"
#include "game/scenes/setup.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "tests/support/command.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// The whole game, headless, with a renderer so that the bot's taps map to window pixels, and the
// bot playing it frame by frame as the launcher does.
struct BotSession {
    // The seed goes to both the game and the bot, so one number settles the whole session. The
    // record is handed over for good; without one the game starts from its own fresh record.
    explicit BotSession(int runs, uint64_t seed = 3, std::unique_ptr<GameData> record = nullptr,
                        std::string scene = kFirstScene, BotMode mode = BotMode::Exact,
                        PersonLimits limits = {})
        : game([&] {
              // These options are built inside the initialiser because the game takes them when it
              // is constructed. The seed is copied rather than moved, since the bot still needs it
              // further down.
              TestGameOptions o;
              o.scene = std::move(scene);
              o.seed = seed;
              o.draw = true;
              o.record = std::move(record);
              return o;
          }()),
          bot(
              runs, [this](const std::string& line) { lines.push_back(line); }, mode, seed,
              limits) {
        // Only the drawing is switched off. The renderer stays installed as a service, because the
        // bot needs it to turn a button's place into window pixels.
        if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
    }

    // One frame as the launcher runs it: the bot decides, then the host runs.
    void Frame() {
        if (hideThrow) HideThrow();
        bot.BeforeFrame(game.Host());
        game.RunFrames(1);
    }
    // The gun's throw never drawn, as in a game without it.
    void HideThrow() {
        kb::GameObject* gun = game.FindWithTag("Player");
        auto* preview = gun ? gun->Get<ThrowPreview>() : nullptr;
        if (!preview) return;
        preview->SetEnabled(false);
        for (kb::Node* c : gun->GetNode().Children())
            if (auto* r = c->Object().Get<kb::SpriteRenderer>(); r && c->Object().Name() != "Trail")
                r->visible = false;
    }
    bool hideThrow = false;
    // Until the bot is done or stuck, or `seconds` of game time have passed.
    void Play(double seconds = 7200) {
        const double until = game.Host().Time() + seconds;
        while (!bot.Finished() && !bot.Stuck() && game.Host().Time() < until)
            Frame();
    }
    // Until the scene is `name` (or the bot is done or stuck).
    void PlayUntilScene(const std::string& name, double seconds = 60) {
        const double until = game.Host().Time() + seconds;
        while (game.Host().SceneName() != name && !bot.Finished() && !bot.Stuck() &&
               game.Host().Time() < until)
            Frame();
    }

    // The order of these members matters. The bot's callback appends to lines, so lines is built
    // before the bot and destroyed after it, and the game outlives them both.
    TestGame game;
    std::vector<std::string> lines;
    Autoplay bot;
};

// "/9": how the summary writes the guns the game has. (Appended, not "/" + …: g++ 12 warns
// falsely on that form.)
std::string OfAllGuns() {
    std::string s = "/";
    s += std::to_string(kGunCount);
    return s;
}

// Whatever is not set here keeps GameData's own starting value. The caller owns the result and
// normally moves it into a BotSession.
std::unique_ptr<GameData> Record(int coins, int mundo = 1, int arma = 1) {
    auto d = std::make_unique<GameData>();
    d->SetCoins(coins);
    d->SetMundo(mundo);
    d->SetArma(arma);
    return d;
}

TEST(AutoplayLines, RunAndSummaryLinesHaveTheirExactForm) {
    // The edge and bulletsLeft fields are left out on purpose: the expected line then shows their
    // defaults, end=rest and bullets_left=0.
    RunReport r{.run = 3,
                .gun = 1,
                .metres = 57,
                .coins = 57,
                .totalCoins = 120,
                .best = 61,
                .guns = 1,
                .bullets = 3,
                .worlds = 1,
                .seconds = 95};
    EXPECT_EQ(FormatRunLine(r),
              "run=3 gun=1 metres=57 coins=57 total_coins=120 best=61 guns=1 bullets=3 worlds=1 "
              "end=rest bullets_left=0 seconds=95");
    // Changing two fields must change just those two places in the line, and the rest of the text
    // stays as above.
    r.edge = true;
    r.bulletsLeft = 2;
    EXPECT_EQ(FormatRunLine(r),
              "run=3 gun=1 metres=57 coins=57 total_coins=120 best=61 guns=1 bullets=3 worlds=1 "
              "end=edge bullets_left=2 seconds=95");

    // Only the metres are filled in. The best, the gun count and the coins spent reach the summary
    // as separate arguments, which is why a run of 90 can stand beside best=0.
    auto runs = [](std::vector<int> metres) {
        std::vector<RunReport> v;
        for (int m : metres)
            v.push_back({.metres = m});
        return v;
    };
    struct Case {
        std::vector<int> metres;
        const char* line;
    };
    const std::string count = OfAllGuns();
    // Sorted, the even case is 10, 50, 70, 90. The lower middle is 50, the upper middle 70 and
    // their average 60, so the expected 50 rules out both other readings. The empty case must give
    // 0 instead of reaching into an empty list.
    for (const Case& c : {
             Case{{}, "runs=0 median_metres=0 best=0 guns=1"},
             Case{{40}, "runs=1 median_metres=40 best=0 guns=1"},
             Case{{90, 10, 50}, "runs=3 median_metres=50 best=0 guns=1"},
             // Of an even count, the lower middle run: a run's own figure, not an average.
             Case{{90, 10, 50, 70}, "runs=4 median_metres=50 best=0 guns=1"},
         }) {
        EXPECT_EQ(FormatSummaryLine(runs(c.metres), 0, 1, 0),
                  std::string(c.line) + count + " coins_spent=0");
    }
    // The best of 61 is higher than the only run, 5, so this passes only if the summary prints the
    // figure it was given and does not work it out from the runs.
    EXPECT_EQ(FormatSummaryLine(runs({5}), 61, 4, 12345),
              "runs=1 median_metres=5 best=61 guns=4" + count + " coins_spent=12345");
}

RunReport Parse(const std::string& line) {
    RunReport r;
    char end[8] = {};
    std::sscanf(line.c_str(),
                "run=%d gun=%d metres=%d coins=%d total_coins=%d best=%d guns=%d bullets=%d "
                "worlds=%d end=%7s bullets_left=%d seconds=%d",
                &r.run, &r.gun, &r.metres, &r.coins, &r.totalCoins, &r.best, &r.guns, &r.bullets,
                &r.worlds, end, &r.bulletsLeft, &r.seconds);
    r.edge = std::string(end) == "edge";
    r.limit = std::string(end) == "limit";
    return r;
}

class BothModes : public ::testing::TestWithParam<BotMode> {};

TEST_P(BothModes, PlaysItsRunsThroughTheMenusAndTheirLinesAddUp) {
    BotSession s(10, 3, nullptr, kFirstScene, GetParam());
    s.Play();
    ASSERT_FALSE(s.bot.Stuck()) << s.bot.StuckReason();
    ASSERT_TRUE(s.bot.Finished());
    // Ten run lines and one summary. The loop below stops one short of the end for that reason,
    // since Parse cannot read a summary.
    ASSERT_EQ(s.lines.size(), 11u);
    EXPECT_EQ(s.lines.back().rfind("runs=10 ", 0), 0u) << s.lines.back();

    const GameData& d = s.game.Data();
    // These carry the previous line's values forward, so each line is checked against the one
    // before it. They start at what a new record holds: nothing earned and one gun.
    int best = 0, earned = 0, bullets = 0, guns = 1, seconds = 0;
    for (size_t i = 0; i + 1 < s.lines.size(); ++i) {
        const RunReport r = Parse(s.lines[i]);
        SCOPED_TRACE(s.lines[i]);
        EXPECT_EQ(FormatRunLine(r), s.lines[i]) << "every field read back";
        EXPECT_EQ(r.run, static_cast<int>(i) + 1);
        EXPECT_GT(r.metres, 0) << "the bot fired";
        EXPECT_EQ(r.coins, r.metres) << "collect pays one coin a metre";
        // A running maximum: runs of 40, 70 and 50 metres must report a best of 40, 70 and 70.
        best = std::max(best, r.metres);
        EXPECT_EQ(r.best, best);
        EXPECT_GE(r.bullets, bullets) << "bullets are only ever bought";
        bullets = r.bullets;
        EXPECT_GE(r.guns, guns);
        guns = r.guns;
        // A run short of the first stage's end flew over the first world only.
        if (r.metres / kMetresPerUnit < static_cast<float>(kStageEnds[0]) - 1) {
            // The condition turns metres back into world units before comparing them with the
            // stage end. The unit taken off leaves room for the rounding of metres to a whole
            // number, so runs close to the border are not judged.
            EXPECT_EQ(r.worlds, 1);
        }
        EXPECT_GE(r.worlds, 1);
        EXPECT_GE(r.bulletsLeft, 0);
        EXPECT_LE(r.bulletsLeft, r.bullets);
        // Leaving by the edge can happen with bullets still in the gun, so the stricter check
        // applies only to runs that ended at rest.
        if (!r.edge) {
            EXPECT_EQ(r.bulletsLeft, 0) << "a gun comes to rest only once it has fired them all";
        }
        // The figure must rise from line to line, so it acts as a running clock of the session and
        // not as the length of one run.
        EXPECT_GT(r.seconds, seconds) << "each run takes time";
        seconds = r.seconds;
        earned += r.coins;
    }
    EXPECT_EQ(Parse(s.lines[0]).bullets, 3) << "a new record's bullets";
    // What the runs paid, less what the bot spent, is what the record holds.
    EXPECT_EQ(earned - s.bot.CoinsSpent(), d.Coins());
    // With nothing spent, the balance above would hold without saying anything about purchases, so
    // the session has to be long enough for the bot to buy.
    EXPECT_GT(s.bot.CoinsSpent(), 0) << "ten runs pay for upgrades";
    EXPECT_EQ(d.Mundo(), guns);
    EXPECT_EQ(s.game.Host().SceneName(), "Update") << "it ends where a loop ends, on the menu";
}

// The generator gives the two cases readable names; without it they would be numbered 0 and 1 in
// the test list.
INSTANTIATE_TEST_SUITE_P(Autoplay, BothModes, ::testing::Values(BotMode::Exact, BotMode::Person),
                         [](const auto& info) {
                             return info.param == BotMode::Exact ? "Exact" : "Person";
                         });

TEST(Autoplay, APersonsTapLandsAReactionTimeAfterItsJudgement) {
    PersonLimits limits;
    // With this at zero the checks below can demand that a press comes in the first frame at or
    // after its due time.
    limits.tapTiming = 0;
    BotSession s(1, 3, nullptr, "Game", BotMode::Person, limits);
    int taps = 0;
    // The loop does by hand what Frame does, because it has to look at the bot and the pointer
    // between the decision and the frame that consumes it. The clock limit ends the loop if the
    // taps never come.
    while (taps < 3 && !s.bot.Stuck() && s.game.Host().Time() < 60) {
        // Read before the bot acts, since a press may clear the due time or set the next one
        // within the same call.
        const std::optional<double> before = s.bot.TapDue();
        s.bot.BeforeFrame(s.game.Host());
        const double now = s.game.Host().Time();
        const bool pressed = s.game.Host().Input().pointerDown;
        // Empty before and set after means the decision fell in this very call, so the distance
        // from now is the whole reaction time. The 1e-9 absorbs rounding in the doubles.
        if (!before && s.bot.TapDue()) {
            EXPECT_GE(*s.bot.TapDue() - now, limits.reactionMin - 1e-9);
            EXPECT_LE(*s.bot.TapDue() - now, limits.reactionMax + 1e-9);
        }
        if (pressed) {
            ++taps;
            // An assertion and not an expectation, because the next two lines dereference the
            // value.
            ASSERT_TRUE(before) << "every tap was decided on a reaction time earlier";
            EXPECT_GE(now, *before - 1e-9);
            // The bot acts only at the start of a frame, so a due time between two frames waits
            // for the next one. The delay therefore stays under one frame.
            EXPECT_LT(now, *before + TestGame::kFrame + 1e-9) << "and lands when it is due";
        }
        s.game.RunFrames(1);
    }
    EXPECT_EQ(taps, 3);
}

TEST(Autoplay, PressesResumeWhenTheWindowLosingTheFocusPausedTheRun) {
    BotSession s(1, 3, nullptr, "Game");
    while (s.game.Host().Time() < 3)
        s.Frame();
    s.game.Host().Input().focusLost = true;
    // One frame without the bot, so that the pause can be seen before the bot has a chance to lift
    // it.
    s.game.RunFrames(1);
    ASSERT_TRUE(s.game.Host().Paused());
    s.Play(600);
    ASSERT_TRUE(s.bot.Finished()) << s.bot.StuckReason();
    EXPECT_FALSE(s.game.Host().Paused());
    EXPECT_EQ(s.lines.size(), 2u) << "its run and the summary";
}

TEST(Autoplay, APersonReadsTheDrawnThrowWhereTheExactBotReadsTheGun) {
    auto lines = [](BotMode mode, bool hide) {
        BotSession s(3, 6, nullptr, kFirstScene, mode);
        s.hideThrow = hide;
        s.Play();
        return s.lines;
    };
    EXPECT_EQ(lines(BotMode::Exact, true), lines(BotMode::Exact, false));
    EXPECT_NE(lines(BotMode::Person, true), lines(BotMode::Person, false));
}

// One game at a time: the game's singletons and its data folder belong to the process.
std::vector<std::string> LinesOf(int runs, uint64_t seed) {
    BotSession s(runs, seed);
    s.Play();
    return s.lines;
}

TEST(AutoplayLines, MetresOfAnyFloatAreWholeNumbersInRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Floats near 2.147e9 are 128
    // apart, which is why that literal comes out as 2147000064. 2147483648 is one past the largest
    // int and must be clamped before the cast, because an out-of-range cast is undefined.
    const std::pair<float, int> cases[] = {
        {0.0f, 0},
        {2.5f, 3},
        {-2.5f, -3},
        {1171.4f, 1171},
        {2.147e9f, 2147000064},
        {2147483648.0f, kMax},
        {3e38f, kMax},
        {-3e38f, kMin},
        {std::numeric_limits<float>::infinity(), kMax},
        {std::nanf(""), 0},
    };
    for (const auto& [metres, whole] : cases)
        EXPECT_EQ(WholeMetres(metres), whole) << metres;
}

TEST(Autoplay, ARecordAtTheEndsOfItsRangesIsPlayedAndReported) {
    // A best past int's range and the lowest coin balance: the bot reads both without throwing
    // or overflowing, and the run's coins are still what the record gained.
    auto record = Record(std::numeric_limits<int>::min());
    // The record keeps the best as a float, so this value fits there. It is the conversion to int
    // for the report that has to clamp it.
    record->SetBest(3e38f);
    BotSession s(1, 3, std::move(record));
    s.Play();
    ASSERT_FALSE(s.bot.Stuck()) << s.bot.StuckReason();
    ASSERT_EQ(s.lines.size(), 2u);
    const RunReport r = Parse(s.lines[0]);
    EXPECT_EQ(r.best, std::numeric_limits<int>::max()) << s.lines[0];
    EXPECT_EQ(r.coins, r.metres) << s.lines[0];
    // The sum cannot overflow, because a non-negative distance is added to the lowest int: 57
    // metres would give -2147483591.
    EXPECT_EQ(r.totalCoins, std::numeric_limits<int>::min() + r.metres) << s.lines[0];
    EXPECT_NE(s.lines[1].find("best=2147483647"), std::string::npos) << s.lines[1];
}

// A record with bullets for hours: the bot never runs out, and the gun never comes to rest, so
// at its time limit it ends the run with the pause panel's END RUN, as a person would, says so
// in its line, and goes on to collect the run's coins.
TEST(Autoplay, EndsARunItCannotFinishWithEndRunAtItsTimeLimit) {
    auto record = Record(0);
    record->SetUpdate(0, 100000);
    BotSession s(1, 3, std::move(record), "Game");
    s.Play();
    ASSERT_TRUE(s.bot.Finished()) << s.bot.StuckReason();
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_NE(s.lines[0].find(" end=limit "), std::string::npos) << s.lines[0];
    const RunReport r = Parse(s.lines[0]);
    EXPECT_GT(r.bulletsLeft, 90000) << s.lines[0];
    EXPECT_GT(r.metres, 0);
    EXPECT_EQ(r.coins, r.metres) << "collected like any run";
    EXPECT_LT(r.seconds, Autoplay::kRunLimitSeconds + 30) << s.lines[0];
    const RunRecord& run = RunDirector::Of(s.game.Host())->Recording();
    EXPECT_TRUE(run.ended && run.endedFromPause);
}

TEST(Autoplay, TheSameSeedGivesTheSameLines) {
    const std::vector<std::string> a = LinesOf(6, 4);
    // The size is checked first so that two equally empty results cannot pass as equal.
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(LinesOf(6, 4), a);
    EXPECT_NE(LinesOf(6, 5), a) << "another seed flies otherwise";
}

TEST(Autoplay, BuysTheCheapestUpgradeItCanAffordUntilNoneIsLeft) {
    // Prices 100, 100, 80, 100 and 300 coins: first-shot power at 80 (its price becomes 108),
    // then bullets and shot power at 100 each, the lower slot first; 20 coins buy nothing more.
    BotSession s(1, 3, Record(300));
    // Stopping as the run's scene opens means no distance has been paid yet, so the balance shows
    // purchases alone. From 300 the bot goes to 220, 120 and then 20, and slot 3 at 100 stays out
    // of reach.
    s.PlayUntilScene("Game");
    ASSERT_EQ(s.game.Host().SceneName(), "Game");
    const GameData& d = s.game.Data();
    EXPECT_EQ(d.GetCantUpdate(2), 1);
    EXPECT_EQ(d.GetCantUpdate(0), 1);
    EXPECT_EQ(d.GetCantUpdate(1), 1);
    EXPECT_EQ(d.GetCantUpdate(3), 0);
    EXPECT_EQ(d.Coins(), 20);
    EXPECT_EQ(s.bot.CoinsSpent(), 280);
}

TEST(Autoplay, TakesTheNewestWonGunFromTheArmory) {
    // Three guns won, the first one selected and no coins, so an upgrade cannot be what the bot is
    // after when it leaves the menu.
    BotSession s(1, 3, Record(0, 3, 1));
    s.PlayUntilScene("Shop");
    ASSERT_EQ(s.game.Host().SceneName(), "Shop") << "the newest gun is not the one selected";
    s.Play();
    ASSERT_TRUE(s.bot.Finished()) << s.bot.StuckReason();
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(Parse(s.lines[0]).gun, 3);
    EXPECT_EQ(s.game.Data().Arma(), 3);
}

TEST(Autoplay, WatchesAnInterstitialToItsEndAndGoesOn) {
    BotSession s(12);
    // The cast is needed because CardShowing is asked of the local SDK. Another SDK behind the
    // interface would give null and end the test here.
    auto* ads = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(s.game.Host()));
    ASSERT_NE(ads, nullptr);
    int cards = 0;
    double shownAt = 0;
    std::vector<double> watched;
    while (!s.bot.Finished() && !s.bot.Stuck() && s.game.Host().Time() < 7200) {
        // Comparing the state on both sides of a frame finds the frame in which a card opens or
        // closes. Both times are read after the frame, so the interval can be off by a frame,
        // which the 0.05 below allows for.
        const bool before = ads->CardShowing();
        s.Frame();
        if (!before && ads->CardShowing()) {
            ++cards;
            shownAt = s.game.Host().Time();
        }
        if (before && !ads->CardShowing()) watched.push_back(s.game.Host().Time() - shownAt);
    }
    ASSERT_TRUE(s.bot.Finished()) << s.bot.StuckReason();
    ASSERT_GE(cards, 1) << "twelve results panels ask for an interstitial at least once";
    // Every card that opened must also have closed; one still showing at the end would leave the
    // two counts apart.
    ASSERT_EQ(watched.size(), static_cast<size_t>(cards));
    for (double seconds : watched)
        EXPECT_GE(seconds, kb::LocalAdSdkConfig{}.interstitialSeconds - 0.05)
            << "closed only once its countdown was over";
}

TEST(Autoplay, TapsThroughThePointerSoAPanelOverTheMenuStopsIt) {
    // The watch-video offer covers the menu; a finger on PLAY meets the offer, and so does the
    // bot: it cannot press what is hidden, and after a while it says where it is stuck.
    BotSession s(1, 3, Record(0));
    s.game.RunSeconds(1.0f);
    // If the lookup by name returns nothing, the host's whole object list is searched, so the
    // offer is still found when Find does not report it.
    kb::GameObject* offer = s.game.Find("MenuWatch");
    if (!offer) {
        for (auto& o : s.game.Host().Objects())
            if (o->Name() == "MenuWatch") offer = o.get();
    }
    ASSERT_NE(offer, nullptr);
    offer->SetActive(true);
    // Ten seconds beyond the bot's own limit, so that it is the bot that gives up and not the
    // clock of Play.
    s.Play(Autoplay::kStuckSeconds + 10);
    EXPECT_EQ(s.game.Host().SceneName(), "Update");
    ASSERT_TRUE(s.bot.Stuck());
    EXPECT_NE(s.bot.StuckReason().find("Update"), std::string::npos) << s.bot.StuckReason();
    // A bot that is stuck prints neither a run line nor a summary.
    EXPECT_TRUE(s.lines.empty());
}

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;
};

Outcome Launch(const std::string& args) {
    const CommandOutcome run = RunCommand(std::string(KB_BINARY_DIR) + "/kickback " + args);
    Outcome o{run.exitCode, {}};
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        o.lines.push_back(line);
    return o;
}

TEST(AutoplayLauncher, StopsAfterItsRunsWithOneLineEachAndTheSummaryLast) {
    const std::string dir = MakeTempDir("kickback-autoplay");
    // No --seconds: the bot ends the session itself, long before any time limit would.
    const Outcome o = Launch("--headless --autoplay 3 --seed 2 --data-dir " + dir);
    EXPECT_EQ(o.exitCode, 0);
    ASSERT_EQ(o.lines.size(), 4u) << "three runs and the summary, nothing else";
    const std::regex run(
        R"(run=\d+ gun=\d+ metres=\d+ coins=\d+ total_coins=\d+ best=\d+ guns=\d+ bullets=\d+ )"
        R"(worlds=\d+ end=(rest|edge) bullets_left=\d+ seconds=\d+)");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(o.lines[static_cast<size_t>(i)], run)) << o.lines[i];
        // The trailing space matters: without it "run=1" would also match the start of "run=10".
        // Searching with rfind from position 0 tests the start of the line only.
        std::string prefix = "run=";
        prefix += std::to_string(i + 1);
        prefix += ' ';
        EXPECT_EQ(o.lines[static_cast<size_t>(i)].rfind(prefix, 0), 0u);
    }
    const std::regex summary(R"(runs=3 median_metres=\d+ best=\d+ guns=\d+)" + OfAllGuns() +
                             R"( coins_spent=\d+)");
    EXPECT_TRUE(std::regex_match(o.lines[3], summary)) << o.lines[3];

    // Played again from the same seed and a fresh folder, it says the same.
    const std::string again = MakeTempDir("kickback-autoplay");
    // The folder has to be a fresh one, because the first launch saved its coins and best there
    // and a second game would start from them.
    EXPECT_EQ(Launch("--headless --autoplay 3 --seed 2 --data-dir " + again).lines, o.lines);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(again);
}

TEST(AutoplayLauncher, NoRunsAskedForIsASummaryOfNone) {
    const std::string dir = MakeTempDir("kickback-autoplay");
    // No seed is given, and none is needed, as nothing is played. The best and gun count in the
    // summary are those of a fresh record.
    const Outcome o = Launch("--headless --autoplay 0 --data-dir " + dir);
    EXPECT_EQ(o.exitCode, 0);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0], "runs=0 median_metres=0 best=0 guns=1" + OfAllGuns() + " coins_spent=0");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kickback
