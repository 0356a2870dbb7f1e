/*
 * Builds a game inside a private save folder and steps it by a fixed frame time. The constructor's
 * order matters: the data path is set and any record written before the game is installed and the
 * scene loaded, so the load finds that record. Time moves through RunFrames alone, which the other
 * stepping methods call. Data and Saves read the global SaveLoad::instance rather than the host,
 * so they answer for whichever game set it last.
 */
#include "tests/support/test_game.hpp"

#include <filesystem>
#include <random>

#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/press_dispatcher.hpp"

namespace kickback {

std::string MakeTempDir(const std::string& stem) {
    // Seeded once per process, so later calls go on along one sequence.
    static std::mt19937_64 rng(std::random_device{}());
    namespace fs = std::filesystem;
    for (;;) {
        fs::path p = fs::temp_directory_path() / (stem + "-" + std::to_string(rng() % 100000000));
        std::error_code ec;
        // True only when the folder was newly made; a name already taken draws another number, so
        // two tests never share one.
        if (fs::create_directories(p, ec)) return p.string();
    }
}

TestGame::TestGame(TestGameOptions options) {
    ownsDataDir_ = options.dataDir.empty();
    dataDir_ = ownsDataDir_ ? MakeTempDir("kickback-test") : options.dataDir;
    kb::SetPersistentDataPath(dataDir_);
    if (options.record) SaveGameData(SavePath(), *options.record);
    if (options.readAudio) audio_ = std::make_shared<kb::NullAudioBackend>();
    host_ = std::make_unique<kb::Host>(kb::HostConfig{.seed = options.seed});
    GameSetup setup;
    setup.headless = true;
    setup.draw = options.draw;
    setup.audio = audio_;
    setup.boardUrl = options.boardUrl;
    setup.makeHttp = options.makeHttp;
    if (options.scriptedAds) {
        // The game takes ownership of the SDK and ads_ only borrows it, staying null until this
        // factory runs.
        setup.makeAds = [this](kb::Host&) {
            auto sdk = std::make_unique<kb::ScriptedAdSdk>();
            ads_ = sdk.get();
            return sdk;
        };
    }
    InstallGame(*host_, setup);
    host_->LoadSceneNow(options.scene);
}

TestGame::~TestGame() {
    // The host goes first, so its shutdown cannot touch a folder already removed.
    host_.reset();
    if (!ownsDataDir_) return;
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dataDir_, ec);
}

std::string TestGame::SavePath() const {
    return dataDir_ + std::string(kSaveFileName);
}

void TestGame::RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
        host_->RunFrame(kFrame);  // the host advances the recording backend
    }
}

void TestGame::RunSeconds(float seconds) {
    // Adding a half rounds to the nearest frame: 0.4 s gives 24 even if the division lands just
    // under it.
    RunFrames(static_cast<int>(seconds / kFrame + 0.5f));
}

bool TestGame::RunUntilUncovered(float limit) {
    auto& presses = kb::PressDispatcher::Of(*host_);
    // The overlay is checked before each frame, so none runs when nothing covers the scene.
    for (int i = 0; i < static_cast<int>(limit / kFrame) && presses.Overlay(); ++i)
        RunFrames(1);
    return !presses.Overlay();
}

void TestGame::Tap() {
    host_->Input().pointerDown = true;
    RunFrames(1);
}

GameData& TestGame::Data() {
    return SaveLoad::instance->gameData;
}
int TestGame::Saves() const {
    // Zero before a SaveLoad exists, whereas Data needs one.
    return SaveLoad::instance ? SaveLoad::instance->SaveCount() : 0;
}

std::unique_ptr<GameData> RecordWith(const std::function<void(GameData&)>& edit) {
    auto d = std::make_unique<GameData>();
    if (edit) edit(*d);
    return d;
}

std::unique_ptr<kb::Host> GameAtShape(int width, int height, const std::string& scene,
                                      uint64_t seed, const std::string& boardUrl,
                                      std::function<std::unique_ptr<kb::HttpClient>()> makeHttp) {
    auto host = std::make_unique<kb::Host>(kb::HostConfig{.seed = seed});
    GameSetup setup;
    setup.width = width;
    setup.height = height;
    setup.audio = std::make_shared<kb::NullAudioBackend>();
    setup.boardUrl = boardUrl;
    setup.makeHttp = std::move(makeHttp);
    if (!InstallGame(*host, setup)) return nullptr;
    // The renderer is found only after the install, and drawing must be off before the scene
    // loads.
    host->FindService<kb::Renderer>()->SetDrawing(false);
    if (!host->LoadSceneNow(scene)) return nullptr;
    return host;
}

}  // namespace kickback
