#include "game/scenes/menu_build.hpp"

#include "game/art/art.hpp"
#include "game/art/menu_art.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/menus/player_menu.hpp"
#include "game/menus/transition.hpp"
#include "game/scenes/board_build.hpp"
#include "game/scenes/layers.hpp"
#include "game/scenes/templates.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback::menu {

namespace {

constexpr float kCameraSize = 7.37f;
constexpr kb::Vec3 kCameraAt{0, 6, -10};
// Above the height where the shared spin rule takes a slow gun for one lying on the ground, so
// the demo guns leave the spawner spinning from their shots.
constexpr float kSpawnerY = 4.0f;
// The backdrop covers the widest window we lay out for (21:9) at the camera's size.
constexpr kb::Vec3 kBackdropScale{40.0f, 2 * kCameraSize + 1, 1};

const kb::Color kSky = kb::Color::Rgb(0x8fd3f5);
const kb::Color kBackdropTint = kb::Color::Rgb(0xcdeefc);
const kb::Color kCover = kb::Color::Rgb(0x16213a);

constexpr float kCoverIn = 0.35f;
constexpr float kCoverOut = 0.4f;

}  // namespace

void Backdrop(kb::Host& host) {
    kb::GameObject& camObj = host.Create("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.GetNode().SetLocalPosition(kCameraAt);
    auto& cam = camObj.Add<kb::Camera>();
    cam.main = true;
    cam.orthographicSize = kCameraSize;
    cam.backgroundColor = kSky;

    kb::GameObject& fondo = host.Create("FondoGeneral", &camObj.GetNode());
    fondo.GetNode().SetLocalPosition({0, 0, 60});
    fondo.GetNode().SetLocalScale(kBackdropScale);
    auto& sr = fondo.Add<kb::SpriteRenderer>();
    sr.sprite = art::Background();
    sr.color = kBackdropTint;
    sr.sortingOrder = -100;

    kb::GameObject& spawner = host.Create("GunSpawner");
    spawner.GetNode().SetPosition({0, kSpawnerY, 0});
    auto& gs = spawner.Add<GunSpawner>();
    gs.cam = &cam;
    for (int n = 1; n <= art::GunCount(); ++n)
        gs.Guns.push_back(DemoGunTemplate(n));
}

kb::Template DemoGunTemplate(int number) {
    std::string name = "DemoArma" + std::to_string(number);
    return {name, [number](kb::GameObject& root) {
                // Not tagged "Player": nothing that looks for the run's gun may find a demo.
                BuildGun(root, number, root.Add<PlayerMenu>());
            }};
}

Transition& AddTransition(kb::Host& host) {
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Transition", 100);
    kb::GameObject& cover = b.Panel(canvas, "Image");
    cover.Get<kb::UiRect>()->reachesScreenEdges = true;  // the notch's bands too
    auto& img = cover.Add<kb::Image>();
    img.color = kCover;
    img.raycastTarget = true;  // covered while the scene opens
    // While it catches touches (StartTransition to EndTransition) nothing can be pressed: no
    // button, and no shot of the gun.
    img.capturesPointer = true;

    auto& anim = canvas.Add<kb::Animator>();
    kb::AnimationClip in;
    in.duration = kCoverIn;
    in.tracks.push_back({"Image", kb::AnimProperty::Alpha, {{0, 0}, {kCoverIn, 1}}});
    in.events.push_back({0, "StartTransition"});
    anim.AddState("TransitionIn", in);
    kb::AnimationClip open;
    open.duration = kCoverOut;
    open.tracks.push_back({"Image", kb::AnimProperty::Alpha, {{0, 1}, {kCoverOut, 0}}});
    open.events.push_back({0, "StartTransition"});
    open.events.push_back({kCoverOut, "EndTransition"});
    anim.AddState("TransitionOut", open);
    anim.Play("TransitionOut");

    auto& t = canvas.Add<Transition>();
    t.image = &img;
    t.anim = &anim;
    return t;
}

kb::GameObject& Label(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                      const std::string& text, kb::Vec2 anchor, kb::Vec2 pos, float fontSize,
                      float width, kb::TextAlign align) {
    kb::GameObject& o = b.Label(parent, name, text, anchor, pos, fontSize, align);
    o.Get<kb::UiRect>()->sizeDelta = {width, fontSize * 1.4f};
    return o;
}

kb::GameObject& Button(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                       kb::Vec2 anchor, kb::Vec2 pos, kb::Vec2 size, kb::Color color,
                       kb::Behaviour* target, const std::string& operation) {
    kb::GameObject& o = b.Bar(parent, name, anchor, pos, size, color);
    auto& img = *o.Get<kb::Image>();
    img.cornerRadius = std::min(size.x, size.y) * 0.28f;
    img.raycastTarget = true;
    auto& button = o.Add<kb::Button>();
    if (target) button.onClick.push_back({target, operation});
    return o;
}

void Bind(kb::GameObject& button, kb::Behaviour& target, const std::string& operation) {
    if (auto* bt = button.Get<kb::Button>()) bt->onClick.push_back({&target, operation});
}

namespace {

// One switch row: icon, name, and the tick and cross buttons whose images the panel swaps.
void SwitchRow(ui::Builder& b, kb::GameObject& box, MenuSettings& s, const std::string& name,
               const kb::Sprite& icon, float y, const char* onOp, const char* offOp,
               kb::Ref<kb::Image>& on, kb::Ref<kb::Image>& off) {
    b.Icon(box, name + "Icon", icon, {0.5f, 0.5f}, {-330, y}, {88, 88});
    Label(b, box, name + "Label", name, {0.5f, 0.5f}, {-260, y}, 52, 380, kb::TextAlign::Left);
    kb::GameObject& onBtn =
        Button(b, box, name + "On", {0.5f, 0.5f}, {185, y}, {110, 110}, kb::Color{}, &s, onOp);
    kb::GameObject& offBtn =
        Button(b, box, name + "Off", {0.5f, 0.5f}, {330, y}, {110, 110}, kb::Color{}, &s, offOp);
    for (kb::GameObject* o : {&onBtn, &offBtn}) {
        auto* img = o->Get<kb::Image>();
        img->preserveAspect = true;
    }
    onBtn.Get<kb::Image>()->sprite = art::TickOn();
    offBtn.Get<kb::Image>()->sprite = art::CrossOff();
    on = onBtn.Get<kb::Image>();
    off = offBtn.Get<kb::Image>();
}

}  // namespace

MenuSettings& SettingsPanel(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& panel = b.Panel(canvas, "MenuSettings");
    // The dim catches every press that misses the panel, so nothing beneath reacts.
    kb::GameObject& dim = b.Bar(panel, "Dim", {0.5f, 0.5f}, {0, 0}, {6000, 4000}, kDim);
    dim.Get<kb::Image>()->cornerRadius = 0;
    dim.Get<kb::Image>()->raycastTarget = true;
    // Four rows 115 apart under the title: 630 units tall, so that on the least tall screen
    // (21:9) the box stays clear of the menu's title and coin counter.
    kb::GameObject& box = b.Bar(panel, "Box", {0.5f, 0.5f}, {0, 0}, {920, 630}, kPanelSolid);
    box.Get<kb::Image>()->cornerRadius = 40;
    box.Get<kb::Image>()->raycastTarget = true;
    Label(b, box, "Title", "SETTINGS", {0.5f, 1}, {0, -64}, 64, 600);

    auto& s = panel.Add<MenuSettings>();
    s.sprTilde = {art::TickOn(), art::TickOff()};
    s.sprCruz = {art::CrossOn(), art::CrossOff()};
    SwitchRow(b, box, s, "SOUND", art::IconSpeakerOn(), 145, "SoundOn", "SoundOff", s.imgSoundOn,
              s.imgSoundOff);
    SwitchRow(b, box, s, "MUSIC", art::IconMusicOn(), 30, "MusicOn", "MusicOff", s.imgMusicOn,
              s.imgMusicOff);
    SwitchRow(b, box, s, "VIBRATION", art::IconVibration(), -85, "VibrationOn", "VibrationOff",
              s.imgVibrationOn, s.imgVibrationOff);
    // The ghost of the best flight, the fourth switch (kept beside the save, not in the record).
    SwitchRow(b, box, s, "GHOST", art::Gun(1).silhouette, -200, "GhostOn", "GhostOff", s.imgGhostOn,
              s.imgGhostOff);

    kb::GameObject& close =
        Button(b, box, "BtnClose", {1, 1}, {-20, -20}, {110, 110}, kRed, &s, "Close");
    b.Icon(close, "Glyph", art::GlyphClose(), {0.5f, 0.5f}, {0, 0}, {70, 70});
    BoardNameStrip(b, panel, s);
    panel.SetActive(false);
    return s;
}

}  // namespace kickback::menu
