// The "Game" scene: one run.
#include <cmath>

#include "game/art/art.hpp"
#include "game/art/terrain.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/data/world_count.hpp"
#include "game/hud/board_hud.hpp"
#include "game/hud/pause_menu.hpp"
#include "game/replay/ghost_script.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/global_vars.hpp"
#include "game/scenes/hud_content.hpp"
#include "game/scenes/layers.hpp"
#include "game/scenes/menu_build.hpp"
#include "game/scenes/setup.hpp"
#include "game/scenes/templates.hpp"
#include "game/scenes/ui_build.hpp"
#include "game/scenes/world_templates.hpp"
#include "game/world/crear_suelo.hpp"
#include "game/world/creator_manager.hpp"
#include "game/world/high_sky.hpp"
#include "game/world/particulas_manager.hpp"
#include "game/world/scenery.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// A node anywhere below `root` by its object's name, or nullptr.
kb::Node* FindNamed(kb::Node& root, std::string_view name) {
    for (kb::Node* child : root.Children()) {
        if (child->Object().Name() == name) return child;
        if (kb::Node* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}

// Layout of a run, in world units.
constexpr kb::Vec3 kSpawn{-3.47f, 4.0f, 0};
constexpr float kSpawnRotation = 40.0f;
constexpr float kCameraStartX = -3.47f;
constexpr float kCameraZ = -10.0f;
// The widest view (size 35 at 21:9) reaches 81.7 units either side of the camera. Terrain is
// asked for once a piece's end comes within the creation marker's reach and switched off once
// its end is behind the removal marker, so both sit beyond that edge by a trigger strip and half
// a marker's width.
constexpr float kCreatorOffset = 80.0f;
constexpr float kRemoverOffset = -105.0f;
// Wide markers: a slow frame moves them several units at once, and they must still overlap the
// trigger strip they pass.
constexpr float kMarkerWidth = 20.0f;
constexpr float kMiddleParallax = 0.25f;
constexpr float kBackParallax = 0.5f;

kb::GameObject& Marker(kb::Host& host, const char* name, const char* tag, float x) {
    kb::GameObject& m = host.Create(name);
    m.SetTag(tag);
    m.SetLayer(layers::kMarker);
    // Where the camera keeps it from the first frame on, so that it meets the first pieces at
    // once.
    m.GetNode().SetPosition({x, 0, 0});
    // Moved by the camera every frame; the terrain layers meet it by position (LayerChain).
    return m;
}

kb::GameObject& Layer(kb::Host& host, const char* name, float y, kb::GameObject& cam,
                      float parallax) {
    kb::GameObject& layer = host.Create(name);
    layer.GetNode().SetPosition({0, y, 0});
    if (parallax != 0) {
        auto& p = layer.Add<ParallaxScript>();
        p.cam = &cam;
        p.parallaxEffect = parallax;
    }
    return layer;
}

kb::Ref<CreatorMundo> MakeBuilder(kb::Host& host, int world) {
    std::string name = "Mundo";
    name += std::to_string(world);
    auto& b = host.Create(name).Add<CreatorMundo>();
    FillBuilder(b, world);
    return &b;
}

// The camera and what it carries: the shake holder it moves in, the general backdrop and the
// high sky.
struct RunCamera {
    kb::GameObject& shake;
    kb::GameObject& camObj;
    kb::GameObject& fondo;
    kb::GameObject& cielo;
    kb::SpriteRenderer& bgSr;
    kb::SpriteRenderer& degradadoSr;
};

RunCamera BuildRunCamera(kb::Host& host) {
    // The shake holder rests at the world origin and the camera moves inside it: the follow
    // writes the camera's place in the holder, so a shake's whole offset shows in the view.
    kb::GameObject& shake = host.Create("CamShake");
    kb::GameObject& camObj = host.Create("Main Camera", &shake.GetNode());
    camObj.SetTag("MainCamera");
    camObj.GetNode().SetLocalPosition({kCameraStartX, kSpawn.y, kCameraZ});
    auto& cam = camObj.Add<kb::Camera>();
    cam.main = true;
    cam.orthographicSize = 7.37f;
    cam.backgroundColor = art::World(1).sky;
    // The run is laid out for 4:3 to 21:9; a tall window is letterboxed to 4:3 rather than
    // showing sky under the ground.

    // The general background: a plain colour and a glow rising from the horizon, both blended
    // from world to world by the world creator.
    kb::GameObject& fondo = host.Create("FondoGeneral", &camObj.GetNode());
    fondo.GetNode().SetLocalPosition({0, 0, 60});
    fondo.GetNode().SetLocalScale({31.91f, 15.75f, 1});
    kb::GameObject& bgObj = host.Create("Bg", &fondo.GetNode());
    auto& bgSr = bgObj.Add<kb::SpriteRenderer>();
    bgSr.sprite = art::PlainBackground();
    bgSr.sortingOrder = -100;
    kb::GameObject& degradado = host.Create("BgDegradado", &fondo.GetNode());
    auto& degradadoSr = degradado.Add<kb::SpriteRenderer>();
    degradadoSr.sprite = art::GradientOverlay();
    degradadoSr.sortingOrder = -99;

    // The high sky: the camera switches "CieloAzul" on while the gun is high, and the sky's two
    // layers fade in and out behind it, in the colours of the world beneath.
    kb::GameObject& cielo = host.Create("CieloAzul", &camObj.GetNode());
    kb::GameObject& cieloAlto = host.Create("CieloAlto", &camObj.GetNode());
    auto& highSky = cieloAlto.Add<HighSky>();
    highSky.cielo = &cielo;
    for (int w = 1; w <= kWorldCount; ++w)
        highSky.skies.push_back(art::HighSky(w));
    for (size_t i = 0; i < highSky.layers.size(); ++i) {
        kb::GameObject& layer =
            host.Create("CieloAlto" + std::to_string(i + 1), &cieloAlto.GetNode());
        layer.GetNode().SetLocalPosition({0, 0, 55});
        layer.GetNode().SetLocalScale({160, 80, 1});
        auto& sr = layer.Add<kb::SpriteRenderer>();
        sr.sprite = art::HighSky(1);
        sr.sortingOrder = -90;
        highSky.layers[i] = &sr;
    }

    return {shake, camObj, fondo, cielo, bgSr, degradadoSr};
}

// Three chains of terrain, each grown from its first piece: the ground the gun lands on, and two
// layers of scenery behind it that drift with the camera for depth; the world creator that
// chooses their pieces, and the particles in each world's colours.
struct Terrain {
    kb::GameObject& suelos;
    kb::GameObject& medios;
    kb::GameObject& atras;
};

Terrain BuildTerrain(kb::Host& host, const RunCamera& view) {
    kb::GameObject& camObj = view.camObj;
    kb::GameObject& sueloLayer = Layer(host, "Suelos", kJointY, camObj, 0);
    kb::GameObject& medioLayer = Layer(host, "Medios", kMiddleLayerY, camObj, kMiddleParallax);
    kb::GameObject& atrasLayer = Layer(host, "Atras", kBackLayerY, camObj, kBackParallax);
    auto firstPiece = [&](kb::GameObject& layer, const char* name, int32_t kind) {
        kb::GameObject& piece = host.Create(name, &layer.GetNode());
        piece.GetNode().SetLocalPosition({kFirstPieceStart, 0, 0});
        BuildFirstPiece(piece, kind);
        piece.Get<CrearSuelo>()->lastFloor = true;
    };
    firstPiece(sueloLayer, "SueloInicio", kPieceGround);
    // The first stage is short and the first pieces long (they reach the creation marker's first
    // place): the layers behind the ground already pass into the second world over the ends of
    // their first pieces, the far one over more, as it drifts more, and start in its stage.
    firstPiece(medioLayer, "MedioInicio", kPieceMiddle);
    firstPiece(atrasLayer, "AtrasInicio", kPieceBack);

    auto& creatorManager = host.Create("CreatorManager").Add<CreatorManager>();
    creatorManager.distances.assign(kStageEnds.begin(), kStageEnds.end());
    for (int w = 1; w <= kWorldCount; ++w) {
        creatorManager.coloresBg.push_back(art::World(w).sky);
        creatorManager.coloresDegradez.push_back(art::World(w).skyGlow);
    }
    for (int w = 1; w <= kWorldCount; ++w)
        creatorManager.mundos[static_cast<size_t>(w - 1)] = MakeBuilder(host, w);
    // A layer behind the ground moves a fraction p of the camera's way, so a change laid at the
    // creation marker drifts forwards against the ground: by p (creator offset + half the view)
    // / (1 - p) before the gate has left the view. Laid that much earlier, and a piece's length
    // more (it begins at the first joint past that point), with the old world's things on the
    // first half of the passing piece, it never stands over the next world's ground. The view
    // taken is a high flight's (the camera zoomed out to about 17 at 21:9, 22 at 16:9); only
    // towards the far end of the zoom may a far layer's change still cross the gate.
    constexpr float kFlightHalfView = 40.0f;
    auto lead = [](float parallax, int32_t kind, float passing) {
        return parallax * (kCreatorOffset + kFlightHalfView) / (1 - parallax) + LongestPiece(kind) +
               passing;
    };
    creatorManager.leadMedio = lead(kMiddleParallax, kPieceMiddle, kPassingMiddleWidth * 0.45f);
    creatorManager.leadAtras = lead(kBackParallax, kPieceBack, kPassingBackWidth * 0.5f);
    creatorManager.nMundoMedio = 2;
    creatorManager.transition2 = kStateStart;
    creatorManager.medioAhead = true;
    creatorManager.nMundoAtras = 2;
    creatorManager.atrasAhead = true;
    creatorManager.bg = &view.bgSr;
    creatorManager.bgDegradado = &view.degradadoSr;

    auto& particulas = host.Create("ParticulasManager").Add<ParticulasManager>();
    for (int w = 1; w <= kWorldCount; ++w)
        particulas.coloresSueloExplosion.push_back(art::World(w).particles);
    particulas.pfParticulaSueloExplosion = GroundBurstTemplate();
    particulas.pfParticulaSuelo = GroundDustTemplate();

    return {sueloLayer, medioLayer, atrasLayer};
}

// The world the gun flies over: the spawn point, the terrain and the markers its chains meet,
// the best distance's pennant and line, and the wind.
struct RunWorld {
    kb::GameObject& spawn;
    kb::GameObject& bestLine;
    kb::GameObject& creator;
    kb::GameObject& remover;
    kb::GameObject& gameOverLine;
    kb::GameObject& wind;
};

RunWorld BuildRunWorld(kb::Host& host, const RunCamera& view) {
    kb::GameObject& nivel = host.Create("Nivel");
    kb::GameObject& spawn = host.Create("SpawnPoint", &nivel.GetNode());
    spawn.GetNode().SetLocalPosition(kSpawn);
    spawn.GetNode().SetLocalRotation(kSpawnRotation);

    const Terrain terrain = BuildTerrain(host, view);

    kb::GameObject& banderin = host.Create("Banderin");
    auto& banderinSr = banderin.Add<kb::SpriteRenderer>();
    banderinSr.sprite = art::Pennant();
    banderinSr.sortingOrder = 9;  // behind the ground, so its foot sinks into it
    auto& pennant = banderin.Add<Banderin>();
    pennant.direction = {0, -1};
    pennant.layerMask = layers::Mask(layers::kGround);
    pennant.groundLayer = &terrain.suelos;

    kb::GameObject& bestLine = host.Create("BestLine");
    bestLine.GetNode().SetPosition({0, kJointY, 1});
    auto& bestSr = bestLine.Add<kb::SpriteRenderer>();
    bestSr.sprite = art::BestLine();
    bestSr.sortingOrder = 5;

    kb::GameObject& creator =
        Marker(host, "CrearSuelo", "CrearSuelo", kCameraStartX + kCreatorOffset);
    kb::GameObject& remover = Marker(host, "Remover", "Remover", kCameraStartX + kRemoverOffset);
    // Every terrain layer meets the markers by position (LayerChain); those that move with the
    // camera after their parallax has moved them in the same step.
    for (kb::GameObject* layer : {&terrain.suelos, &terrain.medios, &terrain.atras}) {
        auto& chain = layer->Add<LayerChain>();
        chain.markers = {&creator, &remover};
        chain.markerSize = {kMarkerWidth, 60.0f};
    }
    kb::GameObject& gameOverLine = host.Create("GameOverLine");

    kb::GameObject& wind = host.Create("Wind");
    auto& windFx = wind.Add<kb::ParticleSystem>();
    windFx.rate = 5;
    windFx.looping = true;
    windFx.simulateInWorld = true;
    windFx.lifetime = {1.2f, 1.8f};
    windFx.speed = {14.0f, 20.0f};
    windFx.direction = 180;
    windFx.spread = 2;
    windFx.emitBox = {0.5f, 14.0f};
    windFx.startSize = {1.0f, 1.6f};
    windFx.shape = art::WindStreak();
    windFx.startColor = {1, 1, 1, 0.55f};
    windFx.sortingOrder = 8;

    return {spawn, bestLine, creator, remover, gameOverLine, wind};
}

// The run's own interface: the metres, the bullets, the daily tag, the progress strip, the tap
// hint, the off-screen marker, the results panel and the pause panel.
struct RunHud {
    kb::GameObject& metros;
    kb::GameObject& bullets;
    ProgressHud hud;
    kb::GameObject& marca;
    kb::GameObject& results;
};

RunHud BuildRunHud(kb::Host& host, ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& metros = b.Label(canvas, "TxtMetros", "0m", {0.5f, 1}, {0, -70}, 96);
    AddBestPulse(metros);
    // The pause button, in the top-left corner: a press on it pauses and never fires (every other
    // press over the run still does). The bullet count stands beside it.
    kb::GameObject& pauseButton = menu::Button(b, canvas, "BtnPause", {0, 1}, {85, -90}, {116, 116},
                                               kb::Color::Rgb(0x000000, 0.35f), nullptr, "");
    pauseButton.Get<kb::Button>()->keepsPressFromWorld = true;
    b.Icon(pauseButton, "PauseIcon", art::IconPause(), {0.5f, 0.5f}, {0, 0}, {70, 70});
    kb::GameObject& bulletIcon =
        b.Icon(canvas, "BulletIcon", art::IconBullet(), {0, 1}, {215, -80}, {90, 90});
    (void)bulletIcon;
    kb::GameObject& bullets =
        b.Label(canvas, "TxtBullets", "x3", {0, 1}, {275, -80}, 72, kb::TextAlign::Left);
    // A run on the world of the day says so under its bullets, for the whole run.
    kb::GameObject& dailyTag =
        b.Bar(canvas, "DailyTag", {0, 1}, {280, -165}, {190, 56}, kb::Color::Rgb(0x2f86d6));
    dailyTag.Get<kb::Image>()->cornerRadius = 28;
    b.Label(dailyTag, "TxtDaily", "DAILY", {0.5f, 0.5f}, {0, 0}, 38)
        .Get<kb::UiRect>()
        ->sizeDelta.x = 170;
    {
        RunDirector* director = RunDirector::Of(host);
        dailyTag.SetActive(director && director->DailyRun());
    }

    ProgressHud hud = BuildProgressHud(b, canvas);
    BuildTapToFire(b, canvas);

    kb::GameObject& marca =
        b.Icon(canvas, "GunMarca", art::OffScreenMarker(), {0.42f, 1}, {0, -120}, {170, 170});
    kb::GameObject& marcaPic =
        b.Icon(marca, "GunPicture", nullptr, {0.5f, 0.5f}, {0, 0}, {110, 110});
    auto& out = marca.Add<UiOutScreen>();
    out.mySpr = marcaPic.Get<kb::Image>();
    // The run's own labels and the progress strip: the marker passes under them, never over.
    for (const char* name : {"TxtMetros", "BtnPause", "BulletIcon", "TxtBullets", "DailyTag",
                             "BgProcesoBarra", "TxtPercent", "NextGunBadge", "TxtNewGun", "Ovalo1",
                             "Ovalo2", "Ovalo3", "Ovalo4", "Ovalo5"})
        if (kb::Node* n = FindNamed(canvas.GetNode(), name))
            out.keepClearOf.push_back(&n->Object());

    kb::GameObject& results = BuildResultsPanel(b, canvas);
    auto& pauseMenu = host.Create("PauseMenu").Add<PauseMenu>();
    BuildPausePanel(b, canvas, pauseMenu);
    menu::Bind(pauseButton, pauseMenu, "Pause");
    pauseMenu.button = &pauseButton;

    return {metros, bullets, hud, marca, results};
}

// The run manager, which the parts above report to, and the camera's script that follows the
// gun and ends the run when it is lost.
void BuildRunManager(kb::Host& host, const RunCamera& view, const RunWorld& world,
                     const RunHud& run) {
    auto& gm = host.Create("GameManager").Add<GameManager>();
    gm.pfArmas = GunTemplates();
    gm.spawnPointer = &world.spawn.GetNode();
    gm.txtBullets = run.bullets.Get<kb::Text>();
    gm.txtPercent = run.hud.percent;
    gm.txtMetros = run.metros.Get<kb::Text>();
    gm.bgProcesoBarra = run.hud.barBack;
    gm.bgProceso = run.hud.barFill;
    gm.camShake = &view.shake.GetNode();
    gm.UIGame = run.hud.root;
    gm.BestLine = &world.bestLine.GetNode();
    gm.pfBoxMunicion = AmmoBoxTemplate();
    gm.goGameOver = &run.results;
    gm.metrosPulse = run.metros.Get<kb::Animator>();
    gm.onRunEnded = RunDirector::EndRunOf(host);

    auto& cs = view.camObj.Add<CameraScript>();
    cs.FondoGeneral = &view.fondo;
    cs.offsetCreator = kCreatorOffset;
    cs.offsetRemover = kRemoverOffset;
    cs.Remover = &world.remover;
    cs.Creator = &world.creator;
    cs.gameOver = &world.gameOverLine;
    cs.wind = &world.wind;
    cs.uiGunMarca = &run.marca;
    cs.bgCieloAzul = &view.cielo;
    cs.onGunLost = [run = kb::Ref<GameManager>(gm)] {
        if (run) run->GameOver();
    };
}

}  // namespace

void BuildGameScene(kb::Host& host) {
    // Before anything of the run draws a number: the run's seed decides all that follows.
    if (RunDirector* director = RunDirector::Of(host)) director->BeginRun(host);
    BuildPersistentObjects(host);
    // In this order, which is the order the objects are made in (a run and its replay build the
    // very same objects in the same order).
    const RunCamera view = BuildRunCamera(host);
    const RunWorld world = BuildRunWorld(host, view);
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");
    const RunHud run = BuildRunHud(host, b, canvas);
    BuildRunManager(host, view, world, run);

    menu::AddTransition(host);

    // The ghost of the best flight. Made in every run, last, shown or not: a run and its replay
    // (which flies no ghost) then build the very same objects in the same order.
    kb::GameObject& ghost = host.Create("Ghost");
    auto& ghostSr = ghost.Add<kb::SpriteRenderer>();
    ghostSr.visible = false;
    ghost.Add<GhostScript>().sprite = &ghostSr;
    // The name of a ghost from the board, over it (RACE #1); the day's loadout as a daily run
    // starts. Made in every run too.
    kb::GameObject& ghostTag = b.Label(canvas, "GhostTag", "", {0, 0}, {0, 0}, 38);
    ghostTag.Get<kb::Text>()->color = {0.78f, 0.93f, 1.0f, 0.9f};
    ghostTag.Get<kb::UiRect>()->sizeDelta = {560, 54};
    ghost.Add<GhostTag>().tag = ghostTag.Get<kb::UiRect>();
    ghostTag.SetActive(false);
    BuildLoadoutBanner(b, canvas);
    // Says that what runs is a recording; made in every run for the same reason as the ghost.
    kb::GameObject& badge =
        b.Label(canvas, "ReplayBadge", "REPLAY", {0, 0}, {40, 40}, 52, kb::TextAlign::Left);
    badge.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);
    RunDirector* director = RunDirector::Of(host);
    badge.SetActive(director && director->ReplayPlanned());
    BuildReplayEnd(b, run.results);
}

}  // namespace kickback
