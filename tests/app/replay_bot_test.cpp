// Every bot run, replayed in a host of its own, ends where the run ended.
#include <gtest/gtest.h>

#include <vector>

#include "app/launcher/autoplay.hpp"
#include "game/replay/playback.hpp"
#include "game/replay/run_director.hpp"
#include "game/scenes/setup.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

TEST(ReplayBot, EveryRunOfABotSessionReplaysToItsMetresAndPose) {
    for (uint64_t seed : {3u, 11u}) {
        TestGameOptions o;
        o.scene = kFirstScene;
        o.seed = seed;
        o.draw = true;
        TestGame game(std::move(o));
        if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
        std::vector<RunRecord> runs;
        RunDirector::Of(game.Host())->onRunEnded = [&](const RunRecord& r) { runs.push_back(r); };
        Autoplay bot(4);
        while (!bot.Finished() && !bot.Stuck() && game.Host().Time() < 3600) {
            bot.BeforeFrame(game.Host());
            game.RunFrames(1);
        }
        ASSERT_EQ(runs.size(), 4u);
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(i + 1));
            EXPECT_EQ(static_cast<int>(runs[i].score + 0.5f), bot.Reports()[i].metres);
            PlayBackResult back = PlayBack(runs[i]);
            ASSERT_TRUE(back.outcome);
            EXPECT_TRUE(back.outcome->matched) << RunLine(runs[i]) << "\n"
                                               << RunLine(back.outcome->replayed);
        }
    }
}

}  // namespace
}  // namespace kickback
