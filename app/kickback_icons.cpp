// kickback-icons: draws the browser build's home-screen icons from the game's own art (the
// pistol firing, on the colour of the page), so that an installed game looks like itself.
//
//   kickback-icons FOLDER
//
// writes icon-192.png and icon-512.png (the whole square), icon-maskable-512.png (the art
// inside the circle a launcher may cut the icon to) and apple-touch-icon.png (180, as iOS wants).
// Drawing only: the home-screen icons, drawn once at build time. The C library's maths may be used
// (scripts/check-maths).
#include <cmath>
#include <cstdio>
#include <string>

#include "game/art/art.hpp"
#include "platform/host/host.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace {

// The page's own background (web/index.html): the icon and the page it opens are one colour.
constexpr kb::Color kBackground = kb::Color::Rgb(0x1b2433);

// `fill`: the share of the icon's side the art spans.
bool DrawIcon(int size, float fill, const std::string& path) {
    kb::Host host;
    kb::Renderer& r = kb::AddRenderer(host, {size, size, true, "icon"});
    if (!r.Ok()) {
        std::fprintf(stderr, "kickback-icons: %s\n", r.Error().c_str());
        return false;
    }
    const kickback::art::GunArt& gun = kickback::art::Gun(1);
    // The barrel points along -x; turned so that it fires up and to the left.
    constexpr float kTurn = -35.0f;
    const float rad = kTurn * 3.14159265f / 180.0f;
    auto turned = [&](kb::Vec2 p) {
        return kb::Vec2{p.x * std::cos(rad) - p.y * std::sin(rad),
                        p.x * std::sin(rad) + p.y * std::cos(rad)};
    };
    // The drawing's extent: the gun and the flash at its muzzle, after the turn.
    kb::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    auto add = [&](const kb::Sprite& s, kb::Vec2 at) {
        if (!s) return;
        const auto& b = s->Bounds();
        for (kb::Vec2 c : {b.min, b.max, kb::Vec2{b.min.x, b.max.y}, kb::Vec2{b.max.x, b.min.y}}) {
            kb::Vec2 p = turned(c + at);
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
        }
    };
    add(gun.sprite, {0, 0});
    add(gun.flash, gun.muzzle);
    kb::Vec2 centre = (lo + hi) * 0.5f;
    float span = std::fmax(hi.x - lo.x, hi.y - lo.y);

    kb::GameObject& cam = host.Create("Camera");
    cam.GetNode().SetPosition({centre.x, centre.y, -10});
    auto& c = cam.Add<kb::Camera>();
    c.main = true;
    c.orthographicSize = span / fill * 0.5f;
    c.backgroundColor = kBackground;

    kb::GameObject& g = host.Create("Gun");
    g.GetNode().SetRotation(kTurn);
    g.Add<kb::SpriteRenderer>().sprite = gun.sprite;
    if (gun.flash) {
        kb::GameObject& f = host.Create("Flash", &g.GetNode());
        f.GetNode().SetLocalPosition({gun.muzzle.x, gun.muzzle.y, 0});
        auto& sr = f.Add<kb::SpriteRenderer>();
        sr.sprite = gun.flash;
        sr.sortingOrder = 1;
    }
    host.RunFrame(0);
    if (!r.SaveScreenshot(path)) {
        std::fprintf(stderr, "kickback-icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kickback-icons FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    // A maskable icon keeps what matters inside the central circle of 80 % of its side.
    bool ok = DrawIcon(192, 0.8f, dir + "/icon-192.png") &&
              DrawIcon(512, 0.8f, dir + "/icon-512.png") &&
              DrawIcon(512, 0.56f, dir + "/icon-maskable-512.png") &&
              DrawIcon(180, 0.8f, dir + "/apple-touch-icon.png");
    return ok ? 0 : 1;
}
