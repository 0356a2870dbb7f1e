// The game's vector art: guns, effects, props, scenery and interface icons.
// World is y-up and one sprite unit is one world unit. Every sprite is built once, on first
// use, and shared after that.
#pragma once

#include <string>
#include <vector>

#include "game/data/gun_count.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kickback::art {

// --- guns ---

enum class FlashStyle { Bullet, Shotgun, Rocket, Plasma };

// One collectible gun. Local frame: the barrel points along -x (the muzzle faces -x, the
// recoil pushes along +x), the grip hangs towards -y, and the origin is the centre of mass.
struct GunArt {
    std::string name;
    kb::Sprite sprite;
    kb::Sprite silhouette;           // all-white version of the same outline (the HUD's next gun)
    kb::Vec2 muzzle;                 // barrel mouth, local
    std::vector<kb::Vec2> collider;  // convex, at most 8 points, counter-clockwise
    kb::Color trailColor;
    kb::Color flashColor;
    bool ejectsCasing = true;  // false for the ray gun
    FlashStyle flashStyle = FlashStyle::Bullet;
    kb::Sprite casing;  // the casing this gun ejects; empty when it ejects none
    kb::Sprite flash;   // this gun's muzzle flash
};

int GunCount();  // kGunCount
// Guns in gun-number order: 1 pistol, 2 revolver, 3 submachine gun, 4 shotgun, 5 assault
// rifle, 6 sniper rifle, 7 minigun, 8 rocket launcher, 9 ray gun. A number outside 1..kGunCount is
// brought to the nearest valid one, so a damaged save never leaves the game without a gun.
const GunArt& Gun(int number);

// --- effects (origin at the point they are spawned at) ---

// Extends from the origin towards -x, like the barrel it leaves.
kb::Sprite MuzzleFlash(FlashStyle style);
kb::Sprite ShellCasing();   // brass, about 0.2 long
kb::Sprite ShotgunShell();  // red plastic with a brass head
int ConfettiCount();
kb::Sprite Confetti(int index);  // index wraps around ConfettiCount()
kb::Sprite GroundExplosion();    // burst star, about 1.8 across
// Light grey so the particle's start colour tints it to the ground it rose from.
kb::Sprite DustPuff();

// --- props ---

kb::Sprite AmmoBox();              // about 1.2 across, centred
kb::Sprite AmmoBoxHalf(int side);  // 0 left half, 1 right half, in the box's own frame
// Dashed vertical line from y 0 up to y 40, 0.12 wide, centred on x 0.
kb::Sprite BestLine();
// Pole foot at the origin; the pole is 2 tall and the pennant flies towards +x.
kb::Sprite Pennant();
// The marks of the throw's path: a green chevron pointing along +x for a push forwards, a red
// cross for one that throws the gun back. About 0.3 across, centred.
kb::Sprite ThrowMark();
kb::Sprite ThrowMiss();
// The recoil's arrow, pointing along +x from its tail at the origin, about 0.6 long: green for a
// push forwards, red for one backwards.
kb::Sprite ThrowArrow(bool forward);

// --- scenery ---

kb::Sprite WindStreak();  // 3 long, centred
kb::Sprite Cloud();       // about 3.2 x 1.6, centred
kb::Sprite Sun();         // 1 radius disc with a soft halo out to 2
// Unit square centred on the origin: the sprite is meant to be scaled to the view.
kb::Sprite BlueSky();
// The sky high above world `world` (1..9), drawn 160 x 80 units behind the view while the gun
// flies high: the meadow's blue (BlueSky), a desert haze, a dark starry sky over the moon...
kb::Sprite HighSky(int world);
// Unit square of white-to-grey bands, tinted by each world's background colour.
kb::Sprite Background();
// Bubble with an arrow pointing up (the gun is above the view); the gun's picture goes in
// the circle of radius OffScreenMarkerPictureRadius() at the origin.
kb::Sprite OffScreenMarker();
float OffScreenMarkerPictureRadius();

// --- interface icons, each inside the box [-0.5, 0.5]^2 ---

kb::Sprite IconCoin();
kb::Sprite IconBullet();
kb::Sprite IconLock();
kb::Sprite IconGear();
kb::Sprite IconSpeakerOn();
kb::Sprite IconSpeakerOff();
kb::Sprite IconMusicOn();
kb::Sprite IconMusicOff();
kb::Sprite IconVibration();
kb::Sprite IconVideo();
kb::Sprite IconCart();
kb::Sprite IconUpgrade();
kb::Sprite IconStar();
kb::Sprite IconBack();
kb::Sprite IconHome();
kb::Sprite IconPause();
// A medal on its ribbon: tier 1 bronze, 2 silver, 3 gold (each with that many stars, so that they
// read apart without their colours); tier 0 the grey outline of one not yet earned.
kb::Sprite IconMedal(int tier);

// Every sprite above (guns and their silhouettes included), for contact sheets and checks.
std::vector<kb::Sprite> Catalogue();

}  // namespace kickback::art
