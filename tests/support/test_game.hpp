// A headless game for tests: the real services (physics, software drawing, recording audio,
// recording device), a private data folder, scripted taps and a fixed frame time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/data/game_data.hpp"
#include "platform/ads/scripted_sdk.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/host/host.hpp"
#include "platform/net/http.hpp"

namespace kickback {

struct TestGameOptions {
    std::string scene = "Game";
    uint64_t seed = 1;
    bool draw = false;  // draw every frame into the software backend
    // A recording backend handed in, which the test reads (Audio()); when false the game makes
    // its own, as a headless launch does, and is heard by nobody (then Audio() is not to be used).
    bool readAudio = true;
    // Written as the save file before the scene loads, when set.
    std::unique_ptr<GameData> record = nullptr;
    // The ad network: a scripted one that the test drives, or else the local one.
    bool scriptedAds = false;
    // An existing data folder to play in, kept afterwards (a restart of the same device); by
    // default a fresh one, removed with the game.
    std::string dataDir = {};
    // The daily board, reached through `makeHttp` (the desktop's client when empty); none when
    // the address is empty.
    std::string boardUrl = {};
    std::function<std::unique_ptr<kb::HttpClient>()> makeHttp = {};
};

class TestGame {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit TestGame(TestGameOptions options = {});
    ~TestGame();

    kb::Host& Host() { return *host_; }
    kb::NullAudioBackend& Audio() { return *audio_; }
    // The scripted ad network, or nullptr when the game runs the local one.
    kb::ScriptedAdSdk* Ads() { return ads_; }
    const std::string& DataDir() const { return dataDir_; }
    std::string SavePath() const;

    void RunFrames(int n);
    void RunSeconds(float seconds);
    // Presses the pointer in the next frame and runs that frame.
    void Tap();
    // Runs frames until no overlay is up (a scene's opening cover lifts after 0.4 s), at most
    // `limit` seconds; returns whether it lifted. Taps before that do nothing.
    bool RunUntilUncovered(float limit = 2.0f);

    kb::GameObject* Find(const std::string& name) { return host_->Find(name); }
    kb::GameObject* FindWithTag(const std::string& tag) { return host_->FindWithTag(tag); }
    GameData& Data();
    int Saves() const;

private:
    std::string dataDir_;
    bool ownsDataDir_ = true;
    std::shared_ptr<kb::NullAudioBackend> audio_;
    std::unique_ptr<kb::Host> host_;
    kb::ScriptedAdSdk* ads_ = nullptr;
};

// A default record changed by `edit` (nothing when empty), to hand to TestGameOptions::record.
std::unique_ptr<GameData> RecordWith(const std::function<void(GameData&)>& edit = {});

// A fresh empty folder under the system's temp folder, removed by the caller.
std::string MakeTempDir(const std::string& stem);

// The whole game in a window of this shape, in the data folder already set, with `scene` loaded
// and nothing drawn until the caller asks (what the layout tests check at every shape); nullptr
// when it could not be set up.
// With a board address, the game has a daily board reached through `makeHttp`.
std::unique_ptr<kb::Host> GameAtShape(
    int width, int height, const std::string& scene, uint64_t seed = 1,
    const std::string& boardUrl = {},
    std::function<std::unique_ptr<kb::HttpClient>()> makeHttp = {});

}  // namespace kickback
