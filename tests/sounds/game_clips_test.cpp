#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/sounds/game_clips.hpp"
#include "platform/audio/synth.hpp"

namespace kickback::sounds {
namespace {

namespace synth = kb::synth;

struct Named {
    const char* name;
    kb::Clip GameClips::*field;
};

constexpr Named kNamed[] = {
    {"musica", &GameClips::musica},
    {"explosion", &GameClips::explosion},
    {"box1", &GameClips::box1},
    {"box2", &GameClips::box2},
    {"suelo1", &GameClips::suelo1},
    {"suelo2", &GameClips::suelo2},
    {"win", &GameClips::win},
    {"countscore", &GameClips::countscore},
    {"zoom", &GameClips::zoom},
    {"best", &GameClips::best},
    {"newgun", &GameClips::newgun},
    {"touch", &GameClips::touch},
    {"touchinfo", &GameClips::touchinfo},
    {"touchgun", &GameClips::touchgun},
    {"touchlocked", &GameClips::touchlocked},
    {"coin1", &GameClips::coin1},
    {"coin2", &GameClips::coin2},
    {"coin3", &GameClips::coin3},
};

TEST(GameClips, EveryClipCarriesItsFieldsName) {
    const GameClips& clips = Clips();
    for (const Named& n : kNamed) {
        ASSERT_NE(clips.*n.field, nullptr) << n.name;
        EXPECT_EQ((clips.*n.field)->name, n.name);
    }
    for (int gun = 1; gun <= kGunCount; ++gun) {
        const kb::Clip& shot = clips.shots[static_cast<std::size_t>(gun - 1)];
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->name, "shot" + std::to_string(gun));
        EXPECT_EQ(ShotClip(gun), shot);
    }
    std::set<std::string> names;
    for (const kb::Clip& c : AllClips(clips))
        names.insert(c->name);
    EXPECT_EQ(names.size(), std::size(kNamed) + kGunCount);
}

TEST(GameClips, ShotClipRefusesNumbersThatAreNoGun) {
    for (int bad : {-1, 0, 10, 1000}) {
        EXPECT_EQ(ShotClip(bad), nullptr) << bad;
        EXPECT_EQ(ShotStandIn(bad), nullptr) << bad;
    }
}

TEST(GameClips, EachStandInIsItsClipToTheSampleWithoutSamples) {
    // Without a device the game plays these instead: every length, and so every end, must be
    // the synthesised clip's own.
    const auto real = AllClips(Clips()), standIns = AllClips(StandIns());
    ASSERT_EQ(real.size(), standIns.size());
    for (std::size_t i = 0; i < real.size(); ++i) {
        ASSERT_NE(standIns[i], nullptr) << real[i]->name;
        EXPECT_EQ(standIns[i]->name, real[i]->name);
        EXPECT_EQ(standIns[i]->sampleRate, real[i]->sampleRate) << real[i]->name;
        EXPECT_EQ(standIns[i]->frames, real[i]->samples.size()) << real[i]->name;
        EXPECT_EQ(real[i]->frames, real[i]->samples.size()) << real[i]->name;
        EXPECT_EQ(standIns[i]->Seconds(), real[i]->Seconds()) << real[i]->name;
        EXPECT_TRUE(standIns[i]->samples.empty()) << real[i]->name;
    }
    for (const Named& n : kNamed)
        EXPECT_EQ(StandIn(n.field), StandIns().*n.field) << "one shared stand-in: " << n.name;
    for (int gun = 1; gun <= kGunCount; ++gun)
        EXPECT_EQ(ShotStandIn(gun), StandIns().shots[static_cast<std::size_t>(gun - 1)]);
}

TEST(GameClips, AreSynthesisedOnceAndShared) {
    const GameClips& a = Clips();
    const GameClips& b = Clips();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.musica, b.musica);
}

TEST(GameClips, SynthesisIsDeterministic) {
    const GameClips first = Synthesize();
    const GameClips second = Synthesize();
    const auto a = AllClips(first), b = AllClips(second);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]);                                  // fresh clips ...
        EXPECT_EQ(a[i]->samples, b[i]->samples) << a[i]->name;  // ... with the same samples
    }
}

// Properties every clip must have to sound clean through a mixer that sums them.
TEST(GameClips, EveryClipIsWellFormed) {
    for (const kb::Clip& c : AllClips(Clips())) {
        SCOPED_TRACE(c->name);
        const auto& s = c->samples;
        EXPECT_EQ(c->sampleRate, kSampleRate);
        ASSERT_GT(s.size(), static_cast<std::size_t>(kSampleRate / 50));  // at least 20 ms
        EXPECT_LT(c->Seconds(), 8.0);
        bool finite = true;
        for (float v : s)
            finite = finite && std::isfinite(v);
        EXPECT_TRUE(finite);
        EXPECT_LE(synth::Peak(s), 0.95f) << "leaves headroom for overlapping sounds";
        EXPECT_GE(synth::Peak(s), 0.3f) << "loud enough to hear";
        EXPECT_GT(synth::Rms(s), 0.03f) << "not silent";
        EXPECT_LT(std::fabs(synth::Mean(s)), 0.005f) << "no DC";
    }
}

TEST(GameClips, EffectsStartAndEndInSilence) {
    // Effects are cut on and off at any moment: a sample far from zero at either end is a click.
    for (const kb::Clip& c : AllClips(Clips())) {
        if (c->name == "musica") continue;
        SCOPED_TRACE(c->name);
        const auto& s = c->samples;
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
        EXPECT_LT(std::fabs(s[1]), 0.05f) << "attack ramps in";
        EXPECT_LT(std::fabs(s[s.size() - 2]), 0.01f) << "tail fades out";
    }
}

// The results panel plays the count sound once for its whole count, so the clip itself ticks
// once on each of the count's steps (the panel's test times the steps on the same constants).
TEST(GameClips, CountScoreTicksOnEachStepOfTheCount) {
    const auto& s = Clips().countscore->samples;
    const std::size_t window = kSampleRate / 1000;  // 1 ms
    std::vector<double> onsets;
    bool armed = true;  // quiet since the last tick
    for (std::size_t at = 0; at + window <= s.size(); at += window) {
        float peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::fabs(s[i]));
        if (armed && peak > 0.15f) {
            onsets.push_back(static_cast<double>(at) / kSampleRate);
            armed = false;
        }
        if (peak < 0.05f) armed = true;
    }
    ASSERT_EQ(onsets.size(), static_cast<size_t>(kCountSteps));
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i], static_cast<double>(i) * kCountStepSeconds, 0.0015) << "tick " << i;
    // It ends with its last tick, not long after.
    EXPECT_LT(Clips().countscore->Seconds(), (kCountSteps - 1) * kCountStepSeconds + 0.05);
}

TEST(GameClips, MusicLoopsWithoutAJoin) {
    const auto& s = Clips().musica->samples;
    ASSERT_GT(s.size(), 2u * kSampleRate);  // a few seconds: long enough not to nag
    ASSERT_LT(s.size(), 8u * kSampleRate);
    // The step across the loop point must look like the steps around it: a cut-off tail or a
    // fade would stand out as a jump (or as a hush) right at the join.
    const std::size_t window = 64;
    float around = 0.0f;
    for (std::size_t i = 1; i < window; ++i) {
        around = std::max(around, std::fabs(s[i] - s[i - 1]));
        around = std::max(around, std::fabs(s[s.size() - i] - s[s.size() - i - 1]));
    }
    const float join = std::fabs(s.front() - s.back());
    EXPECT_LE(join, 1.5f * around + 1e-3f);
    const std::span<const float> all(s);
    EXPECT_GT(synth::Rms(all.first(kSampleRate / 10)), 0.05f) << "no silence after the join";
    EXPECT_GT(synth::Rms(all.last(kSampleRate / 10)), 0.05f) << "no silence before the join";
    // Played twice in a row, the music's level does not dip at the join.
    EXPECT_LE(synth::Peak(s), 0.8f) << "music sits under the effects";
}

TEST(GameClips, ShotsAreDistinct) {
    // Each gun has its own voice: no two shots match in length and brightness at once.
    struct Print {
        double seconds;
        float crossingsPerSecond;
    };
    std::vector<Print> prints;
    for (const kb::Clip& c : Clips().shots) {
        int crossings = 0;
        for (std::size_t i = 1; i < c->samples.size(); ++i) {
            if ((c->samples[i - 1] < 0.0f) != (c->samples[i] < 0.0f)) ++crossings;
        }
        prints.push_back({c->Seconds(), static_cast<float>(crossings / c->Seconds())});
    }
    for (std::size_t a = 0; a < prints.size(); ++a) {
        for (std::size_t b = a + 1; b < prints.size(); ++b) {
            const bool sameLength =
                std::fabs(prints[a].seconds - prints[b].seconds) < 0.1 * prints[a].seconds;
            const bool sameBrightness =
                std::fabs(prints[a].crossingsPerSecond - prints[b].crossingsPerSecond) <
                0.1f * prints[a].crossingsPerSecond;
            EXPECT_FALSE(sameLength && sameBrightness) << "shot" << a + 1 << " vs shot" << b + 1;
        }
    }
}

TEST(GameClips, BoxLayersSoundTogether) {
    // Played at once: the crate's crack comes first, the chime rings longer, and their sum
    // stays clear of clipping.
    const auto& crate = Clips().box1->samples;
    const auto& chime = Clips().box2->samples;
    EXPECT_GT(chime.size(), crate.size());
    float sumPeak = 0.0f;
    for (std::size_t i = 0; i < crate.size(); ++i) {
        sumPeak = std::max(sumPeak, std::fabs(crate[i] + chime[i]));
    }
    EXPECT_LE(sumPeak, 1.0f);
}

}  // namespace
}  // namespace kickback::sounds
