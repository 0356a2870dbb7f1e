#pragma once

#include <memory>

#include "platform/audio/audio_backend.hpp"

namespace kb {

// The SDL_mixer device: one mixer channel per voice, grown on demand so one-shots never cut each
// other off; each clip is converted to the device format once and cached. Returns nullptr when no
// device opens, or while another mixer backend holds the device (SDL_mixer is one global mixer).
std::shared_ptr<AudioBackend> OpenMixerBackend(const AudioDeviceOptions& options = {});

}  // namespace kb
