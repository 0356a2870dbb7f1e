#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kb {

// A sound held in memory: mono float PCM in [-1, 1]. Clips are immutable once built and shared by
// every source that plays them, so a backend may cache its converted copy by address.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;

    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

using Clip = std::shared_ptr<const AudioClip>;

inline Clip MakeClip(std::string name, int sampleRate, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(
        AudioClip{std::move(name), sampleRate, std::move(samples)});
}

}  // namespace kb
