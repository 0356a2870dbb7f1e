#include "platform/audio/backend_mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/audio/limiter.hpp"
#include "platform/audio/null_backend.hpp"

namespace kb {

namespace {

// SDL_mixer, as Debian builds it, brings some thirty more shared libraries (FluidSynth, JACK,
// PulseAudio, libsndfile, GLib, ...): loading them is most of what a headless start-up would cost
// beyond SDL itself, and the headless game plays no sound. So the mixer is opened when a device
// first asks for sound, not linked: its functions are looked up then, once. (The browser build
// links it.)
// clang-format off (it reflows an X-macro list differently on every pass)
#define KB_MIXER_FUNCTIONS(X) \
    X(AllocateChannels)       \
    X(CloseAudio)             \
    X(FreeChunk)              \
    X(HaltChannel)            \
    X(OpenAudio)              \
    X(PlayChannel)            \
    X(Playing)                \
    X(QuerySpec)              \
    X(QuickLoad_RAW)          \
    X(SetPostMix)             \
    X(Volume)
// clang-format on

struct MixerApi {
#define KB_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
    KB_MIXER_FUNCTIONS(KB_MIXER_POINTER)
#undef KB_MIXER_POINTER
};

// The mixer's functions, or nullptr when the library cannot be opened (then there is no sound).
const MixerApi* Mixer() {
    static const MixerApi* api = []() -> const MixerApi* {
        static MixerApi a;
#ifdef KB_MIXER_LIBRARY
        void* lib = SDL_LoadObject(KB_MIXER_LIBRARY);
        if (!lib) return nullptr;
        bool whole = true;
#define KB_MIXER_LOAD(name)                                                                \
    a.name = reinterpret_cast<decltype(&Mix_##name)>(SDL_LoadFunction(lib, "Mix_" #name)); \
    whole = whole && a.name;
        KB_MIXER_FUNCTIONS(KB_MIXER_LOAD)
#undef KB_MIXER_LOAD
        if (!whole) return nullptr;  // kept loaded: a half-found library is not ours to unload
#else
#define KB_MIXER_LINK(name) a.name = &Mix_##name;
        KB_MIXER_FUNCTIONS(KB_MIXER_LINK)
#undef KB_MIXER_LINK
#endif
        return &a;
    }();
    return api;
}

// SDL_mixer keeps one global mixer; two backends would steal each other's channels.
bool g_deviceTaken = false;

constexpr int kMaxChannels = 256;

class MixerBackend : public AudioBackend {
public:
    MixerBackend(int frequency, Uint16 format, int channels, int mixChannels)
        : frequency_(frequency), format_(format), deviceChannels_(channels), limiter_(frequency) {
        mixChannels_ = Mixer()->AllocateChannels(mixChannels);
        owner_.assign(static_cast<std::size_t>(mixChannels_), kNoVoice);
        // The mix is summed in floats, unclipped: the limiter keeps the sum under full scale.
        if (format_ == AUDIO_F32SYS) Mixer()->SetPostMix(&MixerBackend::Limit, this);
    }

    ~MixerBackend() override {
        Mixer()->SetPostMix(nullptr, nullptr);
        Mixer()->HaltChannel(-1);
        for (auto& [key, cached] : cache_)
            Mixer()->FreeChunk(cached.chunk);
        Mixer()->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_deviceTaken = false;
    }

    VoiceId Start(const Clip& clip, const VoiceSettings& settings, const SourceInfo&) override {
        if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return kNoVoice;
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) return kNoVoice;
        const int channel = FreeChannel();
        if (channel < 0) return kNoVoice;
        // Volume first, so the voice never sounds at the channel's previous level.
        Mixer()->Volume(channel, ToMixVolume(settings.volume, settings.muted));
        if (Mixer()->PlayChannel(channel, chunk, settings.loop ? -1 : 0) < 0) return kNoVoice;
        const VoiceId id = nextVoice_++;
        if (nextVoice_ == kNoVoice) nextVoice_ = 1;
        owner_[static_cast<std::size_t>(channel)] = id;
        voices_[id] = channel;
        return id;
    }

    void Stop(VoiceId voice) override {
        const int channel = ChannelOf(voice);
        if (channel >= 0) Mixer()->HaltChannel(channel);
        voices_.erase(voice);
    }

    void SetVolume(VoiceId voice, float volume, bool muted) override {
        const int channel = ChannelOf(voice);
        if (channel >= 0) Mixer()->Volume(channel, ToMixVolume(volume, muted));
    }

    bool IsPlaying(VoiceId voice) const override {
        const int channel = ChannelOf(voice);
        return channel >= 0 && Mixer()->Playing(channel) != 0;
    }

    void Update() override {
        std::erase_if(voices_, [&](const auto& entry) {
            const int ch = entry.second;
            return owner_[static_cast<std::size_t>(ch)] != entry.first || Mixer()->Playing(ch) == 0;
        });
    }

    bool IsAudible() const override { return true; }

private:
    // Runs on SDL's audio thread, which alone touches the limiter.
    static void Limit(void* self, Uint8* stream, int bytes) {
        auto* backend = static_cast<MixerBackend*>(self);
        const int channels = std::max(1, backend->deviceChannels_);
        const auto frames =
            static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(channels));
        backend->limiter_.Process(reinterpret_cast<float*>(stream), frames, channels);
    }

    struct Cached {
        Clip keep;  // holds the clip so its address (the key) is never reused
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    static int ToMixVolume(float volume, bool muted) {
        return static_cast<int>(std::lround(EffectiveVolume(volume, muted) * MIX_MAX_VOLUME));
    }

    int ChannelOf(VoiceId voice) const {
        if (voice == kNoVoice) return -1;
        auto it = voices_.find(voice);
        if (it == voices_.end()) return -1;
        // A finished voice's channel may already carry someone else's sound.
        return owner_[static_cast<std::size_t>(it->second)] == voice ? it->second : -1;
    }

    int FreeChannel() {
        for (int ch = 0; ch < mixChannels_; ++ch) {
            if (Mixer()->Playing(ch) == 0) return ch;
        }
        if (mixChannels_ >= kMaxChannels) return -1;
        const int first = mixChannels_;
        mixChannels_ = Mixer()->AllocateChannels(std::min(mixChannels_ * 2, kMaxChannels));
        owner_.resize(static_cast<std::size_t>(mixChannels_), kNoVoice);
        return first < mixChannels_ ? first : -1;
    }

    Mix_Chunk* ChunkFor(const Clip& clip) {
        auto it = cache_.find(clip.get());
        if (it != cache_.end()) return it->second.chunk;
        Cached cached{clip, Convert(*clip), nullptr};
        if (cached.bytes.empty()) return nullptr;
        cached.chunk =
            Mixer()->QuickLoad_RAW(cached.bytes.data(), static_cast<Uint32>(cached.bytes.size()));
        if (!cached.chunk) return nullptr;
        return cache_.emplace(clip.get(), std::move(cached)).first->second.chunk;
    }

    // Linear resampling to the device rate, then SDL converts float to the device's sample
    // format. The sample after the last is taken to be the first: a loop then joins without a
    // step, and a one-shot (silent at both ends) is unaffected.
    std::vector<Uint8> Convert(const AudioClip& clip) const {
        const std::vector<float>& in = clip.samples;
        const double step = static_cast<double>(clip.sampleRate) / frequency_;
        const std::size_t frames = static_cast<std::size_t>(
            std::max(1.0, std::floor(static_cast<double>(in.size()) / step)));
        std::vector<float> interleaved(frames * static_cast<std::size_t>(deviceChannels_));
        for (std::size_t f = 0; f < frames; ++f) {
            const double pos = static_cast<double>(f) * step;
            const std::size_t i = std::min(static_cast<std::size_t>(pos), in.size() - 1);
            const float frac = static_cast<float>(pos - static_cast<double>(i));
            const float a = in[i];
            const float b = in[(i + 1) % in.size()];
            const float v = std::clamp(a + (b - a) * frac, -1.0f, 1.0f);
            for (int c = 0; c < deviceChannels_; ++c) {
                interleaved[f * static_cast<std::size_t>(deviceChannels_) +
                            static_cast<std::size_t>(c)] = v;
            }
        }
        const std::size_t floatBytes = interleaved.size() * sizeof(float);
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(deviceChannels_), frequency_,
                              format_, static_cast<Uint8>(deviceChannels_), frequency_) < 0) {
            return {};
        }
        std::vector<Uint8> bytes(floatBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
        std::memcpy(bytes.data(), interleaved.data(), floatBytes);
        if (cvt.needed) {
            cvt.buf = bytes.data();
            cvt.len = static_cast<int>(floatBytes);
            if (SDL_ConvertAudio(&cvt) < 0) return {};
            bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
        } else {
            bytes.resize(floatBytes);
        }
        return bytes;
    }

    int frequency_;
    Uint16 format_;
    int deviceChannels_;
    int mixChannels_ = 0;
    std::vector<VoiceId> owner_;  // per mixer channel: the voice it last started
    std::unordered_map<VoiceId, int> voices_;
    std::unordered_map<const AudioClip*, Cached> cache_;
    VoiceId nextVoice_ = 1;
    PeakLimiter limiter_;
};

}  // namespace

std::shared_ptr<AudioBackend> OpenMixerBackend(const AudioDeviceOptions& options) {
    if (g_deviceTaken) return nullptr;
    const MixerApi* mix = Mixer();
    if (!mix) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    const int frequency = options.frequency > 0 ? options.frequency : 44100;
    const int buffer = options.bufferFrames > 0 ? options.bufferFrames : 1024;
    // Floats: SDL sums float voices without clipping, so the limiter sees the true peak of the
    // mix (and SDL converts to whatever the hardware takes afterwards).
    if (mix->OpenAudio(frequency, AUDIO_F32SYS, 2, buffer) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int actualFrequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (mix->QuerySpec(&actualFrequency, &format, &channels) == 0 || actualFrequency <= 0 ||
        channels <= 0) {
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_deviceTaken = true;
    const int mixChannels = std::clamp(options.channels, 1, kMaxChannels);
    return std::make_shared<MixerBackend>(actualFrequency, format, channels, mixChannels);
}

std::shared_ptr<AudioBackend> CreateAudioBackend(const AudioDeviceOptions& options) {
    if (auto mixer = OpenMixerBackend(options)) return mixer;
    return std::make_shared<NullAudioBackend>();
}

}  // namespace kb
