// The real mixer's output, written by SDL's file-writing audio driver: loud sounds together never
// reach full scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/backend_mixer.hpp"
#include "platform/audio/limiter.hpp"

namespace kb {
namespace {

// At a peak of 0.9 each voice fits under full scale alone, and it takes the sum of several to go
// over it.
Clip Loud(const char* name, float hz, double seconds = 0.6, int rate = 22050) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.9f * static_cast<float>(std::sin(6.283185307 * hz * i / rate));
    return MakeClip(name, rate, std::move(s));
}

TEST(MixerOutput, FourLoudVoicesTogetherStayUnderFullScale) {
    // The process id in the name keeps test runs going on at the same time from writing to one
    // file.
    std::string path = testing::TempDir() + "kickback-mix-" + std::to_string(::getpid()) + ".raw";
    // The final 1 replaces any driver set earlier. Both variables must be in place before the
    // backend opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        // The enclosing block destroys the backend before the file is read, so the device is
        // closed and its output written out by then.
        std::shared_ptr<AudioBackend> backend = OpenMixerBackend();
        if (!backend) GTEST_SKIP() << "SDL's disk audio driver is not available";
        std::vector<VoiceId> voices;
        for (float hz : {220.0f, 330.0f, 440.0f, 550.0f})
            voices.push_back(backend->Start(Loud("loud", hz), {}, {}));
        // The file driver plays in real time; wait for the voices to finish.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The voices share one deadline, so the whole wait is limited to five seconds and not five
        // for each voice.
        for (VoiceId v : voices)
            while (backend->IsPlaying(v) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsetenv("SDL_AUDIODRIVER");
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float v;
    // Reads the raw output as native floats. A leftover shorter than one float ends the loop and
    // is dropped.
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        samples.push_back(v);
    std::remove(path.c_str());
    // An empty or very short recording must fail here, since its low peak would satisfy the
    // ceiling check without testing anything.
    ASSERT_GT(samples.size(), 22050u);
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    RecordProperty("peak", std::to_string(peak));
    EXPECT_LE(peak, PeakLimiter::kDefaultCeiling + 1e-4f) << "four voices at 0.9 sum to 3.6";
    EXPECT_GT(peak, 0.5f) << "the mix is heard, not silenced";
}

}  // namespace
}  // namespace kb
