// Every bot run, replayed in a host of its own, ends where the run ended: runs played after the
// menus, the armory and earlier runs of the same session, with guns won along the way.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/playback.hpp"
#include "game/replay/run_director.hpp"
#include "game/scenes/setup.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

TEST(ReplayBot, EveryRunOfABotSessionReplaysToItsMetresAndPose) {
    for (uint64_t seed : {3u, 11u}) {
        std::vector<RunRecord> runs;
        std::vector<RunReport> reports;
        {
            TestGameOptions o;
            o.scene = kFirstScene;
            o.seed = seed;
            o.draw = true;
            TestGame game(std::move(o));
            if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
            RunDirector::Of(game.Host())->onRunEnded = [&](const RunRecord& r) {
                runs.push_back(r);
            };
            Autoplay bot(4);
            while (!bot.Finished() && !bot.Stuck() && game.Host().Time() < 3600) {
                bot.BeforeFrame(game.Host());
                game.RunFrames(1);
            }
            reports = bot.Reports();
        }
        // The session is over before a replay starts: the singletons are the process's, one
        // game at a time.
        ASSERT_EQ(runs.size(), 4u);
        ASSERT_EQ(reports.size(), 4u);
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(i + 1));
            EXPECT_EQ(static_cast<int>(runs[i].score + 0.5f), reports[i].metres);
            PlayBackResult back = PlayBack(runs[i]);
            ASSERT_TRUE(back.outcome);
            EXPECT_TRUE(back.outcome->matched) << RunLine(runs[i]) << "\n"
                                               << RunLine(back.outcome->replayed);
        }
    }
}

}  // namespace
}  // namespace kickback
