#include "game/scenes/templates.hpp"

#include <algorithm>
#include <array>

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/run/debris.hpp"
#include "game/run/player_script.hpp"
#include "game/run/throw_preview.hpp"
#include "game/scenes/layers.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail.hpp"
#include "platform/ui/animator.hpp"

namespace kickback {

namespace {

// Each gun won flies farther than the one before. The same shot throws a lighter gun faster (a
// push of force F for one step adds F / 60 / mass to its speed), which tells while the shots are
// weak; once they are strong, speed is capped by the physics and what tells is a steady gun:
// more angular damping lets the spin of each shot die away sooner, so the gun points where the
// player aims it and the next shot pushes it onwards, not round. Bounce and friction give each
// its own feel on the way.
constexpr auto kTunings = std::to_array<GunTuning>({
    {0.80f, 0.050f, 0.30f, 0.35f, 0.45f},  // pistol
    {0.74f, 0.045f, 0.50f, 0.30f, 0.45f},  // revolver
    {0.69f, 0.040f, 0.70f, 0.35f, 0.40f},  // submachine gun
    {0.64f, 0.040f, 0.90f, 0.30f, 0.50f},  // shotgun
    {0.60f, 0.035f, 1.10f, 0.30f, 0.45f},  // assault rifle
    {0.56f, 0.030f, 1.30f, 0.25f, 0.40f},  // sniper rifle
    {0.52f, 0.030f, 1.45f, 0.20f, 0.55f},  // minigun
    {0.49f, 0.025f, 1.60f, 0.25f, 0.45f},  // rocket launcher
    {0.46f, 0.020f, 1.80f, 0.40f, 0.35f},  // ray gun
});
static_assert(kTunings.size() == kGunCount);

kb::Template Timed(std::string name, float delay, std::function<void(kb::GameObject&)> build) {
    return {std::move(name), [delay, build = std::move(build)](kb::GameObject& root) {
                build(root);
                root.Add<DestroyByTime>().delay = delay;
            }};
}

// A system that throws `count` particles once, when it starts.
kb::ParticleSystem& AddBurst(kb::GameObject& obj, int count) {
    auto& ps = obj.Add<kb::ParticleSystem>();
    ps.burst = count;
    ps.rate = 0;
    ps.looping = false;
    return ps;
}

// The same keys on both scale axes: the object grows or shrinks evenly.
void AddUniformScale(kb::AnimationClip& clip, std::vector<kb::Keyframe> keys) {
    clip.tracks.push_back({"", kb::AnimProperty::ScaleX, keys});
    clip.tracks.push_back({"", kb::AnimProperty::ScaleY, std::move(keys)});
}

}  // namespace

const GunTuning& GunTuningFor(int number) {
    int i = std::clamp(number, 1, kGunCount) - 1;
    return kTunings[static_cast<size_t>(i)];
}

kb::Template MuzzleFlashTemplate(int gunNumber) {
    const art::GunArt& g = art::Gun(gunNumber);
    return Timed("Fogonazo", 0.07f, [&g](kb::GameObject& root) {
        auto& sr = root.Add<kb::SpriteRenderer>();
        sr.sprite = g.flash;
        sr.sortingOrder = 20;
        auto& ps = AddBurst(root, 8);
        ps.lifetime = {0.08f, 0.2f};
        ps.speed = {2.0f, 6.0f};
        ps.direction = 180;  // out of the muzzle, along the gun's -x
        ps.spread = 35;
        ps.startSize = {0.05f, 0.12f};
        ps.startColor = g.flashColor;
        ps.sortingOrder = 21;
    });
}

kb::Template CasingTemplate(int gunNumber) {
    const art::GunArt& g = art::Gun(gunNumber);
    if (!g.ejectsCasing || !g.casing) return {};
    kb::Sprite casing = g.casing;
    return Timed("Casquillo", 2.5f, [casing](kb::GameObject& root) {
        root.SetLayer(layers::kDebris);
        auto& sr = root.Add<kb::SpriteRenderer>();
        sr.sprite = casing;
        sr.sortingOrder = 15;
        auto& body = root.Add<kb::Rigidbody>();
        // Heavy enough that the fixed ejection push throws it a few units, like a real casing.
        body.SetMass(4.0f);
        body.SetAngularDrag(0.5f);
        root.Add<kb::BoxCollider>(kb::Vec2{0.22f, 0.08f}).SetBounciness(0.45f);
        root.Add<Casquillo>();
    });
}

kb::Template GroundExplosionTemplate() {
    return Timed("ExploSuelo", 0.6f, [](kb::GameObject& root) {
        auto& sr = root.Add<kb::SpriteRenderer>();
        sr.sprite = art::GroundExplosion();
        sr.sortingOrder = 18;
        auto& anim = root.Add<kb::Animator>();
        kb::AnimationClip pop;
        pop.duration = 0.35f;
        AddUniformScale(pop, {{0, 0.3f}, {0.12f, 1.1f}, {0.35f, 1.3f}});
        pop.tracks.push_back({"", kb::AnimProperty::Alpha, {{0, 1}, {0.15f, 1}, {0.35f, 0}}});
        anim.AddState("Explode", pop);
        anim.Play("Explode");
    });
}

kb::Template ConfettiTemplate() {
    return Timed("Confeti", 3.0f, [](kb::GameObject& root) {
        for (int i = 0; i < 4; ++i) {
            kb::GameObject& part = root.GetHost().Create("Confeti part", &root.GetNode());
            auto& ps = AddBurst(part, 18);
            ps.lifetime = {1.6f, 2.6f};
            ps.speed = {4.0f, 11.0f};
            ps.direction = 90;
            ps.spread = 70;
            ps.gravity = 0.6f;
            ps.startSize = {0.18f, 0.3f};
            ps.shape = art::Confetti(i);
            ps.startColor = {1, 1, 1, 1};
            ps.spin = {-360.0f, 360.0f};
            ps.sortingOrder = 30;
        }
    });
}

kb::Template AmmoBoxTemplate() {
    return {"BoxMunicion", [](kb::GameObject& root) {
                root.SetTag("box");
                root.SetLayer(layers::kPickup);
                auto& sr = root.Add<kb::SpriteRenderer>();
                sr.sprite = art::AmmoBox();
                sr.sortingOrder = 12;
                root.Add<kb::BoxCollider>(kb::Vec2{1.25f, 1.25f}).SetTrigger(true);
                auto& anim = root.Add<kb::Animator>();
                kb::AnimationClip idle;
                idle.duration = 1.2f;
                idle.loop = true;
                idle.tracks.push_back(
                    {"", kb::AnimProperty::Rotation, {{0, -6}, {0.6f, 6}, {1.2f, -6}}});
                anim.AddState("Idle", idle);
                kb::AnimationClip destroy;
                destroy.duration = 0.3f;
                AddUniformScale(destroy, {{0, 1}, {0.1f, 1.35f}, {0.3f, 1.7f}});
                destroy.tracks.push_back({"", kb::AnimProperty::Alpha, {{0, 1}, {0.3f, 0}}});
                destroy.events.push_back({0.3f, "DestroyGameObject"});
                anim.AddState("BoxAmmoDestroy", destroy);
                anim.Play("Idle");
                root.Add<DestroyByEnd>();
            }};
}

void BuildGun(kb::GameObject& root, int number, gun::Rig& rig) {
    const art::GunArt& g = art::Gun(number);
    const GunTuning& t = GunTuningFor(number);
    kb::Host& host = root.GetHost();
    root.SetLayer(layers::kPlayer);
    auto& sr = root.Add<kb::SpriteRenderer>();
    sr.sprite = g.sprite;
    sr.sortingOrder = 16;

    auto& body = root.Add<kb::Rigidbody>();
    body.SetMass(t.mass);
    body.SetGravityScale(0);  // it hangs at the spawn point until the first shot
    body.SetDrag(t.linearDamping);
    body.SetAngularDrag(t.angularDamping);
    auto& col = root.Add<kb::PolygonCollider>(g.collider);
    col.SetBounciness(t.bounciness);
    col.SetFriction(t.friction);

    kb::GameObject& mira = host.Create("Mira", &root.GetNode());
    mira.GetNode().SetLocalPosition({g.muzzle.x, g.muzzle.y, 0});

    kb::GameObject& trail = host.Create("Trail", &root.GetNode());
    auto& tr = trail.Add<kb::TrailRenderer>();
    tr.time = 0.35f;
    tr.width = 0.28f;
    tr.color = g.trailColor;
    tr.sortingOrder = 14;
    trail.SetActive(false);

    rig.myBody = &body;
    rig.mira = &mira;
    rig.trail = &trail;
    rig.pfFogonazo = MuzzleFlashTemplate(number);
    rig.pfCasquillo = CasingTemplate(number);
    if (SoundsHeard(root.GetHost())) rig.soundFire = sounds::ShotClip(number);
}

namespace {

// The next shot's throw, dotted from the gun's centre, under the gun and over its trail.
void AddThrowPreview(kb::GameObject& root, PlayerScript& player, int number) {
    auto& preview = root.Add<ThrowPreview>();
    preview.gun = &player;
    // The arrow stands a little clear of the gun's back end, where the recoil points.
    float back = 0;
    for (kb::Vec2 p : art::Gun(number).collider)
        back = std::max(back, p.x);
    kb::GameObject& arrow = root.GetHost().Create("ThrowArrow", &root.GetNode());
    preview.arrowAt = {back + 0.15f, 0};
    arrow.GetNode().SetLocalPosition({preview.arrowAt.x, preview.arrowAt.y, 0});
    auto& a = arrow.Add<kb::SpriteRenderer>();
    a.sprite = art::ThrowArrow(true);
    a.sortingOrder = 15;
    a.visible = false;
    preview.arrow = &a;
    for (int i = 0; i < ThrowPreview::kDots; ++i) {
        kb::GameObject& dot = root.GetHost().Create("ThrowDot", &root.GetNode());
        auto& r = dot.Add<kb::SpriteRenderer>();
        r.sprite = art::ThrowMark();
        r.sortingOrder = 15;
        r.visible = false;
        preview.dots.push_back(&r);
    }
}

}  // namespace

kb::Template GunTemplate(int number) {
    std::string name = "Arma";
    name += std::to_string(number);
    return {name, [number](kb::GameObject& root) {
                root.SetTag("Player");
                auto& p = root.Add<PlayerScript>();
                BuildGun(root, number, p);
                p.myBody->SetBullet(true);  // fast shots must not tunnel through thin ground
                p.confeti = ConfettiTemplate();
                p.layerSuelo = layers::Mask(layers::kGround);
                p.exploSuelo = GroundExplosionTemplate();
                AddThrowPreview(root, p, number);
            }};
}

std::vector<kb::Template> GunTemplates() {
    std::vector<kb::Template> out;
    for (int n = 1; n <= art::GunCount(); ++n)
        out.push_back(GunTemplate(n));
    return out;
}

}  // namespace kickback
