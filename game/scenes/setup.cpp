#include "game/scenes/setup.hpp"

#include "game/audio/sound_manager.hpp"
#include "game/board/board_client.hpp"
#include "game/replay/run_director.hpp"
#include "game/scenes/layers.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/net/http.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/backend_ttf.hpp"

namespace kickback {

namespace {

void SetUpLayers(kb::PhysicsWorld& world) {
    using namespace layers;
    // Casings bounce on the ground only; markers meet only the terrain's trigger strips (never the
    // solid ground, which would count as entering the piece); boxes are
    // there for the gun alone.
    for (int other : {kDefault, kPlayer, kDebris, kMarker, kPickup})
        world.SetLayersCollide(kDebris, other, false);
    for (int other : {kDefault, kGround, kPlayer, kMarker, kPickup})
        world.SetLayersCollide(kMarker, other, false);
    for (int other : {kGround, kPickup})
        world.SetLayersCollide(kPickup, other, false);
    for (int other : {kDefault, kGround, kPlayer, kDebris, kPickup, kScenery})
        world.SetLayersCollide(kScenery, other, false);
}

}  // namespace

bool InstallGame(kb::Host& host, const GameSetup& setup) {
    auto& world = host.AddService<kb::PhysicsWorld>();
    world.SetGravity({0, -9.81f});
    SetUpLayers(world);
    host.AddService<kb::SystemService>(setup.headless);

    std::shared_ptr<kb::AudioBackend> audio = setup.audio;
    // A backend that was handed in is somebody's to read; one made here is heard only through a
    // device.
    bool heard = audio != nullptr;
    if (!audio) {
        if (setup.headless)
            audio = std::make_shared<kb::NullAudioBackend>();
        else
            audio = kb::CreateAudioBackend();
    }
    // The sounds are built in the background while the first scene comes up. Without a device
    // a clip is built when it is first played, and one never played costs nothing; heard by
    // nobody at all (headless, the backend made here), none is built.
    if (audio->IsAudible()) sounds::StartSynthesis();
    heard = heard || audio->IsAudible();
    host.AddService<AudioOutput>(audio, heard);

    bool ok = true;
    if (setup.draw) {
        kb::RenderConfig rc;
        rc.width = setup.width;
        rc.height = setup.height;
        rc.headless = setup.headless;
        rc.title = setup.title;
        // The screens are laid out from 4:3 to 21:9 (64:27, a 2560x1080 monitor); a taller
        // window shows the 4:3 view boxed, a wider one the 21:9 view.
        rc.minAspect = 4.0f / 3.0f;
        rc.maxAspect = 64.0f / 27.0f;
        kb::Renderer& renderer = kb::AddRenderer(host, rc);
        ok = renderer.Ok();
        renderer.ForceInsets(setup.insets);
        // The text pictures' budget counts the renderer's own copy of each, where it keeps one.
        kb::fonts::SetPixelCopies(renderer.TexturesInMemory() ? 2 : 1);
    }
    // After the renderer: an ad card on screen takes the pointer from the frame's polled input.
    if (setup.makeAds)
        kb::InstallAdSdk(host, setup.makeAds(host));
    else
        kb::InstallAdSdk(host, std::make_unique<kb::LocalAdSdk>(
                                   host, kb::LocalAdSdkConfig{.seed = setup.adSeed}));
    std::unique_ptr<kb::HttpClient> http;
    if (!setup.boardUrl.empty()) http = setup.makeHttp ? setup.makeHttp() : kb::MakeHttpClient();
    host.AddService<BoardClient>(setup.boardUrl, std::move(http));
    // Last: it sees each frame's press once every device (window, ad card) has had its say.
    auto& director = host.AddService<RunDirector>();
    // The board ranks a daily run, or it waits in the queue until the board can be reached.
    director.onDailyRunKept = [&host](const RunRecord& run) {
        if (BoardClient* board = BoardClient::Of(host)) board->Submit(run);
    };
    director.LoadOptions();
    host.ServeAs<RunDraws>(director);
    RegisterScenes(host);
    return ok;
}

void RegisterScenes(kb::Host& host) {
    host.RegisterScene("Game", BuildGameScene);
    host.RegisterScene("Update", BuildUpdateScene);
    host.RegisterScene("Shop", BuildShopScene);
}

}  // namespace kickback
