// The shared clips built on a background thread and on first use, racing each other.
#include <gtest/gtest.h>

#include <vector>

#include "game/sounds/game_clips.hpp"

namespace kickback::sounds {
namespace {

TEST(BackgroundSynthesis, GivesTheSameSamplesAsBuildingThemAllAtOnce) {
    StartSynthesis();
    StartSynthesis();  // once per process
    // Asked for from the end of the thread's order backwards, so that some are built here while
    // the thread is busy and some are waited for.
    std::vector<kb::Clip> got;
    for (int gun = kGunCount; gun >= 1; --gun)
        got.push_back(ShotClip(gun));
    got.push_back(NamedClip(&GameClips::coin3));
    got.push_back(NamedClip(&GameClips::zoom));
    got.push_back(NamedClip(&GameClips::musica));
    for (const kb::Clip& c : got)
        ASSERT_NE(c, nullptr);

    const GameClips fresh = Synthesize();
    const GameClips& shared = Clips();
    const auto a = AllClips(fresh), b = AllClips(shared);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i]->samples, b[i]->samples) << a[i]->name;
    EXPECT_EQ(NamedClip(&GameClips::zoom), shared.zoom) << "one shared clip, not a copy";
    EXPECT_EQ(ShotClip(kGunCount), shared.shots.back());
}

}  // namespace
}  // namespace kickback::sounds
