// Everything a host needs to run the game: its services and its scenes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_sdk.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/host/host.hpp"
#include "platform/net/http.hpp"
#include "platform/render/draw.hpp"

namespace kickback {

struct GameSetup {
    bool headless = true;  // software drawing, recorded device
    bool draw = true;      // draw frames at all (tests may skip it)
    int width = 1280, height = 720;
    // Safe-area insets to lay out for in place of the device's, window units (a test, a phone's
    // notch on a desktop: --insets).
    std::optional<kb::Insets> insets;
    std::string title = "Kickback";
    // The audio device; the mixer (or silence when no device opens) when left empty.
    std::shared_ptr<kb::AudioBackend> audio;
    // The ad network; the local one (seeded with adSeed) when left empty.
    std::function<std::unique_ptr<kb::AdSdk>(kb::Host&)> makeAds;
    uint64_t adSeed = 1;
    // The daily board's address; empty (tests, replays): no board, nothing sent.
    std::string boardUrl;
    // How it is reached; this platform's client when left empty.
    std::function<std::unique_ptr<kb::HttpClient>()> makeHttp;
};

// Adds the physics world, the renderer, the audio output and the system service, and registers
// every scene. Returns false when a window was asked for and could not be opened.
bool InstallGame(kb::Host& host, const GameSetup& setup);

void RegisterScenes(kb::Host& host);

// The scene the app opens with.
inline constexpr const char* kFirstScene = "Update";

// Builds the objects that every first scene must hold (save owner, sound manager, ad service,
// globals).
void BuildPersistentObjects(kb::Host& host);
void BuildGameScene(kb::Host& host);
void BuildUpdateScene(kb::Host& host);
void BuildShopScene(kb::Host& host);

}  // namespace kickback
