#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kb {

// A sound held in memory: mono float PCM in [-1, 1]. Clips are immutable once built and shared by
// every source that plays them, so a backend may cache its converted copy by address.
//
// A stand-in is a clip's name, rate and length without its samples: where nothing reaches a
// device, it plays, counts and ends exactly as the clip would, and nothing has to be built.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;  // empty for a stand-in
    std::size_t frames = 0;      // the length in samples: samples.size(), or a stand-in's

    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

using Clip = std::shared_ptr<const AudioClip>;

inline Clip MakeClip(std::string name, int sampleRate, std::vector<float> samples) {
    const std::size_t frames = samples.size();
    return std::make_shared<const AudioClip>(
        AudioClip{std::move(name), sampleRate, std::move(samples), frames});
}

inline Clip MakeStandIn(std::string name, int sampleRate, std::size_t frames) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), sampleRate, {}, frames});
}

}  // namespace kb
