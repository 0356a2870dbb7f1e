// The "Game" scene: one run.
#include <cmath>

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/save_load.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/global_vars.hpp"
#include "game/scenes/flat_ground.hpp"
#include "game/scenes/layers.hpp"
#include "game/scenes/menu_build.hpp"
#include "game/scenes/setup.hpp"
#include "game/scenes/templates.hpp"
#include "game/scenes/ui_build.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// Layout of a run, in world units.
constexpr float kGroundTop = -2.0f;
constexpr kb::Vec3 kSpawn{-3.47f, 4.0f, 0};
constexpr float kSpawnRotation = 40.0f;
constexpr float kCameraZ = -10.0f;
constexpr float kMarkerOffset = 40.0f;

const kb::Color kSkyColour = kb::Color::Rgb(0x8fd3f5);
const kb::Color kWorld1Colour = kb::Color::Rgb(0xcdeefc);

kb::GameObject& Marker(kb::Host& host, const char* name, const char* tag) {
    kb::GameObject& m = host.Create(name);
    m.SetTag(tag);
    m.SetLayer(layers::kMarker);
    m.GetNode().SetPosition({0, 0, 0});
    // Moved by its node every frame; a body that moves by transform so that it meets the
    // terrain's static triggers.
    auto& body = m.Add<kb::Rigidbody>();
    body.SetDrivenByTransform(true);
    m.Add<kb::BoxCollider>(kb::Vec2{0.5f, 60.0f}).SetTrigger(true);
    return m;
}

}  // namespace

void FlatGround::FrameTick() {
    if (!view) return;
    float cx = view->Position().x;
    float first = std::floor((cx - slabWidth * slabs.size() / 2) / slabWidth) * slabWidth;
    for (size_t i = 0; i < slabs.size(); ++i) {
        if (!slabs[i]) continue;
        slabs[i]->GetNode().SetPosition({first + slabWidth * static_cast<float>(i), top, 5});
    }
}

void BuildGameScene(kb::Host& host) {
    BuildPersistentObjects(host);

    // ---- camera -----------------------------------------------------------------------------
    kb::GameObject& shake = host.Create("CamShake");
    kb::GameObject& camObj = host.Create("Main Camera", &shake.GetNode());
    camObj.SetTag("MainCamera");
    camObj.GetNode().SetLocalPosition({0, kSpawn.y, kCameraZ});
    auto& cam = camObj.Add<kb::Camera>();
    cam.main = true;
    cam.orthographicSize = 7.37f;
    cam.backgroundColor = kSkyColour;

    kb::GameObject& fondo = host.Create("FondoGeneral", &camObj.GetNode());
    fondo.GetNode().SetLocalPosition({0, 0, 60});
    fondo.GetNode().SetLocalScale({31.91f, 15.75f, 1});
    auto& fondoSr = fondo.Add<kb::SpriteRenderer>();
    fondoSr.sprite = art::Background();
    fondoSr.color = kWorld1Colour;
    fondoSr.sortingOrder = -100;

    kb::GameObject& cielo = host.Create("CieloAzul", &camObj.GetNode());
    cielo.GetNode().SetLocalPosition({0, 0, 55});
    cielo.GetNode().SetLocalScale({160, 80, 1});
    auto& cieloSr = cielo.Add<kb::SpriteRenderer>();
    cieloSr.sprite = art::BlueSky();
    cieloSr.sortingOrder = -90;

    // ---- world ------------------------------------------------------------------------------
    kb::GameObject& nivel = host.Create("Nivel");
    kb::GameObject& spawn = host.Create("SpawnPoint", &nivel.GetNode());
    spawn.GetNode().SetLocalPosition(kSpawn);
    spawn.GetNode().SetLocalRotation(kSpawnRotation);

    kb::GameObject& ground = host.Create("Suelo");
    ground.SetTag("suelo1");
    ground.SetLayer(layers::kGround);
    ground.Add<kb::EdgeCollider>(std::vector<kb::Vec2>{{-400, kGroundTop}, {200000, kGroundTop}})
        .SetFriction(0.5f);
    auto& flat = ground.Add<FlatGround>();
    flat.top = kGroundTop;
    flat.view = &camObj.GetNode();
    for (int i = 0; i < 18; ++i) {
        kb::GameObject& slab = host.Create("Slab", &ground.GetNode());
        slab.GetNode().SetLocalScale({1, 2.2f, 1});
        auto& sr = slab.Add<kb::SpriteRenderer>();
        sr.sprite = art::GroundSlab();
        sr.sortingOrder = 10;
        flat.slabs.push_back(&slab);
    }

    kb::GameObject& bestLine = host.Create("BestLine");
    bestLine.GetNode().SetPosition({0, kGroundTop, 1});
    auto& bestSr = bestLine.Add<kb::SpriteRenderer>();
    bestSr.sprite = art::BestLine();
    bestSr.sortingOrder = 5;

    kb::GameObject& creator = Marker(host, "CrearSuelo", "CrearSuelo");
    kb::GameObject& remover = Marker(host, "Remover", "Remover");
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

    // ---- interface --------------------------------------------------------------------------
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");

    kb::GameObject& metros = b.Label(canvas, "TxtMetros", "0m", {0.5f, 1}, {0, -70}, 96);
    kb::GameObject& bulletIcon =
        b.Icon(canvas, "BulletIcon", art::IconBullet(), {0, 1}, {90, -80}, {90, 90});
    (void)bulletIcon;
    kb::GameObject& bullets =
        b.Label(canvas, "TxtBullets", "x3", {0, 1}, {150, -80}, 72, kb::TextAlign::Left);

    kb::GameObject& uiGame = b.Panel(canvas, "UIGame");
    kb::GameObject& barBg = b.Bar(uiGame, "BgProcesoBarra", {0.5f, 1}, {0, -170}, {620, 34},
                                  kb::Color::Rgb(0x000000, 0.35f));
    kb::GameObject& barFill =
        b.Bar(uiGame, "BgProceso", {0.5f, 1}, {0, -170}, {620, 34}, kb::Color::Rgb(0xffd23f));
    barFill.Get<kb::Image>()->fillAmount = 0;
    kb::GameObject& percent = b.Label(uiGame, "TxtPercent", "0%", {0.5f, 1}, {0, -225}, 40);
    uiGame.SetActive(false);

    kb::GameObject& marca =
        b.Icon(canvas, "GunMarca", art::OffScreenMarker(), {0.42f, 1}, {0, -120}, {170, 170});
    kb::GameObject& marcaPic =
        b.Icon(marca, "GunPicture", nullptr, {0.5f, 0.5f}, {0, 0}, {110, 110});
    marca.Add<UiOutScreen>().mySpr = marcaPic.Get<kb::Image>();

    kb::GameObject& results = b.Panel(canvas, "GameOver");
    b.Bar(results, "Dim", {0.5f, 0.5f}, {0, 0}, {1920 * 2, 1080 * 2},
          kb::Color::Rgb(0x0b1830, 0.55f));
    results.SetActive(false);

    // ---- run manager ------------------------------------------------------------------------
    auto& gm = host.Create("GameManager").Add<GameManager>();
    gm.pfArmas = GunTemplates();
    gm.spawnPointer = &spawn.GetNode();
    gm.txtBullets = bullets.Get<kb::Text>();
    gm.txtPercent = percent.Get<kb::Text>();
    gm.txtMetros = metros.Get<kb::Text>();
    gm.bgProcesoBarra = barBg.Get<kb::Image>();
    gm.bgProceso = barFill.Get<kb::Image>();
    gm.camShake = &shake.GetNode();
    gm.UIGame = &uiGame;
    gm.BestLine = &bestLine.GetNode();
    gm.pfBoxMunicion = AmmoBoxTemplate();
    gm.goGameOver = &results;

    auto& cs = camObj.Add<CameraScript>();
    cs.FondoGeneral = &fondo;
    cs.offsetCreator = kMarkerOffset;
    cs.offsetRemover = -kMarkerOffset;
    cs.Remover = &remover;
    cs.Creator = &creator;
    cs.gameOver = &gameOverLine;
    cs.wind = &wind;
    cs.uiGunMarca = &marca;
    cs.bgCieloAzul = &cielo;

    menu::AddTransition(host);
}

}  // namespace kickback
